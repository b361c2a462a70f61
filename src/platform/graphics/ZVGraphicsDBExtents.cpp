// The drawn extents of a segment's own geometry through given axes, for fitting a view: from
// arrays of the points a picture draws, kept per segment (ZVGDrawnPoints in ZVGSegment.h).
#include "platform/graphics/ZVGraphicsDB.h"

#include "platform/graphics/detail/ZVGSegment.h"

#include <cfloat>
#include <cmath>

using zvg::GeomKind;

namespace {

void Put(ZVGDrawnPoints& d, int kind, const ZVGPoint& p)
{
    // A point that does not fit in the stored precision (a conic's outline far out) is not drawn
    // anywhere and bounds nothing.
    if (!p.IsFinite()) return;
    if (d.pointsKept) d.points[kind].push_back(p);
    d.boxes[kind].Add(p);
}

void Take(ZVGDrawnPoints& d, const ZVGGeometry& g)
{
    if (zvg::DrawnByCamera(g)) {
        d.placedByCamera = true;
        return;
    }
    switch (g.kind) {
    case GeomKind::Marker:
        for (const ZVGPoint& p : g.points) Put(d, ZVGDrawnPoints::kMarkers, p);
        return;
    case GeomKind::Image: {
        const ZVGBox b = g.Bounds();
        if (b.Empty()) return;
        for (int c = 0; c < 8; ++c)
            Put(d, ZVGDrawnPoints::kImages,
                ZVGPoint::FromDoubles((c & 1) ? b.max[0] : b.min[0], (c & 2) ? b.max[1] : b.min[1],
                                      (c & 4) ? b.max[2] : b.min[2]));
        return;
    }
    case GeomKind::Line:
    case GeomKind::Polyline:
        // Drawn whole, or piece by piece when broken: every point either way.
        for (const ZVGPoint& p : g.points) Put(d, ZVGDrawnPoints::kLines, p);
        return;
    default:
        break;
    }
    const int kind = g.IsClosedArea() ? ZVGDrawnPoints::kAreas : ZVGDrawnPoints::kLines;
    for (const std::vector<ZVGPoint>& run : g.Outline())
        for (const ZVGPoint& p : run) Put(d, kind, p);
}

void Make(ZVGSegment& s, bool keepPoints)
{
    if (!s.drawn) s.drawn = std::make_unique<ZVGDrawnPoints>();
    ZVGDrawnPoints& d = *s.drawn;
    for (int k = 0; k < ZVGDrawnPoints::kKinds; ++k) {
        d.points[k].clear();
        if (!keepPoints) d.points[k].shrink_to_fit();
        d.boxes[k] = ZVGBox();
    }
    d.placedByCamera = false;
    d.pointsKept = keepPoints;
    for (const auto& g : s.geometry) Take(d, *g);
    d.valid = true;
    ++d.version;
}

// An affine map that takes a box onto a box: each output axis follows one input axis (or none).
bool Plain(const ZVGMatrix& m)
{
    for (int r = 0; r < 3; ++r) {
        int used = 0;
        for (int c = 0; c < 3; ++c) used += m.At(r, c) != 0.0;
        if (used > 1) return false;
    }
    return true;
}

// Whether a coordinate has a place in the stored precision.
bool Storable(double v) { return std::fabs(v) <= FLT_MAX; }

bool Storable(const ZVGBox& b)
{
    for (int k = 0; k < 3; ++k)
        if (!Storable(b.min[k]) || !Storable(b.max[k])) return false;
    return true;
}

// The box of the points through m, leaving out images that do not fit in the stored precision.
void AddThrough(const ZVGMatrix& m, const std::vector<ZVGPoint>& points, ZVGBox& box)
{
    if (points.empty()) return;
    const double a00 = m.At(0, 0), a01 = m.At(0, 1), a02 = m.At(0, 2), a03 = m.At(0, 3);
    const double a10 = m.At(1, 0), a11 = m.At(1, 1), a12 = m.At(1, 2), a13 = m.At(1, 3);
    const double a20 = m.At(2, 0), a21 = m.At(2, 1), a22 = m.At(2, 2), a23 = m.At(2, 3);
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const ZVGPoint& p : points) {
        const double x = a00 * p.x + a01 * p.y + a02 * p.z;
        const double y = a10 * p.x + a11 * p.y + a12 * p.z;
        const double z = a20 * p.x + a21 * p.y + a22 * p.z;
        lo[0] = x < lo[0] ? x : lo[0], hi[0] = x > hi[0] ? x : hi[0];
        lo[1] = y < lo[1] ? y : lo[1], hi[1] = y > hi[1] ? y : hi[1];
        lo[2] = z < lo[2] ? z : lo[2], hi[2] = z > hi[2] ? z : hi[2];
    }
    ZVGBox found;
    found.Add(lo[0] + a03, lo[1] + a13, lo[2] + a23);
    found.Add(hi[0] + a03, hi[1] + a13, hi[2] + a23);
    if (Storable(found)) {
        box.Add(found);
        return;
    }
    // Some image overflowed (or the axes hold one): the finite ones only, point by point.
    for (const ZVGPoint& p : points) {
        const ZVGPoint q = m.Apply(p);
        if (q.IsFinite()) box.Add(q);
    }
}

}  // namespace

