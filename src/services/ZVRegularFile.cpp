#include "services/ZVRegularFile.h"

#include "base/ZVResultCode.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ZVError Refused(const std::string& path, const std::string& why) {
    return {kZVInvalid, "cannot read \"" + path + "\": " + why};
}

}  // namespace

ZVResult<int> ZVRegularFile::OpenForReading(const std::string& path, std::uint64_t maxBytes) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer; it is cleared again below, once
    // the file is known to be a regular one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return Refused(path, std::strerror(err));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return Refused(path, std::strerror(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Refused(path, S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return Refused(path, "it is too large (" + std::to_string(st.st_size) + " bytes; at most " +
                                 std::to_string(maxBytes) + " are read)");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

ZVResult<std::string> ZVRegularFile::ReadAll(const std::string& path, std::uint64_t maxBytes) {
    auto opened = OpenForReading(path, maxBytes);
    if (!opened.ok()) return opened.error();
    const int fd = *opened;
    std::string bytes;
    char piece[16384];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int err = errno;
            ::close(fd);
            return Refused(path, std::strerror(err));
        }
        if (got == 0) break;
        // The size was checked at the open, but a file may grow while it is read.
        if (static_cast<std::uint64_t>(got) > maxBytes - bytes.size()) {
            ::close(fd);
            return Refused(path, "it grew beyond " + std::to_string(maxBytes) + " bytes while being read");
        }
        bytes.append(piece, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

bool ZVRegularFile::IsSomethingElse(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}
