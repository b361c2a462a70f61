/*
 * Stores a chain of straight segments as vertices in the entity's own coordinates and answers
 * evaluation, snapping, length, intersection and trimming on it. Vertices count from 0 and
 * segments from 1: segment k runs from vertex k-1 to vertex k, and a closed polyline has one more
 * segment back to vertex 0. Queries over many segments mostly work on a placed copy from
 * SegmentEnds, while single positions go through the evaluation. A result of 76 from it means the
 * parameter was clamped to an end, and several callers accept that. Code that changes the shape
 * backs up the geometry before writing to it.
 */
#include "entities/curves/ZVPolyline.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Serves both as the largest distance Along accepts and as the starting corner values of the
// bounding box.
constexpr double kMaxLength = 1e10;
// Half the thickness of the band in which IntersectPlane takes a vertex as lying in the plane.
constexpr double kMinLength = 1e-8;

std::uint32_t FillOf(const ZVEntityAttrib& a) { return static_cast<std::uint32_t>(a.fill); }

// A null pointer gives an empty list whatever the count says. Otherwise xyz must hold three
// numbers per vertex: a count of 2 reads xyz[0] to xyz[5].
g_array<ZVCoord> FromTriples(unsigned long count, const double* xyz) {
    g_array<ZVCoord> out;
    if (!xyz) return out;
    out.reserve(count);
    for (unsigned long i = 0; i < count; ++i) out.emplace_back(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    return out;
}
}  // namespace

ZVPolyline::ZVPolyline() = default;

// The coordinates are stored unchanged, so they are taken as the entity's own, not as world
// coordinates; the other constructors do the same.
ZVPolyline::ZVPolyline(ZVBase* parent, const ZVEntityAttrib& attrib, unsigned long count, const double* xyz,
                       bool closed, bool filled)
    : zv_stored(parent, attrib), closed_(closed), filled_(filled), fill_(FillOf(attrib)),
      points_(FromTriples(count, xyz)) {}

ZVPolyline::ZVPolyline(ZVBase* parent, const ZVEntityAttrib& attrib, const std::vector<ZVCoord>& vertices, bool closed,
                       bool filled)
    : zv_stored(parent, attrib), closed_(closed), filled_(filled), fill_(FillOf(attrib)),
      points_(vertices.begin(), vertices.end()) {}

ZVPolyline::ZVPolyline(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, unsigned long count,
                       const double* xyz, bool closed, bool filled)
    : zv_stored(parent, attrib, m), closed_(closed), filled_(filled), fill_(FillOf(attrib)),
      points_(FromTriples(count, xyz)) {}

ZVPolyline::ZVPolyline(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m,
                       const std::vector<ZVCoord>& vertices, bool closed, bool filled)
    : zv_stored(attrib, id, m, nullptr), closed_(closed), filled_(filled), fill_(FillOf(attrib)),
      points_(vertices.begin(), vertices.end()) {}

ZVPolyline::ZVPolyline(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m,
                       const std::vector<ZVCoord>& vertices, bool closed, bool filled)
    : zv_stored(parent, attrib, m), closed_(closed), filled_(filled), fill_(FillOf(attrib)),
      points_(vertices.begin(), vertices.end()) {}

// Reading and writing share this one sequence, so the order of the fields is the record's layout:
// base data, the two flags, the fill, then the vertices.
void ZVPolyline::stream(g_stream& s) {
    ZVEntity::stream(s);
    s << closed_ << filled_ << fill_;
    points_.stream(s);
    // A damaged file must not leave vertices that every query would carry along.
    if (s.is_reading() && s.kind() == g_stream::file) {
        // One bad coordinate replaces the whole vertex. The vertex is not removed, so the vertex
        // count and the segment numbers stay as they were saved. Streams of other kinds skip this
        // pass.
        for (ZVCoord& p : points_)
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z())) p = ZVCoord(0, 0, 0);
    }
}

// Closing adds no vertex; it only makes the segment from the last vertex back to vertex 0 count.
void ZVPolyline::SetClosed(bool closed) {
    backup_geometry();
    closed_ = closed;
    UpdateAll();
}

