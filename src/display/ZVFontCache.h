#pragma once
// The glyph outline cache: the outlines and widths of the 256 most recently drawn stroked
// characters, keyed by font and character code, so that drawing text does not parse the font file
// again for every character. A hit makes its slot the most recent; an outline is stored only after
// a miss, so a key never holds two slots. Used on the user-interface thread only.
#include "display/ZVStrokeFont.h"

#include <array>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

struct ZVFontCacheEntry {
    uint16_t font = 0;
    uint16_t code = 0;
    float width = 0.0f;
    ZVGlyphOutline outline;
};

class ZVFontCache {
public:
    static constexpr int kSlots = 256;

    // The key of (font, code): from the most significant byte, the code's high byte, the font's
    // low byte, the code's low byte, the font's high byte.
    static uint32_t Key(uint16_t font, uint16_t code) {
        return (uint32_t(code >> 8) << 24) | (uint32_t(font & 0xFF) << 16) | (uint32_t(code & 0xFF) << 8) |
               uint32_t(font >> 8);
    }

    // On a hit the slot becomes the most recent.
    bool LookupWidth(uint16_t font, uint16_t code, float& width);
    // On a hit the slot becomes the most recent and its outline is appended to out.
    bool LookupOutline(uint16_t font, uint16_t code, float& width, ZVGlyphOutline& out);
    // On a hit the slot becomes the most recent; outline points into the slot until the next Store.
    bool Find(uint16_t font, uint16_t code, float& width, const ZVGlyphOutline*& outline);
    // Keeps a character's outline (taken from the caller, who is left with an empty one) as the
    // most recent entry, reusing the least recently used slot when all are taken. A key already
    // held has its slot refilled and moved to the front.
    void Store(uint16_t font, uint16_t code, float width, ZVGlyphOutline&& outline);

    int Count() const { return static_cast<int>(order_.size()); }
    // The keys held, most recently used first.
    std::vector<uint32_t> Keys() const;
    void Clear();

private:
    ZVFontCacheEntry* Touch(uint16_t font, uint16_t code);

    std::array<ZVFontCacheEntry, kSlots> entries_;
    std::list<ZVFontCacheEntry*> order_;  // most recently used first
    std::unordered_map<uint32_t, std::list<ZVFontCacheEntry*>::iterator> index_;
};
