#pragma once
// A read-only file object over a memory-mapped file: the font manager reads its stroke font files
// through it. Reading, seeking and the length work as on any file object; writing is refused and
// changes nothing.
#include "platform/storage/ZVFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CMemMapFile : public ZVFile {
public:
    CMemMapFile() = default;
    ~CMemMapFile() override;
    CMemMapFile(const CMemMapFile&) = delete;
    CMemMapFile& operator=(const CMemMapFile&) = delete;

    // False when the file cannot be opened or mapped (an empty file cannot be mapped); the object
    // then stays closed.
    [[nodiscard]] bool Open(const std::string& path);
    bool IsOpen() const { return data_ != nullptr; }
    const uint8_t* Data() const { return data_; }

    ZVResult<size_t> Read(void* buffer, size_t n) override;
    ZVStatus Write(const void* data, size_t n) override;
    ZVResult<uint64_t> Seek(int64_t offset, ZVSeekFrom from) override;
    uint64_t GetPosition() const override { return position_; }
    uint64_t GetLength() const override { return size_; }
    ZVStatus Close() override;
    std::string Name() const override { return path_; }

private:
    std::string path_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    uint64_t position_ = 0;
};