void ZVPolyline::SetFilled(bool filled) {
    backup_geometry();
    filled_ = filled;
}

void ZVPolyline::SetFillColor(unsigned long rgb) {
    backup();
    fill_ = static_cast<std::uint32_t>(rgb);
}

// Takes the entity's own coordinates, unlike SetPoint, which converts from world coordinates.
void ZVPolyline::SetPoints(const std::vector<ZVCoord>& vertices) {
    backup_geometry();
    points_.assign(vertices.begin(), vertices.end());
    UpdateAll();
}

void ZVPolyline::SetPoints(unsigned long count, const double* xyz) {
    backup_geometry();
    points_ = FromTriples(count, xyz);
    UpdateAll();
}

// The index counts from 0, so the last valid one is the size less 1. An index beyond that returns
// kZVInvalid with the vertices unchanged.
int ZVPolyline::SetPoint(unsigned long i, const ZVCoord& world) {
    backup_geometry();
    if (i >= points_.size()) return kZVInvalid;
    ZVCoord p = world;
    FromWorld(p);
    points_[i] = p;
    UpdateAll();
    return 0;
}

// An index past the end gives vertex 0, and an empty polyline gives a static zero point, so the
// reference has something to refer to in both cases. A reference to a vertex must not be kept
// across a change of the vertices.
const ZVCoord& ZVPolyline::GetPoint(unsigned long i) const {
    static const ZVCoord none(0, 0, 0);
    if (points_.empty()) return none;
    return i < points_.size() ? points_[i] : points_[0];
}

ZVCoord ZVPolyline::GetWorldPoint(unsigned long i) const {
    ZVCoord p = GetPoint(i);
    ToWorld(p);
    return p;
}

void ZVPolyline::GetWorldPoints(std::vector<ZVCoord>& out) const {
    out.assign(points_.begin(), points_.end());
    for (ZVCoord& p : out) ToWorld(p);
}

// The filled flag is only a wish: an open or non-planar polyline keeps it but is not drawn filled.
// The planarity test over the vertices comes last, so it runs only when both flags are set.
bool ZVPolyline::DrawAsFilled() const { return closed_ && filled_ && ZVMath::IsPlanar(points_); }

// An empty result means no fill is drawn; a colour of 0 is a value of its own and cannot stand for
// that.
std::optional<std::uint32_t> ZVPolyline::DrawnFillColor() const {
    if (!DrawAsFilled()) return std::nullopt;
    return fill_;
}

// Four vertices make 3 segments open and 4 closed. Two closed vertices make 2, out and back, and
// fewer than two make none even when closed.
int ZVPolyline::SegmentCount() const {
    const int n = static_cast<int>(points_.size());
    if (n < 2) return 0;
    return closed_ ? n : n - 1;
}

// The steps must keep this order: to world, then the outer placement, then the projection. For a
// closed polyline the first point is repeated at the end, so segment k runs from v[k-1] to v[k]
// without any wrapping; 4 closed vertices give 5 entries.
std::vector<ZVCoord> ZVPolyline::SegmentEnds(const ZVMatrix* pre, const ZVMatrix* plane) const {
    std::vector<ZVCoord> v(points_.begin(), points_.end());
    for (ZVCoord& p : v) {
        ToWorld(p);
        if (pre) pre->Multiply(p);
        ZVMath::Project(p, plane);
    }
    if (closed_ && !v.empty()) v.push_back(v.front());
    return v;
}

double ZVPolyline::Length(int segment, const ZVMatrix* plane, const ZVMatrix* pre) const {
    const int n = static_cast<int>(points_.size());
    // An open polyline has no segment n, and a number out of range gives 0.0 instead of an error.
    // For 4 closed vertices, segment 4 takes points_[3] and, as 4 % 4 is 0, points_[0].
    if (segment < 1 || segment > n || (!closed_ && segment == n) || n < 2) return 0.0;
    ZVCoord a = points_[segment - 1], b = points_[segment % n];
    if (pre) {
        pre->Multiply(a);
        pre->Multiply(b);
    }
    return ZVMath::Distance(a, b, plane);
}

