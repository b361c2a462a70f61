#pragma once
// Shape helpers of the display code on the program's graphics database: the box, arrow,
// rectangle and circle that the axis triads and the start-up build, and two small helpers of the
// views. Each works on the open segment unless a segment is named.
#include "platform/graphics/ZVGKey.h"
#include "platform/graphics/ZVGPoint.h"

#include <vector>

class HUtility {
public:
    static ZVGKey InsertRectangle(const char* segment, float x1, float y1, float x2, float y2);
    static ZVGKey InsertBox(const HPoint* min, const HPoint* max);
    // An arrow along +Y in a new nameless subsegment; returns the subsegment's key. The label is
    // drawn in colour-map index 65 whatever `labelColor` says, like every triad label.
    static ZVGKey InsertArrow(float stickLength, float tipLength, float stickRadius, float tipRadius,
                              const char* label, const char* color, const char* labelColor, int sides,
                              float taper);
    // plane 0: XY, 1: XZ, 2: YZ. False (and `out` untouched) for another plane.
    static bool GeneratePointOnCircle(HPoint* out, const HPoint& centre, float radius, int plane,
                                      float angle);
    // `count` points at the angles i * 2pi / count; false for a bad plane.
    static bool GeneratePointsOnCircle(std::vector<HPoint>& points, const HPoint& centre, float radius,
                                       int plane, int count);
    // A circle through three points of the plane at `radius` from the centre, faces hidden; fails
    // (kZVGFailed) for a zero radius or a bad plane.
    static ZVGKey CreateAxisCircle(const HPoint& centre, float radius, int plane);
    // Each coordinate clamped to -1..1 (window coordinates).
    static void ClampPointToWindow(HPoint* point);
    // Processor time in seconds.
    static float GetTime();
    // Kept for callers that order two corners; it leaves both as they are.
    static void Order(HPoint* a, HPoint* b);
};
