/*
 * Turns a geometry's points, counts and face list into polylines, filled triangles and bounding
 * boxes. Circles, ellipses and their arcs pass through Conic, which gives a centre, two half-axis
 * vectors and an angle range; Outline samples that curve, Triangles fans it and BoundsIn takes its
 * extremes. Polygons and shell regions go to ZVGTriangulateLoops, which ear-clips a single simple
 * loop and sweeps everything else by the even-odd rule. The arithmetic is mostly in double and is
 * rounded to the points' floats on the way out. The only state kept between calls is a small
 * per-thread store of sampled conics, used by Outline.
 */
#include "platform/graphics/ZVGGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const double kPi = std::acos(-1.0);

struct V3 {
    double x, y, z;
};
V3 D(const ZVGPoint& p) { return {p.x, p.y, p.z}; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Mul(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
ZVGPoint F(V3 v) { return ZVGPoint::FromDoubles(v.x, v.y, v.z); }

// Circumcentre of three points and the unit normal of their plane (oriented p1 -> p2 -> p3).
bool Circumcentre(const ZVGPoint& p1, const ZVGPoint& p2, const ZVGPoint& p3, V3& centre, V3& normal)
{
    // Works relative to p3: the centre is p3 + ((|a|²b - |b|²a) x n) / (2|n|²) with n = a x b. For
    // (1,0), (0,1), (-1,0): a = (2,0), b = (1,1), n = (0,0,2), the numerator is (8,0,0), divided
    // by 8 it is (1,0,0), and added to p3 it gives the origin.
    const V3 a = Sub(D(p1), D(p3)), b = Sub(D(p2), D(p3));
    const V3 n = Cross(a, b);
    const double nn = Dot(n, n);
    // nn is |a|²|b|² times the squared sine of the angle between them, so the limit is a sine of
    // about 1e-6 whatever the size of the figure. The comparison is negated so that NaN
    // coordinates are refused too.
    if (!(nn > 1e-12 * Dot(a, a) * Dot(b, b)) || nn == 0.0) return false;
    const V3 t = Cross(Sub(Mul(b, Dot(a, a)), Mul(a, Dot(b, b))), n);
    centre = Add(D(p3), Mul(t, 1.0 / (2.0 * nn)));
    const V3 o = Cross(Sub(D(p2), D(p1)), Sub(D(p3), D(p1)));
    normal = Mul(o, 1.0 / std::sqrt(Dot(o, o)));
    return true;
}

// Moves t by whole turns into the turn that begins at t0, then compares it with t1. With the range
// 0 to 7π/4, t = -π/2 becomes 3π/2 and is inside. A range of a full turn accepts every angle.
bool AngleInRange(double t, double t0, double t1)
{
    while (t < t0) t += 2 * kPi;
    while (t > t0 + 2 * kPi) t -= 2 * kPi;
    return t <= t1;
}

std::vector<ZVGPoint> SampleConic(V3 c, V3 a, V3 b, double t0, double t1, int segments)
{
    // "segments" is the count for a full turn, and an arc gets its share, at least 4: with 64
    // segments a quarter turn takes 16, which makes 17 points.
    const int n = std::max(4, static_cast<int>(std::ceil(segments * (t1 - t0) / (2 * kPi))));
    std::vector<ZVGPoint> out;
    out.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        // The last sample uses t1 itself, so rounding in the division cannot shift the end of an
        // arc.
        const double t = (i == n) ? t1 : t0 + (t1 - t0) * i / n;
        out.push_back(F(Add(c, Add(Mul(a, std::cos(t)), Mul(b, std::sin(t))))));
    }
    return out;
}

// The last conics sampled on this thread, by what defines them: the same symbol or circle is
// drawn and fitted again and again (a preview redrawn after every change) and its samples, a sine
// and a cosine a point, need not be worked out each time. Keyed by the defining points themselves,
// an entry cannot go stale when a geometry is edited.
struct ConicSamples {
    // The key is all that sampling depends on: kind, segment count, start and end, and the three
    // points. Any further input to Conic or SampleConic must be added here, in SameConic and in
    // KeepConic, or wrong samples would be returned.
    zvg::GeomKind kind = zvg::GeomKind::Circle;
    int segments = 0;
    float start = 0.0f, end = 0.0f;
    ZVGPoint points[3];
    std::vector<ZVGPoint> samples;
};
constexpr size_t kKeptConics = 16;
static_assert(sizeof(ZVGPoint) == 3 * sizeof(float), "points are compared bit for bit");

// A ring: "used" counts the filled entries and "next" is the slot to write, so once all are filled
// the oldest entry is replaced first.
struct KeptConics {
    ConicSamples entries[kKeptConics];
    size_t used = 0, next = 0;
};

KeptConics& Kept()
{
    // One store for each thread, so lookups and writes need no lock.
    thread_local KeptConics kept;
    return kept;
}

// Bit for bit, so that a kept entry gives exactly what sampling would (-0 and 0 apart).
bool SameConic(const ConicSamples& e, const ZVGGeometry& g, int segments)
{
    // The comparison reads three points from g without a check, so callers must make sure that g
    // holds them.
    return e.kind == g.kind && e.segments == segments && std::memcmp(&e.start, &g.start, sizeof(float)) == 0 &&
           std::memcmp(&e.end, &g.end, sizeof(float)) == 0 &&
           std::memcmp(e.points, g.points.data(), sizeof e.points) == 0;
}

// The result points into the store and holds only until KeepConic overwrites that entry on the
// same thread, so the caller copies it at once.
const std::vector<ZVGPoint>* KeptConic(const ZVGGeometry& g, int segments)
{
    // Conic accepts more than three points and ignores the extra ones, but only geometries with
    // exactly three are kept; the others are sampled on each call.
    if (g.points.size() != 3) return nullptr;
    const KeptConics& kept = Kept();
    for (size_t i = 0; i < kept.used; ++i)
        if (SameConic(kept.entries[i], g, segments)) return &kept.entries[i].samples;
    return nullptr;
}

void KeepConic(const ZVGGeometry& g, int segments, const std::vector<ZVGPoint>& samples)
{
    if (g.points.size() != 3) return;
    KeptConics& kept = Kept();
    ConicSamples& e = kept.entries[kept.next];
    kept.next = (kept.next + 1) % kKeptConics;
    // After the first write next is 1 and used 1. After the sixteenth next wraps to 0, which
    // stands for a full store, and from then on the maximum keeps used at 16.
    kept.used = std::max(kept.used, kept.next == 0 ? kKeptConics : kept.next);
    e.kind = g.kind;
    e.segments = segments;
    e.start = g.start;
    e.end = g.end;
    for (size_t i = 0; i < 3; ++i) e.points[i] = g.points[i];
    e.samples = samples;
}

// Splits the flat face list, a count followed by that many point indices, into loops.
// 3,0,1,2,-3,4,5,6 gives {0,1,2} and {4,5,6}: the sign that marks a hole is dropped, since edges
// and bounds treat holes like outlines. A list that ends early gives a shorter last loop, and the
// indices are not checked here.
std::vector<std::vector<int>> ShellFaces(const ZVGGeometry& g)
{
    std::vector<std::vector<int>> faces;
    size_t i = 0;
    while (i < g.faces.size()) {
        const int n = std::abs(g.faces[i++]);
        std::vector<int> f;
        for (int k = 0; k < n && i < g.faces.size(); ++k) f.push_back(g.faces[i++]);
        faces.push_back(std::move(f));
    }
    return faces;
}

// Calls fn with each of the shell's faces as a filled region: its loops, the first the face's
// outline, the others those of the faces after it with a negative count (its holes). Loops naming
// missing vertices or with fewer than three are left out. The loops are reused from call to call.
template <typename Fn>
void ForEachShellRegion(const ZVGGeometry& g, Fn&& fn)
{
    std::vector<std::vector<int>> region;
    size_t used = 0;  // loops of `region` in use; the rest keep their storage
    bool lastKept = false;
    auto flush = [&] {
        if (used == 0) return;
        // Drops loops left over from an earlier, larger region, so that fn can rely on
        // region.size().
        region.resize(used);
        fn(static_cast<const std::vector<std::vector<int>>&>(region));
        used = 0;
    };
    size_t i = 0;
    while (i < g.faces.size()) {
        const int count = g.faces[i++];
        // A count larger than what is left of the list is cut down, so a malformed last face
        // cannot read past the end.
        const size_t n = std::min<size_t>(std::abs(count), g.faces.size() - i);
        bool ok = n >= 3;
        for (size_t k = 0; k < n; ++k) ok = ok && g.faces[i + k] >= 0 && g.faces[i + k] < static_cast<int>(g.points.size());
        if (ok) {
            // A hole joins the open region; any other loop first hands over that region and starts
            // a new one. 4,0,1,2,3,-3,4,5,6 gives one call with two loops, while 3,0,1,2,3,4,5,6
            // gives two calls with one loop each.
            if (!(count < 0 && lastKept)) flush();
            if (region.size() <= used) region.emplace_back();
            region[used].assign(g.faces.begin() + i, g.faces.begin() + i + n);
            ++used;
            lastKept = true;
        } else if (count > 0) {
            // An outline that is left out still ends the region before it, otherwise the holes
            // that follow would be cut from the wrong face. A hole that is left out changes
            // nothing, and later holes still join.
            flush();
            lastKept = false;
        }
        i += n;
    }
    flush();
}

// The 2D picture of loops in their best-fit plane, for the even-odd fill.
struct Plane2D {
    // Both are indexed like the points they were made from.
    std::vector<double> u, v;
};

// Projects the points by dropping one coordinate axis instead of rotating them into the plane. A
// parallel projection keeps the ratios along an edge, so a fraction found in u and v also holds
// for the 3D points and for their normals.
Plane2D Flatten(const std::vector<ZVGPoint>& pts, const std::vector<std::vector<int>>& loops)
{
    // Newell's normal picks the plane. Lobes of a self-crossing loop turn opposite ways and can
    // cancel it; then the corners' normals, each turned to agree with the first, decide.
    V3 nrm{0, 0, 0}, aligned{0, 0, 0};
    double extent = 0;
    for (const std::vector<int>& loop : loops) {
        const size_t n = loop.size();
        for (size_t i = 0; i < n; ++i) {
            const V3 a = D(pts[loop[i]]), b = D(pts[loop[(i + 1) % n]]), c = D(pts[loop[(i + 2) % n]]);
            nrm.x += (a.y - b.y) * (a.z + b.z);
            nrm.y += (a.z - b.z) * (a.x + b.x);
            nrm.z += (a.x - b.x) * (a.y + b.y);
            V3 corner = Cross(Sub(b, a), Sub(c, b));
            // The first corner meets a zero sum and stays as it is; each later one is flipped if
            // it opposes the sum so far. In the bow-tie (0,0), (2,2), (2,0), (0,2) the corner
            // normals are -4, -4, 4, 4 and add up to -16 instead of 0.
            if (Dot(corner, aligned) < 0) corner = Mul(corner, -1.0);
            aligned = Add(aligned, corner);
            extent = std::max({extent, std::fabs(b.x - a.x), std::fabs(b.y - a.y), std::fabs(b.z - a.z)});
        }
    }
    // Newell's normal has the size of an area, so it is compared with the square of the longest
    // edge extent; that makes the test independent of the drawing's scale.
    if (!(std::sqrt(Dot(nrm, nrm)) > 1e-9 * extent * extent)) nrm = aligned;
    const double ax = std::fabs(nrm.x), ay = std::fabs(nrm.y), az = std::fabs(nrm.z);
    // Dropping the axis nearest the normal keeps the projected area as large as possible. Dropping
    // another could flatten the face to a line, as a horizontal face would become without its x or
    // y.
    const int drop = (ax >= ay && ax >= az) ? 0 : (ay >= az ? 1 : 2);
    Plane2D p;
    p.u.resize(pts.size());
    p.v.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        const V3 q = D(pts[i]);
        p.u[i] = drop == 0 ? q.y : q.x;
        p.v[i] = drop == 2 ? q.y : q.z;
    }
    return p;
}