double ZVPolyline::Length() const {
    double sum = 0.0;
    for (int k = 1; k <= SegmentCount(); ++k) sum += Length(k, nullptr, nullptr);
    return sum;
}

// The parameter runs 0..1 along a segment. It may leave that range only before the first segment
// or after the last one, and there it is clamped unless extension is allowed. A clamped call
// returns 76 but still fills the outputs.
int ZVPolyline::LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                              ZVCoord* d2, ZVCoord* d3) const {
    const int count = SegmentCount();
    if (segment < 1 || segment > count) return kZVBadSegment;
    // Comparisons with NaN are false, so without this test a NaN would pass the range checks below
    // and end up in the point.
    if (std::isnan(t)) return kZVBadParameter;
    if ((t < 0.0 && segment != 1) || (t > 1.0 && segment != count)) return kZVBadParameter;
    int result = 0;
    if (segment == 1 && t < 0.0 && !extendStart) {
        t = 0.0;
        result = 76;
    }
    if (segment == count && t > 1.0 && !extendEnd) {
        t = 1.0;
        result = 76;
    }
    const ZVCoord& s = points_[segment - 1];
    // The direction is the full chord, not a unit vector: on a segment of length 10, t = 0.5 lies
    // 5 along it and d1 has length 10.
    const ZVCoord d = points_[segment % points_.size()] - s;
    if (point) *point = s + d * t;
    if (d1) *d1 = d;
    if (d2) *d2 = ZVCoord(0, 0, 0);
    if (d3) *d3 = ZVCoord(0, 0, 0);
    return result;
}

// The segment is input as well as output: without search it is where the list of segments to test
// is built from, and a number out of range starts at 1.
int ZVPolyline::NearPt(const ZVCoord& pick, bool search, ZVCoord& out, int& segment, double& t, double& dist,
                       bool extendStart, bool extendEnd, const ZVMatrix* view, const ZVMatrix* place) const {
    const int count = SegmentCount();
    if (count < 1) return kZVNotSupported;
    if (segment < 1 || segment > count) segment = 1;
    // The vertices and the pick are both projected here, so the distances in the loop are taken in
    // the view plane and need no view of their own.
    const std::vector<ZVCoord> v = SegmentEnds(place, view);
    ZVCoord p = pick;
    ZVMath::Project(p, view);
    std::vector<int> order;
    if (search) {
        for (int k = 1; k <= count; ++k) order.push_back(k);
    } else if (ZVMath::BuildSegList(1, count, segment, order) != 0) {
        return kZVInvalid;
    }
    dist = std::numeric_limits<double>::max();
    int bestSeg = 1;
    double bestT = 0.0;
    for (const int k : order) {
        const ZVCoord& s = v[k - 1];
        const ZVCoord d = v[k] - s;
        const double dd = d.Dot(d);
        // The foot of the perpendicular as a fraction of the segment: from (0,0) to (10,0) with
        // the pick at (4,3), u is 40 / 100 = 0.4 and the distance is 3. A segment of no length
        // takes 0, which avoids dividing by zero.
        double u = dd > 0.0 ? (p - s).Dot(d) / dd : 0.0;
        // Only the outer ends of an open polyline may be run past, and only when the caller asks
        // for it; a closed one has no such ends.
        if (u < 0.0 && !(!closed_ && extendStart && k == 1)) u = 0.0;
        if (u > 1.0 && !(!closed_ && extendEnd && k == count)) u = 1.0;
        const double candidate = ZVMath::Distance(s + d * u, p, nullptr);
        // The comparison is strict, so when two segments meet at the nearest vertex the one tested
        // first is kept. A distance of practically zero cannot be improved, and the loop stops.
        if (candidate < dist) {
            dist = candidate;
            bestSeg = k;
            bestT = u;
            if (ZVMath::CompareToZero(dist) == 0) break;
        }
    }
    segment = bestSeg;
    t = bestT;
    // The parameter has already been limited above, so both extensions are allowed here. The point
    // is evaluated anew because the loop's points are projected, while the result must be the
    // placed point in space.
    const int e = Evaluate(true, true, segment, t, place, &out);
    return e == 76 ? 0 : e;
}

