/*
 * Holds a circular arc as a radius, a start angle and a sweep in the plane of its own matrix, with
 * the centre at the local origin. LocalEvaluate works in that plane with t as the fraction of the
 * sweep; the world queries add the arc's own matrix and then an optional outer one, and NearPt
 * undoes the two in reverse. A sweep of zero means a whole turn, so the code reads it through
 * GetDeltaAngle and Closed. Changes to the shape call backup_geometry before writing the fields.
 * NearPt and BBox leave queries with a view matrix to ZVEntity.
 */
#include "entities/curves/ZVArc.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVModellerTolerance.h"
#include "display/ZVDisplayInsert.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMaxLength = 1e10;  // the starting corners of an empty box

// Folds the centre into a copy of the plane, so an arc needs no centre field and its circle stays
// about the local origin.
ZVMatrix Placed(const ZVMatrix& plane, const ZVCoord& centre) {
    ZVMatrix m = plane;
    m.TranslateLocal(centre);
    return m;
}
}  // namespace

ZVArc::ZVArc() = default;

// Both angles are normalised on entry, the radius is taken as given. A whole turn may be held as 0
// or as 2 pi, since GetDeltaAngle and Closed accept either.
ZVArc::ZVArc(ZVBase* parent, const ZVEntityAttrib& attrib, double radius, double start, double sweep)
    : zv_stored(parent, attrib),
      radius_(radius),
      start_(ZVMath::Normalize(start)),
      sweep_(ZVMath::Normalize(sweep)) {}

ZVArc::ZVArc(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double radius, double start,
             double sweep)
    : zv_stored(parent, attrib, m),
      radius_(radius),
      start_(ZVMath::Normalize(start)),
      sweep_(ZVMath::Normalize(sweep)) {}

ZVArc::ZVArc(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& plane, const ZVCoord& centre,
             double radius, double start, double sweep)
    : ZVArc(parent, attrib, Placed(plane, centre), radius, start, sweep) {}

ZVArc::ZVArc(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& plane, double x, double y, double z,
             double radius, double start, double sweep)
    : ZVArc(parent, attrib, Placed(plane, ZVCoord(x, y, z)), radius, start, sweep) {}

ZVArc::ZVArc(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, double radius, double start,
             double sweep)
    : zv_stored(attrib, id, m, nullptr),
      radius_(radius),
      start_(ZVMath::Normalize(start)),
      sweep_(ZVMath::Normalize(sweep)) {}

// One expression both reads and writes, so the order radius, start, sweep after the base's part is
// the stored format.
void ZVArc::stream(g_stream& s) {
    ZVEntity::stream(s);
    s << radius_ << start_ << sweep_;
    // A damaged file must not leave values that every evaluation would carry along.
    if (s.is_reading() && s.kind() == g_stream::file) {
        // An infinite or NaN radius becomes 0, which leaves an arc that Along refuses; a finite
        // negative radius is kept.
        if (!std::isfinite(radius_)) radius_ = 0.0;
        start_ = ZVMath::Normalize(start_);
        sweep_ = ZVMath::Normalize(sweep_);
    }
}

// A stored sweep within the angle tolerance of zero reads as 2 pi. Polar and NearPt divide by this
// result, so the raw sweep_ would not do there.
double ZVArc::GetDeltaAngle() const {
    return ZVMath::CompareToZero(sweep_, ZVMath::MinAngleRad) == 0 ? ZVMath::PI2_0 : sweep_;
}

// The backup comes while the old radius is still in place, and the update once the new one is.
// SetStart and SetDelta keep the same order.
void ZVArc::SetRadius(double radius) {
    backup_geometry();
    radius_ = radius;
    UpdateAll();
}

void ZVArc::SetStart(double start) {
    backup_geometry();
    start_ = ZVMath::Normalize(start);
    UpdateAll();
}

void ZVArc::SetDelta(double sweep) {
    backup_geometry();
    sweep_ = ZVMath::Normalize(sweep);
    UpdateAll();
}

ZVCoord ZVArc::GetWorldCenter() const {
    ZVCoord c(0, 0, 0);
    ToWorld(c);
    return c;
}

int ZVArc::Polar(double angle, ZVCoord& point, int& segment, double& t, const ZVMatrix* m) const {
    point = ZVCoord(radius_ * std::cos(angle), radius_ * std::sin(angle), 0);
    ToWorld(point);
    if (m) m->Multiply(point);
    segment = 1;
    // The angle is measured from the local x axis, t from the start. The point is not clamped:
    // with start 0 and sweep pi/2, an angle of pi gives t = 2 and result 76, yet the point is
    // still the one at pi.
    t = ZVMath::Normalize(angle - start_) / GetDeltaAngle();
    return (t < 0.0 || t > 1.0) ? 76 : 0;
}