// a and b index the points and keep the loop's direction, while vmin and vmax order the edge for
// the pair search and the sweep. The loop and position tell neighbours in one loop from edges that
// merely meet.
struct FillEdge {
    int a, b;             // from a to b in the loop
    double vmin, vmax;
    int loop, position;   // which loop, and the edge's place in it
};

// Twice the signed area of the triangle a, b, c: positive when c lies left of a to b, zero when
// the three are in line. (0,0), (1,0), (0,1) gives 1.
double Orient(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// How two edges p-q and r-s meet: not at all, crossing inside both (at t along p-q), or touching
// (an end on the other edge, or lying along it). Neighbours in a loop share a corner, which does
// not count; they touch only when they fold back along each other.
enum class Meet { None, Cross, Touch };
// Says which ends two neighbouring edges share, so that EdgesMeet can find the corner without
// comparing coordinates.
enum class Joint { None, FirstEndsWhereSecondStarts, SecondEndsWhereFirstStarts };
Meet EdgesMeet(double px, double py, double qx, double qy, double rx, double ry, double sx, double sy, Joint joint,
               double& t)
{
    if (joint != Joint::None) {
        // The shared corner o and the two far ends a and b.
        const bool firstEnds = joint == Joint::FirstEndsWhereSecondStarts;
        const double ox = firstEnds ? qx : px, oy = firstEnds ? qy : py;
        const double ax = firstEnds ? px : qx, ay = firstEnds ? py : qy;
        const double bx = firstEnds ? sx : rx, by = firstEnds ? sy : ry;
        // In line with the corner and on the same side of it means folded back. From o = (0,0),
        // ends at (2,0) and (1,0) give a dot product of 2 and touch; ends at (2,0) and (-1,0) give
        // -2, a straight continuation.
        return Orient(ox, oy, ax, ay, bx, by) == 0 && (ax - ox) * (bx - ox) + (ay - oy) * (by - oy) > 0 ? Meet::Touch
                                                                                                    : Meet::None;
    }
    // Edges whose bounding boxes are apart cannot meet. The comparisons are strict, so boxes that
    // only share a border go on to the exact tests and a touch there is still found.
    if (std::max(px, qx) < std::min(rx, sx) || std::max(rx, sx) < std::min(px, qx) ||
        std::max(py, qy) < std::min(ry, sy) || std::max(ry, sy) < std::min(py, qy))
        return Meet::None;
    const double d1 = Orient(rx, ry, sx, sy, px, py), d2 = Orient(rx, ry, sx, sy, qx, qy);
    const double d3 = Orient(px, py, qx, qy, rx, ry), d4 = Orient(px, py, qx, qy, sx, sy);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        // d1 and d2 are proportional to the distances of p and q from the line r-s, with opposite
        // signs, so the divisor is not zero. For (0,0)-(2,2) against (0,2)-(2,0) they are -4 and
        // 4, and t = -4 / -8 = 0.5.
        t = d1 / (d1 - d2);
        return Meet::Cross;
    }
    // Only a box test: it means "on the segment" because it is used together with an orientation
    // of zero, which puts the point on the line.
    auto within = [](double ax, double ay, double bx, double by, double cx, double cy) {
        return std::min(ax, bx) <= cx && cx <= std::max(ax, bx) && std::min(ay, by) <= cy && cy <= std::max(ay, by);
    };
    if ((d1 == 0 && within(rx, ry, sx, sy, px, py)) || (d2 == 0 && within(rx, ry, sx, sy, qx, qy)) ||
        (d3 == 0 && within(px, py, qx, qy, rx, ry)) || (d4 == 0 && within(px, py, qx, qy, sx, sy)))
        return Meet::Touch;
    return Meet::None;
}

