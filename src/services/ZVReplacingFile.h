#pragma once
// A file written whole: its bytes go to a private temporary file beside the target
// ("." + name + "." + six characters), and only Commit, once every byte was written, flushed to
// the disk and the file closed without error, renames it over the target. Until then, after any
// failure and after a kill, the target is exactly as it was. While it is written the temporary
// file carries an open-file-description lock, which tells a live one (this or another program
// writing) from one that a killed run left behind.
//
// Not for files that others read while they grow (logs): nothing is visible under the target's
// name before Commit.
#include "base/ZVResult.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class ZVReplacingFile {
public:
    ZVReplacingFile() = default;
    ~ZVReplacingFile();  // an uncommitted file is discarded; the target stays as it was
    ZVReplacingFile(const ZVReplacingFile&) = delete;
    ZVReplacingFile& operator=(const ZVReplacingFile&) = delete;

    // Starts the temporary file beside `path` (a link is followed: the file it names is
    // replaced). The finished file keeps the permissions of the file it replaces; a new one gets
    // `mode` less the umask. Temporaries that killed runs left for the same target go first.
    // Refused when the target exists and is no regular file.
    [[nodiscard]] ZVStatus Open(const std::string& path, unsigned mode = 0666);
    // Buffered. The first failure is kept: every later write and Commit return it.
    [[nodiscard]] ZVStatus Write(const void* data, std::size_t n);
    [[nodiscard]] ZVStatus Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Writes out the buffer, flushes to the disk, closes (checking the result) and renames the
    // file over the target. On any failure the temporary file is removed and the error, naming
    // the target and the reason, returned.
    [[nodiscard]] ZVStatus Commit();
    // Drops what was written; the target stays as it was.
    void Discard();

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }  // the target as given to Open
    const std::string& TemporaryPath() const { return temp_; }
    std::uint64_t BytesWritten() const { return written_ + buffer_.size(); }

    // Deletes the temporary files beside `path` that killed or failed runs left: named as Open
    // names them, regular, owned by this user, not locked by a live writer, and last changed
    // before this process started. Anything else is left alone. Returns how many went.
    static int RemoveStaleTemporaries(const std::string& path);
    // The same for any files of a folder that `ours` (given a bare file name) claims: regular,
    // owned by this user, unlocked and last changed before this process started. Other programs'
    // private files left by killed runs (debug files) are cleaned up this way.
    static int RemoveStaleFiles(const std::string& folder, const std::function<bool(std::string_view)>& ours);
    // Whether `name` (a bare file name) is one of the temporary names for `target` (a bare file
    // name too).
    static bool IsTemporaryName(std::string_view name, std::string_view target);

    // For tests: while a WriteFault lives, the writes of every replacing file of this process fail
    // with `error` (ENOSPC: a full disk) once `bytes` more bytes have reached the disk.
    class WriteFault {
    public:
        explicit WriteFault(std::uint64_t bytes, int error = ENOSPC);
        ~WriteFault();
        WriteFault(const WriteFault&) = delete;
        WriteFault& operator=(const WriteFault&) = delete;
    };

private:
    ZVStatus Fail(int err, const std::string& what);
    ZVStatus FlushBuffer();

    int fd_ = -1;
    std::string path_;    // as given
    std::string target_;  // the link resolved
    std::string temp_;
    std::string buffer_;
    std::uint64_t written_ = 0;
    ZVStatus failed_;
};