bool ZVArc::Closed() const {
    if (sweep_ == 0.0 || sweep_ == ZVMath::PI2_0) return true;
    // Every evaluation asks this. A sweep well inside the turn is its own normal form and lies
    // beyond the angle tolerance of both ends, so the rounding below could only keep it open.
    if (sweep_ > 2 * ZVMath::MinAngleRad && sweep_ < ZVMath::PI2_0 - 2 * ZVMath::MinAngleRad) return false;
    // Only sweeps within twice the tolerance of 0 or of a whole turn get here. A copy is rounded,
    // so the stored sweep keeps its value.
    double a = sweep_;
    ZVMath::RoundAngle(a);
    return ZVMath::CompareToZero(a) == 0;
}

int ZVArc::LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                         ZVCoord* d2, ZVCoord* d3) const {
    if (segment != 1) return kZVBadSegment;
    // NaN fails every comparison below and would pass through the clamps into the cosine, so it is
    // taken as the start.
    if (std::isnan(t)) t = 0.0;
    // A closed arc wraps instead of clamping: 1.25 becomes 0.25 and -0.3 becomes 0.7, while
    // exactly 1 stays 1. It therefore never reaches the 76 results below.
    if (Closed() && (t < 0.0 || t > 1.0)) {
        double whole = 0.0;
        t = std::modf(t, &whole);
        if (t < 0.0) t += 1.0;
    }
    int result = 0;
    if (!extendStart && t < 0.0) {
        t = 0.0;
        result = 76;
    } else if (!extendEnd && t > 1.0) {
        t = 1.0;
        result = 76;
    }
    const double d = GetDeltaAngle();
    const double a = ZVMath::Normalize(start_ + t * d);
    const double x = radius_ * std::cos(a);
    const double y = radius_ * std::sin(a);
    if (point) *point = ZVCoord(x, y, 0);
    // The derivatives are by t, not by angle, so each order brings another factor d. With radius 2
    // and sweep pi/2, the first derivative at angle 0 is (0, pi, 0).
    if (d1) *d1 = ZVCoord(-d * y, d * x, 0);
    if (d2) *d2 = ZVCoord(-d * d * x, -d * d * y, 0);
    if (d3) *d3 = ZVCoord(d * d * d * y, -d * d * d * x, 0);
    return result;
}

int ZVArc::Length(int segment1, double t1, int segment2, double t2, double& length, const ZVMatrix* m) const {
    if (m) return kZVNotSupported;
    if (segment1 != 1 || segment2 != 1) return kZVBadSegment;
    if (t1 < 0.0 || t1 > 1.0 || t2 < 0.0 || t2 > 1.0) return kZVBadParameter;
    // The order of the two parameters does not matter. Values outside 0..1 were refused above, not
    // clamped.
    length = std::fabs(t2 - t1) * GetDeltaAngle() * radius_;
    return 0;
}

int ZVArc::NearPt(const ZVCoord& pick, bool search, ZVCoord& out, int& segment, double& t, double& dist,
                  bool extendStart, bool extendEnd, const ZVMatrix* view, const ZVMatrix* place) const {
    if (view) return ZVEntity::NearPt(pick, search, out, segment, t, dist, extendStart, extendEnd, view, place);
    segment = 1;
    ZVCoord q = pick;
    // Undo the outer placement first, then the arc's own matrix. The local z is then ignored,
    // which drops the pick onto the arc's plane.
    if (place) place->Divide(q);
    FromWorld(q);
    double r = ZVMath::Normalize(ZVMath::Normalize(std::atan2(q.y(), q.x())) - start_);
    const double d = GetDeltaAngle();
    // On an open arc, a pick in the gap nearer the start is counted backwards. With start 0 and
    // sweep 90 degrees, a pick at 350 has 260 to the end but 10 to the start, so r becomes -10.
    if (!Closed() && r > d && (r - d) > (ZVMath::PI2_0 - r)) r -= ZVMath::PI2_0;
    t = r / d;
    // With neither end extended, the nearer end by angle wins: r = -10 gives 0, and r = 120
    // against a sweep of 90 gives 1. A tie goes to the end.
    if (!extendStart && !extendEnd && (t < 0.0 || t > 1.0)) t = std::fabs(r - d) <= std::fabs(r) ? 1.0 : 0.0;
    const int e = Evaluate(extendStart, extendEnd, 1, t, place, &out);
    if (e != 0 && e != 76) return e;
    dist = ZVMath::Distance(pick, out, nullptr);
    return 0;
}

