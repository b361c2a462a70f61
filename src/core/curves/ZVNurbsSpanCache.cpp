/*
 * Holds one shared pair of converted spans, matched to curves by owner pointer.
 */
#include "core/curves/ZVNurbsSpanCache.h"

ZVNurbsSpanCache& ZVNurbsSpanCache::Shared() {
    static ZVNurbsSpanCache cache;
    return cache;
}

ZVNurbsSpanCache::Entry& ZVNurbsSpanCache::AcquireOther(const void* owner) {
    for (Entry& e : entries_)
        if (e.owner == owner) return e;
    // Flips only on a takeover, never on a hit, so new owners replace the two entries in turn.
    lastTaken_ = 1 - lastTaken_;
    Entry& e = entries_[lastTaken_];
    e.owner = owner;
    e.first = -1;
    e.degree = 0;
    return e;
}

void ZVNurbsSpanCache::Forget(const void* owner) {
    for (Entry& e : entries_)
        if (e.owner == owner) {
            e.owner = nullptr;
            e.first = -1;
        }
}
