#pragma once
// A read-only file with a 16 KB read-ahead buffer, for readers that take many small pieces: reads
// and short seeks inside the buffer never touch the file.
#include "base/ZVResult.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZVBufferedReadFile {
public:
    static constexpr std::size_t kBufferSize = 16384;
    enum Origin { Begin = 0, Current = 1, End = 2 };

    ZVBufferedReadFile() = default;
    ~ZVBufferedReadFile();
    ZVBufferedReadFile(const ZVBufferedReadFile&) = delete;
    ZVBufferedReadFile& operator=(const ZVBufferedReadFile&) = delete;

    // Opens a regular file; anything else (a FIFO, a device, a folder) is refused without waiting.
    [[nodiscard]] ZVStatus Open(const std::string& path);
    void Close();

    // All `count` bytes, or false at the end of the file (the position then is where the data ended).
    [[nodiscard]] bool Read(void* out, std::size_t count);
    // Any other origin leaves the position as it is. Returns the new position.
    std::uint64_t Seek(std::int64_t offset, int origin);
    std::uint64_t GetPosition() const { return position_; }
    // 0 when the size cannot be taken.
    std::uint64_t GetLength() const;

    // How often the file itself was read (for checking that the buffer does its work).
    std::size_t FileReads() const { return fileReads_; }

private:
    bool Refill();

    int fd_ = -1;
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(kBufferSize);
    std::size_t start_ = 0;  // first unread byte in the buffer
    std::size_t end_ = 0;    // end of the valid data
    std::uint64_t position_ = 0;
    std::size_t fileReads_ = 0;
};
