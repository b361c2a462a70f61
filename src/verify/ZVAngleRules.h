#pragma once
// The angle between two picked lines, vectors or planes, as the angle command measures it. A line
// or vector is its two world end points p and q, a plane the images of its local origin and of
// (0, 0, 1), so its direction q - p is the normal. Two lines are oriented away from their
// intersection towards where each was picked (t: 0 at a line's start, 1 at its end); a line with a
// vector points away from the end it was picked near. With a plane involved the angle is to the
// plane rather than to its normal.
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"

#include <optional>

namespace ZVAngleRules {

enum class Kind { Line, Vector, Plane };

struct Pick {
    Kind kind = Kind::Line;
    ZVCoord p{0, 0, 0}, q{0, 0, 0};
    double t = 0.0;  // the pick parameter
};

// The directions of the two picks oriented as described; `plane` is the frame the two lines are
// intersected in (null: the plane of their two directions).
void Orient(const Pick& a, const Pick& b, ZVCoord& c, ZVCoord& d, const ZVMatrix* plane);

// The angle between two directions in [0, 2*PI): the arc cosine of their unit dot product, which is
// kept in [-1, 1] so that rounding cannot lose antiparallel or parallel directions. 0 for a zero
// direction.
double Between(ZVCoord c, ZVCoord d);

// The angle in space, to the plane where exactly one pick is a plane.
double SpaceAngle(const Pick& a, const Pick& b);

// The angle seen in the construction plane `plane` (neither pick a plane): none when either
// direction vanishes in it.
std::optional<double> PlaneAngle(const Pick& a, const Pick& b, const ZVMatrix& plane);

}  // namespace ZVAngleRules
