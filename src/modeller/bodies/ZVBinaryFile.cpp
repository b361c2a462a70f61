/*
 * A stream buffer that works one way, set by the constructor used: with a sink, output gathers in
 * the block until SendWaiting hands it on; with a source, underflow fills the same block for
 * reading. No put area is set up, so single characters arrive through overflow and take the bulk
 * path of xsputn. Both directions count finished blocks in passed_, and seekoff adds the place
 * within the block.
 */
#include "modeller/bodies/ZVBinaryFile.h"

#include <cstring>
#include <utility>

ZVBinaryFile::ZVBinaryFile(Sink sink, bool flushAtEnd)
    : sink_(std::move(sink)), flushAtEnd_(flushAtEnd), block_(kBlock) {}

ZVBinaryFile::ZVBinaryFile(Source source) : source_(std::move(source)), block_(kBlock) {}

ZVBinaryFile::~ZVBinaryFile() {
    // A destructor must not throw: a failing stream here loses only what a failed save loses anyway.
    if (flushAtEnd_) try {
            SendWaiting();
        } catch (...) {
        }
}

void ZVBinaryFile::SendWaiting() {
    if (waiting_ == 0 || !sink_) return;
    // Zeroed before the sink runs, so that a sink that throws does not leave the destructor the
    // same bytes to send again.
    const std::size_t size = std::exchange(waiting_, 0);
    passed_ += size;
    sink_(block_.data(), size);
}

std::streamsize ZVBinaryFile::xsputn(const char* bytes, std::streamsize size) {
    if (size <= 0 || !sink_) return 0;
    const auto n = static_cast<std::size_t>(size);
    // With 16000 bytes waiting, 500 more find only 384 free, so the 16000 go first and the order
    // of the bytes is kept.
    if (n > kBlock - waiting_) SendWaiting();
    if (n > kBlock) {
        passed_ += n;
        sink_(bytes, n);
    } else {
        std::memcpy(block_.data() + waiting_, bytes, n);
        waiting_ += n;
    }
    return size;
}

ZVBinaryFile::int_type ZVBinaryFile::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

int ZVBinaryFile::sync() {
    SendWaiting();
    return 0;
}

ZVBinaryFile::int_type ZVBinaryFile::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!source_) return traits_type::eof();
    passed_ += static_cast<std::size_t>(egptr() - eback());
    setg(block_.data(), block_.data(), block_.data());
    const std::size_t got = source_(block_.data(), kBlock);
    if (got == 0) return traits_type::eof();
    setg(block_.data(), block_.data(), block_.data() + got);
    return traits_type::to_int_type(*gptr());
}

ZVBinaryFile::pos_type ZVBinaryFile::seekoff(off_type off, std::ios_base::seekdir dir,
                                             std::ios_base::openmode) {
    if (off != 0 || dir != std::ios_base::cur) return pos_type(off_type(-1));
    if (source_) return pos_type(static_cast<off_type>(passed_ + static_cast<std::size_t>(gptr() - eback())));
    return pos_type(static_cast<off_type>(passed_ + waiting_));
}
