#pragma once
// Gzip reader and writer over a file object (RFC 1952 with raw deflate). Writing produces the
// fixed header 1F 8B 08 00 00 00 00 00 00 0B, the deflate data (compressed on several cores by
// ZVParallelDeflate) and the CRC-32 and length trailer.
// Reading accepts any header flags, reads data without the gzip magic as it is (transparent) and
// reads members written one after another as one stream.
//
// Results follow zlib's gz functions: -2 for a wrong mode, -3 for damaged data, -1 for a failure
// of the file object (FileError() tells which). A member that ends before its trailer is damaged
// data, not a short stream.
#include "platform/storage/ZVFile.h"
#include "platform/storage/ZVParallelDeflate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

class zv_gz_stream {
public:
    // Mode text: 'r' reads; 'w' or 'a' writes; a digit sets the compression level; 'f' the
    // filtered and 'h' the Huffman-only strategy. Null for a null file, a mode without 'r', 'w' or
    // 'a', a failure of zlib, or (writing) a header the file object does not take.
    // The file object is not owned; it must outlive the stream.
    static std::unique_ptr<zv_gz_stream> Open(ZVFile* file, std::string_view mode);
    ~zv_gz_stream();
    zv_gz_stream(const zv_gz_stream&) = delete;
    zv_gz_stream& operator=(const zv_gz_stream&) = delete;

    int Read(void* buffer, unsigned n);       // bytes delivered; 0 at the end; -1 after an error
    int Write(const void* data, unsigned n);  // bytes consumed; 0 after an error
    long Seek(long offset, ZVSeekFrom from);  // new uncompressed position, or -1
    int Rewind();
    long Tell() const { return static_cast<long>(mode_ == 'w' ? in_ : out_); }
    bool Eof() const;
    // Reading: the data had no gzip header and is read as it is.
    bool IsTransparent() const { return transparent_; }
    // Reading: the position in the file of the first compressed byte not yet inflated.
    uint64_t CompressedTaken() const { return file_->GetPosition() - strm_.avail_in; }
    int Flush(int flushMode);  // a zlib flush mode (Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_FINISH)
    int Getc();
    int Putc(int c);
    // Reads up to size - 1 bytes, up to and including a line feed; null when nothing was read.
    char* Gets(char* buffer, int size);
    int Puts(std::string_view text);
    // Writing: finishes the stream and writes the trailer. Then releases zlib and closes the file
    // object. Returns 0 or the error.
    int Close();

    // The file's name, ": " and the message of the last error; `code` receives the error.
    std::string Error(int* code) const;
    const ZVError& FileError() const { return fileError_; }

private:
    explicit zv_gz_stream(ZVFile* file);
    int NextByte();
    bool Refill();
    bool ReadLong(uint32_t* value);
    void CheckHeader();
    bool NextMemberFollows();
    int DoFlush(int flushMode);
    bool Put(const void* data, size_t n);

    ZVFile* file_;
    char mode_ = 0;
    bool zlibReady_ = false;
    z_stream strm_{};                            // reading
    std::unique_ptr<ZVParallelDeflate> packer_;  // writing
    std::vector<uint8_t> buffer_;
    uint32_t crc_ = 0;
    uint32_t memberLength_ = 0;  // uncompressed bytes of the current member, mod 2^32
    uint64_t in_ = 0;            // uncompressed bytes taken (writing)
    uint64_t out_ = 0;           // uncompressed bytes delivered (reading)
    uint64_t start_ = 0;         // file position of the compressed data
    bool fileEof_ = false;
    bool transparent_ = false;
    int err_ = Z_OK;
    ZVError fileError_;
};
