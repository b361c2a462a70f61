#pragma once
// The buffer between the kernel's binary body form and a stream of the part file: bytes go through one
// 16 KB block, so that the (compressed) stream is called seldom. Writing: bytes that do not fit in what is
// left of the block send the waiting bytes first, and bytes longer than the whole block go straight
// through. Reading: the block is refilled with one read of up to 16 KB when it is used up; a refill that
// gets nothing ends the data (a short read). The writer's destructor sends what waits when asked to.
#include <cstddef>
#include <functional>
#include <ios>
#include <streambuf>
#include <vector>

class ZVBinaryFile : public std::streambuf {
public:
    static constexpr std::size_t kBlock = 16384;

    // Takes `size` bytes to the stream; a failing stream throws to the caller of the save.
    using Sink = std::function<void(const char* bytes, std::size_t size)>;
    // Gives up to `size` bytes from the stream; 0 at its end.
    using Source = std::function<std::size_t(char* bytes, std::size_t size)>;

    ZVBinaryFile(Sink sink, bool flushAtEnd);
    explicit ZVBinaryFile(Source source);
    ~ZVBinaryFile() override;
    ZVBinaryFile(const ZVBinaryFile&) = delete;
    ZVBinaryFile& operator=(const ZVBinaryFile&) = delete;

    // The bytes waiting to be sent.
    std::size_t Waiting() const { return waiting_; }

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize size) override;
    int_type overflow(int_type c) override;
    int sync() override;
    int_type underflow() override;
    // Tells the position (an offset of 0 from the current place); the block cannot be moved.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;

private:
    void SendWaiting();

    Sink sink_;
    Source source_;
    bool flushAtEnd_ = false;
    std::vector<char> block_;
    std::size_t waiting_ = 0;
    std::size_t passed_ = 0;  // bytes sent, or read before the block
};
