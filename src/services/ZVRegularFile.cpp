#include "services/ZVRegularFile.h"

#include "base/ZVResultCode.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ZVError Reason(const std::string& why) {
    return {kZVInvalid, why};
}

ZVError Named(const std::string& path, const ZVError& reason) {
    return {reason.code, "cannot read \"" + path + "\": " + reason.message};
}

// Reads up to `limit` bytes from `fd` into `out`; `grewBeyond` says whether more was there.
ZVStatus ReadUpTo(int fd, std::uint64_t limit, std::string& out, bool& grewBeyond) {
    grewBeyond = false;
    char piece[16384];
    for (;;) {
        const std::uint64_t room = limit - out.size();
        // One byte past the limit tells a file that grew from one that ends there.
        const std::size_t want = room >= sizeof piece ? sizeof piece : static_cast<std::size_t>(room) + 1;
        const ssize_t got = ::read(fd, piece, want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Reason(std::strerror(errno));
        if (got == 0) return {};
        if (static_cast<std::uint64_t>(got) > room) {
            out.append(piece, static_cast<std::size_t>(room));
            grewBeyond = true;
            return {};
        }
        out.append(piece, static_cast<std::size_t>(got));
    }
}

}  // namespace

ZVResult<int> ZVRegularFile::Open(const std::string& path, std::uint64_t maxBytes) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer; it is cleared again below, once
    // the file is known to be a regular one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Reason(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return Reason(std::strerror(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Reason(S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return Reason("it is too large (" + std::to_string(st.st_size) + " bytes; at most " +
                      std::to_string(maxBytes) + " are read)");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

ZVResult<std::string> ZVRegularFile::Read(const std::string& path, std::uint64_t maxBytes) {
    auto opened = Open(path, maxBytes);
    if (!opened.ok()) return opened.error();
    std::string bytes;
    // Room for the size the open found, made once instead of grown piece by piece.
    struct stat st {};
    if (::fstat(*opened, &st) == 0 && st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) <= maxBytes)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    bool grew = false;
    const ZVStatus read = ReadUpTo(*opened, maxBytes, bytes, grew);
    ::close(*opened);
    if (!read.ok()) return read.error();
    // The size was checked at the open, but a file may grow while it is read.
    if (grew) return Reason("it grew beyond " + std::to_string(maxBytes) + " bytes while being read");
    return bytes;
}

ZVResult<std::string> ZVRegularFile::ReadHead(const std::string& path, std::size_t bytes) {
    auto opened = Open(path);
    if (!opened.ok()) return opened.error();
    std::string head;
    bool more = false;
    const ZVStatus read = ReadUpTo(*opened, bytes, head, more);
    ::close(*opened);
    if (!read.ok()) return read.error();
    return head;
}

ZVResult<int> ZVRegularFile::OpenForReading(const std::string& path, std::uint64_t maxBytes) {
    auto opened = Open(path, maxBytes);
    if (!opened.ok()) return Named(path, opened.error());
    return opened;
}

ZVResult<std::string> ZVRegularFile::ReadAll(const std::string& path, std::uint64_t maxBytes) {
    auto read = Read(path, maxBytes);
    if (!read.ok()) return Named(path, read.error());
    return read;
}

bool ZVRegularFile::IsSomethingElse(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}
