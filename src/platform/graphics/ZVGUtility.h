#pragma once
// Shape helpers on top of the database: the box, arrow, rectangle and circle helpers that the
// display code calls. Each works on the open segment unless a segment path is given.
#include "platform/graphics/ZVGraphicsDB.h"

#include <optional>
#include <string_view>
#include <vector>

class ZVGUtility {
public:
    // A closed shell of the eight corners and six quadrilateral faces (corners in either order).
    static ZVGKey InsertBox(ZVGraphicsDB& db, const ZVGPoint& corner1, const ZVGPoint& corner2);
    // An arrow along +Y from the origin in a new nameless subsegment coloured `color`: a shell of
    // a stick (radius stickRadius - taper at the base, stickRadius at stickLength), a cone of
    // tipRadius to the tip at stickLength + tipLength, `sides` facets round; with a label, the
    // text 0.1 above the tip in colour-map index 65. Returns the subsegment's key.
    static ZVGKey InsertArrow(ZVGraphicsDB& db, float stickLength, float tipLength, float stickRadius, float tipRadius,
                              std::string_view label, std::string_view color, int sides, float taper);
    // A closed five-point polyline in the named segment ("." for the open one).
    static ZVGKey InsertRectangle(ZVGraphicsDB& db, std::string_view segment, float x1, float y1, float x2, float y2);
    // plane 0: XY, 1: XZ, 2: YZ; nothing for another plane.
    static std::optional<ZVGPoint> PointOnCircle(const ZVGPoint& centre, float radius, int plane, double angle);
    static std::vector<ZVGPoint> PointsOnCircle(const ZVGPoint& centre, float radius, int plane, int count);
    // A circle about the centre in the given plane; kZVGFailed for a zero radius or a bad plane.
    static ZVGKey CreateAxisCircle(ZVGraphicsDB& db, const ZVGPoint& centre, float radius, int plane);
};