// Both loops' edges in v order, each pair whose v ranges overlap passed to `fn` once.
template <typename Fn>
void ForOverlappingPairs(const std::vector<FillEdge>& edges, Fn&& fn)
{
    // Relies on the edges being sorted by vmin: the first edge that starts above edges[i].vmax
    // ends the inner loop, as all after it start at least as high. On an unsorted list pairs would
    // be missed.
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size() && edges[j].vmin <= edges[i].vmax; ++j) fn(edges[i], edges[j]);
}

// Declared ahead because ZVGTriangulateLoops, outside this namespace, calls it before its
// definition.
std::vector<ZVGBlend> TriangulateLocal(const std::vector<ZVGPoint>& pts, const std::vector<std::vector<int>>& loops);

}  // namespace

const char* zvg::GeomKindName(GeomKind k)
{
    switch (k) {
    case GeomKind::Line: return "line";
    case GeomKind::Polyline: return "polyline";
    case GeomKind::Marker: return "marker";
    case GeomKind::Circle: return "circle";
    case GeomKind::CircularArc: return "circular arc";
    case GeomKind::Ellipse: return "ellipse";
    case GeomKind::EllipticalArc: return "elliptical arc";
    case GeomKind::Polygon: return "polygon";
    case GeomKind::Shell: return "shell";
    case GeomKind::Grid: return "grid";
    case GeomKind::Text: return "text";
    case GeomKind::Image: return "image";
    case GeomKind::DistantLight: return "distant light";
    case GeomKind::LocalLight: return "local light";
    case GeomKind::SpotLight: return "spot light";
    }
    // Reached only by a value that is none of the listed kinds.
    return "?";
}

