/*
 * Reads and writes gzip streams, doing the header, trailer and checksums itself and leaving the
 * deflate data to zlib or, for writing, to packer_. Open fixes the direction: a reader pulls file
 * bytes through Refill into buffer_, and Read inflates them member by member; a writer hands its
 * bytes to packer_, whose output comes back through Put. err_ is the state both directions share:
 * reading stops on damage, a file error or the end, and writing stops on any value but Z_OK. A
 * writer must be ended with Close, the only place that writes the trailer.
 */
#include "platform/storage/zv_gz_stream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kBufferSize = 16384;
constexpr uint8_t kHeader[10] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x0B};
constexpr int kFlagHeaderCrc = 0x02, kFlagExtra = 0x04, kFlagName = 0x08, kFlagComment = 0x10,
              kFlagReserved = 0xE0;

}  // namespace

zv_gz_stream::zv_gz_stream(ZVFile* file) : file_(file) {}

// Releases zlib's reading state if Close has not done so. It neither closes the file object nor
// writes a trailer.
zv_gz_stream::~zv_gz_stream() {
    if (zlibReady_) inflateEnd(&strm_);
}

std::unique_ptr<zv_gz_stream> zv_gz_stream::Open(ZVFile* file, std::string_view mode) {
    if (!file) return nullptr;
    std::unique_ptr<zv_gz_stream> s(new zv_gz_stream(file));
    int level = Z_DEFAULT_COMPRESSION;
    int strategy = Z_DEFAULT_STRATEGY;
    for (char c : mode) {
        if (c == 'r') s->mode_ = 'r';
        if (c == 'w' || c == 'a') s->mode_ = 'w';
        if (c >= '0' && c <= '9') level = c - '0';
        if (c == 'f') strategy = Z_FILTERED;
        if (c == 'h') strategy = Z_HUFFMAN_ONLY;
    }
    if (s->mode_ == 0) return nullptr;
    s->buffer_.resize(kBufferSize);
    s->crc_ = crc32(0L, Z_NULL, 0);
    if (s->mode_ == 'w') {
        if (!s->Put(kHeader, sizeof kHeader)) return nullptr;
        s->start_ = sizeof kHeader;
        // The callback keeps a plain pointer to the stream. It stays valid when the unique_ptr is
        // moved, because the object itself stays where it is.
        zv_gz_stream* self = s.get();
        s->packer_ = std::make_unique<ZVParallelDeflate>(
            level, strategy, [self](const uint8_t* data, size_t n) { return self->Put(data, n); });
        return s;
    }
    // Negative window bits make zlib expect raw deflate data, so it neither looks for a header nor
    // checks a trailer; CheckHeader and Read do that.
    if (inflateInit2(&s->strm_, -MAX_WBITS) != Z_OK) return nullptr;
    s->zlibReady_ = true;
    s->strm_.next_in = s->buffer_.data();
    s->strm_.avail_in = 0;
    s->CheckHeader();
    // The file is already read ahead of the header, so the unread bytes are taken off. With a
    // 10-byte header and 500 bytes read, 490 are unread and start_ is 10. Rewind returns to this
    // place.
    s->start_ = file->GetPosition() - s->strm_.avail_in;
    return s;
}

bool zv_gz_stream::Put(const void* data, size_t n) {
    ZVStatus put = file_->Write(data, n);
    if (!put) {
        fileError_ = put.error();
        err_ = Z_ERRNO;
    }
    return put.ok();
}

bool zv_gz_stream::Refill() {
    if (fileEof_) return false;
    // Keep unread bytes: the header check may look ahead across a refill.
    if (strm_.avail_in > 0 && strm_.next_in != buffer_.data()) {
        std::memmove(buffer_.data(), strm_.next_in, strm_.avail_in);
    }
    strm_.next_in = buffer_.data();
    // Called only with fewer than two unread bytes, so there is room to read into. With a full
    // buffer this would ask for 0 bytes and take the answer for the end of the file.
    auto got = file_->Read(buffer_.data() + strm_.avail_in, kBufferSize - strm_.avail_in);
    if (!got) {
        fileError_ = got.error();
        err_ = Z_ERRNO;
        // A failed read also sets fileEof_, so later calls return at once instead of asking the
        // file again; err_ tells the failure from a real end.
        fileEof_ = true;
        return false;
    }
    if (got.value() == 0) fileEof_ = true;
    strm_.avail_in += static_cast<uInt>(got.value());
    return got.value() > 0;
}

// Returns the byte as 0-255, or -1 when the file has ended or failed.
int zv_gz_stream::NextByte() {
    if (strm_.avail_in == 0 && !Refill()) return -1;
    if (strm_.avail_in == 0) return -1;
    strm_.avail_in--;
    return *strm_.next_in++;
}

