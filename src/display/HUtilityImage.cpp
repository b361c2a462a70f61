/*
 * Turns RGB images of the graphics database into TIFF or BMP bytes, and reads uncompressed 8-bit
 * grey or RGB TIFF files into a caller's pixel buffer. The writers build their output in a byte
 * vector; the two that take a path hand it to WriteWhole at the end, so a refused image never
 * opens the output file. The readers start at ReadFxdHdr, which sets m_bLittleEndian and
 * m_fileSize and leaves the file at the directory. Later reads rely on those two members for byte
 * order and bounds, so the header must be read first for each file.
 */
#include "display/HUtilityImage.h"

#include "display/ZVDisplayDB.h"
#include "services/ZVRegularFile.h"
#include "services/ZVReplacingFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

// TIFF field types: a SHORT takes two bytes, a LONG four and a RATIONAL eight, as two LONGs.
constexpr unsigned kShort = 3, kLong = 4, kRational = 5;
// The TIFF writers store the image sides as SHORT, so a larger side is refused instead of losing
// its high bits.
constexpr unsigned long kMaxShort = 0xFFFF;
constexpr unsigned long kMaxLong = 0xFFFFFFFFul;
constexpr std::size_t kBlock = 8192;

// The image geometry behind a key, or null when the key names none.
const ZVGGeometry* FindImage(long image) {
    if (ZVDisplayDB::Get().KindOf(image) != ZVGKeyKind::Geometry) return nullptr;
    const ZVGGeometry* g = ZVDisplayDB::Get().Geometry(image);
    // Both sides are positive past this point, so callers can cast them to unsigned types without
    // a negative turning into a huge number. The pixel format is not checked here; each writer
    // does that itself.
    if (!g || g->kind != zvg::GeomKind::Image || g->width <= 0 || g->height <= 0) return nullptr;
    return g;
}