int ZVArc::Along(double dist, ZVCoord& out, int& segment, double& t, bool extend, const ZVMatrix* place,
                 double) const {
    segment = 1;
    const double length = Length();
    // A zero-radius arc has no length to walk along.
    if (!(std::fabs(length) > 0.0) || !std::isfinite(length)) return kZVNotSupported;
    t = dist / length;
    // A negative distance walks back from the end: -2 on a length of 8 gives -0.25, then 0.75.
    // Only one whole length is added.
    if (t < 0.0) t += 1.0;
    return Evaluate(extend, extend, 1, t, place, &out);
}

int ZVArc::IntersectPlane(const ZVMatrix& plane, bool withEnds, std::vector<ZVCoord>& points,
                          std::vector<int>& segments, std::vector<double>& params, int* side) const {
    ZVCoord centre = GetWorldCenter();
    plane.Divide(centre);
    const double h = centre.z();
    ZVMatrix net;
    GetNetMatrix(net);
    const int relation = ZVMath::CompareMatrices(plane, net);
    if (relation != 1 && relation != -1) {
        // No point of the circle lies farther from the plane than the radius allows, so a centre
        // at height 6 with radius 5 settles the side without a search.
        if (h > radius_) {
            if (side) *side = 1;
            return 65;
        }
        if (h < -radius_) {
            if (side) *side = -1;
            return 65;
        }
        return ZVEntity::IntersectPlane(plane, withEnds, points, segments, params, side);
    }
    // Here the height of the centre alone decides the side. An arc lying in the plane gives side 0
    // and still returns 65, with no points added.
    if (side) *side = h > 1e-8 ? 1 : (h < -1e-8 ? -1 : 0);
    return 65;
}

int ZVArc::DoTrim(bool trimStart, int segment1, double t1, bool trimEnd, int segment2, double t2) {
    if (trimStart) {
        if (segment1 != 1 || (trimEnd && segment2 != 1)) return kZVBadSegment;
    } else {
        if (!trimEnd) return 0;
        if (segment2 != 1) return kZVBadSegment;
    }
    // Both new ends are measured from the old start, so start_ must not be written before newEnd
    // is known. Start 0, sweep 90 degrees, t1 = 0.5 and t2 = 1 give start 45 and sweep 45.
    const double d = GetDeltaAngle();
    const double newStart = trimStart ? start_ + d * t1 : start_;
    const double newEnd = trimEnd ? start_ + d * t2 : start_ + d;
    double newSweep = newEnd - newStart;
    // A tiny negative sweep would otherwise normalise to almost a whole turn. The 0 stored instead
    // reads as a closed circle, so equal parameters close the arc.
    if (std::fabs(newSweep) <= ZVMath::MinAngleRad) newSweep = 0.0;
    backup_geometry();
    start_ = ZVMath::Normalize(newStart);
    sweep_ = ZVMath::Normalize(newSweep);
    return 0;
}

int ZVArc::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const {
    if (view) return ZVEntity::BBox(min, max, view, extra);
    const double r = radius_;
    std::vector<std::pair<double, double>> pts;
    if (Closed()) {
        pts = {{r, r}, {-r, r}, {-r, -r}, {r, -r}};
    } else {
        const double s = start_;
        const double e = start_ + sweep_;
        pts = {{r * std::cos(s), r * std::sin(s)}, {r * std::cos(e), r * std::sin(e)}};
        const std::pair<double, double> axis[4] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}};
        for (int i = 0; i < 4; ++i) {
            const double k = i * ZVMath::PI0_5;
            // The end may lie past 2 pi, so each axis direction is tried on both turns. Start 300
            // and sweep 120 degrees end at 420: the direction at 0 is passed, the one at 90 (450)
            // is not.
            const bool passed = (i == 0 && e >= ZVMath::PI2_0) || (s <= k && k <= e) ||
                                (s <= k + ZVMath::PI2_0 && k + ZVMath::PI2_0 <= e);
            if (passed) pts.push_back(axis[i]);
        }
    }
    double lx = pts[0].first, hx = lx, ly = pts[0].second, hy = ly;
    for (const auto& [x, y] : pts) {
        lx = std::min(lx, x);
        hx = std::max(hx, x);
        ly = std::min(ly, y);
        hy = std::max(hy, y);
    }
    min = ZVCoord(kMaxLength, kMaxLength, kMaxLength);
    max = ZVCoord(-kMaxLength, -kMaxLength, -kMaxLength);
    // The corners of the local rectangle are placed, not the arc itself, so the box holds the arc
    // but can be larger: a unit circle turned 45 degrees in its plane gives 1.414 each way.
    for (ZVCoord c : {ZVCoord(lx, hy, 0), ZVCoord(lx, ly, 0), ZVCoord(hx, ly, 0), ZVCoord(hx, hy, 0)}) {
        ToWorld(c);
        if (extra) extra->Multiply(c);
        min = ZVCoord(std::min(min.x(), c.x()), std::min(min.y(), c.y()), std::min(min.z(), c.z()));
        max = ZVCoord(std::max(max.x(), c.x()), std::max(max.y(), c.y()), std::max(max.z(), c.z()));
    }
    return 0;
}