// Measures to the vertices, not just to the two outer ends, so a pick snaps to the nearest corner.
int ZVPolyline::EndEnt(const ZVCoord& pick, const ZVMatrix& view, ZVCoord& out, int& segment, double& t,
                       const ZVMatrix* place) const {
    const int n = static_cast<int>(points_.size());
    if (n < 2) return kZVNotSupported;
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < n; ++i) {
        // A vertex is named as the start of the segment that follows it, and the last one as the
        // end of segment n-1, which exists open or closed. With 4 vertices, vertex 2 is segment 3
        // at 0.0 and vertex 3 is segment 3 at 1.0.
        const int s = i < n - 1 ? i + 1 : n - 1;
        const double u = i < n - 1 ? 0.0 : 1.0;
        ZVCoord p;
        (void)Evaluate(false, false, s, u, place, &p);
        const double d = ZVMath::Distance(pick, p, &view);
        if (d < best) {
            best = d;
            segment = s;
            t = u;
        }
    }
    return Evaluate(false, false, segment, t, place, &out) == 68 ? 68 : 0;
}

int ZVPolyline::MidPt(ZVCoord& p, const ZVMatrix* place) const {
    int segment = 1;
    double t = 0.0;
    return MidPt(p, segment, t, place);
}

// Walks half the length from the start. When all the vertices coincide the distance is 0, which
// Along refuses with kZVInvalid.
int ZVPolyline::MidPt(ZVCoord& p, int& segment, double& t, const ZVMatrix* place) const {
    return Along(Length() * 0.5, p, segment, t, false, place, 0.0);
}

// The sign of dist picks the end to walk from: positive starts at the first vertex, negative at
// the last point going backwards. Zero, NaN and anything beyond kMaxLength are refused.
int ZVPolyline::Along(double dist, ZVCoord& out, int& segment, double& t, bool extend, const ZVMatrix* place,
                      double) const {
    const int count = SegmentCount();
    if (count < 1) return kZVNotSupported;
    if (dist == 0.0 || std::fabs(dist) > kMaxLength || std::isnan(dist)) return kZVInvalid;
    const std::vector<ZVCoord> v = SegmentEnds(place, nullptr);
    // Indexed by segment number, so entry 0 stays unused.
    std::vector<double> len(count + 1, 0.0);
    double total = 0.0;
    for (int k = 1; k <= count; ++k) total += len[k] = ZVMath::Distance(v[k - 1], v[k], nullptr);
    // Written as a negation so that a NaN total is refused along with zero; the divisions below
    // rely on it.
    if (!(total > 0.0)) return kZVInvalid;
    bool extendHere = false;
    if (count == 1) {
        // One segment: the walk stops on it whatever the distance.
        segment = 1;
        // On a length of 10, a distance of 4 gives 0.4 and -4 gives 0.6. A distance of -12 gives
        // -0.2, which lies before the start and is clamped to 0 with 76 unless extend is set.
        t = dist > 0.0 ? dist / len[1] : 1.0 + dist / len[1];
        extendHere = dist < 0.0 && extend;
    } else {
        const bool forwards = dist > 0.0;
        double remaining = std::fabs(dist);
        // A closed polyline walks round as often as needed; whole turns change nothing.
        if (closed_ && remaining > total) remaining = std::fmod(remaining, total);
        // A whole number of turns leaves a remainder of 0: 80 round a total of 40. It is walked as
        // one full turn, so the walk still ends on a segment with a distance to measure.
        if (remaining == 0.0) remaining = total;
        int k = forwards ? 1 : count;
        // Takes off whole segments until the rest fits in one. With lengths 3 and 5, a distance of
        // 4 leaves 1 on segment 2, t = 0.2; -4 starts on segment 2, fits at once and gives 1 -
        // 4/5, the same point. The guard ends a closed walk that rounding would otherwise keep
        // going.
        for (int guard = 0;; ++guard) {
            const bool lastOne = forwards ? k == count : k == 1;
            // Rounding of the running sum must not push a walk of exactly the length past the end.
            const double slack = (!closed_ && lastOne) || guard > 2 * count ? 1e-9 * total : 0.0;
            // Segments of no length are passed over, so the division that gives t has a divisor
            // above zero.
            if (len[k] > 0.0 && remaining <= len[k] + slack) break;
            if (!closed_ && lastOne) return kZVInvalid;
            if (guard > 2 * count + 2) return kZVInvalid;
            remaining -= len[k];
            k = forwards ? k % count + 1 : (k == 1 ? count : k - 1);
        }
        // Takes back what the slack let through, so t stays within 0..1.
        remaining = std::min(remaining, len[k]);
        segment = k;
        t = dist > 0.0 ? remaining / len[k] : 1.0 - remaining / len[k];
    }
    const int e = Evaluate(extendHere, false, segment, t, place, &out);
    return e;
}

