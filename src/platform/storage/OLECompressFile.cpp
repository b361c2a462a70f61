/*
 * Puts an optional gzip layer between callers and a storage stream. With gz_ set, reads inflate
 * through it, and small writes gather in buffer_ until FlushBuffer hands them on; the layer
 * reaches the stream through raw_. Without gz_, Read, Write, Seek and GetPosition go to the base
 * class. Operations that depend on the layer's position or end it flush the buffer first, so bytes
 * keep their order.
 */
#include "platform/storage/OLECompressFile.h"

#include "base/ZVHugePages.h"
#include "platform/storage/ZVStorageError.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <cstring>


// The gzip layer's view of the stream: the stream's own operations, never the compressed ones,
// and a Close that leaves closing the stream to OLECompressFile::Close.
class OLECompressFile::RawFile : public ZVFile {
public:
    explicit RawFile(OLECompressFile& owner) : owner_(owner) {}
    // The qualified base call is essential: a virtual Read would come back to
    // OLECompressFile::Read, which calls the gzip layer again, without end.
    ZVResult<size_t> Read(void* buffer, size_t n) override { return owner_.ZVStreamFile::Read(buffer, n); }
    ZVStatus Write(const void* data, size_t n) override { return owner_.ZVStreamFile::Write(data, n); }
    ZVResult<uint64_t> Seek(int64_t offset, ZVSeekFrom from) override {
        return owner_.ZVStreamFile::Seek(offset, from);
    }
    uint64_t GetPosition() const override { return owner_.ZVStreamFile::GetPosition(); }
    uint64_t GetLength() const override { return owner_.ZVStreamFile::GetLength(); }
    ZVStatus Close() override { return {}; }
    std::string Name() const override { return owner_.Name(); }

private:
    OLECompressFile& owner_;
};

// One RawFile serves each gzip layer opened later. raw_ is declared before gz_, so it is destroyed
// after the layer that points to it.
OLECompressFile::OLECompressFile() : raw_(std::make_unique<RawFile>(*this)) {}

OLECompressFile::~OLECompressFile() {
    (void)Close();
}

// A failed start closes the stream again. Left open with a null gz_, it would pass for an
// uncompressed stream and take plain bytes.
ZVStatus OLECompressFile::StartGzip() {
    gz_ = zv_gz_stream::Open(raw_.get(), IsWritable() ? "wb3" : "rb");
    if (gz_) return {};
    (void)ZVStreamFile::Close();
    return ZVError{zvstg::kWriteFault, "cannot start compression on \"" + Name() + "\""};
}

ZVStatus OLECompressFile::OpenStream(ZVStorage& storage, std::string_view name, Mode mode, bool compress) {
    if (ZVStatus opened = ZVStreamFile::OpenStream(storage, name, mode); !opened) return opened;
    buffered_ = 0;
    return compress ? StartGzip() : ZVStatus{};
}

ZVStatus OLECompressFile::CreateStream(ZVStorage& storage, std::string_view name, bool compress) {
    if (ZVStatus created = ZVStreamFile::CreateStream(storage, name); !created) return created;
    buffered_ = 0;
    return compress ? StartGzip() : ZVStatus{};
}

ZVStatus OLECompressFile::LayerError(const char* what) const {
    // Needs a live gz_. Z_ERRNO means that the file beneath the layer failed, so that file's own
    // code is passed on; other codes are reported as bad data.
    int code = 0;
    std::string text = gz_->Error(&code);
    return ZVError{code == Z_ERRNO ? gz_->FileError().code : zvstg::kDataError,
                   std::string(what) + " " + text};
}

ZVResult<size_t> OLECompressFile::Read(void* buffer, size_t n) {
    if (!gz_) return ZVStreamFile::Read(buffer, n);
    size_t total = 0;
    auto* dst = static_cast<uint8_t*>(buffer);
    while (total < n) {
        // The layer returns its count as an int, so one call asks for at most INT_MAX bytes. A
        // request for 3221225472 bytes is split into 2147483647 and 1073741825.
        unsigned part = static_cast<unsigned>(std::min<size_t>(n - total, INT_MAX));
        int got = gz_->Read(dst + total, part);
        if (got < 0) return LayerError("cannot read").error();
        if (got == 0) break;
        total += static_cast<size_t>(got);
    }
    return total;
}

