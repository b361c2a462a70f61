/*
 * Writes a file by way of a locked temporary in the target's folder, and clears away such
 * temporaries left by earlier runs. The calls go Open, Write as often as needed, then Commit;
 * Discard, which Open and the destructor also call, ends a save at any point. Write gathers bytes
 * in buffer_ and FlushBuffer hands them to the system. Fail keeps the first error in failed_, and
 * the later steps of a save run only while failed_ is clear; the next Open resets it. The write
 * fault is shared by the whole process.
 */
#include "services/ZVReplacingFile.h"

#include "base/ZVResultCode.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kUniqueChars = 6;  // what mkostemp puts in for "XXXXXX"

timespec RealNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Taken while the program starts: a temporary file changed before this moment cannot belong to a
// save of this process, nor to one that is still running unless its writer still holds the lock.
const timespec kProcessStart = RealNow();

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The write fault of the test seam: bytes still allowed, or -1 when there is none.
std::atomic<std::int64_t> g_faultBytesLeft{-1};
std::atomic<int> g_faultError{ENOSPC};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsUniqueChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// True when some live open of the file holds a lock on it.
bool IsLocked(int fd) {
    // The zeroed start and length cover the whole file, and open-file-description calls require a
    // zero process id. Such a lock belongs to one open, so a save running in this same process
    // shows up as locked too.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;  // cannot tell: treat as live
    return fl.l_type != F_UNLCK;
}

// Makes a rename in the folder survive a crash. Best effort: when Commit calls it, the target is
// already in place.
void SyncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    (void)::fsync(dir);
    ::close(dir);
}

}  // namespace

ZVReplacingFile::WriteFault::WriteFault(std::uint64_t bytes, int error) {
    // The error goes in first, so that a writer that sees the byte limit finds the matching error.
    g_faultError = error;
    g_faultBytesLeft = static_cast<std::int64_t>(bytes);
}

ZVReplacingFile::WriteFault::~WriteFault() {
    g_faultBytesLeft = -1;
}

ZVReplacingFile::~ZVReplacingFile() {
    Discard();
}

bool ZVReplacingFile::IsTemporaryName(std::string_view name, std::string_view target) {
    // For the target a.dim the length must be 5 + 2 + 6 = 13, as in .a.dim.Ab12Cd. Checking the
    // length first keeps the indexing below inside the name.
    if (target.empty() || name.size() != target.size() + 2 + kUniqueChars) return false;
    if (name[0] != '.' || name.substr(1, target.size()) != target || name[1 + target.size()] != '.') return false;
    for (char c : name.substr(target.size() + 2)) {
        if (!IsUniqueChar(c)) return false;
    }
    return true;
}

int ZVReplacingFile::RemoveStaleTemporaries(const std::string& path) {
    std::string target = path;
    // Open puts the temporaries beside the file a link names, so the search goes there as well. A
    // path that does not resolve is used as given.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    const std::string name = NameOf(target);
    return RemoveStaleFiles(FolderOf(target), [&](std::string_view n) { return IsTemporaryName(n, name); });
}

int ZVReplacingFile::RemoveStaleFiles(const std::string& folder, const std::function<bool(std::string_view)>& ours) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    const uid_t me = ::geteuid();
    while (const dirent* e = ::readdir(dir)) {
        if (!ours(e->d_name)) continue;
        // O_NONBLOCK keeps the open from waiting on a FIFO and O_NOFOLLOW makes it fail on a link;
        // the tests that follow look at the opened file, not at the name.
        const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me &&
                           Before(st.st_mtim, kProcessStart) && !IsLocked(fd);
        ::close(fd);
        if (stale && ::unlinkat(::dirfd(dir), e->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

ZVStatus ZVReplacingFile::Fail(int err, const std::string& what) {
    ZVError e{kZVInvalid, "cannot write \"" + path_ + "\": " + what + (err != 0 ? ": " + std::string(std::strerror(err)) : "")};
    if (failed_.ok()) failed_ = e;
    return failed_;
}

ZVStatus ZVReplacingFile::Open(const std::string& path, unsigned mode) {
    Discard();
    path_ = path;
    failed_ = {};
    written_ = 0;
    buffer_.clear();
    if (path.empty()) return Fail(0, "no file name");
    target_ = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target_ = real;
        std::free(real);
    }
    struct stat old {};
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return Fail(0, "it is not a regular file");
    mode_t fileMode = 0;
    if (exists) {
        fileMode = old.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, hence the second call that puts it back. With
        // mode 0666 and mask 022 a new file gets 0644.
        const mode_t mask = ::umask(022);
        ::umask(mask);
        fileMode = static_cast<mode_t>(mode) & 0777 & ~mask;
    }
    (void)RemoveStaleTemporaries(target_);

    // In the same folder, so that rename stays within one file system, where it replaces the
    // target in one step; mkostemp overwrites the X's with the characters it chose.
    std::string pattern = FolderOf(target_) + "/." + NameOf(target_) + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return Fail(err, "cannot create a file beside it");
    }
    temp_ = pattern;
    fd_ = fd;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0 || ::fchmod(fd_, fileMode) != 0) {
        // Taken before Discard, whose close and unlink may change errno.
        const int err = errno;
        Discard();
        return Fail(err, "cannot prepare the file beside it");
    }
    return {};
}

ZVStatus ZVReplacingFile::FlushBuffer() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        std::size_t n = buffer_.size() - done;
        const std::int64_t allowed = g_faultBytesLeft.load();
        // With 100 bytes allowed and 150 buffered, the first pass writes 100, the second finds
        // none allowed and fails with the set error.
        if (allowed >= 0 && static_cast<std::uint64_t>(allowed) < n) n = static_cast<std::size_t>(allowed);
        if (n == 0) return Fail(g_faultError.load(), "the write failed");
        const ssize_t put = ::write(fd_, buffer_.data() + done, n);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            const int err = errno;
            return Fail(err, "the write failed");
        }
        if (allowed >= 0) g_faultBytesLeft -= put;
        done += static_cast<std::size_t>(put);
        written_ += static_cast<std::uint64_t>(put);
    }
    buffer_.clear();
    return {};
}

ZVStatus ZVReplacingFile::Write(const void* data, std::size_t n) {
    if (!failed_.ok()) return failed_;
    if (fd_ < 0) return Fail(0, "the file is not open");
    buffer_.append(static_cast<const char*>(data), n);
    if (buffer_.size() >= kBufferSize) return FlushBuffer();
    return {};
}

ZVStatus ZVReplacingFile::Commit() {
    if (failed_.ok() && fd_ < 0) (void)Fail(0, "the file is not open");
    if (failed_.ok()) (void)FlushBuffer();
    // The data must be on the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (failed_.ok() && ::fsync(fd_) != 0) (void)Fail(errno, "cannot flush it to the disk");
    if (failed_.ok()) {
        // The close's own result counts: network and quota file systems report late failures here.
        const int fd = fd_;
        // Cleared before the close, so that Discard cannot close the number a second time, when it
        // may belong to another file.
        fd_ = -1;
        if (::close(fd) != 0) (void)Fail(errno, "cannot close it");
    }
    if (failed_.ok() && ::rename(temp_.c_str(), target_.c_str()) != 0) (void)Fail(errno, "cannot put it in place");
    if (!failed_.ok()) {
        ZVStatus failed = failed_;
        Discard();
        return failed;
    }
    temp_.clear();
    SyncFolder(FolderOf(target_));
    return {};
}

void ZVReplacingFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    buffer_.clear();
}