// Adds the rest of the first segment, the used part of the last and the whole segments between.
// With segments of length 10, from 0.5 on segment 1 to 0.2 on segment 3 is 5 + 2 + 10 = 17. Within
// one segment the parameters may come in either order, but the segments may not.
int ZVPolyline::Length(int segment1, double t1, int segment2, double t2, double& length, const ZVMatrix* plane,
                       const ZVMatrix* pre) const {
    const int count = SegmentCount();
    if (segment1 < 1 || segment1 > count || segment2 < 1 || segment2 > count || segment2 < segment1) return kZVBadSegment;
    if (t1 < 0.0 || t1 > 1.0 || t2 < 0.0 || t2 > 1.0) return kZVBadParameter;
    if (segment1 == segment2) {
        length = Length(segment1, plane, pre) * std::fabs(t2 - t1);
        return 0;
    }
    ZVCoord a, b, c, d;
    (void)Evaluate(false, false, segment1, t1, pre, &a);
    (void)Evaluate(false, false, segment1, 1.0, pre, &b);
    (void)Evaluate(false, false, segment2, 0.0, pre, &c);
    (void)Evaluate(false, false, segment2, t2, pre, &d);
    length = ZVMath::Distance(a, b, plane) + ZVMath::Distance(c, d, plane);
    // Only the placement is applied here; the plane goes to Distance, as it does for the two end
    // parts.
    const std::vector<ZVCoord> v = SegmentEnds(pre, nullptr);
    for (int k = segment1 + 1; k < segment2; ++k) length += ZVMath::Distance(v[k - 1], v[k], plane);
    return 0;
}

// Gives n + 1 points at equal steps of length along the chain, not at equal parameters, so corners
// are generally not among them. A single segment is left to the base.
int ZVPolyline::SegmentCurve(int n, std::vector<ZVCoord>& points, std::vector<ZVCoord>* dirs,
                             const ZVMatrix* place) const {
    if (n < 1) return kZVBadValue;
    const int count = SegmentCount();
    if (count == 1) return ZVEntity::SegmentCurve(n, points, dirs, place);
    if (count < 1) return kZVNotSupported;
    points.assign(n + 1, ZVCoord());
    if (dirs) dirs->assign(n + 1, ZVCoord());
    const double step = Length() / n;
    for (int i = 0; i <= n; ++i) {
        int segment = 1;
        double t = 0.0;
        // The two ends are set directly: Along refuses a distance of 0, and n times the step could
        // miss the far end by rounding.
        if (i == n) {
            segment = count;
            t = 1.0;
        } else if (i > 0) {
            ZVCoord scratch;
            if (const int r = Along(i * step, scratch, segment, t, true, place, 0.0); r != 0 && r != 76) return r;
        }
        (void)Evaluate(false, false, segment, t, place, &points[i], dirs ? &(*dirs)[i] : nullptr);
    }
    return 0;
}