bool zv_gz_stream::ReadLong(uint32_t* value) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        int c = NextByte();
        if (c < 0) return false;
        v |= static_cast<uint32_t>(c) << (8 * i);
    }
    *value = v;
    return true;
}

void zv_gz_stream::CheckHeader() {
    // One read may deliver a single byte, so this repeats until both magic bytes are there or the
    // file ends.
    while (strm_.avail_in < 2 && Refill()) {
    }
    if (err_ == Z_ERRNO) return;
    if (strm_.avail_in < 2 || strm_.next_in[0] != kHeader[0] || strm_.next_in[1] != kHeader[1]) {
        // Not gzip: the bytes are read as they are, starting with the ones already buffered.
        transparent_ = strm_.avail_in != 0;
        if (!transparent_) err_ = Z_STREAM_END;
        return;
    }
    strm_.avail_in -= 2;
    strm_.next_in += 2;
    int method = NextByte();
    int flags = NextByte();
    if (method != Z_DEFLATED || flags < 0 || (flags & kFlagReserved) != 0) {
        err_ = Z_DATA_ERROR;
        return;
    }
    // Results are not checked one by one: once the file has ended, every further NextByte gives -1
    // too, and the last line of this method catches it.
    for (int i = 0; i < 6; ++i) (void)NextByte();  // time, extra flags, system
    if (flags & kFlagExtra) {
        int lo = NextByte();
        int hi = NextByte();
        // The length is little-endian: bytes 05 01 give 5 + 256 = 261. The loop also stops at the
        // end of the file, whatever length is claimed.
        long length = (lo < 0 || hi < 0) ? 0 : lo | (hi << 8);
        while (length-- > 0 && NextByte() >= 0) {
        }
    }
    if (flags & kFlagName) {
        int c;
        // The text ends at its zero byte; -1 at the end of the file stops the loop as well.
        while ((c = NextByte()) > 0) {
        }
    }
    if (flags & kFlagComment) {
        int c;
        while ((c = NextByte()) > 0) {
        }
    }
    if (flags & kFlagHeaderCrc) {
        (void)NextByte();
        (void)NextByte();
    }
    if (err_ == Z_ERRNO) return;
    // A file that ends within or right after its header has no deflate data and counts as damaged.
    // If the end has not been met yet, Read finds it when inflate gets no input.
    err_ = (fileEof_ && strm_.avail_in == 0) ? Z_DATA_ERROR : Z_OK;
}

// After a member's trailer: another member follows only when the gzip magic does. Anything else
// (nothing, or foreign bytes after the stream) ends the stream.
bool zv_gz_stream::NextMemberFollows() {
    while (strm_.avail_in < 2 && Refill()) {
    }
    if (err_ == Z_ERRNO) return false;
    if (strm_.avail_in < 2 || strm_.next_in[0] != kHeader[0] || strm_.next_in[1] != kHeader[1]) return false;
    // The magic has matched, so CheckHeader cannot switch to transparent reading here. A bad
    // header after it leaves its error in err_, which Read tells apart from a plain end.
    CheckHeader();
    return err_ == Z_OK;
}