bool SameIgnoringCase(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    // The casts matter because tolower is undefined for negative values other than EOF, and a
    // plain char above 127 may be negative.
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// One row of the image (x 0, the full width), red, green, blue.
const unsigned char* Row(const ZVGGeometry& g, int y) {
    // Widening y first makes the whole product a size_t, so a large image does not overflow int.
    // With a width of 4, row 2 starts at byte 2 * 4 * 3 = 24. Rows lie without padding at three
    // bytes a pixel, so callers check for the RGB format before they come here.
    return g.pixels.data() + static_cast<std::size_t>(y) * g.width * 3;
}

bool WriteWhole(const char* path, const HUtilityImage::Bytes& bytes) {
    if (!path || !*path) return false;
    ZVReplacingFile file;
    if (!file.Open(path)) return false;
    if (!file.Write(bytes.data(), bytes.size())) return false;
    // Success is reported only once Commit has succeeded; a failed Write returns before reaching
    // it.
    return static_cast<bool>(file.Commit());
}

// A partial read counts as a failure too, so callers never decode bytes that were not filled.
bool ReadExact(FILE* file, void* to, std::size_t n) {
    return std::fread(to, 1, n, file) == n;
}

// Shared body of the two 14-entry header writers; `bytes` is 3 (RGB) or 1 (grey).
int WriteTiffHeader(HUtilityImage::Bytes& out, unsigned long width, unsigned long height,
                    unsigned long stripBytes, unsigned bytes) {
    // Every refusal returns 0 before the first byte is appended, so `out` is unchanged on failure.
    // The offsets written below count from the start of the file, so `out` must be empty on entry.
    if (width == 0 || height == 0 || width > kMaxShort || height > kMaxShort) return 0;
    const unsigned long rowBytes = width * bytes;
    const unsigned long rowsPerStrip = stripBytes / rowBytes;
    // A strip has to hold at least one whole row: an RGB image 100 wide needs stripBytes of 300 or
    // more.
    if (rowsPerStrip == 0) return 0;
    const unsigned long long total = static_cast<unsigned long long>(rowBytes) * height;
    // Rounded up, so a shorter last strip is counted. With 300 bytes a row, 5 rows and strips of
    // 600, the total is 1500 and strips is 2099 / 600 = 3, holding 600, 600 and 300 bytes.
    const unsigned long long strips = (total + stripBytes - 1) / stripBytes;
    const bool rgb = bytes == 3;
    // Header 8, entry count 2, 14 entries of 12 and the next-directory field 4 end at 182. RGB
    // adds 6 bytes of bit depths, reaching 188, and both kinds add 16 bytes of resolutions, giving
    // 204 or 198.
    const unsigned long countsAt = rgb ? 204 : 198;
    // Every offset must fit the 32-bit fields, the pixel data's end included.
    if (countsAt + 8 * strips + total > kMaxLong) return 0;
    const unsigned long n = static_cast<unsigned long>(strips);
    // The byte counts come first, then the offsets, at four bytes a strip each, then the pixels.
    // Three RGB strips put the offsets at 204 + 12 = 216 and the pixels at 204 + 24 = 228.
    const unsigned long offsetsAt = countsAt + 4 * n, dataAt = countsAt + 8 * n;
    const unsigned long resolution = rgb ? 600 : 75;
    const unsigned long xResAt = rgb ? 188 : 182;

    HUtilityImage::WriteFxdHdr(out);
    // This number must match the WriteTag calls below, and TIFF wants the entries in ascending tag
    // order. Another entry would move everything behind the directory by 12 bytes, so the fixed
    // positions 182, 188, 198 and 204 would have to move with it.
    HUtilityImage::fput_word(out, 14);
    HUtilityImage::WriteTag(out, 254, kLong, 1, 0);
    HUtilityImage::WriteTag(out, 256, kShort, 1, width);
    HUtilityImage::WriteTag(out, 257, kShort, 1, height);
    // Three SHORTs do not fit the four-byte value field, so the RGB entry holds the offset of the
    // depths, 182, while the grey entry holds the depth 8 itself.
    HUtilityImage::WriteTag(out, 258, kShort, rgb ? 3 : 1, rgb ? 182 : 8);
    HUtilityImage::WriteTag(out, 259, kShort, 1, 1);
    HUtilityImage::WriteTag(out, 262, kShort, 1, rgb ? 2 : 1);
    HUtilityImage::WriteTag(out, 273, kLong, n, offsetsAt);
    HUtilityImage::WriteTag(out, 277, kShort, 1, bytes);
    HUtilityImage::WriteTag(out, 278, kLong, 1, rowsPerStrip);
    HUtilityImage::WriteTag(out, 279, kLong, n, countsAt);
    HUtilityImage::WriteTag(out, 282, kRational, 1, xResAt);
    HUtilityImage::WriteTag(out, 283, kRational, 1, xResAt + 8);
    HUtilityImage::WriteTag(out, 284, kShort, 1, 1);
    HUtilityImage::WriteTag(out, 296, kShort, 1, 2);
    HUtilityImage::fput_long(out, 0);  // no next directory
    if (rgb)
        for (int i = 0; i < 3; ++i) HUtilityImage::fput_word(out, 8);
    // Two fractions, horizontal then vertical, each the resolution over 1. Each takes 8 bytes,
    // which is why tag 283 points at xResAt + 8.
    for (int i = 0; i < 2; ++i) {
        HUtilityImage::fput_long(out, resolution);
        HUtilityImage::fput_long(out, 1);
    }
    for (unsigned long i = 0; i < n; ++i) {
        unsigned long count = stripBytes;
        if (i + 1 == n) {
            count = static_cast<unsigned long>(total - static_cast<unsigned long long>(n - 1) * stripBytes);
            if (count == 0) count = stripBytes;
        }
        HUtilityImage::fput_long(out, count);
    }
    // The strips lie back to back, so the caller must append the pixel rows directly after this
    // header with nothing in between.
    for (unsigned long i = 0; i < n; ++i) HUtilityImage::fput_long(out, dataAt + i * stripBytes);
    return 1;
}

// An image named by a part or a setting, opened as every data file is: a FIFO or a device under
// the name is refused before it could block or feed the reader without end.
FILE* OpenImageFile(const char* path) {
    auto opened = ZVRegularFile::Open(path);
    if (!opened.ok()) return nullptr;
    // fdopen takes over the descriptor only when it succeeds; from then on the caller's fclose
    // closes it. After a failure it has to be closed here or it would leak.
    FILE* file = ::fdopen(*opened, "rb");
    if (!file) ::close(*opened);
    return file;
}

}  // namespace