bool ZVGGeometry::IsLight() const
{
    return kind == zvg::GeomKind::DistantLight || kind == zvg::GeomKind::LocalLight ||
           kind == zvg::GeomKind::SpotLight;
}

bool ZVGGeometry::IsConic() const
{
    using zvg::GeomKind;
    return kind == GeomKind::Circle || kind == GeomKind::CircularArc || kind == GeomKind::Ellipse ||
           kind == GeomKind::EllipticalArc;
}

// The kinds for which Triangles can return a filled area. Arcs are conics but stay open, so they
// are not among them.
bool ZVGGeometry::IsClosedArea() const
{
    using zvg::GeomKind;
    return kind == GeomKind::Circle || kind == GeomKind::Ellipse || kind == GeomKind::Polygon ||
           kind == GeomKind::Shell;
}

// Describes the curve as centre + a cos t + b sin t for t from t0 to t1. Circles and circular arcs
// are given by three points on them, ellipses and elliptical arcs by the centre and the ends of
// two half-axes, which need not be perpendicular. On false the outputs are left untouched.
bool ZVGGeometry::Conic(ZVGPoint& centre, ZVGPoint& a, ZVGPoint& b, double& t0, double& t1) const
{
    using zvg::GeomKind;
    if (points.size() < 3) return false;
    if (kind == GeomKind::Circle || kind == GeomKind::CircularArc) {
        V3 c, n;
        if (!Circumcentre(points[0], points[1], points[2], c, n)) return false;
        const V3 va = Sub(D(points[0]), c);
        // n is a unit vector at right angles to va, so vb has the length of the radius and lies a
        // quarter turn on, in the direction first, second, third point.
        const V3 vb = Cross(n, va);
        centre = F(c), a = F(va), b = F(vb);
        t0 = 0.0;
        t1 = 2 * kPi;
        if (kind == GeomKind::CircularArc) {
            const V3 e = Sub(D(points[2]), c);
            // The angle of the third point, with the first at 0. atan2 may give a negative angle,
            // which is moved up a turn so that the arc runs forward through the second point: for
            // (1,0), (0,1), (0,-1) the angle -π/2 becomes 3π/2 and the second point lies at π/2.
            double t = std::atan2(Dot(e, vb), Dot(e, va));
            if (t <= 0.0) t += 2 * kPi;
            t1 = t;
        }
        return true;
    }
    if (kind == GeomKind::Ellipse || kind == GeomKind::EllipticalArc) {
        const V3 c = D(points[0]), va = Sub(D(points[1]), c), vb = Sub(D(points[2]), c);
        const V3 n = Cross(va, vb);
        if (!(Dot(n, n) > 1e-12 * Dot(va, va) * Dot(vb, vb)) || Dot(n, n) == 0.0) return false;
        centre = F(c), a = F(va), b = F(vb);
        t0 = 0.0;
        t1 = 2 * kPi;
        if (kind == GeomKind::EllipticalArc) {
            double s = start, e = end;
            // start and end are fractions of a turn, and an end not after the start lies in the
            // next turn: 0.75 to 0.25 runs from 0.75 to 1.25, half a turn through 0. Equal values
            // give the whole ellipse.
            if (e <= s) e += 1.0;
            t0 = s * 2 * kPi;
            t1 = e * 2 * kPi;
        }
        return true;
    }
    return false;
}

// For a polyline, faces holds the number of points of each separate run: {2, 3} splits five points
// after the second. The numbers count only if there are at least two runs of two or more points
// and they add up to all points; otherwise the polyline is drawn in one piece.
bool ZVGGeometry::Broken() const
{
    if (kind != zvg::GeomKind::Polyline || faces.size() < 2) return false;
    size_t total = 0;
    for (int n : faces) {
        // Also keeps negative numbers out of the unsigned sum below.
        if (n < 2) return false;
        total += static_cast<size_t>(n);
    }
    return total == points.size();
}

