#pragma once
// Hand-made stroked font files for the font tests, and the generated fonts of the build.
#include "display/ZVFontManager.h"
#include "tests/support/ZVScratchFolder.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// The support folder the build writes Box.fnt and Bold.fnt into.
inline std::string GeneratedFontFolder() {
    return ZV_TEST_SUPPORT_DIR;
}

// Builds a .fnt file: glyphs by glyph code (their command bytes, the end command included when the
// test wants it), widths by glyph code, and header fields a test may spoil.
struct ZVFntBuilder {
    uint16_t kind = 0;
    uint16_t glyphCount = 256;
    uint32_t widthCount = 256;
    bool widthTable = true;
    uint16_t blockSize = 64;
    uint16_t stride = 32;
    std::map<unsigned, std::vector<uint8_t>> glyphs;
    std::map<unsigned, uint16_t> widths;

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out(48, 0);
        auto put16 = [&](size_t at, unsigned v) {
            out[at] = uint8_t(v & 0xFF);
            out[at + 1] = uint8_t(v >> 8);
        };
        put16(4, kind);
        put16(6, glyphCount);
        put16(10, widthTable ? 1 : 0);
        put16(16, widthCount & 0xFFFF);
        put16(18, widthCount >> 16);
        put16(26, blockSize);
        put16(30, stride);
        out.resize(48 + 2 * size_t(glyphCount) + 2 * size_t(widthCount), 0);
        for (unsigned c = 0; c < glyphCount; ++c) put16(48 + 2 * c, 0xFFFF);
        unsigned g = 0;
        for (const auto& [code, bytes] : glyphs)
            if (code < glyphCount) put16(48 + 2 * code, g++);
        for (unsigned c = 0; c < widthCount; ++c) {
            const auto it = widths.find(c);
            put16(48 + 2 * size_t(glyphCount) + 2 * c, it == widths.end() ? 160 : it->second);
        }
        const size_t dataStart = out.size();
        g = 0;
        for (const auto& [code, bytes] : glyphs) {
            if (code >= glyphCount) continue;
            const size_t at = dataStart + size_t(stride) * g++;
            if (out.size() < at + bytes.size()) out.resize(at + bytes.size(), 0);
            std::copy(bytes.begin(), bytes.end(), out.begin() + at);
        }
        const size_t blocks = blockSize ? (out.size() - dataStart + blockSize - 1) / blockSize : 0;
        out.resize(dataStart + blocks * blockSize, 0);
        return out;
    }

    void Write(const std::string& path) const {
        const std::vector<uint8_t> b = Bytes();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
};

// A small square glyph: a closed stroke from (16, 80) round to itself, 0.2 em wide.
inline std::vector<uint8_t> SquareGlyph() {
    return {0, 16, 80, 1, 48, 80, 1, 48, 112, 1, 16, 112, 1, 16, 80, 255};
}
