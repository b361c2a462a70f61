/*
 * Turns both line directions into one sweep of at most a half turn, then tests the pick's angle
 * against the four sectors it makes with its opposites.
 */
#include "entities/dimensions/ZVAngularSector.h"

#include "core/ZVMath.h"

ZVAngularSector ZVAngularSector::Pick(const ZVCoord& start1, const ZVCoord& end1, const ZVCoord& start2,
                                      const ZVCoord& end2, const ZVCoord& pick, const ZVCoord& vertex) {
    const double pi = ZVMath::PI;
    double a1 = ZVMath::atan3(end1.y() - start1.y(), end1.x() - start1.x());
    double a2 = ZVMath::atan3(end2.y() - start2.y(), end2.x() - start2.x());
    const double ak = ZVMath::atan3(pick.y() - vertex.y(), pick.x() - vertex.x());
    // The two directions as the ends of a sweep of at most a half turn.
    if (ZVMath::Normalize(a2 - a1) >= pi) {
        if (a2 > a1) a2 -= 2 * pi;
    } else if (a1 > a2) {
        a1 -= 2 * pi;
    }
    double lo = a1, hi = a2;
    bool swapped = false;
    // With directions of 10 and 300 degrees, the second becomes -60, so lo is -60, hi is 10 and
    // swapped is set. A pick at 60 lies between hi and lo + 180 = 120, so the second line is
    // reversed.
    if (a1 >= a2) {
        lo = a2;
        hi = a1;
        swapped = true;
    }
    ZVAngularSector s;
    if (ZVMath::IsAngleBetween(ak, lo, hi)) return s;
    if (ZVMath::IsAngleBetween(ak, hi, lo + pi)) {
        (swapped ? s.reverseSecond : s.reverseFirst) = true;
    } else if (ZVMath::IsAngleBetween(ak, lo + pi, hi + pi)) {
        s.reverseFirst = s.reverseSecond = true;
    } else if (ZVMath::IsAngleBetween(ak, hi + pi, lo + 2 * pi)) {
        (swapped ? s.reverseFirst : s.reverseSecond) = true;
    }
    return s;
}