int ZVArc::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                 std::vector<ZVCoord>* points2) {
    auto ends = [this](ZVCoord& s, ZVCoord& e) {
        (void)LocalEvaluate(false, false, 1, 0.0, &s, nullptr, nullptr, nullptr);
        (void)LocalEvaluate(false, false, 1, 1.0, &e, nullptr, nullptr, nullptr);
        ToWorld(s);
        ToWorld(e);
    };
    ZVCoord oldStart, oldEnd;
    // The old ends must be taken now, because the cases below overwrite the radius or the matrix.
    ends(oldStart, oldEnd);
    int result = 0;
    switch (type) {
    case ZVS::Rigid: result = ZVEntity::XForm(world, type, points, points2); break;
    case ZVS::Scale:
    case ZVS::Mirror: {
        // Three points of the full circle, not of the arc, keep the fit well spread however short
        // the sweep is. The start and sweep stay as they are and count in the new frame.
        ZVCoord p[3] = {ZVCoord(radius_, 0, 0), ZVCoord(0, radius_, 0), ZVCoord(-radius_, 0, 0)};
        ZVMatrix net;
        GetNetMatrix(net);
        for (ZVCoord& c : p) {
            net.Multiply(c);
            world.Multiply(c);
        }
        double r = 0.0;
        ZVMatrix frame;
        if (ZVMath::CircleThreePoints(p[0], p[1], p[2], r, frame) != 0) return kZVInvalid;
        backup_geometry();
        radius_ = r;
        if (SetNetMatrix(frame, false) != 0) return kZVInvalid;
        break;
    }
    case ZVS::Project: {
        ZVCoord before[3], after[3];
        // Stopping at 0.8 keeps the three samples distinct on a closed arc, where 1.0 would repeat
        // the start.
        const double ts[3] = {0.0, 0.4, 0.8};
        for (int i = 0; i < 3; ++i) {
            (void)LocalEvaluate(false, false, 1, ts[i], &before[i], nullptr, nullptr, nullptr);
            ToWorld(before[i]);
            after[i] = before[i];
            world.Multiply(after[i]);
        }
        // The projection is accepted only if it moves all three samples equally far, and is then
        // carried out as a plain shift. A tilted arc is refused here; MakeDistortedForm can build
        // a conic or a line for it.
        const double first = (after[0] - before[0]).MagnitudeSq();
        for (int i = 1; i < 3; ++i)
            if (std::fabs((after[i] - before[i]).MagnitudeSq() - first) > ZVModellerTolerance::SPAresabs()) return kZVInvalid;
        ZVMatrix move;
        move.Translate(after[2] - before[2]);
        result = ZVEntity::XForm(move, ZVS::Rigid, nullptr, nullptr);
        break;
    }
    default: return kZVInvalid;
    }
    if (result != 0) return result;
    if (points || points2) {
        const bool closed = Closed();
        ZVCoord newStart, newEnd;
        ends(newStart, newEnd);
        if (points) {
            points->push_back(oldStart);
            if (!closed) points->push_back(oldEnd);
        }
        if (points2) {
            points2->push_back(newStart);
            if (!closed) points2->push_back(newEnd);
        }
    }
    return 0;
}