namespace zvg {

void NoteDrawnAdded(ZVGSegment& s, const ZVGGeometry& g)
{
    if (!s.drawn || !s.drawn->valid) return;
    Take(*s.drawn, g);
    ++s.drawn->version;
}

}  // namespace zvg

std::optional<ZVGBox> ZVGraphicsDB::OwnDrawnExtents(ZVGKey segment, const ZVGMatrix& axes,
                                                    uint32_t visibility) const
{
    ZVGSegment* s = SegmentOf(segment, "OwnDrawnExtents");
    if (!s) return std::nullopt;
    if (axes.At(3, 0) != 0.0 || axes.At(3, 1) != 0.0 || axes.At(3, 2) != 0.0 || axes.At(3, 3) != 1.0)
        return std::nullopt;
    const bool plain = Plain(axes);
    if (!s->drawn || !s->drawn->valid || (!plain && !s->drawn->pointsKept)) Make(*s, !plain);
    ZVGDrawnPoints& d = *s->drawn;
    if (d.placedByCamera) return std::nullopt;
    uint32_t kinds = 0;
    if (visibility & zvg::kLineBit) kinds |= 1u << ZVGDrawnPoints::kLines;
    if (visibility & (zvg::kEdgeBit | zvg::kFaceBit)) kinds |= 1u << ZVGDrawnPoints::kAreas;
    if (visibility & zvg::kMarkerBit) kinds |= 1u << ZVGDrawnPoints::kMarkers;
    if (visibility & zvg::kImageBit) kinds |= 1u << ZVGDrawnPoints::kImages;
    for (int k = 0; k < ZVGDrawnPoints::kKinds; ++k)
        if (d.boxes[k].Empty()) kinds &= ~(1u << k);
    ZVGBox box;
    if (kinds == 0) return box;
    if (plain) {
        // Box corners go to box corners: the kept boxes say it all, unless a corner overflows
        // the stored precision, when the points are needed after all.
        for (int k = 0; k < ZVGDrawnPoints::kKinds; ++k)
            if (kinds & (1u << k)) {
                const ZVGBox b = d.boxes[k].Transformed(axes);
                if (Storable(b)) {
                    box.Add(b);
                    continue;
                }
                if (!d.pointsKept) Make(*s, true);
                AddThrough(axes, d.points[k], box);
            }
        return box;
    }
    for (const ZVGDrawnPoints::Seen& seen : d.seen)
        if (seen.version == d.version && seen.kinds == kinds && seen.axes == axes) return seen.box;
    for (int k = 0; k < ZVGDrawnPoints::kKinds; ++k)
        if (kinds & (1u << k)) AddThrough(axes, d.points[k], box);
    d.seen[d.nextSeen] = {axes, kinds, d.version, box};
    d.nextSeen = (d.nextSeen + 1) % 4;
    return box;
}