// The box starts inside out, so the first vertex sets both corners. Without vertices it stays that
// way, with min above max, and the result is still 0.
int ZVPolyline::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const {
    min = ZVCoord(kMaxLength, kMaxLength, kMaxLength);
    max = ZVCoord(-kMaxLength, -kMaxLength, -kMaxLength);
    for (ZVCoord p : points_) {
        ToWorld(p);
        if (extra) extra->Multiply(p);
        ZVMath::Project(p, view);
        ExtendBBox(p, min, max);
    }
    return 0;
}

int ZVPolyline::IntersectPlane(const ZVMatrix& plane, bool withEnds, std::vector<ZVCoord>& points,
                               std::vector<int>& segments, std::vector<double>& params, int* side) const {
    std::vector<ZVCoord> v = SegmentEnds(nullptr, nullptr);
    std::vector<int> sides;
    int pos = 0, neg = 0, on = 0;
    // In the plane's own coordinates z is the height above it. Heights within kMinLength count as
    // 0, so a vertex just off the plane is not taken for a crossing.
    for (ZVCoord& p : v) {
        plane.Divide(p);
        const int s = p.z() > kMinLength ? 1 : (p.z() < -kMinLength ? -1 : 0);
        sides.push_back(s);
    }
    const std::size_t n = points_.size();
    // Counts the vertices themselves, leaving out the repeated first point of a closed polyline.
    // If all lie in the plane or all strictly on one side the result is 65, with the side reported
    // and the arrays left as they were.
    for (std::size_t i = 0; i < n && i < sides.size(); ++i) (sides[i] > 0 ? pos : sides[i] < 0 ? neg : on)++;
    if (pos == 0 && neg == 0) {
        if (side) *side = 0;
        return 65;
    }
    if (neg == 0 && on == 0) {
        if (side) *side = 1;
        return 65;
    }
    if (pos == 0 && on == 0) {
        if (side) *side = -1;
        return 65;
    }
    points.clear();
    segments.clear();
    params.clear();
    // With vertices on both sides, or some in the plane, the result is 0 and the arrays are
    // refilled. They can stay empty, as when the polyline only touches the plane and withEnds is
    // false.
    for (int k = 1; k <= SegmentCount(); ++k) {
        const int a = sides[k - 1], b = sides[k];
        const ZVCoord& s = v[k - 1];
        const ZVCoord& e = v[k];
        double t = -1.0;
        if (a * b < 0) {
            // The ends have opposite signs, so the divisor is not zero: from z = 2 to z = -6 the
            // crossing is at 2 / 8 = 0.25.
            t = std::fabs(s.z() / (e.z() - s.z()));
        } else if (a * b == 0 && withEnds) {
            // One end lies in the plane, and t names that end. A segment lying wholly in the plane
            // keeps -1 and is left out. With withEnds, a vertex in the plane between two others
            // off it is reported twice, at 1.0 on one segment and 0.0 on the next.
            if (a != 0) t = 1.0;
            else if (b != 0) t = 0.0;
        }
        if (t < 0.0) continue;
        ZVCoord p = s + (e - s) * t;
        // Brings the point back from the plane's coordinates to world coordinates.
        plane.Multiply(p);
        points.push_back(p);
        segments.push_back(k);
        params.push_back(t);
    }
    return 0;
}

// One vertex inside is enough. A segment that passes through the box with no vertex in it does not
// count.
bool ZVPolyline::InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const {
    for (std::size_t i = 0; i < points_.size(); ++i)
        if (ZVEntity::InBox(GetWorldPoint(static_cast<unsigned long>(i)), axes, polygon)) return true;
    return false;
}

// The vertices are tested one by one in world coordinates, so those inside move and the others
// stay, stretching the segments between them. The offset is a world vector, hence the way there
// and back for a moved vertex.
int ZVPolyline::BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) {
    backup_geometry();
    for (ZVCoord& p : points_) {
        ZVCoord w = p;
        ToWorld(w);
        if (!ZVEntity::InBox(w, axes, polygon)) continue;
        w += offset;
        FromWorld(w);
        p = w;
    }
    return 0;
}

