/*
 * Decodes stroked glyphs from the bytes of a font file. The header is read first, and its counts
 * and sizes then locate the width entry and the command block of a glyph in the same bytes.
 * Offsets are computed in 64 bits and compared with the size before a read. The command loop
 * gathers strokes and areas in a local outline, which reaches the caller only when the whole glyph
 * has decoded.
 */
#include "display/ZVStrokeFont.h"

#include <algorithm>

namespace {

uint16_t Get16(const uint8_t* p) {
    // Joining single bytes needs no alignment and gives the same value on any host byte order.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
    return Get16(p) | (static_cast<uint32_t>(Get16(p + 2)) << 16);
}

}  // namespace

void ZVGlyphOutline::Clear() {
    filled.clear();
    counts.clear();
    points.clear();
    faceCounts.clear();
    faceList.clear();
}

// The lists can be joined without renumbering, because face indices are relative to their own
// area. The argument must be a different outline, as a vector cannot insert a range of itself.
void ZVGlyphOutline::Append(const ZVGlyphOutline& o) {
    filled.insert(filled.end(), o.filled.begin(), o.filled.end());
    counts.insert(counts.end(), o.counts.begin(), o.counts.end());
    points.insert(points.end(), o.points.begin(), o.points.end());
    faceCounts.insert(faceCounts.end(), o.faceCounts.begin(), o.faceCounts.end());
    faceList.insert(faceList.end(), o.faceList.begin(), o.faceList.end());
}

ZVStrokeFontHeader ZVReadStrokeHeader(const uint8_t* data, size_t size) {
    ZVStrokeFontHeader h;
    if (!data || size < kStrokeHeaderSize) return h;
    h.valid = true;
    std::copy(data, data + kStrokeHeaderSize, h.bytes.begin());
    h.kind = Get16(data + 4);
    h.glyphCount = Get16(data + 6);
    h.widthTable = Get16(data + 10);
    h.widthCount = Get32(data + 16);
    h.blockSize = Get16(data + 26);
    h.stride = Get16(data + 30);
    return h;
}

float ZVStrokeGlyphWidth(const uint8_t* data, size_t size, const ZVStrokeFontHeader& h, unsigned glyphCode,
                         bool doubleWidth) {
    unsigned width = 160;
    if (h.valid && h.widthTable != 0 && glyphCode < h.widthCount) {
        // Width entries follow the glyph index: with 100 index entries, code 65 lies at 48 + 2 *
        // 165 = 378.
        const uint64_t at = kStrokeHeaderSize + 2 * (uint64_t(h.glyphCount) + glyphCode);
        if (at + 2 <= size) width = Get16(data + at);
    }
    if (doubleWidth) width *= 2;
    return static_cast<float>(width * 0.00625);
}

bool ZVStrokeGlyphOutline(const uint8_t* data, size_t size, const ZVStrokeFontHeader& h, unsigned glyphCode,
                          bool doubleWidth, ZVGlyphOutline& out) {
    if (!h.valid) return false;
    if (glyphCode >= h.glyphCount) return true;  // no such glyph: nothing to draw
    const uint64_t indexAt = kStrokeHeaderSize + 2 * uint64_t(glyphCode);
    if (indexAt + 2 > size) return false;
    const unsigned glyph = Get16(data + indexAt);
    if (glyph == 0xFFFF) return true;
    if (h.blockSize == 0) return false;
    const uint64_t dataStart = kStrokeHeaderSize + 2 * (uint64_t(h.glyphCount) + h.widthCount);
    const uint64_t offset = uint64_t(h.stride) * glyph;
    // With a stride of 64 and blocks of 512, glyph 10 starts at offset 640: block 1, byte 128. The
    // whole block must lie in the file, however short the glyph.
    const uint64_t blockStart = dataStart + h.blockSize * (offset / h.blockSize);
    if (blockStart + h.blockSize > size) return false;
    const uint8_t* block = data + blockStart;
    const size_t end = h.blockSize;
    size_t at = offset % h.blockSize;

    const float xScale = doubleWidth ? 1.0f / 80.0f : 1.0f / 160.0f;
    auto point = [&](uint8_t x, uint8_t y) {
        return HPoint(x * xScale, static_cast<float>((int(y) - 80) * 0.00625), 0.0f);
    };
    ZVGlyphOutline g;
    HPoint current;
    bool haveCurrent = false;
    std::vector<HPoint> stroke, area;
    bool inArea = false;
    // Stores the pending stroke if it has at least two points. It marks the stroke with the
    // current inArea, so it must run before that flag changes. The 0 keeps faceCounts parallel to
    // counts.
    auto endStroke = [&] {
        if (stroke.size() >= 2) {
            g.filled.push_back(inArea);
            g.counts.push_back(static_cast<int>(stroke.size()));
            g.points.insert(g.points.end(), stroke.begin(), stroke.end());
            g.faceCounts.push_back(0);
        }
        stroke.clear();
    };
    auto endArea = [&] {
        // Four points add a face count of 5 and the list 4, 0, 1, 2, 3; fewer than three points
        // make no face.
        if (inArea && area.size() >= 3) {
            const int n = static_cast<int>(area.size());
            g.filled.push_back(true);
            g.counts.push_back(n);
            g.points.insert(g.points.end(), area.begin(), area.end());
            g.faceCounts.push_back(n + 1);
            g.faceList.push_back(n);
            for (int i = 0; i < n; ++i) g.faceList.push_back(i);
        }
        area.clear();
        inArea = false;
    };
    for (;;) {
        if (at >= end) return false;  // ran off the block without the end command
        const uint8_t command = block[at++];
        if (command == 255) break;
        if (command == 0 || command == 1) {
            if (at + 2 > end) return false;
            const HPoint p = point(block[at], block[at + 1]);
            at += 2;
            if (command == 0) {
                endStroke();
                current = p;
                haveCurrent = true;
                continue;
            }
            // A draw to the current point would add a segment of no length.
            if (haveCurrent && p == current) continue;
            // The start point is added only at the first draw, so a move without a draw leaves
            // nothing. The area skips it when its last point is the same.
            if (stroke.empty()) {
                if (haveCurrent) stroke.push_back(current);
                if (inArea && haveCurrent && (area.empty() || !(area.back() == current)))
                    area.push_back(current);
            }
            stroke.push_back(p);
            if (inArea) area.push_back(p);
            current = p;
            haveCurrent = true;
        } else if (command == 3) {
            // The old stroke is closed under the old flag, and an area still open is finished
            // before the new one begins.
            endStroke();
            endArea();
            inArea = true;
        } else if (command == 4) {
            endStroke();
            endArea();
        } else if (command == 5) {
            if (at + 4 > end) return false;
            at += 4;
        } else {
            return false;  // not a command of the format
        }
    }
    // The end command also closes a stroke or area left open.
    endStroke();
    endArea();
    out.Append(g);
    return true;
}
