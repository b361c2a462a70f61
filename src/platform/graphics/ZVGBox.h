/*
 * Grows an axis-aligned box point by point and derives its centre, size and transformed bounds.
 * The start values lie the wrong way round, min at the largest double and max at the lowest, so
 * the first added point replaces both on each axis.
 */
#pragma once
// An axis-aligned box of the graphics layer; empty until a point is added.
#include "platform/graphics/ZVGMatrix.h"
#include "platform/graphics/ZVGPoint.h"

#include <algorithm>
#include <limits>

struct ZVGBox {
    double min[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::max()};
    double max[3] = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                     -std::numeric_limits<double>::max()};

    // One axis is enough, because Add updates all three together.
    bool Empty() const { return min[0] > max[0]; }
    void Add(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        for (int i = 0; i < 3; ++i) {
            min[i] = std::min(min[i], p[i]);
            max[i] = std::max(max[i], p[i]);
        }
    }
    void Add(const ZVGPoint& p) { Add(p.x, p.y, p.z); }
    void Add(const ZVGBox& b)
    {
        // Adding the start values of an empty box would stretch this one over the whole double
        // range.
        if (b.Empty()) return;
        Add(b.min[0], b.min[1], b.min[2]);
        Add(b.max[0], b.max[1], b.max[2]);
    }
    // The box around the eight transformed corners (larger than the exact box under rotations).
    ZVGBox Transformed(const ZVGMatrix& m) const
    {
        ZVGBox out;
        if (Empty()) return out;
        for (int c = 0; c < 8; ++c) {
            // The bits of c pick the corner: c = 5 takes max x, min y and max z.
            double p[3] = {(c & 1) ? max[0] : min[0], (c & 2) ? max[1] : min[1], (c & 4) ? max[2] : min[2]};
            double q[3];
            m.Apply(p, q);
            out.Add(q[0], q[1], q[2]);
        }
        return out;
    }
    ZVGPoint Centre() const
    {
        return ZVGPoint::FromDoubles((min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2);
    }
    ZVGPoint Size() const
    {
        return ZVGPoint::FromDoubles(max[0] - min[0], max[1] - min[1], max[2] - min[2]);
    }
};