ZVEntity* ZVArc::MakeDistortedForm(ZVBase* parent, const ZVMatrix& world, ZVS::XFormType type,
                                   std::vector<ZVCoord>* points, std::vector<ZVCoord>* points2) const {
    if (type != ZVS::NonUniform && type != ZVS::Project) return nullptr;
    ZVStore* store = molecule();
    if (!store) return nullptr;
    ZVEntityAttrib attrib;
    GetAttrib(attrib);
    ZVMatrix frame;
    ToWorld(frame);
    // The arc's centre and unit axes, placed and then transformed.
    ZVCoord q(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    for (ZVCoord* c : {&q, &x, &y}) {
        frame.Multiply(*c);
        world.Multiply(*c);
    }
    // The images of the centre and both axis points on one line mean that the arc's plane is seen
    // from its edge, where no conic can be fitted.
    const bool edgeOn = type == ZVS::Project && ZVMath::CompareToZero((x - q).Cross(y - x).MagnitudeSq()) == 0;
    const bool closed = Closed();
    if (!edgeOn) {
        // The conic's transform may add points before it fails, so the old sizes are kept to cut
        // both lists back before the line is tried.
        const std::size_t before = points ? points->size() : 0, after = points2 ? points2->size() : 0;
        if (ZVConic* conic = ZVConic::FromCircle(*store, parent, attrib, frame, radius_, GetSAngle(),
                                                 GetDeltaAngle(), closed)) {
            if (conic->XForm(world, type, points, points2) == 0) return conic;
            g_forget(conic);
        }
        if (points) points->resize(before);
        if (points2) points2->resize(after);
    }
    // Seen edge-on the arc is a segment through the transformed centre along the image of an axis.
    ZVCoord u = x - q;
    // The x axis may point straight along the projection and shrink to nothing; the y axis then
    // gives the direction.
    if (ZVMath::CompareToZero(u.Magnitude()) == 0) u = y - q;
    const double length = u.Magnitude();
    if (!(length > 0.0) || !std::isfinite(length)) return nullptr;
    // The image of the axis gives only the direction. The half length is the arc's own radius, so
    // radius 5 gives ends 10 apart.
    u *= radius_ / length;
    ZVCoord p1 = q + u, p2 = q - u;
    if (!closed) {
        // Only the arc's own image: the points of the arc nearest to the segment's ends, taken back
        // beside the untransformed centre, then transformed.
        const ZVCoord back = GetWorldCenter() - q;
        for (ZVCoord* p : {&p1, &p2}) {
            ZVCoord near;
            int segment = 1;
            double t = 0.0, dist = 0.0;
            if (NearPt(*p + back, true, near, segment, t, dist, false, false, nullptr, nullptr) != 0) return nullptr;
            world.Multiply(near);
            *p = near;
        }
    }
    if (points || points2) {
        ZVCoord s, e;
        if (EndPts(s, e, nullptr) != 0) return nullptr;
        std::vector<ZVCoord> ends{s};
        if (!closed) ends.push_back(e);
        for (ZVCoord& c : ends) {
            if (points) points->push_back(c);
            world.Multiply(c);
            if (points2) points2->push_back(c);
        }
    }
    return store->create<ZVLine>(parent, attrib, p1, p2);
}

void ZVArc::DoCopyEntity(ZVEntity*& copy) {
    ZVEntity::DoCopyEntity(copy);
    if (!copy) return;
    copy->copious_list_clear();
    copy->reference_list_clear();
}

void ZVArc::OnUpdate() {
    // The arc's display bakes its matrix into the geometry, so a moved arc is drawn again.
    if (MatrixCounted() && !GeometryCounted()) {
        // Only the display variants that already have a key are drawn again, so a move does not
        // create a new one.
        for (const bool ref : {false, true})
            if (GetGeometryKey(ref) != 0) AddToHDB(ref);
    }
    ZVEntity::OnUpdate();
}

int ZVArc::AddToHDB(bool ref) {
    ParentSegment segment(this, ref);
    if (!segment.IsOpen()) return 0;
    UseGeometryKey(ref, AddToHDB());
    return 0;
}

long ZVArc::AddToHDB() const { return HC_KInsert_Arc(GetMatrix(), radius_, start_, sweep_); }

// Draws the part between two parameters: for a sweep of 90 degrees, 0.5 to 1 starts 45 past the
// start and sweeps 45.
long ZVArc::AddToHDB(int, double t1, int, double t2) const {
    const double d = GetDeltaAngle();
    return HC_KInsert_Arc(GetMatrix(), radius_, ZVMath::Normalize(start_ + t1 * d), ZVMath::Normalize((t2 - t1) * d));
}
