// libFuzzer target for the stroked font reader. Whatever the bytes, the header, every glyph's
// width and outline are read inside them (the sanitizers catch any read outside), and an outline
// that is read holds consistent counts. Built only with clang (see scripts/fuzz-fonts.sh);
// ZV_FUZZ_SEEDS=<folder> copies the generated Box.fnt and Bold.fnt there at start-up.
#include "display/ZVStrokeFont.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("ZV_FUZZ_SEEDS")) {
        std::error_code ec;
        for (const char* name : {"Box.fnt", "Bold.fnt"})
            std::filesystem::copy_file(std::string(ZV_SUPPORT_DIR) + "/" + name,
                                       std::string(folder) + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing, ec);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact copy, so that a read one byte past the end is a heap overflow.
    const std::vector<std::uint8_t> bytes(data, data + size);
    const ZVStrokeFontHeader h = ZVReadStrokeHeader(bytes.data(), bytes.size());
    const unsigned last = h.valid ? std::min<unsigned>(h.glyphCount, 2048) : 4;
    for (unsigned code = 0; code < last; ++code) {
        const float w = ZVStrokeGlyphWidth(bytes.data(), bytes.size(), h, code, code >= 256);
        if (!(w >= 0)) std::abort();
        ZVGlyphOutline o;
        if (!ZVStrokeGlyphOutline(bytes.data(), bytes.size(), h, code, code >= 256, o)) {
            if (!o.Empty()) std::abort();
            continue;
        }
        size_t points = 0;
        for (const int n : o.counts) points += static_cast<size_t>(n);
        if (points != o.points.size() || o.filled.size() != o.counts.size() ||
            o.faceCounts.size() != o.counts.size())
            std::abort();
    }
    return 0;
}
