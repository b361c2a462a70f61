// Converts a Hershey font (.jhf) into one of the program's stroked font files (.fnt).
//   zvfontgen INPUT.jhf OUTPUT.fnt
// The .jhf file holds one glyph per entry, in character order from the blank (32) on: a glyph
// number (5 columns), a vertex count (3 columns), then that many coordinate pairs written as
// letters, 'R' being 0 and y growing downwards; the first pair is the left and right bearing and
// " R" lifts the pen. An entry may run on over several lines.
//
// The .fnt file written: a 48-byte header, a glyph index table and a width table of 256 entries
// (one per single-byte character code), then the glyphs at a fixed stride as move (0 x y), draw
// (1 x y) and end (255) commands in unsigned bytes, the baseline at y = 80 and one em 160 units.
#include "tools/common/ZVToolCommandLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: zvfontgen INPUT.jhf OUTPUT.fnt\n"
    "  Converts a Hershey font into a stroked font file: the characters from the blank (32) on,\n"
    "  as strokes in a 160-unit em with the baseline 80 units up.\n";

// Hershey units to font units: the capitals (21 units from the baseline at y = 9 up to y = -12)
// become 0.9 em high, and the tallest glyphs (brackets, from -16 to 16) still fit in a byte.
constexpr double kScale = 160.0 * 0.9 / 21.0;
constexpr int kBaseline = 9;
constexpr int kCodes = 256;
constexpr int kFirstCode = 32;

struct Glyph {
    int left = 0, right = 0;
    std::vector<std::vector<std::pair<int, int>>> strokes;  // Hershey coordinates
};

bool ReadJhf(const std::string& path, std::vector<Glyph>& glyphs, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string line, entry;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (entry.empty() && line.empty()) continue;
        entry += line;
        if (entry.size() < 8) {
            error = path + ":" + std::to_string(lineNo) + ": entry too short";
            return false;
        }
        const int count = std::atoi(entry.substr(5, 3).c_str());
        if (count < 1) {
            error = path + ":" + std::to_string(lineNo) + ": bad vertex count";
            return false;
        }
        if (entry.size() < 8 + 2 * static_cast<size_t>(count)) continue;  // runs on over the next line
        Glyph g;
        g.left = entry[8] - 'R';
        g.right = entry[9] - 'R';
        std::vector<std::pair<int, int>> stroke;
        for (int i = 1; i < count; ++i) {
            const char cx = entry[8 + 2 * i], cy = entry[9 + 2 * i];
            if (cx == ' ' && cy == 'R') {
                if (!stroke.empty()) g.strokes.push_back(stroke);
                stroke.clear();
                continue;
            }
            stroke.emplace_back(cx - 'R', cy - 'R');
        }
        if (!stroke.empty()) g.strokes.push_back(stroke);
        glyphs.push_back(std::move(g));
        entry.clear();
    }
    if (!entry.empty()) {
        error = path + ": the last entry is cut short";
        return false;
    }
    return true;
}

void Put16(std::vector<uint8_t>& out, size_t at, unsigned v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

bool ToByte(double v, uint8_t& out) {
    const long r = std::lround(v);
    if (r < 0 || r > 255) return false;
    out = static_cast<uint8_t>(r);
    return true;
}

bool Convert(const std::vector<Glyph>& glyphs, std::vector<uint8_t>& file, std::string& error) {
    const int n = std::min<int>(static_cast<int>(glyphs.size()), kCodes - kFirstCode);
    std::vector<std::vector<uint8_t>> data(n);
    std::vector<unsigned> widths(kCodes, 0);
    size_t stride = 1;
    for (int i = 0; i < n; ++i) {
        const Glyph& g = glyphs[i];
        std::vector<uint8_t>& d = data[i];
        for (const auto& stroke : g.strokes) {
            for (size_t k = 0; k < stroke.size(); ++k) {
                uint8_t x = 0, y = 0;
                if (!ToByte((stroke[k].first - g.left) * kScale, x) ||
                    !ToByte(80 + (kBaseline - stroke[k].second) * kScale, y)) {
                    error = "character " + std::to_string(kFirstCode + i) + " does not fit the font's cell";
                    return false;
                }
                d.push_back(k == 0 ? 0 : 1);
                d.push_back(x);
                d.push_back(y);
            }
        }
        d.push_back(255);
        stride = std::max(stride, d.size());
        widths[kFirstCode + i] = static_cast<unsigned>(std::lround((g.right - g.left) * kScale));
    }
    // Four glyphs to a block, so that no glyph crosses a block's end.
    const size_t block = stride * 4;
    if (block > 0xFFFF) {
        error = "a glyph is too long for the block size";
        return false;
    }
    const size_t dataStart = 48 + 2 * kCodes + 2 * kCodes;
    // Whole blocks only: a reader loads a glyph's block whole.
    const size_t glyphBytes = (stride * n + block - 1) / block * block;
    file.assign(dataStart + glyphBytes, 0);
    Put16(file, 4, 0);        // single-byte characters
    Put16(file, 6, kCodes);   // glyph index entries
    Put16(file, 10, 1);       // width table present
    Put16(file, 16, kCodes);  // width entries (32 bits, high half 0)
    Put16(file, 26, static_cast<unsigned>(block));
    Put16(file, 30, static_cast<unsigned>(stride));
    for (int c = 0; c < kCodes; ++c) {
        const int g = c - kFirstCode;
        Put16(file, 48 + 2 * c, g >= 0 && g < n ? static_cast<unsigned>(g) : 0xFFFF);
        Put16(file, 48 + 2 * kCodes + 2 * c, widths[c]);
    }
    for (int i = 0; i < n; ++i)
        std::copy(data[i].begin(), data[i].end(), file.begin() + dataStart + stride * i);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ZVToolCommandLine cl("zvfontgen", kUsage);
    if (!cl.Parse(argc, argv, 1, {})) return cl.Finish();
    if (cl.Words().size() != 2) return cl.Wrong("give an input and an output file");
    std::vector<Glyph> glyphs;
    std::string error;
    std::vector<uint8_t> file;
    if (!ReadJhf(cl.Words()[0], glyphs, error) || !Convert(glyphs, file, error)) {
        std::fprintf(stderr, "zvfontgen: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(cl.Words()[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "zvfontgen: cannot write %s\n", cl.Words()[1].c_str());
        return 1;
    }
    return 0;
}