// The fill is kept here and not in the base, so it is put in after the base has filled the rest.
void ZVPolyline::GetAttrib(ZVEntityAttrib& attrib) const {
    ZVEntity::GetAttrib(attrib);
    attrib.fill = static_cast<int>(fill_);
}

// A rigid move is left to the base, and the vertices stay as stored. Other transforms go into the
// vertices, since they can change the shape, and the matrix stays.
int ZVPolyline::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                      std::vector<ZVCoord>* points2) {
    if (type == ZVS::Rigid) {
        if (!points && !points2) return ZVEntity::XForm(world, type, points, points2);
        std::vector<ZVCoord> w;
        GetWorldPoints(w);
        if (points) points->insert(points->end(), w.begin(), w.end());
        // The base gets null lists because this method collects the vertices itself, before and
        // after the move.
        const int r = ZVEntity::XForm(world, type, nullptr, nullptr);
        GetWorldPoints(w);
        if (points2) points2->insert(points2->end(), w.begin(), w.end());
        return r;
    }
    backup_geometry();
    ZVMatrix net;
    GetNetMatrix(net);
    for (ZVCoord& p : points_) {
        // The vertex goes to world coordinates, through the transform and back by the same net
        // matrix, with the world positions picked up on the way.
        net.Multiply(p);
        if (points) points->push_back(p);
        world.Multiply(p);
        if (points2) points2->push_back(p);
        net.Divide(p);
    }
    return 0;
}

void ZVPolyline::DoCopyEntity(ZVEntity*& copy) {
    ZVEntity::DoCopyEntity(copy);
    if (!copy) return;
    copy->copious_list_clear();
    copy->reference_list_clear();
}

// Keeps the part between the two cuts, or from one cut to an end. The new vertices are built in a
// separate list, so a refused cut leaves the polyline unchanged.
int ZVPolyline::DoTrim(bool trimStart, int s1, double t1, bool trimEnd, int s2, double t2) {
    if (!trimStart && !trimEnd) return 0;
    const int count = SegmentCount();
    if (trimStart) {
        // A start cut at the end of a segment is moved to the start of the next, (2, 1.0) to (3,
        // 0.0), so no segment of zero length is left. At the end of the last segment nothing would
        // remain, and the range check refuses it. The end cut is handled the same way in reverse.
        if (t1 == 1.0) {
            ++s1;
            t1 = 0.0;
        }
        if (s1 < 1 || s1 > count) return kZVBadSegment;
        if (t1 < 0.0 && s1 != 1) return kZVBadParameter;
        if (t1 > 1.0 && !(trimEnd && s2 == s1)) return kZVBadParameter;
    }
    if (trimEnd) {
        if (t2 == 0.0) {
            --s2;
            t2 = 1.0;
        }
        if (s2 < 1 || s2 > count) return kZVBadSegment;
        if (t2 > 1.0 && s2 != count) return kZVBadParameter;
        if (t2 < 0.0 && !(trimStart && s1 == s2)) return kZVBadParameter;
    }
    // An open polyline must be cut in order. A closed one may have its start after its end, since
    // the kept part can run through vertex 0.
    if (trimStart && trimEnd && !closed_) {
        if (s1 > s2) return kZVBadSegment;
        if (s1 == s2 && t1 > t2) return kZVBadParameter;
    }
    const int n = static_cast<int>(points_.size());
    // Extension is allowed both ways, so a parameter outside 0..1 that passed the checks lengthens
    // an outer segment. The points are in the entity's own coordinates, like the stored ones.
    auto at = [this](int s, double t) {
        ZVCoord p;
        (void)LocalEvaluate(true, true, s, t, &p, nullptr, nullptr, nullptr);
        return p;
    };
    g_array<ZVCoord> out;
    if (trimStart && trimEnd && s1 == s2) {
        if (ZVMath::CompareDoubles(t1, t2) == 0) {
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, 10750);
            return kZVForbidden;
        }
        // With 4 vertices, segment 2 and cuts at 0.7 and 0.3, the list becomes the cut at 0.7,
        // vertices 2, 3, 0, 1 and the cut at 0.3.
        out.push_back(at(s1, t1));
        // The long way round a closed polyline, through vertex 0.
        if (t1 > t2)
            for (int k = 0; k < n; ++k) out.push_back(points_[(s1 + k) % n]);
        out.push_back(at(s1, t2));
    } else if (trimStart && trimEnd && closed_ && s1 > s2) {
        out.push_back(at(s1, t1));
        // Vertex s1 % n is the end of the start segment, and the walk stops before the end of the
        // last one. With 4 vertices, s1 = 3 and s2 = 1 it adds vertices 3 and 0.
        for (int i = s1 % n; i != s2 % n; i = (i + 1) % n) out.push_back(points_[i]);
        out.push_back(at(s2, t2));
    } else {
        const ZVCoord first = trimStart ? at(s1, t1) : ZVCoord();
        out = points_;
        // Once open, a closed polyline's closing segment must stay a segment of its own.
        if (closed_ && !trimEnd) out.push_back(points_[0]);
        if (trimEnd) {
            // Segment s2 ends at vertex s2, so s2 + 1 vertices are kept and the last is replaced
            // by the cut. The closing segment has no vertex n to replace, so its cut is appended.
            if (s2 < n) {
                out.resize(s2 + 1);
                if (t2 != 1.0) out.back() = at(s2, t2);
            } else {
                out.push_back(at(s2, t2));
            }
        }
        // The start is cut after the end because erasing shifts the indices. For 5 open vertices
        // cut at (2, 0.5) and (3, 0.5), vertices 0 to 3 are kept, then vertex 0 goes, leaving the
        // start cut, vertex 2 and the end cut.
        if (trimStart) {
            out.erase(out.begin(), out.begin() + (s1 - 1));
            if (t1 != 0.0) out.front() = first;
        }
    }
    backup_geometry();
    points_ = std::move(out);
    // The flag changes only now, since the evaluations above still needed the closing segment.
    closed_ = false;
    return 0;
}

