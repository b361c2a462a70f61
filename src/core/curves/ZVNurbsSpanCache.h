#pragma once
// The process-wide two-entry cache of converted NURBS spans. Two entries let two curves be evaluated in
// alternation (distance and intersection searches do) without converting a span on every call. Used on
// the user-interface thread only.
#include "core/curves/ZVNurbsMath.h"

class ZVNurbsSpanCache {
public:
    struct Entry {
        const void* owner = nullptr;
        int first = -1;  // first control index of the span held, -1 for none
        int degree = 0;
        double points[ZVNurbsMath::kMaxDegree + 1][4];
        // The span's first derivative form, made on the first call that needs it: the differences of
        // consecutive points (the hodograph), and the scale p / (b - a) that turns them into
        // derivatives with respect to the curve's parameter.
        bool hasDifferences = false;
        double differenceScale = 0;
        double differences[ZVNurbsMath::kMaxDegree][4];
    };

    static ZVNurbsSpanCache& Shared();

    // The entry of this curve; a curve without one takes over the entry after the one taken last, which
    // then reads first = -1.
    Entry& Acquire(const void* owner) {
        // Inline for the common case of repeated calls on one curve, which evaluation on increasing
        // parameters is made of.
        if (entries_[lastTaken_].owner == owner) return entries_[lastTaken_];
        return AcquireOther(owner);
    }
    // Clears the entry of this curve, if it holds one.
    void Forget(const void* owner);
    // True when the curve holds an entry.
    bool Holds(const void* owner) const { return entries_[0].owner == owner || entries_[1].owner == owner; }

private:
    Entry& AcquireOther(const void* owner);

    Entry entries_[2];
    int lastTaken_ = 1;
};