uint64_t OLECompressFile::StatedSize() {
    if (!gz_ || gz_->IsTransparent() || IsWritable()) return 0;
    const uint64_t length = ZVStreamFile::GetLength();
    const uint64_t at = ZVStreamFile::GetPosition();
    if (length < 18) return 0;  // no room for a header and a trailer
    uint8_t tail[4] = {};
    auto moved = ZVStreamFile::Seek(static_cast<int64_t>(length - 4), ZVSeekFrom::Begin);
    auto got = moved ? ZVStreamFile::Read(tail, sizeof tail) : ZVResult<size_t>(moved.error());
    // The gzip layer reads on from where the stream stands: put it back whatever happened.
    (void)ZVStreamFile::Seek(static_cast<int64_t>(at), ZVSeekFrom::Begin);
    if (!got || got.value() != sizeof tail) return 0;
    // A gzip stream ends with its uncompressed length, low byte first: the bytes 00 01 00 00 give
    // 256.
    return uint64_t(tail[0]) | uint64_t(tail[1]) << 8 | uint64_t(tail[2]) << 16 | uint64_t(tail[3]) << 24;
}

ZVResult<std::string> OLECompressFile::ReadToEnd(uint64_t limit) {
    std::string out;
    // The trailer's size is only a hint (a damaged or hostile one may lie, and members written one
    // after another state only the last one's size); it saves growing for every honest stream.
    // The data is inflated straight into the text's room, which grows by half when the hint was
    // short, never beyond the limit.
    const uint64_t stated = StatedSize();
    // The first `held` bytes of `out` are data and the rest is room, so `out` must be cut to
    // `held` before it is returned with room left over.
    size_t held = 0;
    auto grow = [&](uint64_t room) {
        out.reserve(static_cast<size_t>(room));
        // Asked for between reserve and resize, because resize fills the new bytes and thereby
        // touches their pages.
        zv::PreferHugePages(out.data(), out.capacity());
        out.resize(static_cast<size_t>(room));
    };
    grow(stated > 0 && stated <= limit ? stated : std::min<uint64_t>(16384, limit));
    for (;;) {
        if (held == out.size()) {
            // Full: a stream whose size the hint gave ends here. Anything more is refused at the
            // limit, and otherwise makes room.
            char probe;
            // An exact hint ends here with a probe of 0 bytes, so the text is returned without
            // growing once more.
            auto more = Read(&probe, 1);
            if (!more) return more.error();
            if (more.value() == 0) return out;
            if (held >= limit) return ZVReadAhead::TooLong(*this, limit);
            // The step is at least 16384 bytes: from 16384 held the room becomes 32768, while from
            // 100000 it becomes 150000. The limit caps both.
            grow(std::min<uint64_t>(std::max<uint64_t>(held + held / 2, held + 16384), limit));
            // The probe has already taken this byte from the stream, so it must come first in the
            // new room.
            out[held++] = probe;
            continue;
        }
        auto got = Read(out.data() + held, out.size() - held);
        if (!got) return got.error();
        if (got.value() == 0) {
            out.resize(held);
            return out;
        }
        held += got.value();
    }
}

std::unique_ptr<ZVReadAhead> OLECompressFile::ReadAheadToEnd(uint64_t limit, uint64_t ahead, uint64_t ratio,
                                                             uint64_t floor) {
    ZVReadAhead::Ratio bound;
    // Transparent or uncompressed data has no inflation to bound, so the default Ratio is passed
    // on for it.
    if (ratio > 0 && gz_ && !gz_->IsTransparent()) {
        bound.ratio = ratio;
        bound.floor = floor;
        // The callback keeps a bare pointer to the layer, so gz_ must not be closed or replaced
        // while the read runs.
        bound.taken = [gz = gz_.get()] { return gz->CompressedTaken(); };
    }
    return ZVReadAhead::Start(*this, limit, StatedSize(), ahead, std::move(bound));
}

