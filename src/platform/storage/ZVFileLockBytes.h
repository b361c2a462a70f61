#pragma once
// The byte array under a compound file: one open file held for the life of the object, so that no
// other open of the file (another program instance, or a second open in this one) can change it
// underneath us. The whole file carries an open-file-description lock from Open to destruction:
// a write lock for writable opens, a read lock otherwise; a conflicting open gets
// kShareViolation. Every access runs under one mutex, so size changes and positioned reads and
// writes never interleave.
#include "base/ZVResult.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

class ZVFileLockBytes {
public:
    enum LockType { kLockWrite = 1, kLockExclusive = 2, kLockOnlyOnce = 4 };

    struct Stat {
        uint64_t size = 0;
        timespec created{};  // birth time where the file system keeps one, else the last change
        timespec accessed{};
        timespec written{};
        int type = 3;            // a lock-bytes object
        int locksSupported = 6;  // exclusive and only-once
        int mode = 0x12;         // read-write, exclusive
    };

    ZVFileLockBytes() = default;
    ~ZVFileLockBytes();
    ZVFileLockBytes(const ZVFileLockBytes&) = delete;
    ZVFileLockBytes& operator=(const ZVFileLockBytes&) = delete;

    // Opens an existing file, read-only or read-write.
    [[nodiscard]] ZVStatus Open(const std::string& path, bool writable);
    // Creates the file, or truncates an existing one, read-write.
    [[nodiscard]] ZVStatus Create(const std::string& path);
    // Takes over an open read-write descriptor (a new file made by the caller) and locks it.
    [[nodiscard]] ZVStatus Adopt(int fd, const std::string& path);
    void CloseFile();
    bool IsOpen() const { return fd_ >= 0; }
    bool IsWritable() const { return writable_; }
    const std::string& Path() const { return path_; }

    [[nodiscard]] ZVResult<size_t> ReadAt(uint64_t offset, void* buffer, size_t n);
    [[nodiscard]] ZVResult<size_t> WriteAt(uint64_t offset, const void* data, size_t n);
    [[nodiscard]] ZVStatus Flush();
    [[nodiscard]] ZVStatus SetSize(uint64_t size);
    // Only kLockExclusive and kLockOnlyOnce are served; other types get kInvalidFunction.
    [[nodiscard]] ZVStatus LockRegion(uint64_t offset, uint64_t count, int lockType);
    [[nodiscard]] ZVStatus UnlockRegion(uint64_t offset, uint64_t count, int lockType);
    [[nodiscard]] ZVResult<Stat> GetStat();

private:
    ZVStatus OpenFlags(const std::string& path, int flags, bool writable);
    ZVStatus LockWhole();
    ZVError OsError(const char* what) const;

    std::mutex mutex_;
    std::string path_;
    int fd_ = -1;
    bool writable_ = false;
};
