#pragma once
// A compound file (design file) as a tree of storages and streams in memory, read through libgsf
// and written back whole. libgsf has no in-place transacted update, so every save writes a new
// file beside the target, in the same folder, and renames it over the target only after every
// element was written, flushed and closed without error: a failed save leaves the user's file as
// it was. The file stays open and locked (ZVFileLockBytes) from open to destruction. Temporary
// files that killed saves left beside the file are removed at its next writable open or save.
// Only regular files are opened: a FIFO or a device under the name is refused without waiting.
//
// Open and the readers refuse damaged input with an error that names the file; they never
// return a half-read tree.
#include "base/ZVResult.h"
#include "platform/storage/ZVFileLockBytes.h"
#include "platform/storage/ZVStorage.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class ZVCompoundFile {
public:
    // What the first bytes of a file say it is.
    enum class Kind { Compound, OlderPartA, OlderPartB, Unknown };

    ~ZVCompoundFile();
    ZVCompoundFile(const ZVCompoundFile&) = delete;
    ZVCompoundFile& operator=(const ZVCompoundFile&) = delete;

    // Opens and reads an existing file; with `writable` the file is locked for writing and Save
    // may replace it. kShareViolation when it is open elsewhere, kInvalidHeader when it is no
    // compound file, kDocfileCorrupt when it is a damaged one.
    [[nodiscard]] static ZVResult<std::unique_ptr<ZVCompoundFile>> Open(const std::string& path,
                                                                        bool writable);
    // Writes an empty compound file at `path` (replacing one there, safely) and keeps it open.
    [[nodiscard]] static ZVResult<std::unique_ptr<ZVCompoundFile>> Create(const std::string& path);
    // An untitled file that lives in memory until its first SaveAs.
    static std::unique_ptr<ZVCompoundFile> CreateTemporary();
    // Reads a compound file image (an embedded one, a fuzz input); the result has no path.
    [[nodiscard]] static ZVResult<std::unique_ptr<ZVCompoundFile>> FromBytes(std::span<const uint8_t> bytes,
                                                                             const std::string& displayName);
    // The kind of the file at `path` by its first eight bytes; Unknown also when it cannot be read.
    static Kind Sniff(const std::string& path);
    static Kind SniffBytes(std::span<const uint8_t> head);

    ZVStorage& Root() { return *root_; }
    const ZVStorage& Root() const { return *root_; }
    const std::string& Path() const { return path_; }  // empty for a temporary file
    bool IsWritable() const { return writable_; }

    // Writes the tree over the file's own path.
    [[nodiscard]] ZVStatus Save();
    // Writes the tree to `path`, which then becomes this file's path (save as).
    [[nodiscard]] ZVStatus SaveAs(const std::string& path);
    // Writes the tree to `path`; the open file, its path and its lock stay as they are (copies,
    // auto-save versions).
    [[nodiscard]] ZVStatus SaveCopy(const std::string& path) const;
    // The file image that a save would write.
    [[nodiscard]] ZVResult<std::vector<uint8_t>> ToBytes() const;

private:
    ZVCompoundFile();
    // Writes the image into a new file beside `path` and renames it over `path`; on success the
    // new file's locked handle is returned in `lock` when it is not null.
    ZVStatus WriteFile(const std::string& path, std::unique_ptr<ZVFileLockBytes>* lock) const;

    std::shared_ptr<ZVStorage> root_;
    std::unique_ptr<ZVFileLockBytes> file_;
    std::string path_;
    bool writable_ = true;
};
