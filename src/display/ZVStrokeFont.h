#pragma once
// Reading the program's stroked font files (.fnt): the 48-byte header, the glyph index and width
// tables and the glyph commands. Every read is bounded by the bytes given (a memory-mapped file);
// a damaged file gives the documented fallbacks (no outline, a width of one em) and never reads
// outside them.
//
// Layout, little-endian: at 4 the character-set kind (0 single-byte, 1 double-byte), at 6 the
// number N of glyph index entries, at 10 a width-table flag, at 16 the number W of width entries,
// at 26 the block size B of glyph reads, at 30 the glyph stride S. From 48: N glyph numbers (0xFFFF:
// none), W advances in 1/160 em, then the glyph data, glyph g at S * g, read as the B-byte block
// that holds its start. Commands: 0 x y move, 1 x y draw, 3 begin and 4 end a filled area, 5 and
// four bytes skipped, 255 end. A coordinate byte x is x / 160 em (x / 80 for double-width codes of
// 256 and above), y is (y - 80) / 160 em above the baseline.
#include "platform/graphics/ZVGPoint.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kStrokeHeaderSize = 48;

struct ZVStrokeFontHeader {
    bool valid = false;  // the file holds a whole header
    uint16_t kind = 0;
    uint16_t glyphCount = 0;  // N
    uint16_t widthTable = 0;
    uint32_t widthCount = 0;  // W
    uint16_t blockSize = 0;   // B
    uint16_t stride = 0;      // S
    std::array<uint8_t, kStrokeHeaderSize> bytes{};
};

// The strokes and filled faces of one character, untransformed (em units, baseline at y = 0).
struct ZVGlyphOutline {
    std::vector<bool> filled;     // per stroke or area: lies in a filled area
    std::vector<int> counts;      // points per stroke or area
    std::vector<HPoint> points;   // all points
    std::vector<int> faceCounts;  // per stroke 0, per area its point count + 1
    std::vector<int> faceList;    // per area: its count, then 0 .. count - 1
    void Clear();
    bool Empty() const { return counts.empty(); }
    // Appends another outline's strokes and areas.
    void Append(const ZVGlyphOutline& other);
};

// The header of a file's bytes; valid is false when fewer than 48 bytes are given.
ZVStrokeFontHeader ZVReadStrokeHeader(const uint8_t* data, size_t size);
// The advance of a glyph code in em: the width table's entry (one em when the table is absent or
// the entry lies beyond it or the file), doubled for double-width codes.
float ZVStrokeGlyphWidth(const uint8_t* data, size_t size, const ZVStrokeFontHeader& header,
                         unsigned glyphCode, bool doubleWidth);
// The outline of a glyph code, appended to out. False, with out unchanged, when the glyph cannot
// be read: its index entry or block lies beyond the file, the block size is 0, a command is unknown
// or the glyph runs off its block without its end command. A code without a glyph (0xFFFF, or
// beyond the index table) is an empty outline.
bool ZVStrokeGlyphOutline(const uint8_t* data, size_t size, const ZVStrokeFontHeader& header,
                          unsigned glyphCode, bool doubleWidth, ZVGlyphOutline& out);
