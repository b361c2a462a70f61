/*
 * Gives positioned, mutex-guarded access to one regular file that stays locked while it is open.
 * Open and Create go through OpenFlags, which opens the file, checks its kind and then takes the
 * whole-file lock; Adopt starts from a descriptor and goes straight to the lock. Reads, writes,
 * resizing and the region calls then take the mutex and check that the object is open before they
 * touch the descriptor. System errors are turned into storage codes with a text that names the
 * cause.
 */
#include "platform/storage/ZVFileLockBytes.h"

#include "platform/storage/ZVStorageError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Errors not listed become kReadFault, whichever call failed; the system's own message travels in
// the error text beside the code.
int StorageCode(int err) {
    switch (err) {
        case ENOENT:
            return zvstg::kFileNotFound;
        case ENOTDIR:
            return zvstg::kPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return zvstg::kAccessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return zvstg::kMediumFull;
        case EAGAIN:
            return zvstg::kShareViolation;
        default:
            return zvstg::kReadFault;
    }
}

// Locks held through open file descriptions, not the process: two opens in one program exclude
// each other like two programs do, and closing another descriptor of the file drops nothing.
ZVStatus SetLock(int fd, short type, uint64_t offset, uint64_t count) {
    // Zeroing the structure matters: open-file-description locks require l_pid to be 0. A count of
    // 0 means from the offset to the end of the file, however far it grows. The request does not
    // wait for a conflicting lock.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(count);
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return {};
    int err = errno;
    if (err == EACCES || err == EAGAIN) return ZVError{zvstg::kLockViolation, "the region is locked"};
    return ZVError{StorageCode(err), std::strerror(err)};
}

}  // namespace

ZVFileLockBytes::~ZVFileLockBytes() {
    CloseFile();
}

ZVError ZVFileLockBytes::OsError(const char* what) const {
    // Saved first, because building the message may change errno. Call this directly after the
    // failing system call.
    int err = errno;
    return {StorageCode(err), std::string(what) + " \"" + path_ + "\": " + std::strerror(err)};
}

// Needs fd_ and writable_ set beforehand, since the lock kind follows from writable_: read locks
// coexist with each other, a write lock excludes all others. Start and length stay 0, which covers
// the whole file including later growth. On failure the descriptor is closed, so the object can be
// opened again.
ZVStatus ZVFileLockBytes::LockWhole() {
    struct flock fl {};
    fl.l_type = writable_ ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    if (fcntl(fd_, F_OFD_SETLK, &fl) == 0) return {};
    int err = errno;
    ZVError e{zvstg::kShareViolation, "\"" + path_ + "\" is open elsewhere"};
    if (err != EACCES && err != EAGAIN)
        e = {StorageCode(err), "cannot lock \"" + path_ + "\": " + std::strerror(err)};
    CloseFile();
    return e;
}

// Shared by Open and Create. The path is stored before the open so that OsError can name it.
// O_CLOEXEC keeps the descriptor from programs started by this one; an inherited copy would keep
// the lock alive after CloseFile, as the lock belongs to the open file description.
ZVStatus ZVFileLockBytes::OpenFlags(const std::string& path, int flags, bool writable) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) return ZVError{zvstg::kInUse, "the lock-bytes object is already open"};
    path_ = path;
    // Without O_NONBLOCK the open of a FIFO waits for a writer: the file is known to be a regular
    // one before anything waits on it, and the flag is dropped again then.
    fd_ = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd_ < 0) return OsError("cannot open");
    struct stat st {};
    // Directories, devices and pipes are refused here, before the lock is tried.
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        CloseFile();
        return ZVError{zvstg::kAccessDenied, "\"" + path + "\" is not a regular file"};
    }
    if (const int fl = fcntl(fd_, F_GETFL); fl >= 0) (void)fcntl(fd_, F_SETFL, fl & ~O_NONBLOCK);
    writable_ = writable;
    return LockWhole();
}

ZVStatus ZVFileLockBytes::Open(const std::string& path, bool writable) {
    return OpenFlags(path, writable ? O_RDWR : O_RDONLY, writable);
}

ZVStatus ZVFileLockBytes::Create(const std::string& path) {
    // Lock before truncating, so that a file open elsewhere is refused, not emptied.
    ZVStatus opened = OpenFlags(path, O_RDWR | O_CREAT, true);
    if (!opened) return opened;
    // SetSize takes the mutex itself, which works only because OpenFlags has released it by now.
    return SetSize(0);
}