std::vector<std::vector<ZVGPoint>> ZVGGeometry::Outline(int conicSegments) const
{
    using zvg::GeomKind;
    std::vector<std::vector<ZVGPoint>> out;
    switch (kind) {
    case GeomKind::Line:
    case GeomKind::Polyline:
        // Broken has checked that the runs add up to the points, so the iterators below stay
        // within them.
        if (Broken()) {
            auto at = points.begin();
            for (int n : faces) {
                out.emplace_back(at, at + n);
                at += n;
            }
        } else if (points.size() >= 2) {
            out.push_back(points);
        }
        break;
    case GeomKind::Polygon:
        if (points.size() >= 2) {
            out.push_back(points);
            // Closed outlines repeat their first point at the end, so callers can draw them as
            // plain polylines.
            out.back().push_back(points.front());
        }
        break;
    case GeomKind::Shell:
        for (const std::vector<int>& f : ShellFaces(*this)) {
            std::vector<ZVGPoint> loop;
            // Indices outside the points are skipped one by one and the loop closes over the rest,
            // whereas the filled regions leave out such a loop as a whole.
            for (int i : f)
                if (i >= 0 && i < static_cast<int>(points.size())) loop.push_back(points[i]);
            if (loop.size() >= 2) {
                loop.push_back(loop.front());
                out.push_back(std::move(loop));
            }
        }
        break;
    case GeomKind::Grid:
        if (points.size() >= 3 && count1 > 0 && count2 > 0) {
            // The second and third points are one cell away from the first, so u and v are the
            // steps of the grid. count1 = 2 and count2 = 1 give three lines along v and two along
            // u. Each position is a multiple of the step from the origin, so rounding does not add
            // up from line to line.
            const ZVGPoint u = points[1] - points[0], v = points[2] - points[0];
            for (int i = 0; i <= count1; ++i)
                out.push_back({points[0] + u * float(i), points[0] + u * float(i) + v * float(count2)});
            for (int j = 0; j <= count2; ++j)
                out.push_back({points[0] + v * float(j), points[0] + v * float(j) + u * float(count1)});
        }
        break;
    default:
        // Text, images, markers and lights also arrive here and give an empty outline.
        if (IsConic()) {
            if (const std::vector<ZVGPoint>* kept = KeptConic(*this, conicSegments)) {
                out.push_back(*kept);
                break;
            }
            ZVGPoint c, a, b;
            double t0, t1;
            if (Conic(c, a, b, t0, t1)) {
                out.push_back(SampleConic(D(c), D(a), D(b), t0, t1, conicSegments));
                // Only successful samples are kept; a degenerate conic is tried again on each
                // call.
                KeepConic(*this, conicSegments, out.back());
            }
        }
        break;
    }
    return out;
}

// Returns three points for each triangle. normalsOut is cleared first and filled, one normal for
// each returned point, only for a shell with as many normals as points; otherwise it stays empty,
// which tells the caller that there are none.
std::vector<ZVGPoint> ZVGGeometry::Triangles(int conicSegments, std::vector<ZVGPoint>* normalsOut) const
{
    using zvg::GeomKind;
    std::vector<ZVGPoint> tris;
    if (normalsOut) normalsOut->clear();
    auto blended = [](const std::vector<ZVGPoint>& from, const ZVGBlend& c) {
        // A plain corner is returned bit for bit, without a trip through double arithmetic, so
        // triangles that share it meet exactly.
        if (c.a == c.b || c.t == 0.0) return from[c.a];
        const V3 a = D(from[c.a]), b = D(from[c.b]);
        return F(Add(a, Mul(Sub(b, a), c.t)));
    };
    if (kind == GeomKind::Circle || kind == GeomKind::Ellipse) {
        ZVGPoint c, a, b;
        double t0, t1;
        if (!Conic(c, a, b, t0, t1)) return tris;
        const std::vector<ZVGPoint> ring = SampleConic(D(c), D(a), D(b), t0, t1, conicSegments);
        // A fan from the centre covers the area because a circle or ellipse is convex. The ring
        // ends where it began, so the last triangle closes it.
        for (size_t i = 0; i + 1 < ring.size(); ++i) tris.insert(tris.end(), {c, ring[i], ring[i + 1]});
    } else if (kind == GeomKind::Polygon) {
        std::vector<int> loop(points.size());
        for (size_t i = 0; i < loop.size(); ++i) loop[i] = static_cast<int>(i);
        for (const ZVGBlend& c : ZVGTriangulateLoops(points, {loop})) tris.push_back(blended(points, c));
    } else if (kind == GeomKind::Shell) {
        const bool withNormals = normalsOut && normals.size() == points.size();
        ForEachShellRegion(*this, [&](const std::vector<std::vector<int>>& region) {
            // A single triangle is the finished result already and skips the triangulation.
            // ForEachShellRegion has checked its indices.
            if (region.size() == 1 && region[0].size() == 3) {
                for (int i : region[0]) {
                    tris.push_back(points[i]);
                    if (withNormals) normalsOut->push_back(normals[i]);
                }
                return;
            }
            for (const ZVGBlend& c : ZVGTriangulateLoops(points, region)) {
                tris.push_back(blended(points, c));
                // The normals use the same corners and fractions as the points, which keeps both
                // lists in step.
                if (withNormals) normalsOut->push_back(blended(normals, c));
            }
        });
    }
    return tris;
}

ZVGBox ZVGGeometry::Bounds() const
{
    using zvg::GeomKind;
    // Lines, polylines, polygons and anchored items are their points as they stand: measured
    // without a pass through a matrix, as every item inserted is.
    if (IsLight() || IsConic() || kind == GeomKind::Grid || kind == GeomKind::Shell)
        return BoundsIn(ZVGMatrix());
    ZVGBox box;
    const bool anchored = kind == GeomKind::Text || kind == GeomKind::Image || kind == GeomKind::Marker;
    // Only the insertion point of these kinds counts; the space that their text, picture or symbol
    // takes up is not included.
    const size_t n = anchored ? 1 : points.size();
    for (size_t i = 0; i < n && i < points.size(); ++i) box.Add(points[i]);
    return box;
}