// --- Writers ------------------------------------------------------------------------------------

void HUtilityImage::fput_word(Bytes& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// Writes the low 32 bits, lowest byte first, even where unsigned long has 64. Higher bits are
// dropped silently, so callers compare sizes with kMaxLong beforehand.
void HUtilityImage::fput_long(Bytes& out, unsigned long value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

int HUtilityImage::WriteFxdHdr(Bytes& out) {
    fput_word(out, 0x4949);  // "II": little-endian
    fput_word(out, 42);
    fput_long(out, 8);  // the directory follows the header
    return 1;
}

// A SHORT needs no case of its own: in little-endian order its two bytes land at the front of the
// four-byte value field, where TIFF expects them. A width of 640 is stored as 80 02 00 00.
int HUtilityImage::WriteTag(Bytes& out, unsigned tag, unsigned type, unsigned long count,
                            unsigned long value) {
    fput_word(out, tag);
    fput_word(out, type);
    fput_long(out, count);
    fput_long(out, value);
    return 1;
}

int HUtilityImage::WriteRGBTIFFHeader(Bytes& out, unsigned long width, unsigned long height,
                                      unsigned long stripBytes) {
    return WriteTiffHeader(out, width, height, stripBytes, 3);
}

int HUtilityImage::WriteGrayTIFFHeader(Bytes& out, unsigned long width, unsigned long height,
                                       unsigned long stripBytes) {
    return WriteTiffHeader(out, width, height, stripBytes, 1);
}

bool HUtilityImage::ImageToTiff(long image, const char* path) {
    const ZVGGeometry* g = FindImage(image);
    if (!g || g->format != "rgb") return false;
    // Each row becomes one strip, so the strip offsets in the header fall exactly on the rows
    // appended below.
    const unsigned long rowBytes = static_cast<unsigned long>(g->width) * 3;
    Bytes out;
    if (WriteRGBTIFFHeader(out, g->width, g->height, rowBytes) != 1) return false;
    out.reserve(out.size() + g->pixels.size());
    for (int y = 0; y < g->height; ++y) out.insert(out.end(), Row(*g, y), Row(*g, y) + rowBytes);
    return WriteWhole(path, out);
}

// Builds a TIFF in memory with a shorter directory of nine entries and all pixels in a single
// strip. `out` must be empty on entry, since the offsets count from its first byte; it is
// untouched when the result is false.
bool HUtilityImage::image_to_TIFF(long image, Bytes& out) {
    const ZVGGeometry* g = FindImage(image);
    if (!g) return false;
    if (g->format != "rgb") {
        std::fputs("Image is not in RGB format.\n", stderr);
        return false;
    }
    const unsigned long long total = static_cast<unsigned long long>(g->width) * g->height * 3;
    // The sum is the largest possible file: header 8, entry count 2, nine entries of 12,
    // next-directory field 4, bit depths 6 and one padding byte, 129 bytes besides the pixels.
    if (static_cast<unsigned long>(g->width) > kMaxShort ||
        static_cast<unsigned long>(g->height) > kMaxShort || total + 8 + 2 + 9 * 12 + 4 + 6 + 1 > kMaxLong)
        return false;
    fput_word(out, 0x4949);
    fput_word(out, 42);
    fput_long(out, 8);
    fput_word(out, 9);
    const auto tag = [&](unsigned t, unsigned type, unsigned long count, unsigned long value) {
        fput_word(out, t);
        fput_word(out, type);
        fput_long(out, count);
        fput_long(out, value);
    };
    // bitsAt is 122 and dataAt 128. Both depend on the nine entries, so adding a tag means
    // changing the 9 here, in the size check and in the entry count.
    const unsigned long bitsAt = 8 + 2 + 9 * 12 + 4, dataAt = bitsAt + 6;
    tag(254, kLong, 1, 0);
    tag(256, kShort, 1, g->width);
    tag(257, kShort, 1, g->height);
    tag(258, kShort, 3, bitsAt);
    tag(262, kShort, 1, 2);
    tag(273, kLong, 1, dataAt);
    tag(277, kShort, 1, 3);
    tag(279, kLong, 1, static_cast<unsigned long>(total));
    tag(284, kShort, 1, 1);
    fput_long(out, 0);
    for (int i = 0; i < 3; ++i) fput_word(out, 8);
    for (int y = 0; y < g->height; ++y) out.insert(out.end(), Row(*g, y), Row(*g, y) + g->width * 3);
    // Three bytes times an odd number of pixels is odd, so one zero makes the file length even. A
    // 3 by 3 image has 27 pixel bytes and gets one more, which the byte count in tag 279 leaves
    // out.
    if ((static_cast<unsigned long long>(g->width) * g->height) % 2 == 1) out.push_back(0);
    return true;
}

bool HUtilityImage::ImageToBmp(long image, const char* path) {
    const ZVGGeometry* g = FindImage(image);
    if (!g || !SameIgnoringCase(g->format, "rgb")) return false;
    // BMP rows are padded to a multiple of four bytes. A width of 5 takes 120 bits, (120 + 31) /
    // 32 = 4 words, so a stride of 16 for 15 bytes of colour and one of padding.
    const unsigned long long stride = ((static_cast<unsigned long long>(g->width) * 24 + 31) / 32) * 4;
    const unsigned long long size = stride * g->height;
    if (54 + size > kMaxLong) return false;  // the sizes are 32-bit fields
    Bytes out;
    // 54 is the 14-byte file header plus the 40-byte information header; the pixels start right
    // after them.
    out.reserve(54 + size);
    out.push_back('B');
    out.push_back('M');
    fput_long(out, static_cast<unsigned long>(54 + size));
    fput_word(out, 0);
    fput_word(out, 0);
    fput_long(out, 54);
    fput_long(out, 40);
    fput_long(out, static_cast<unsigned long>(g->width));
    fput_long(out, static_cast<unsigned long>(g->height));  // positive: rows stored bottom-up
    fput_word(out, 1);
    fput_word(out, 24);
    fput_long(out, 0);
    fput_long(out, static_cast<unsigned long>(size));
    for (int i = 0; i < 4; ++i) fput_long(out, 0);  // resolutions and colour counts
    const std::size_t pad = static_cast<std::size_t>(stride) - static_cast<std::size_t>(g->width) * 3;
    // The last row goes out first to match the positive height in the header. Counting down in a
    // signed int lets the loop end after row 0.
    for (int y = g->height - 1; y >= 0; --y) {
        const unsigned char* p = Row(*g, y);
        for (int x = 0; x < g->width; ++x, p += 3) {
            // BMP keeps blue, green, red, the reverse of the database order.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
        out.insert(out.end(), pad, 0);
    }
    return WriteWhole(path, out);
}

// --- Reader -------------------------------------------------------------------------------------

void HUtilityImage::SwapWordOrder(unsigned short* value) {
    *value = static_cast<unsigned short>(((*value & 0xFF) << 8) | ((*value >> 8) & 0xFF));
}

void HUtilityImage::SwapLongOrder(unsigned long* value) {
    // unsigned long may have 64 bits, so anything above the low 32 is cut off before the bytes
    // change places: 0x11223344 becomes 0x44332211.
    const unsigned long v = *value & kMaxLong;
    *value = ((v & 0xFF) << 24) | ((v & 0xFF00) << 8) | ((v >> 8) & 0xFF00) | ((v >> 24) & 0xFF);
}

// The bytes are joined as little-endian first and swapped only for a big-endian file, so the
// result does not depend on the byte order of the machine. A short read leaves `value` untouched.
int HUtilityImage::ReadWord(FILE* file, unsigned short* value) {
    unsigned char b[2];
    if (!ReadExact(file, b, 2)) return kShortRead;
    *value = static_cast<unsigned short>(b[0] | (b[1] << 8));
    if (!m_bLittleEndian) SwapWordOrder(value);
    return kRead;
}

int HUtilityImage::ReadULong(FILE* file, unsigned long* value) {
    unsigned char b[4];
    if (!ReadExact(file, b, 4)) return kShortRead;
    *value = static_cast<unsigned long>(b[0]) | (static_cast<unsigned long>(b[1]) << 8) |
             (static_cast<unsigned long>(b[2]) << 16) | (static_cast<unsigned long>(b[3]) << 24);
    if (!m_bLittleEndian) SwapLongOrder(value);
    return kRead;
}

int HUtilityImage::ReadFxdHdr(FILE* file, unsigned long* directoryOffset) {
    // Seeking to the end measures the file; m_fileSize later bounds the strip lists and strips.
    // Going back to the start lets several readers run in turn on one open file, wherever the last
    // one stopped.
    if (std::fseek(file, 0, SEEK_END) != 0) return kShortRead;
    m_fileSize = std::ftell(file);
    if (m_fileSize < 0 || std::fseek(file, 0, SEEK_SET) != 0) return kShortRead;
    unsigned char mark[2];
    if (!ReadExact(file, mark, 2)) return kShortRead;
    m_bLittleEndian = mark[0] == 0x49 && mark[1] == 0x49;  // any other mark is taken as "MM"
    unsigned short version = 0;
    if (ReadWord(file, &version) != kRead || ReadULong(file, directoryOffset) != kRead) return kShortRead;
    // The number is read in the order the mark chose, so a little-endian 42 under another mark
    // comes out as 0x2A00 and is refused.
    if (version != 42) return kUnsupported;
    if (*directoryOffset > static_cast<unsigned long>(m_fileSize) ||
        std::fseek(file, static_cast<long>(*directoryOffset), SEEK_SET) != 0)
        return kShortRead;
    return kRead;
}

int HUtilityImage::ReadTag(FILE* file, TIFFTAGENTRY* entry) {
    unsigned short tag = 0, type = 0;
    unsigned long count = 0;
    if (ReadWord(file, &tag) != kRead || ReadWord(file, &type) != kRead || ReadULong(file, &count) != kRead)
        return kShortRead;
    // The value field as it lies in the file: a SHORT alone occupies its first two bytes.
    unsigned char b[4];
    if (!ReadExact(file, b, 4)) return kShortRead;
    unsigned long value = 0;
    // A big-endian SHORT of 3 lies as 00 03 00 00, which would give 0x30000 if it were read as a
    // LONG. In the other cases all four bytes form one number, a value or an offset.
    if (type == kShort && count == 1)
        value = m_bLittleEndian ? (b[0] | (b[1] << 8)) : ((b[0] << 8) | b[1]);
    else if (m_bLittleEndian)
        value = b[0] | (b[1] << 8) | (static_cast<unsigned long>(b[2]) << 16) |
                (static_cast<unsigned long>(b[3]) << 24);
    else
        value = (static_cast<unsigned long>(b[0]) << 24) | (static_cast<unsigned long>(b[1]) << 16) |
                (b[2] << 8) | b[3];
    entry->tag = tag;
    entry->type = type;
    entry->count = static_cast<uint32_t>(count);
    entry->value = static_cast<uint32_t>(value);
    return kRead;
}

int HUtilityImage::ReadTags(FILE* file, TIFFIMAGEINFO* info) {
    unsigned short entries = 0;
    if (ReadWord(file, &entries) != kRead) return kShortRead;
    // ReadTag consumes exactly 12 bytes, so a tag that no case handles is skipped simply by going
    // on to the next entry.
    for (unsigned i = 0; i < entries; ++i) {
        TIFFTAGENTRY e;
        if (ReadTag(file, &e) != kRead) return kShortRead;
        switch (e.tag) {
            case 258:  // BitsPerSample
                if (e.type != kShort) return kUnsupported;
                if (e.count == 1)
                    info->bitsPerSample = static_cast<int16_t>(e.value);
                else if (e.count == 3)
                    info->bitsPerSample = 8;
                break;
            case 259:  // Compression
            case 277:  // SamplesPerPixel
                if (e.type != kShort || e.count != 1) return kUnsupported;
                (e.tag == 259 ? info->compression : info->samplesPerPixel) = static_cast<int16_t>(e.value);
                break;
            case 273:    // StripOffsets
            case 279: {  // StripByteCounts
                if (e.type != kShort && e.type != kLong) return kUnsupported;
                if (e.count == 0) return kUnsupported;
                const unsigned size = e.type == kShort ? 2 : 4;
                // The numbers must lie inside the file: a count cannot ask for more than it holds.
                if (e.count > 1 && (static_cast<unsigned long long>(e.count) * size >
                                        static_cast<unsigned long long>(m_fileSize) ||
                                    e.value > static_cast<unsigned long long>(m_fileSize) -
                                                  static_cast<unsigned long long>(e.count) * size))
                    return kShortRead;
                std::vector<uint32_t>& to = e.tag == 273 ? info->stripOffsets : info->stripByteCounts;
                try {
                    to.assign(e.count, 0);
                } catch (const std::bad_alloc&) {
                    info->stripOffsets.clear();
                    info->stripByteCounts.clear();
                    return kNoMemory;
                }
                info->stripCount = static_cast<long>(e.count);
                // The number of a lone strip is in the entry itself, so there is no list to visit.
                if (e.count == 1) {
                    to[0] = e.value;
                    break;
                }
                // The list lies elsewhere in the file. The position behind this entry is kept and
                // restored after the loop, or the next ReadTag would take strip numbers for
                // directory entries.
                const long back = std::ftell(file);
                if (back < 0 || std::fseek(file, static_cast<long>(e.value), SEEK_SET) != 0)
                    return kShortRead;
                for (uint32_t k = 0; k < e.count; ++k) {
                    if (size == 2) {
                        unsigned short w = 0;
                        if (ReadWord(file, &w) != kRead) return kShortRead;
                        to[k] = w;
                    } else {
                        unsigned long l = 0;
                        if (ReadULong(file, &l) != kRead) return kShortRead;
                        to[k] = static_cast<uint32_t>(l);
                    }
                }
                if (std::fseek(file, back, SEEK_SET) != 0) return kShortRead;
                break;
            }
            case 278:  // RowsPerStrip: checked, not kept
                if ((e.type != kShort && e.type != kLong) || e.count != 1) return kUnsupported;
                break;
            default:
                break;
        }
    }
    return kRead;
}

int HUtilityImage::ReadStrips(FILE* file, TIFFIMAGEINFO* info, unsigned char* pixels, std::size_t limit) {
    // Both lists must describe the same strips, and together the strips must fit the buffer;
    // the check comes first, so a refused file leaves the buffer as it was.
    if (info->stripOffsets.size() != info->stripByteCounts.size() || info->stripOffsets.empty())
        return kUnsupported;
    unsigned long long total = 0;
    for (std::size_t s = 0; s < info->stripOffsets.size(); ++s) {
        // Widened before adding, since two 32-bit numbers can pass 32 bits: an offset of
        // 0xFFFFFFFF plus 2 would otherwise wrap to 1 and seem to lie inside the file.
        const unsigned long long end =
            static_cast<unsigned long long>(info->stripOffsets[s]) + info->stripByteCounts[s];
        if (end > static_cast<unsigned long long>(m_fileSize)) return kShortRead;
        total += info->stripByteCounts[s];
    }
    // This bound is what keeps `pixels + at` inside the buffer in the copy loop, which does no
    // check of its own.
    if (total > limit) return kUnsupported;
    std::vector<unsigned char> block;
    try {
        block.resize(kBlock);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    std::size_t at = 0;
    for (std::size_t s = 0; s < info->stripOffsets.size(); ++s) {
        if (std::fseek(file, static_cast<long>(info->stripOffsets[s]), SEEK_SET) != 0) return kShortRead;
        std::size_t left = info->stripByteCounts[s];
        while (left > 0) {
            // Strips are copied in pieces of at most kBlock bytes, one strip after another without
            // gaps: 20000 bytes go as 8192, 8192 and 3616. If a later read fails, the pieces
            // already copied stay in `pixels`.
            const std::size_t n = std::min(left, kBlock);
            if (!ReadExact(file, block.data(), n)) return kShortRead;
            std::memcpy(pixels + at, block.data(), n);
            at += n;
            left -= n;
        }
    }
    return kRead;
}

int HUtilityImage::ReadImageOfKind(FILE* file, unsigned char* pixels, std::size_t limit, int samples) {
    unsigned long directory = 0;
    // Reads the header again even if the caller has already done so, because it also puts the file
    // at the directory, where ReadTags has to begin.
    int r = ReadFxdHdr(file, &directory);
    if (r != kRead) return r;
    TIFFIMAGEINFO info;
    r = ReadTags(file, &info);
    if (r != kRead) return r;
    // `samples` is 1 for grey and 3 for RGB; a file of the other kind is refused before `pixels`
    // is touched.
    if (info.bitsPerSample != 8 || info.compression != 1 || info.samplesPerPixel != samples)
        return kUnsupported;
    return ReadStrips(file, &info, pixels, limit);
}

int HUtilityImage::ReadGrayTIFFImage(FILE* file, unsigned char* pixels, std::size_t limit) {
    return ReadImageOfKind(file, pixels, limit, 1);
}

int HUtilityImage::ReadRGBTIFFImage(FILE* file, unsigned char* pixels, std::size_t limit) {
    return ReadImageOfKind(file, pixels, limit, 3);
}

int HUtilityImage::GetTIFFImageInfo(FILE* file, int* width, int* height, int* photometric) {
    unsigned long directory = 0;
    const int r = ReadFxdHdr(file, &directory);
    // If the header fails, the three outputs keep what the caller had in them. Past this point -1
    // marks a tag not yet seen.
    if (r != kRead) return r;
    *width = *height = *photometric = -1;
    unsigned short entries = 0;
    if (ReadWord(file, &entries) != kRead) return kShortRead;
    for (unsigned i = 0; i < entries; ++i) {
        TIFFTAGENTRY e;
        if (ReadTag(file, &e) != kRead) return kShortRead;
        if (e.tag == 256 || e.tag == 257) {
            if ((e.type != kShort && e.type != kLong) || e.count != 1) return kUnsupported;
            // An image without pixels, or too wide to count in an int, is not one we read.
            if (e.value == 0 || e.value > static_cast<uint32_t>(std::numeric_limits<int>::max()))
                return kUnsupported;
            (e.tag == 256 ? *width : *height) = static_cast<int>(e.value);
        } else if (e.tag == 262) {
            if (e.type != kShort || e.count != 1) return kUnsupported;
            *photometric = static_cast<int>(e.value);
        }
    }
    // All three tags must have turned up; a directory without one of them leaves its -1 in place
    // and is refused.
    return *width >= 0 && *height >= 0 && *photometric >= 0 ? kRead : kUnsupported;
}

int HUtilityImage::GetImageInfo(const char* path, int* width, int* height, int* photometric) {
    if (!path) return 0;
    FILE* file = OpenImageFile(path);
    if (!file) return 0;
    const int r = GetTIFFImageInfo(file, width, height, photometric);
    std::fclose(file);
    // Turns the reader's result codes into 1 for success and 0 for every failure, so callers
    // cannot tell the reasons apart.
    return r == kRead ? 1 : 0;
}

int HUtilityImage::ReadImage(const char* path, unsigned char* pixels, std::size_t capacity) {
    if (!path || !pixels) return 0;
    FILE* file = OpenImageFile(path);
    if (!file) return 0;
    int width = 0, height = 0, photometric = 0, result = 0;
    // Photometric 1 is read as grey with one sample a pixel and 2 as RGB with three; other kinds
    // leave the result at 0.
    if (GetTIFFImageInfo(file, &width, &height, &photometric) == kRead &&
        (photometric == 1 || photometric == 2)) {
        const int samples = photometric == 1 ? 1 : 3;
        // Both sides fit a positive int, so even three times their product stays within 64 bits.
        // An RGB image of 640 by 480 needs 921600 bytes.
        const unsigned long long needed = static_cast<unsigned long long>(width) * height * samples;
        if (needed <= capacity) {
            // The limit is the size of the image, not the capacity, so strips that claim more than
            // the image holds are refused even when the buffer is larger.
            const std::size_t limit = static_cast<std::size_t>(needed);
            result = (samples == 1 ? ReadGrayTIFFImage(file, pixels, limit)
                                   : ReadRGBTIFFImage(file, pixels, limit)) == kRead;
        }
    }
    std::fclose(file);
    return result;
}