// Finds where the two bounding entities meet this polyline and hands both places, with the pick,
// to TrimBreakBetween. The pieces are cleared first and a failed search returns at once, so no cut
// is made with just one bound found.
int ZVPolyline::DoTrimBreakDouble(bool trim, bool divide, const ZVMatrix* place, const ZVMatrix& view, int segment,
                                  double t, const ZVEntity* b1, const ZVMatrix* b1Place, const ZVEntity* b2,
                                  const ZVMatrix* b2Place, int& s1, double& t1, int& s2, double& t2,
                                  ZVAtomSet<ZVEntity>& pieces) {
    pieces.clear();
    // Takes the given position on a bound, places it and looks for the nearest position on this
    // polyline as the starting place of the search. If the bound is missing, cannot be evaluated
    // or has no near point, the picked segment and parameter stay in use.
    auto startFrom = [&](const ZVEntity* b, const ZVMatrix* bPlace, int bs, double bt, int& outS, double& outT) {
        outS = segment;
        outT = t;
        ZVCoord p, out;
        if (!b) return;
        if (const int r = b->Evaluate(true, true, bs, bt, bPlace, &p); r != 0 && r != 76) return;
        int near = segment;
        double u = t, d = 0.0;
        if (NearPt(p, false, out, near, u, d, false, false, &view, place) == 0) {
            outS = near;
            outT = u;
        }
    };
    int sa = segment, sb = segment;
    double ta = t, tb = t;
    startFrom(b1, b1Place, s1, t1, sa, ta);
    startFrom(b2, b2Place, s2, t2, sb, tb);
    // Both starting places are worked out before this, while s1, t1, s2 and t2 still hold the
    // positions the caller gave on the bounds.
    if (const int r = TrimBreakFindInt(place, view, sa, ta, b1, b1Place, s1, t1); r != 0) return r;
    if (const int r = TrimBreakFindInt(place, view, sb, tb, b2, b2Place, s2, t2); r != 0) return r;
    return TrimBreakBetween(trim, divide, segment, t, sa, ta, sb, tb, pieces);
}