// Fills the buffer across member boundaries. An error found on the way returns -1 even if this
// call had already produced bytes. When the buffer is full exactly at a member's last byte, its
// trailer may be checked only by the next call.
int zv_gz_stream::Read(void* buffer, unsigned n) {
    if (mode_ != 'r') return Z_STREAM_ERROR;
    if (err_ == Z_DATA_ERROR || err_ == Z_ERRNO) return -1;
    if (err_ == Z_STREAM_END || n == 0) return 0;
    auto* dst = static_cast<uint8_t*>(buffer);
    if (transparent_) {
        unsigned from = std::min(n, strm_.avail_in);
        std::memcpy(dst, strm_.next_in, from);
        strm_.next_in += from;
        strm_.avail_in -= from;
        size_t total = from;
        if (total < n && !fileEof_) {
            auto got = file_->Read(dst + total, n - total);
            if (!got) {
                fileError_ = got.error();
                err_ = Z_ERRNO;
                return -1;
            }
            // A short read is taken as the end of the file. The next call then delivers nothing,
            // sets Z_STREAM_END and returns 0, which is when Eof turns true.
            if (got.value() < n - total) fileEof_ = true;
            total += got.value();
        }
        if (total == 0) err_ = Z_STREAM_END;
        out_ += total;
        return static_cast<int>(total);
    }

    strm_.next_out = dst;
    strm_.avail_out = n;
    uint8_t* start = dst;
    while (strm_.avail_out != 0) {
        if (strm_.avail_in == 0 && !fileEof_) {
            Refill();
            if (err_ == Z_ERRNO) return -1;
        }
        // Called even with no input left, because inflate may still hold output that did not fit
        // earlier.
        int z = inflate(&strm_, Z_NO_FLUSH);
        if (z == Z_STREAM_END) {
            // start marks where the current member's bytes begin in the caller's buffer, so the
            // checksum covers one member only. If a member ends after 30 of 100 bytes, those 30
            // are checked against its trailer and the other 70 count towards the next.
            size_t produced = strm_.next_out - start;
            crc_ = crc32(crc_, start, static_cast<uInt>(produced));
            memberLength_ += static_cast<uint32_t>(produced);
            out_ += produced;
            start = strm_.next_out;
            uint32_t crc = 0, length = 0;
            if (!ReadLong(&crc) || !ReadLong(&length) || crc != crc_ || length != memberLength_) {
                err_ = err_ == Z_ERRNO ? Z_ERRNO : Z_DATA_ERROR;
                return -1;
            }
            if (!NextMemberFollows()) {
                if (err_ == Z_ERRNO || err_ == Z_DATA_ERROR) return -1;
                err_ = Z_STREAM_END;
                break;
            }
            // Resets the decoder but leaves next_in and avail_in alone, so the buffered bytes of
            // the next member are kept.
            inflateReset(&strm_);
            crc_ = crc32(0L, Z_NULL, 0);
            memberLength_ = 0;
            continue;
        }
        if (z == Z_BUF_ERROR && fileEof_ && strm_.avail_in == 0) {
            err_ = Z_DATA_ERROR;  // the member ends before its deflate data does
            return -1;
        }
        if (z != Z_OK) {
            err_ = (z == Z_NEED_DICT || z == Z_BUF_ERROR) ? Z_DATA_ERROR : z;
            return -1;
        }
    }
    // After the last member start already equals next_out, so nothing is counted twice.
    size_t produced = strm_.next_out - start;
    crc_ = crc32(crc_, start, static_cast<uInt>(produced));
    memberLength_ += static_cast<uint32_t>(produced);
    out_ += produced;
    return static_cast<int>(n - strm_.avail_out);
}

int zv_gz_stream::Write(const void* data, unsigned n) {
    if (mode_ != 'w' || err_ != Z_OK) return 0;
    size_t taken = packer_->Write(static_cast<const uint8_t*>(data), n);
    if (packer_->Error() != Z_OK) err_ = packer_->Error();
    // in_ counts what packer_ took, not what was offered; Tell and the length in the trailer come
    // from it.
    in_ += taken;
    return static_cast<int>(taken);
}

int zv_gz_stream::DoFlush(int flushMode) {
    if (mode_ != 'w') return Z_STREAM_ERROR;
    if (err_ != Z_OK) return err_;
    err_ = packer_->Flush(flushMode);
    // While writing, crc_ is brought up to date only here, so Close must call this before it
    // builds the trailer.
    crc_ = packer_->Crc();
    return err_;
}

int zv_gz_stream::Flush(int flushMode) {
    int r = DoFlush(flushMode);
    if (r != Z_OK) return r;
    ZVStatus flushed = file_->Flush();
    if (!flushed) {
        fileError_ = flushed.error();
        return err_ = Z_ERRNO;
    }
    return err_ == Z_STREAM_END ? Z_OK : err_;
}

long zv_gz_stream::Seek(long offset, ZVSeekFrom from) {
    if (from == ZVSeekFrom::End || err_ == Z_ERRNO || err_ == Z_DATA_ERROR) return -1;
    if (mode_ == 'w') {
        // Writing can only move forward, and the gap is filled with zero bytes. At position 100, a
        // seek to 250 writes 150 zeros and returns 250; a seek to 40 gives -60 and fails.
        if (from == ZVSeekFrom::Begin) offset -= static_cast<long>(in_);
        if (offset < 0) return -1;
        std::vector<uint8_t> zeros(std::min<long>(offset, kBufferSize), 0);
        while (offset > 0) {
            unsigned size = static_cast<unsigned>(std::min<long>(offset, kBufferSize));
            if (Write(zeros.data(), size) != static_cast<int>(size)) return -1;
            offset -= size;
        }
        return static_cast<long>(in_);
    }
    if (from == ZVSeekFrom::Current) offset += static_cast<long>(out_);
    if (offset < 0) return -1;
    if (transparent_) {
        // The buffered bytes belong to the old position and would otherwise be delivered after the
        // move.
        strm_.avail_in = 0;
        strm_.next_in = buffer_.data();
        auto moved = file_->Seek(offset, ZVSeekFrom::Begin);
        if (!moved) {
            fileError_ = moved.error();
            return -1;
        }
        fileEof_ = false;
        err_ = Z_OK;
        out_ = static_cast<uint64_t>(offset);
        return offset;
    }
    // Inflating cannot go backwards, so an earlier position is reached from the start: from 1000
    // to 200, Rewind sets out_ to 0 and 200 bytes are read and thrown away. From 1000 to 1500,
    // only 500 are skipped.
    if (static_cast<uint64_t>(offset) < out_) {
        if (Rewind() != 0) return -1;
    }
    offset -= static_cast<long>(out_);
    std::vector<uint8_t> skip(std::min<long>(std::max(offset, 0L), kBufferSize));
    while (offset > 0) {
        int got = Read(skip.data(), static_cast<unsigned>(std::min<long>(offset, kBufferSize)));
        // A target past the end fails, and the stream then stands at its end.
        if (got <= 0) return -1;
        offset -= got;
    }
    return static_cast<long>(out_);
}

