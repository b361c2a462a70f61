#pragma once
// The transform lists of the transform commands, one matrix per copy (copy i takes the transform
// i times), built from what the user gave. Matrices follow ZVMatrix's row-vector convention: a
// point is multiplied on the left, so A then B is A * B. A builder that refuses its input returns
// the message that says why (0 when it built the list).
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"

#include <vector>

namespace ZVXFormMatrices {

constexpr unsigned kSameAxisPoints = 938, kDirectionInPlane = 10184, kZeroAxisFactor = 10819;
// Anything else that is no transform (a non-finite value, a factor below 1e-8, a zero direction).
constexpr unsigned kBadValue = 29;
constexpr double kSmallestFactor = 1e-8;

// The frame whose local Z axis runs from p0 towards p1, with its origin at p0.
unsigned AxisFrame(const ZVCoord& p0, const ZVCoord& p1, ZVMatrix& frame);

// Translation by i * v.
unsigned Translate(const ZVCoord& v, int copies, std::vector<ZVMatrix>& out);
// The reference point q turned by i * angle (radians) about the axis frame's Z axis; each copy
// only moves, keeping its orientation.
unsigned ArcPath(const ZVMatrix& axis, const ZVCoord& q, double angle, int copies,
                 std::vector<ZVMatrix>& out);
// Turns by i * angle about the axis frame's Z axis.
unsigned Rotate(const ZVMatrix& axis, double angle, int copies, std::vector<ZVMatrix>& out);
// Turns by i * angle about the axis and advances along it by i * pitch * angle / 2pi.
unsigned Helix(const ZVMatrix& axis, double angle, double pitch, int copies, std::vector<ZVMatrix>& out);
// The reflection in the XY plane of `frame`.
unsigned Mirror(const ZVMatrix& frame, ZVMatrix& out);
// The mirror frame of the line a-b, holding the construction plane's normal.
unsigned MirrorLine(const ZVCoord& a, const ZVCoord& b, const ZVMatrix& cplane, ZVMatrix& frame);
// Scales about `base`: by factor^i; along the direction d by factor^i; per world axis by f^i.
unsigned Scale(const ZVCoord& base, double factor, int copies, std::vector<ZVMatrix>& out);
unsigned ScaleAlong(const ZVCoord& base, const ZVCoord& d, double factor, int copies,
                    std::vector<ZVMatrix>& out);
unsigned ScaleAxes(const ZVCoord& base, const ZVCoord& factors, int copies, std::vector<ZVMatrix>& out);
// Projection onto the plane of `plane` along its normal, or along `direction` when given.
unsigned Project(const ZVMatrix& plane, const ZVCoord* direction, ZVMatrix& out);
// Reposition by one or two point pairs: the move from the first from point to the first to point,
// with two pairs also the turn in the construction plane about the first from point by the change
// of direction.
unsigned Reposition(const std::vector<ZVCoord>& from, const std::vector<ZVCoord>& to, const ZVMatrix& cplane,
                    int copies, std::vector<ZVMatrix>& out);

}  // namespace ZVXFormMatrices
