#pragma once
// Image files: an image of the graphics database (an image geometry made by the caller, named by
// its key) written as an uncompressed little-endian TIFF or 24-bit BMP file, and uncompressed
// 8-bit grey and RGB TIFF files read into a caller's pixel buffer.
//
// Writers answer false when nothing was written: the file could not be made, the image is not
// RGB, or it has a size the format cannot hold. Files are replaced whole: a failed write leaves
// whatever was at the path before.
//
// The reader's steps answer one of the result codes below. Every read is bounded by the file and
// nothing is ever written past the caller's buffer: a file whose strips hold more bytes than
// width x height x samples is refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class HUtilityImage {
public:
    // Result codes of the reader's steps.
    static constexpr int kRead = 1;          // success
    static constexpr int kShortRead = 0;     // the file ends (or points) before the data it promises
    static constexpr int kUnsupported = -2;  // not a file of the supported kind, or inconsistent
    static constexpr int kNoMemory = -4;

    // One directory entry, 12 bytes in the file. Types: 3 SHORT, 4 LONG, 5 RATIONAL.
    struct TIFFTAGENTRY {
        uint16_t tag = 0;
        uint16_t type = 0;
        uint32_t count = 0;
        uint32_t value = 0;  // the value itself, or the offset of the values
    };
    // What the reader keeps of a directory.
    struct TIFFIMAGEINFO {
        int16_t bitsPerSample = 0;
        int16_t compression = 0;
        int16_t samplesPerPixel = 0;
        long stripCount = 0;
        std::vector<uint32_t> stripByteCounts;
        std::vector<uint32_t> stripOffsets;
    };
    using Bytes = std::vector<unsigned char>;

    // --- Writers ------------------------------------------------------------------------------
    // RGB TIFF, one row a strip, 600 dots an inch. The image format must be "rgb" exactly.
    static bool ImageToTiff(long image, const char* path);
    // 24-bit BMP, rows bottom-up, each padded to 4 bytes. The format must be "rgb" in any case.
    static bool ImageToBmp(long image, const char* path);

    // Building blocks of the TIFF writers, appending to `out`. The header writers write the
    // header, one directory of 14 entries and its data, so that the pixel data (written by the
    // caller) follows directly; they answer 1, or 0 with nothing written when the sizes do not
    // fit (zero width or height, a strip smaller than a row, a width or height over 65535).
    static int WriteFxdHdr(Bytes& out);
    static int WriteTag(Bytes& out, unsigned tag, unsigned type, unsigned long count, unsigned long value);
    static int WriteRGBTIFFHeader(Bytes& out, unsigned long width, unsigned long height,
                                  unsigned long stripBytes);
    static int WriteGrayTIFFHeader(Bytes& out, unsigned long width, unsigned long height,
                                   unsigned long stripBytes);
    // The single-strip RGB TIFF of an image (9 entries, no resolution) into `out`, which starts
    // empty (its offsets count from its first byte). False,
    // with "Image is not in RGB format.\n" on the standard error stream, when the format is not
    // "rgb"; false when the image is missing or too large for the format.
    static bool image_to_TIFF(long image, Bytes& out);
    static void fput_word(Bytes& out, unsigned value);       // 16 bits, low byte first
    static void fput_long(Bytes& out, unsigned long value);  // 32 bits, low byte first

    // --- Reader -------------------------------------------------------------------------------
    // Reads the grey (photometric 1, one byte a pixel) or RGB (photometric 2, three bytes a pixel)
    // image at `path` into `pixels`, rows from the top. `capacity` is the size of the caller's
    // buffer; it must hold width x height x samples bytes. 1 on success, else 0.
    int ReadImage(const char* path, unsigned char* pixels, std::size_t capacity);
    // Width, height and photometric interpretation of the first image; 1 on success, else 0.
    int GetImageInfo(const char* path, int* width, int* height, int* photometric);

    // The steps, on an open file (a memory stream does as well). `limit` bounds what is copied
    // into `pixels`; strips that together hold more are refused before anything is copied.
    int GetTIFFImageInfo(FILE* file, int* width, int* height, int* photometric);
    int ReadGrayTIFFImage(FILE* file, unsigned char* pixels, std::size_t limit);
    int ReadRGBTIFFImage(FILE* file, unsigned char* pixels, std::size_t limit);
    int ReadFxdHdr(FILE* file, unsigned long* directoryOffset);
    int ReadTags(FILE* file, TIFFIMAGEINFO* info);
    int ReadStrips(FILE* file, TIFFIMAGEINFO* info, unsigned char* pixels, std::size_t limit);
    int ReadTag(FILE* file, TIFFTAGENTRY* entry);
    int ReadWord(FILE* file, unsigned short* value);
    int ReadULong(FILE* file, unsigned long* value);
    static void SwapWordOrder(unsigned short* value);
    static void SwapLongOrder(unsigned long* value);

    bool IsLittleEndian() const { return m_bLittleEndian; }

private:
    int ReadImageOfKind(FILE* file, unsigned char* pixels, std::size_t limit, int samples);

    bool m_bLittleEndian = true;  // the file being read is "II": its numbers need no swapping
    long m_fileSize = 0;          // of the file being read, for bounding offsets
};
