#pragma once
// A stream of a storage read and written through the gzip layer: what the part's object store
// ("Database") and the solid streams are stored in. Compression can be off from the start (then
// every call acts on the stream itself) or switched off after opening, for readers that find
// uncompressed data. Many small writes of the object stream collect in a 512-byte buffer before
// they reach the gzip layer; writes larger than the buffer go straight through.
#include "platform/storage/ZVReadAhead.h"
#include "platform/storage/ZVStreamFile.h"
#include "platform/storage/zv_gz_stream.h"

#include <cstdint>
#include <memory>
#include <string>

class OLECompressFile : public ZVStreamFile {
public:
    static constexpr int kCompressionLevel = 3;
    static constexpr size_t kBufferSize = 512;

    OLECompressFile();
    ~OLECompressFile() override;

    // Opens an existing stream; with `compress` the gzip layer reads it (or, for read-write
    // opens, writes a new gzip stream over it).
    [[nodiscard]] ZVStatus OpenStream(ZVStorage& storage, std::string_view name, Mode mode, bool compress);
    // Creates (or replaces) the stream and opens it for writing.
    [[nodiscard]] ZVStatus CreateStream(ZVStorage& storage, std::string_view name, bool compress);
    bool IsCompressed() const { return gz_ != nullptr; }

    ZVResult<size_t> Read(void* buffer, size_t n) override;
    ZVStatus Write(const void* data, size_t n) override;
    // In uncompressed positions while compressed (forward only when writing; no seeks from the end).
    ZVResult<uint64_t> Seek(int64_t offset, ZVSeekFrom from) override;
    uint64_t GetPosition() const override;
    // Hands buffered bytes to the gzip layer, finishes the gzip stream, closes the stream.
    ZVStatus Close() override;

    // Reads from the current position to the end of the (uncompressed) data. Refuses with
    // kDataError, naming the stream, data longer than `limit`, before holding more than that: a
    // few kilobytes of damaged or hostile deflate data can claim gigabytes. The text is held once:
    // its room is taken from the size the gzip trailer states (when that is within the limit) and
    // otherwise grows by half, never beyond the limit. Memory running out throws std::bad_alloc.
    [[nodiscard]] ZVResult<std::string> ReadToEnd(uint64_t limit);
    // The same read on a thread of its own, whose bytes the caller takes while they arrive; the
    // room is taken as ReadToEnd takes it. Null when it cannot start (read with ReadToEnd then).
    // The file is the read's until its Finish returns. With `ahead` the read runs at most that far
    // beyond what the caller has asked for (ZVReadAhead::Start). With a `ratio`, what the caller
    // has not asked for yet stays within that many times the compressed bytes read so far (at
    // least `floor`): a gzip bomb is refused once the caller ends, without the rest inflated.
    [[nodiscard]] std::unique_ptr<ZVReadAhead> ReadAheadToEnd(uint64_t limit, uint64_t ahead = UINT64_MAX,
                                                              uint64_t ratio = 0, uint64_t floor = 0);
    // The uncompressed size that the gzip trailer states (modulo 2^32), 0 when unknown or not
    // compressed: a hint only, which a damaged or hostile stream may get wrong.
    uint64_t StatedSize();

    // Drops the gzip layer; with `rewind` the stream is then read from its first byte.
    [[nodiscard]] ZVStatus DisableCompression(bool rewind);

private:
    class RawFile;
    ZVStatus StartGzip();
    ZVStatus LayerError(const char* what) const;
    ZVStatus FlushBuffer();

    std::unique_ptr<RawFile> raw_;
    std::unique_ptr<zv_gz_stream> gz_;
    uint8_t buffer_[kBufferSize] = {};
    size_t buffered_ = 0;
};