ZVStatus OLECompressFile::FlushBuffer() {
    if (buffered_ == 0) return {};
    size_t n = buffered_;
    // Cleared before the write, so bytes that fail to go out are dropped and a later flush, such
    // as the one in Close, does not send them again.
    buffered_ = 0;
    if (gz_->Write(buffer_, static_cast<unsigned>(n)) != static_cast<int>(n))
        return LayerError("cannot write");
    return {};
}

ZVStatus OLECompressFile::Write(const void* data, size_t n) {
    if (!gz_) return ZVStreamFile::Write(data, n);
    // With 500 bytes waiting, 20 more would make 520, so the 500 go out first and the 20 start a
    // fresh buffer. A block of 600 also waits for that flush, then bypasses the buffer; writing it
    // sooner would put it ahead of older bytes.
    if (buffered_ + n > kBufferSize) {
        if (ZVStatus flushed = FlushBuffer(); !flushed) return flushed;
        if (n > kBufferSize) {
            const auto* src = static_cast<const uint8_t*>(data);
            while (n > 0) {
                unsigned part = static_cast<unsigned>(std::min<size_t>(n, INT_MAX));
                if (gz_->Write(src, part) != static_cast<int>(part)) return LayerError("cannot write");
                src += part;
                n -= part;
            }
            return {};
        }
    }
    std::memcpy(buffer_ + buffered_, data, n);
    buffered_ += n;
    return {};
}

ZVResult<uint64_t> OLECompressFile::Seek(int64_t offset, ZVSeekFrom from) {
    if (!gz_) return ZVStreamFile::Seek(offset, from);
    // The layer's position does not include waiting bytes, so a relative seek without this flush
    // would start too early.
    if (ZVStatus flushed = FlushBuffer(); !flushed) return flushed.error();
    long at = gz_->Seek(static_cast<long>(offset), from);
    if (at < 0)
        return ZVError{zvstg::kInvalidFunction, "cannot seek in the compressed stream \"" + Name() + "\""};
    return static_cast<uint64_t>(at);
}

uint64_t OLECompressFile::GetPosition() const {
    if (!gz_) return ZVStreamFile::GetPosition();
    // With 1024 bytes handed to the layer and 30 waiting, the position is 1054.
    return static_cast<uint64_t>(gz_->Tell()) + buffered_;
}

// Each step runs even when an earlier one failed, and the first error is the one returned. The
// layer finishes its data through raw_, so the stream itself must be closed last.
ZVStatus OLECompressFile::Close() {
    ZVStatus result;
    if (gz_) {
        result = FlushBuffer();
        int closed = gz_->Close();
        // The message comes from the layer, so gz_ is reset only after this line.
        if (closed != Z_OK && result) result = LayerError("cannot finish");
        gz_.reset();
    }
    ZVStatus raw = ZVStreamFile::Close();
    return result ? raw : result;
}

// The layer is gone even when an error is returned. Without `rewind`, the stream stays wherever
// the layer last left it.
ZVStatus OLECompressFile::DisableCompression(bool rewind) {
    if (gz_) {
        ZVStatus flushed = FlushBuffer();
        int closed = gz_->Close();
        gz_.reset();
        if (!flushed) return flushed;
        // A close error counts only when writing, where it means incomplete output. A reader may
        // be dropping the layer because the data is not gzip at all.
        if (closed != Z_OK && IsWritable())
            return ZVError{zvstg::kWriteFault, "cannot finish \"" + Name() + "\""};
    }
    if (rewind) {
        auto moved = ZVStreamFile::Seek(0, ZVSeekFrom::Begin);
        if (!moved) return moved.error();
    }
    return {};
}