// Returns to the state right after the first member's header and clears an earlier end or error.
// Decoder, checksum, counters and file position must all go back together, or the next trailer
// check would fail.
int zv_gz_stream::Rewind() {
    if (mode_ != 'r') return -1;
    err_ = Z_OK;
    fileEof_ = false;
    strm_.avail_in = 0;
    strm_.next_in = buffer_.data();
    crc_ = crc32(0L, Z_NULL, 0);
    memberLength_ = 0;
    out_ = 0;
    if (!transparent_) inflateReset(&strm_);
    auto moved = file_->Seek(static_cast<int64_t>(start_), ZVSeekFrom::Begin);
    if (!moved) {
        fileError_ = moved.error();
        err_ = Z_ERRNO;
        return -1;
    }
    return 0;
}

bool zv_gz_stream::Eof() const {
    return mode_ == 'r' && err_ == Z_STREAM_END;
}

int zv_gz_stream::Getc() {
    unsigned char c;
    // The unsigned byte keeps 0xFF apart from the failure value: it is returned as 255, not -1.
    return Read(&c, 1) == 1 ? c : -1;
}

int zv_gz_stream::Putc(int c) {
    unsigned char b = static_cast<unsigned char>(c);
    return Write(&b, 1) == 1 ? b : -1;
}

char* zv_gz_stream::Gets(char* buffer, int size) {
    if (!buffer || size <= 0) return nullptr;
    int at = 0;
    // One place is kept for the closing zero, so a size of 1 reads nothing and returns null. An
    // error or the end after some bytes still returns those bytes.
    while (at < size - 1) {
        int c = Getc();
        if (c < 0) break;
        buffer[at++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[at] = '\0';
    return at > 0 ? buffer : nullptr;
}

int zv_gz_stream::Puts(std::string_view text) {
    return Write(text.data(), static_cast<unsigned>(text.size()));
}

// The order matters: finish the deflate data, write the trailer, then close the file object. The
// file is closed even after a failure, and the first error is the one returned. Closing a reader
// does not report its earlier read errors.
int zv_gz_stream::Close() {
    int result = Z_OK;
    if (mode_ == 'w') {
        result = DoFlush(Z_FINISH);
        if (result == Z_OK) {
            uint8_t trailer[8];
            // Gzip stores the length modulo 2^32, which the cast gives. Both values go out lowest
            // byte first: a length of 300 becomes 2C 01 00 00.
            uint32_t length = static_cast<uint32_t>(in_);
            for (int i = 0; i < 4; ++i) {
                trailer[i] = static_cast<uint8_t>(crc_ >> (8 * i));
                trailer[4 + i] = static_cast<uint8_t>(length >> (8 * i));
            }
            if (!Put(trailer, sizeof trailer)) result = Z_ERRNO;
        }
        packer_.reset();
    } else {
        inflateEnd(&strm_);
    }
    // Keeps the destructor from releasing zlib a second time.
    zlibReady_ = false;
    ZVStatus closed = file_->Close();
    if (!closed && result == Z_OK) {
        fileError_ = closed.error();
        result = Z_ERRNO;
    }
    mode_ = 0;
    return result;
}

std::string zv_gz_stream::Error(int* code) const {
    if (code) *code = err_;
    std::string text;
    if (err_ == Z_ERRNO)
        text = fileError_.message;
    else if (err_ == Z_DATA_ERROR)
        text = "damaged compressed data";
    else if (err_ == Z_STREAM_ERROR)
        text = "wrong mode";
    else if (err_ == Z_STREAM_END || err_ == Z_OK)
        text = "no error";
    else
        text = zError(err_);
    return file_->Name() + ": " + text;
}