// Ownership of the descriptor passes to this object, and a failed lock closes it. Only when the
// object is already open is the descriptor left untouched, still the caller's to close.
ZVStatus ZVFileLockBytes::Adopt(int fd, const std::string& path) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) return ZVError{zvstg::kInUse, "the lock-bytes object is already open"};
    fd_ = fd;
    path_ = path;
    writable_ = true;
    return LockWhole();
}

// Takes no mutex, because OpenFlags and LockWhole call it with the mutex held and std::mutex
// cannot be locked twice by one thread. An outside caller must have no other call in progress.
// Closing also drops the lock; repeated calls do nothing more.
void ZVFileLockBytes::CloseFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    writable_ = false;
}

// Loops because pread may deliver less than asked. With 100 bytes in the file, a read of 20 at
// offset 90 gets 10, then 0 at the end, and returns 10. An error part way returns the error, not
// the count so far.
ZVResult<size_t> ZVFileLockBytes::ReadAt(uint64_t offset, void* buffer, size_t n) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return ZVError{zvstg::kAccessDenied, "the lock-bytes object is not open"};
    size_t done = 0;
    while (done < n) {
        ssize_t got =
            ::pread(fd_, static_cast<char*>(buffer) + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return OsError("cannot read");
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

// Success means all n bytes were written; writing past the end extends the file. After an error, a
// leading part may already be in the file.
ZVResult<size_t> ZVFileLockBytes::WriteAt(uint64_t offset, const void* data, size_t n) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0 || !writable_)
        return ZVError{zvstg::kAccessDenied, "\"" + path_ + "\" is not open for writing"};
    size_t done = 0;
    while (done < n) {
        ssize_t put =
            ::pwrite(fd_, static_cast<const char*>(data) + done, n - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return OsError("cannot write");
        done += static_cast<size_t>(put);
    }
    return done;
}

ZVStatus ZVFileLockBytes::Flush() {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return ZVError{zvstg::kAccessDenied, "the lock-bytes object is not open"};
    if (writable_ && ::fsync(fd_) != 0) return OsError("cannot flush");
    return {};
}

// Shrinking cuts the tail off, and growing fills the new part with zeros.
ZVStatus ZVFileLockBytes::SetSize(uint64_t size) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0 || !writable_)
        return ZVError{zvstg::kAccessDenied, "\"" + path_ + "\" is not open for writing"};
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return OsError("cannot resize");
    return {};
}

ZVStatus ZVFileLockBytes::LockRegion(uint64_t offset, uint64_t count, int lockType) {
    std::lock_guard lock(mutex_);
    // The types are compared one by one, so a combination such as 6 is refused although each half
    // is served.
    if (lockType != kLockExclusive && lockType != kLockOnlyOnce) {
        return ZVError{zvstg::kInvalidFunction, "lock type not served"};
    }
    if (fd_ < 0) return ZVError{zvstg::kAccessDenied, "the lock-bytes object is not open"};
    if (!writable_) return ZVError{zvstg::kAccessDenied, "an exclusive lock needs write access"};
    return SetLock(fd_, F_WRLCK, offset, count);
}

ZVStatus ZVFileLockBytes::UnlockRegion(uint64_t offset, uint64_t count, int lockType) {
    std::lock_guard lock(mutex_);
    if (lockType != kLockExclusive && lockType != kLockOnlyOnce) {
        return ZVError{zvstg::kInvalidFunction, "lock type not served"};
    }
    if (fd_ < 0) return ZVError{zvstg::kAccessDenied, "the lock-bytes object is not open"};
    // Unlocking a region of the whole-file lock must not open a hole in it: put the whole-file
    // lock's kind back instead of removing the region.
    return SetLock(fd_, F_WRLCK, offset, count);
}

ZVResult<ZVFileLockBytes::Stat> ZVFileLockBytes::GetStat() {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return ZVError{zvstg::kAccessDenied, "the lock-bytes object is not open"};
    struct statx sx {};
    // The empty path with AT_EMPTY_PATH queries the open descriptor, so the answer is right even
    // if the file was renamed since.
    if (::statx(fd_, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return OsError("cannot stat");
    auto ts = [](const struct statx_timestamp& t) {
        return timespec{t.tv_sec, static_cast<long>(t.tv_nsec)};
    };
    Stat s;
    s.size = sx.stx_size;
    // The mask tells whether the file system supplied a birth time.
    s.created = (sx.stx_mask & STATX_BTIME) ? ts(sx.stx_btime) : ts(sx.stx_ctime);
    s.accessed = ts(sx.stx_atime);
    s.written = ts(sx.stx_mtime);
    return s;
}