// The box of the geometry after m is applied. Conics are measured from their formula, so the
// result does not depend on a segment count. Lights give an empty box.
ZVGBox ZVGGeometry::BoundsIn(const ZVGMatrix& m) const
{
    using zvg::GeomKind;
    ZVGBox box;
    if (IsLight()) return box;
    if (IsConic()) {
        ZVGPoint c, a, b;
        double t0, t1;
        if (!Conic(c, a, b, t0, t1)) {
            // Points in line, or parallel half-axes, define no curve, so the box falls back to the
            // defining points.
            for (const ZVGPoint& p : points) box.Add(m.Apply(p));
            return box;
        }
        // A matrix of this kind turns a conic into a conic with the same angles, so mapping the
        // centre and the two half-axes is enough. The half-axes are directions and go through
        // ApplyVector.
        const ZVGPoint cw = m.Apply(c), aw = m.ApplyVector(a), bw = m.ApplyVector(b);
        const double ca[3] = {cw.x, cw.y, cw.z}, av[3] = {aw.x, aw.y, aw.z}, bv[3] = {bw.x, bw.y, bw.z};
        auto at = [&](double t) {
            box.Add(ca[0] + av[0] * std::cos(t) + bv[0] * std::sin(t), ca[1] + av[1] * std::cos(t) + bv[1] * std::sin(t),
                    ca[2] + av[2] * std::cos(t) + bv[2] * std::sin(t));
        };
        // An arc may end short of its turning points, so both ends are added whatever is found
        // below.
        at(t0);
        at(t1);
        for (int i = 0; i < 3; ++i) {
            // Along one axis the curve is c + A cos t + B sin t, largest at atan2(B, A) and
            // smallest half a turn on. With A = 3 and B = 4 that is t = 0.927, where the value is
            // 3 * 0.6 + 4 * 0.8 = 5. Turning points outside the arc are not added.
            const double t = std::atan2(bv[i], av[i]);
            for (double cand : {t, t + kPi})
                if (AngleInRange(cand, t0, t1)) at(cand);
        }
        return box;
    }
    if (kind == GeomKind::Grid && points.size() >= 3) {
        const ZVGPoint u = points[1] - points[0], v = points[2] - points[0];
        box.Add(m.Apply(points[0]));
        // The corners of the parallelogram bound all the lines between them. A count of zero or
        // less leaves the grid without extent in that direction.
        if (count1 > 0) box.Add(m.Apply(points[0] + u * float(count1)));
        if (count2 > 0) box.Add(m.Apply(points[0] + v * float(count2)));
        if (count1 > 0 && count2 > 0) box.Add(m.Apply(points[0] + u * float(count1) + v * float(count2)));
        return box;
    }
    if (kind == GeomKind::Shell) {
        // Only vertices that a face uses count.
        for (const std::vector<int>& f : ShellFaces(*this))
            for (int i : f)
                if (i >= 0 && i < static_cast<int>(points.size())) box.Add(m.Apply(points[i]));
        return box;
    }
    const size_t n = (kind == GeomKind::Text || kind == GeomKind::Image || kind == GeomKind::Marker) ? 1 : points.size();
    for (size_t i = 0; i < n && i < points.size(); ++i) box.Add(m.Apply(points[i]));
    return box;
}

