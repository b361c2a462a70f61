/*
 * Builds simple shapes in the graphics database and offers small helpers for points and time. The
 * shape methods pass the database from ZVDisplayDB::Get() to ZVGUtility, which does the work,
 * while the circle point methods only compute coordinates. Nothing is kept here between calls.
 */
#include "display/HUtility.h"

#include "display/ZVDisplayDB.h"
#include "platform/graphics/ZVGUtility.h"

#include <algorithm>
#include <ctime>

ZVGKey HUtility::InsertRectangle(const char* segment, float x1, float y1, float x2, float y2) {
    return ZVGUtility::InsertRectangle(ZVDisplayDB::Get(), segment ? segment : ".", x1, y1, x2, y2);
}

ZVGKey HUtility::InsertBox(const HPoint* min, const HPoint* max) {
    if (!min || !max) return kZVGFailed;
    return ZVGUtility::InsertBox(ZVDisplayDB::Get(), *min, *max);
}

ZVGKey HUtility::InsertArrow(float stickLength, float tipLength, float stickRadius, float tipRadius,
                             const char* label, const char* color, const char* /*labelColor*/, int sides,
                             float taper) {
    return ZVGUtility::InsertArrow(ZVDisplayDB::Get(), stickLength, tipLength, stickRadius, tipRadius,
                                   label ? label : "", color ? color : "", sides, taper);
}

bool HUtility::GeneratePointOnCircle(HPoint* out, const HPoint& centre, float radius, int plane,
                                     float angle) {
    const std::optional<ZVGPoint> p = ZVGUtility::PointOnCircle(centre, radius, plane, angle);
    // A null `out` also gives false, even when the plane is good.
    if (!p || !out) return false;
    *out = *p;
    return true;
}

bool HUtility::GeneratePointsOnCircle(std::vector<HPoint>& points, const HPoint& centre, float radius,
                                      int plane, int count) {
    // The plane is checked first, so a refused call leaves the caller's list alone. A good one
    // replaces the list instead of adding to it.
    if (plane < 0 || plane > 2) return false;
    points = ZVGUtility::PointsOnCircle(centre, radius, plane, count);
    return true;
}

ZVGKey HUtility::CreateAxisCircle(const HPoint& centre, float radius, int plane) {
    return ZVGUtility::CreateAxisCircle(ZVDisplayDB::Get(), centre, radius, plane);
}

void HUtility::ClampPointToWindow(HPoint* point) {
    if (!point) return;
    // 1.5 becomes 1 and -3 becomes -1, while values inside the range stay unchanged.
    point->x = std::clamp(point->x, -1.0f, 1.0f);
    point->y = std::clamp(point->y, -1.0f, 1.0f);
    point->z = std::clamp(point->z, -1.0f, 1.0f);
}

// Dividing as double keeps the fraction: half of CLOCKS_PER_SEC gives 0.5, not 0.
float HUtility::GetTime() {
    // clock() counts in CLOCKS_PER_SEC; the result is seconds, as the processor clock in
    // milliseconds times 0.001 would give.
    return static_cast<float>(static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
}

void HUtility::Order(HPoint*, HPoint*) {}
