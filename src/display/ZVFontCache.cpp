/*
 * Keeps glyph widths and outlines in a fixed array of slots, ordered by a recency list and found
 * through a map from key to list position. The lookups and Store go through Touch, which moves a
 * hit to the front. Splicing moves a list node without invalidating its iterator, so the map stays
 * correct when the order changes.
 */
#include "display/ZVFontCache.h"

#include <utility>

ZVFontCacheEntry* ZVFontCache::Touch(uint16_t font, uint16_t code) {
    const auto it = index_.find(Key(font, code));
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return order_.front();
}

bool ZVFontCache::LookupWidth(uint16_t font, uint16_t code, float& width) {
    const ZVFontCacheEntry* e = Touch(font, code);
    if (!e) return false;
    width = e->width;
    return true;
}

bool ZVFontCache::Find(uint16_t font, uint16_t code, float& width, const ZVGlyphOutline*& outline) {
    const ZVFontCacheEntry* e = Touch(font, code);
    if (!e) return false;
    width = e->width;
    outline = &e->outline;
    return true;
}

bool ZVFontCache::LookupOutline(uint16_t font, uint16_t code, float& width, ZVGlyphOutline& out) {
    const ZVFontCacheEntry* e = Touch(font, code);
    if (!e) return false;
    width = e->width;
    out.Append(e->outline);
    return true;
}

void ZVFontCache::Store(uint16_t font, uint16_t code, float width, ZVGlyphOutline&& outline) {
    const uint32_t key = Key(font, code);
    ZVFontCacheEntry* slot = Touch(font, code);
    if (!slot) {
        if (order_.size() < entries_.size()) {
            // Slots are taken in array order until none is left, so the list size is the next free
            // index: with 3 held, entries_[3] is next.
            slot = &entries_[order_.size()];
            order_.push_front(slot);
        } else {
            slot = order_.back();
            // The old key is computed from the slot, so it must leave the map before the slot gets
            // its new font and code.
            index_.erase(Key(slot->font, slot->code));
            order_.splice(order_.begin(), order_, std::prev(order_.end()));
        }
        index_[key] = order_.begin();
    }
    slot->font = font;
    slot->code = code;
    slot->width = width;
    slot->outline = std::move(outline);
    outline = ZVGlyphOutline();
}

std::vector<uint32_t> ZVFontCache::Keys() const {
    std::vector<uint32_t> keys;
    for (const ZVFontCacheEntry* e : order_) keys.push_back(Key(e->font, e->code));
    return keys;
}

void ZVFontCache::Clear() {
    order_.clear();
    index_.clear();
    for (ZVFontCacheEntry& e : entries_) e = ZVFontCacheEntry();
}