// Ear clipping for one simple loop; callers test for crossings and touches first. Returns indices
// into pts in threes. Three or more points always give n - 2 triangles, each in the loop's own
// direction.
std::vector<int> ZVGTriangulate(const std::vector<ZVGPoint>& pts)
{
    std::vector<int> out;
    const int n = static_cast<int>(pts.size());
    if (n < 3) return out;
    // Newell normal picks the projection plane.
    V3 nrm{0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const V3 a = D(pts[i]), b = D(pts[(i + 1) % n]);
        nrm.x += (a.y - b.y) * (a.z + b.z);
        nrm.y += (a.z - b.z) * (a.x + b.x);
        nrm.z += (a.x - b.x) * (a.y + b.y);
    }
    const double ax = std::fabs(nrm.x), ay = std::fabs(nrm.y), az = std::fabs(nrm.z);
    const int drop = (ax >= ay && ax >= az) ? 0 : (ay >= az ? 1 : 2);
    std::vector<double> u(n), v(n);
    for (int i = 0; i < n; ++i) {
        const V3 p = D(pts[i]);
        u[i] = drop == 0 ? p.y : p.x;
        v[i] = drop == 2 ? p.y : p.z;
    }
    double area = 0.0;
    for (int i = 0; i < n; ++i) area += u[i] * v[(i + 1) % n] - u[(i + 1) % n] * v[i];
    // Corners that bulge outwards must give a positive cross product whichever way the loop runs.
    // A clockwise unit square sums to -2, so the sign is -1 and turns its corners positive.
    const double sign = area >= 0 ? 1.0 : -1.0;
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i) idx[i] = i;
    auto cross = [&](int a, int b, int c) { return ((u[b] - u[a]) * (v[c] - v[a]) - (v[b] - v[a]) * (u[c] - u[a])) * sign; };
    int guard = 0;
    // Each round cuts one corner or leaves the loop, so there are at most n - 3 rounds; the guard
    // is only a second limit.
    while (idx.size() > 3 && guard < 4 * n * n) {
        ++guard;
        bool clipped = false;
        const int m = static_cast<int>(idx.size());
        for (int i = 0; i < m; ++i) {
            const int a = idx[(i + m - 1) % m], b = idx[i], c = idx[(i + 1) % m];
            // A reflex corner is no ear, and a straight one would give a triangle without area.
            if (cross(a, b, c) <= 0) continue;
            bool inside = false;
            for (int k : idx) {
                if (k == a || k == b || k == c) continue;
                // A corner on the border counts as inside, so that no cut runs through another
                // corner of the loop.
                if (cross(a, b, k) >= 0 && cross(b, c, k) >= 0 && cross(c, a, k) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {a, b, c});
            // The search starts again from the first corner, because the cut changes the corners
            // on both sides of it.
            idx.erase(idx.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate: fall back to a fan of what is left
    }
    // Normally three corners are left and this adds the last triangle.
    for (size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
    return out;
}

// Each result is a point at fraction t from a to b, both indices into allPoints, and three results
// make a triangle. Points that the sweep creates thus come as blends, which the caller can apply
// to positions and normals alike. Loops with a bad index or fewer than three corners are left out.
std::vector<ZVGBlend> ZVGTriangulateLoops(const std::vector<ZVGPoint>& allPoints,
                                          const std::vector<std::vector<int>>& loopsIn)
{
    // The usual face, one small loop, is checked on the spot; a simple one is ear-clipped.
    constexpr size_t kSmallLoop = 8;
    if (loopsIn.size() == 1 && loopsIn[0].size() >= 3 && loopsIn[0].size() <= kSmallLoop) {
        const std::vector<int>& loop = loopsIn[0];
        const size_t n = loop.size();
        bool ok = true;
        // A bad index skips the quick way; the general path then drops the loop and the result is
        // empty.
        for (int i : loop) ok = ok && i >= 0 && i < static_cast<int>(allPoints.size());
        V3 nrm{0, 0, 0};
        for (size_t i = 0; ok && i < n; ++i) {
            const V3 a = D(allPoints[loop[i]]), b = D(allPoints[loop[(i + 1) % n]]);
            nrm.x += (a.y - b.y) * (a.z + b.z);
            nrm.y += (a.z - b.z) * (a.x + b.x);
            nrm.z += (a.x - b.x) * (a.y + b.y);
        }
        // A loop whose Newell normal vanishes (a symmetric bow-tie) takes the general path.
        if (ok && Dot(nrm, nrm) > 0) {
            const double ax = std::fabs(nrm.x), ay = std::fabs(nrm.y), az = std::fabs(nrm.z);
            const int drop = (ax >= ay && ax >= az) ? 0 : (ay >= az ? 1 : 2);
            // The size limit lets the projection live on the stack, and a loop of eight has only
            // 28 edge pairs to test, so no sorting is needed.
            double u[kSmallLoop], v[kSmallLoop];
            for (size_t i = 0; i < n; ++i) {
                const V3 q = D(allPoints[loop[i]]);
                u[i] = drop == 0 ? q.y : q.x;
                v[i] = drop == 2 ? q.y : q.z;
            }
            bool simple = true;
            for (size_t i = 0; simple && i < n; ++i)
                for (size_t j = i + 1; simple && j < n; ++j) {
                    // Since i < j, neighbours are either consecutive or the first and last edge:
                    // with four corners, edges 0 and 3 meet where edge 3 ends, as (3 + 1) % 4 is
                    // 0.
                    const Joint joint = j == i + 1 ? Joint::FirstEndsWhereSecondStarts
                                        : (j + 1) % n == i ? Joint::SecondEndsWhereFirstStarts
                                                           : Joint::None;
                    double t = 0;
                    simple = EdgesMeet(u[i], v[i], u[(i + 1) % n], v[(i + 1) % n], u[j], v[j], u[(j + 1) % n],
                                       v[(j + 1) % n], joint, t) == Meet::None;
                }
            if (simple) {
                std::vector<ZVGPoint> loopPts(n);
                for (size_t i = 0; i < n; ++i) loopPts[i] = allPoints[loop[i]];
                std::vector<ZVGBlend> out;
                // k counts within this loop, so loop[k] leads back to allPoints. Equal ends with t
                // = 0 stand for the corner itself.
                for (int k : ZVGTriangulate(loopPts)) out.push_back({loop[k], loop[k], 0.0});
                return out;
            }
        }
    }
    // The loops' own corners, numbered in loop order: a face of a large shell costs its size only.
    std::vector<ZVGPoint> pts;
    // Maps each local corner number back to its index in allPoints. An index used twice gets two
    // local numbers.
    std::vector<int> original;
    std::vector<std::vector<int>> loops;
    for (const std::vector<int>& loop : loopsIn) {
        bool ok = loop.size() >= 3;
        for (int i : loop) ok = ok && i >= 0 && i < static_cast<int>(allPoints.size());
        if (!ok) continue;
        std::vector<int>& local = loops.emplace_back();
        for (int i : loop) {
            local.push_back(static_cast<int>(pts.size()));
            pts.push_back(allPoints[i]);
            original.push_back(i);
        }
    }
    std::vector<ZVGBlend> out = TriangulateLocal(pts, loops);
    // Only the ends are renumbered; the fraction along the edge stays the same.
    for (ZVGBlend& c : out) c.a = original[c.a], c.b = original[c.b];
    return out;
}

namespace {

// Expects loops of at least three valid indices, as its caller prepares them. One loop that
// neither crosses nor touches itself is ear-clipped; holes, several loops and self-crossings go
// through the sweep.
std::vector<ZVGBlend> TriangulateLocal(const std::vector<ZVGPoint>& pts, const std::vector<std::vector<int>>& loops)
{
    std::vector<ZVGBlend> out;
    if (loops.empty()) return out;
    const Plane2D p = Flatten(pts, loops);
    const std::vector<double>&u = p.u, &v = p.v;

    std::vector<FillEdge> edges;
    for (size_t l = 0; l < loops.size(); ++l) {
        const std::vector<int>& loop = loops[l];
        for (size_t i = 0; i < loop.size(); ++i) {
            const int a = loop[i], b = loop[(i + 1) % loop.size()];
            edges.push_back({a, b, std::min(v[a], v[b]), std::max(v[a], v[b]), static_cast<int>(l), static_cast<int>(i)});
        }
    }
    // Both the pair search and the sweep below, which takes edges up in this order, depend on this
    // sort.
    std::sort(edges.begin(), edges.end(), [](const FillEdge& x, const FillEdge& y) { return x.vmin < y.vmin; });

    // Where edges touch or cross. Crossings inside both edges add sweep stops; any contact other
    // than the shared corner of neighbours makes the loops more than one simple polygon.
    std::vector<double> stops;
    // Each corner begins exactly one edge, so this gives a stop at the height of every corner.
    for (const FillEdge& e : edges) stops.push_back(v[e.a]);
    bool simple = loops.size() == 1;
    ForOverlappingPairs(edges, [&](const FillEdge& e, const FillEdge& f) {
        const int n = static_cast<int>(loops[e.loop].size());
        // Only edges of the same loop can be neighbours. Corners of different loops at the same
        // place count as a touch.
        const Joint joint = e.loop != f.loop                    ? Joint::None
                            : (e.position + 1) % n == f.position ? Joint::FirstEndsWhereSecondStarts
                            : (f.position + 1) % n == e.position ? Joint::SecondEndsWhereFirstStarts
                                                                 : Joint::None;
        double t = 0;
        switch (EdgesMeet(u[e.a], v[e.a], u[e.b], v[e.b], u[f.a], v[f.a], u[f.b], v[f.b], joint, t)) {
        case Meet::Cross:
            // Without a stop at the crossing the two edges would change places inside a slab and
            // the trapezoids would overlap. A touch needs no stop of its own, because it involves
            // the end of an edge, which is one already.
            stops.push_back(v[e.a] + t * (v[e.b] - v[e.a]));
            simple = false;
            break;
        case Meet::Touch: simple = false; break;
        case Meet::None: break;
        }
    });

    if (simple) {
        std::vector<ZVGPoint> loopPts;
        for (int i : loops[0]) loopPts.push_back(pts[i]);
        for (int k : ZVGTriangulate(loopPts)) out.push_back({loops[0][k], loops[0][k], 0.0});
        return out;
    }

    // Sweep in v: between two neighbouring stops no edges cross, so the edges spanning the slab
    // keep their order across it, and by the even-odd rule the inside lies between the first and
    // second of them, the third and fourth, and so on. Each such pair bounds a trapezoid.
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    // One edge cut by the slab: its u at mid height, at the bottom and at the top, and the blends
    // for those two ends.
    struct Crossing {
        double uMid, u0, u1;
        ZVGBlend at0, at1;
    };
    auto blendAt = [&](const FillEdge& e, double y) {
        // Called only for edges that are not level, so the divisor is not zero. An edge from v = 0
        // to v = 4 cut at 1 gives t = 0.25; the clamp keeps rounding from placing the point beyond
        // the edge.
        double t = (y - v[e.a]) / (v[e.b] - v[e.a]);
        t = std::clamp(t, 0.0, 1.0);
        return std::pair<ZVGBlend, double>{ZVGBlend{e.a, e.b, t}, u[e.a] + t * (u[e.b] - u[e.a])};
    };
    std::vector<const FillEdge*> active;
    std::vector<Crossing> row;
    size_t next = 0;
    for (size_t k = 0; k + 1 < stops.size(); ++k) {
        const double v0 = stops[k], v1 = stops[k + 1], vm = 0.5 * (v0 + v1);
        while (next < edges.size() && edges[next].vmin <= v0) active.push_back(&edges[next++]);
        // Edges that end at the bottom of the slab are done. Level edges go here as soon as they
        // are taken up, since their vmax equals their vmin.
        active.erase(std::remove_if(active.begin(), active.end(), [&](const FillEdge* e) { return e->vmax <= v0; }),
                     active.end());
        row.clear();
        for (const FillEdge* e : active) {
            // Every edge end is a stop, so an active edge reaches the top of the slab; the test
            // makes sure that only such edges are paired and that blendAt never divides by zero.
            if (e->vmax < v1 || e->vmin == e->vmax) continue;
            const auto [b0, u0] = blendAt(*e, v0);
            const auto [b1, u1] = blendAt(*e, v1);
            row.push_back({blendAt(*e, vm).second, u0, u1, b0, b1});
        }
        // Sorted at mid height because edges may meet at the bottom or top of the slab, where
        // equal u values would leave their order open.
        std::sort(row.begin(), row.end(), [](const Crossing& x, const Crossing& y) { return x.uMid < y.uMid; });
        // For a square with a hole a slab may cross edges at u = 0, 1, 2 and 3: the pairs fill 0
        // to 1 and 2 to 3 and leave the hole between them.
        for (size_t i = 0; i + 1 < row.size(); i += 2) {
            const Crossing &l = row[i], &r = row[i + 1];
            // The trapezoid is split along the diagonal from bottom left to top right. Where the
            // two edges meet at the bottom or top, that half has no area and is left out. Both
            // halves turn counterclockwise in u and v, whichever way the loops run.
            if (l.u0 != r.u0) out.insert(out.end(), {l.at0, r.at0, r.at1});
            if (l.u1 != r.u1) out.insert(out.end(), {l.at0, r.at1, l.at1});
        }
    }
    return out;
}

}  // namespace
