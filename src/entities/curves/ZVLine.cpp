// ZVLine: geometry, exact curve queries, edits and the modeller edge.
#include "entities/curves/ZVLine.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVModellerTolerance.h"
#include "entities/object/detail/ZVModellerReport.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>

namespace {
// About 4.4e-16. NearPt compares it with a squared length, so a projected line shorter than
// roughly 2.1e-8 counts as a point there.
constexpr double kExact = 0x1p-51;
// Used as a plain distance: which side of a plane an end lies on, and the shortest line a trim may
// leave.
constexpr double kTol = 1e-8;

// Clamps t into 0..1 where the line may not extend; true when it moved.
bool ClampParam(double& t, bool extendStart, bool extendEnd) {
    // A NaN fails both comparisons, so it passes through unchanged and is reported as not moved.
    if (!extendStart && t < 0.0) {
        t = 0.0;
        return true;
    }
    if (!extendEnd && t > 1.0) {
        t = 1.0;
        return true;
    }
    return false;
}
}  // namespace

ZVLine::ZVLine() = default;

ZVLine::ZVLine(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVCoord& start, const ZVCoord& end)
    : zv_stored(parent, attrib), start_(start), end_(end) {}

ZVLine::ZVLine(ZVBase* parent, const ZVEntityAttrib& attrib, double x1, double y1, double z1, double x2, double y2,
               double z2)
    : ZVLine(parent, attrib, ZVCoord(x1, y1, z1), ZVCoord(x2, y2, z2)) {}

ZVLine::ZVLine(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, const ZVCoord& start,
               const ZVCoord& end)
    : zv_stored(parent, attrib, m), start_(start), end_(end) {}

ZVLine::ZVLine(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double x1, double y1, double z1,
               double x2, double y2, double z2)
    : ZVLine(parent, attrib, m, ZVCoord(x1, y1, z1), ZVCoord(x2, y2, z2)) {}

ZVLine::ZVLine(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, const ZVCoord& start,
               const ZVCoord& end)
    : zv_stored(attrib, id, m, nullptr), start_(start), end_(end) {}

std::unique_ptr<ZVLine> ZVLine::FromEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVModellerShape& edge) {
    if (!edge.IsEdge() || !ZVModellerEdgeQuery::IsStraight(edge)) return nullptr;
    const auto s = ZVModellerEdgeQuery::StartPoint(edge);
    const auto e = ZVModellerEdgeQuery::EndPoint(edge);
    // The ends are tested before they are dereferenced, so an edge without end points gives null
    // rather than a degenerate line.
    if (!s || !e || (*e - *s).Magnitude() <= ZVModellerTolerance::SPAresabs()) return nullptr;
    return std::make_unique<ZVLine>(parent, attrib, *e, *s);
}

// The call order is the stored layout: base data, then start, then end. Reordering it would
// misread lines already saved.
void ZVLine::stream(g_stream& s) {
    ZVEntity::stream(s);
    start_.stream(s);
    end_.stream(s);
}

void ZVLine::SetStart(const ZVCoord& p) {
    // The backup has to come before the assignment, or it would hold the new point instead of the
    // old one.
    backup_geometry();
    start_ = p;
    UpdateAll();
}

void ZVLine::SetEnd(const ZVCoord& p) {
    backup_geometry();
    end_ = p;
    UpdateAll();
}

ZVCoord ZVLine::GetWorldStart() const {
    // Works on a copy, because ToWorld changes its argument in place and the stored point must
    // stay local.
    ZVCoord p = start_;
    ToWorld(p);
    return p;
}

ZVCoord ZVLine::GetWorldEnd() const {
    ZVCoord p = end_;
    ToWorld(p);
    return p;
}

void ZVLine::SetWorldCoords(const ZVCoord& start, const ZVCoord& end) {
    backup_geometry();
    start_ = start;
    end_ = end;
    // Both points are briefly held in world coordinates. UpdateAll has to wait until both are
    // converted, since everything else reads the members as local.
    FromWorld(start_);
    FromWorld(end_);
    UpdateAll();
}

void ZVLine::OnUpdate() {
    RedrawMovedGeometry();
    ZVEntity::OnUpdate();
}

int ZVLine::LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                          ZVCoord* d2, ZVCoord* d3) const {
    // Checked before any output is written, so a bad segment leaves the caller's values alone.
    if (segment != 1) return kZVBadSegment;
    const bool clamped = ClampParam(t, extendStart, extendEnd);
    // A clamped t still gives a point: on a line from (0,0,0) to (10,0,0), t = 1.2 without
    // extendEnd yields (10,0,0) and returns 76.
    if (point) *point = start_ + (end_ - start_) * t;
    // The first derivative is the whole start-to-end vector, not a unit one, so its magnitude
    // equals Length(). The higher derivatives vanish because the line is linear in t.
    if (d1) *d1 = end_ - start_;
    if (d2) *d2 = ZVCoord(0, 0, 0);
    if (d3) *d3 = ZVCoord(0, 0, 0);
    return clamped ? 76 : 0;
}

int ZVLine::NearPt(const ZVCoord& pick, bool, ZVCoord& out, int& segment, double& t, double& dist, bool extendStart,
                   bool extendEnd, const ZVMatrix* view, const ZVMatrix* place) const {
    ZVCoord p = pick, s, e;
    ZVMath::Project(p, view);
    Evaluate(false, false, 1, 0.0, place, &s);
    Evaluate(false, false, 1, 1.0, place, &e);
    ZVMath::Project(s, view);
    ZVMath::Project(e, view);
    segment = 1;
    // The ends are tried first so that a pick exactly on one gives t of exactly 0 or 1 and
    // distance 0, free of rounding. If both ends project onto the pick, the start wins.
    for (const double end : {0.0, 1.0}) {
        if (p == (end == 0.0 ? s : e)) {
            t = end;
            Evaluate(false, false, 1, end, place, &out);
            dist = 0.0;
            return 0;
        }
    }
    const ZVCoord d = e - s;
    const double lenSq = d.MagnitudeSq();
    // Perpendicular foot of the projected pick on the projected line. With s = (0,0,0), e =
    // (10,0,0) and p = (4,3,0), t = 40 / 100 = 0.4. The length test keeps a line seen end-on from
    // dividing by almost zero.
    t = std::fabs(lenSq) <= kExact ? 0.0 : (p - s).Dot(d) / lenSq;
    const bool clamped = ClampParam(t, extendStart, extendEnd);
    // The point comes from the unprojected line at that t, so out is not a view coordinate. t is
    // already clamped, so the result code is taken from the clamp above.
    Evaluate(extendStart, extendEnd, 1, t, place, &out);
    dist = ZVMath::Distance(pick, out, view);
    return clamped ? 76 : 0;
}

int ZVLine::Along(double dist, ZVCoord& out, int& segment, double& t, bool extend, const ZVMatrix* place,
                  double) const {
    const double len = Length();
    // Written as a negation so that a NaN length is refused along with zero, before the division
    // below.
    if (!(len > 0.0) || !std::isfinite(dist)) return kZVNotSupported;
    // A negative distance counts back from the end: on a line of length 10, -3 becomes 7 and t =
    // 0.7. One below -len stays negative, and extend then decides whether it may pass the start.
    if (dist < 0) dist += len;
    segment = 1;
    t = dist / len;
    return Evaluate(extend, extend, 1, t, place, &out);
}

double ZVLine::Length() const { return (end_ - start_).Magnitude(); }

int ZVLine::Length(int segment1, double t1, int segment2, double t2, double& length, const ZVMatrix* projection,
                   const ZVMatrix* instance) const {
    if (segment1 != 1 || segment2 != 1) return kZVBadSegment;
    // The negated range test also rejects NaN parameters.
    if (!(t1 >= 0.0 && t1 <= 1.0 && t2 >= 0.0 && t2 <= 1.0)) return kZVBadParameter;
    // A matrix can change lengths, so the distance is measured between the two placed points.
    // Without one, the parameter share is enough: t1 = 0.75 and t2 = 0.25 on length 8 give 4.
    if (projection || instance) {
        ZVCoord a, b;
        Evaluate(false, false, 1, t1, instance, &a);
        Evaluate(false, false, 1, t2, instance, &b);
        length = ZVMath::Distance(a, b, projection);
    } else {
        length = std::fabs(t2 - t1) * Length();
    }
    return 0;
}

int ZVLine::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const {
    ZVCoord s, e;
    if (const int rc = EndPts(s, e, extra); rc != 0) return rc;
    ZVMath::Project(s, view);
    ZVMath::Project(e, view);
    // Projection can reverse the order of the ends on any axis, so each axis is compared
    // separately. Two ends suffice because a straight line never leaves their box.
    min = ZVCoord(std::min(s.x(), e.x()), std::min(s.y(), e.y()), std::min(s.z(), e.z()));
    max = ZVCoord(std::max(s.x(), e.x()), std::max(s.y(), e.y()), std::max(s.z(), e.z()));
    return 0;
}

int ZVLine::IntersectPlane(const ZVMatrix& plane, bool withEnds, std::vector<ZVCoord>& points,
                           std::vector<int>& segments, std::vector<double>& params, int* side) const {
    // In the plane's own coordinates the plane is z = 0, so the signs of the two z values tell the
    // sides.
    const ZVCoord s = GetWorldStart() / plane, e = GetWorldEnd() / plane;
    const int ss = ZVMath::CompareToZero(s.z(), kTol), es = ZVMath::CompareToZero(e.z(), kTol);
    // Every miss leaves through here: the result lists stay as they were and side, if wanted,
    // receives the sign. A hit does not write side.
    auto none = [&](int sign) {
        if (side) *side = sign;
        return 65;
    };
    double t = 0.0;
    ZVCoord hit;
    if (ss != 0 && ss == es) return none(ss);
    if (ss != 0 && es != 0) {
        // The signs differ here, so the divisor cannot be zero. Heights 2 and -6 give |2 / -8| =
        // 0.25.
        t = std::fabs(s.z() / (e.z() - s.z()));
        hit = s + (e - s) * t;
    } else if (ss == 0 && es != 0) {
        // An end touching the plane counts only when withEnds is set. Otherwise the line is
        // reported on the side of its other end.
        if (!withEnds) return none(es);
        hit = s;
    } else if (es == 0 && ss != 0) {
        if (!withEnds) return none(ss);
        hit = e;
        t = 1.0;
    } else {
        // Both ends lie in the plane, so there is no single crossing point.
        return none(0);
    }
    // Takes the hit from plane coordinates back to world before it replaces the lists' contents.
    plane.Multiply(hit);
    points.assign(1, hit);
    segments.assign(1, 1);
    params.assign(1, t);
    return 0;
}

bool ZVLine::InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const {
    // One end inside is enough; only the two ends are tested.
    return ZVEntity::InBox(GetWorldStart(), axes, polygon) || ZVEntity::InBox(GetWorldEnd(), axes, polygon);
}

int ZVLine::BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) {
    backup_geometry();
    // Each end is judged on its own, so a line with one end inside is stretched and one with both
    // inside is shifted. The offset is a world vector, hence the trip to world and back.
    for (ZVCoord* p : {&start_, &end_}) {
        ZVCoord w = *p;
        ToWorld(w);
        if (!ZVEntity::InBox(w, axes, polygon)) continue;
        w += offset;
        FromWorld(w);
        *p = w;
    }
    return 0;
}

int ZVLine::DoTrim(bool trimStart, int segment1, double t1, bool trimEnd, int segment2, double t2) {
    if (!trimStart && !trimEnd) return 0;
    if ((trimStart && segment1 != 1) || (trimEnd && segment2 != 1)) return kZVBadSegment;
    ZVCoord s = start_, e = end_;
    // Both positions are evaluated on the untouched line, so trimming the start does not shift
    // what t2 means. On a line from 0 to 10, t1 = 0.2 and t2 = 1.5 give 2 and 15.
    if (trimStart) LocalEvaluate(true, true, 1, t1, &s, nullptr, nullptr, nullptr);
    if (trimEnd) LocalEvaluate(true, true, 1, t2, &e, nullptr, nullptr, nullptr);
    // Tested before the backup, so a refused trim changes nothing. The negation catches NaN ends
    // too.
    if (!((e - s).Magnitude() > kTol)) {
        (void)ZVWinApp::DoMessageBox(ZVWinApp::LoadString(10750), ZVMB::OK | ZVMB::IconWarning);
        return kZVForbidden;
    }
    backup_geometry();
    start_ = s;
    end_ = e;
    return 0;
}

int ZVLine::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                  std::vector<ZVCoord>* points2) {
    if (type == ZVS::Rigid && !points && !points2) return ZVEntity::XForm(world, type, points, points2);
    backup_geometry();
    // The world points must be read before SetMatrix below, as they depend on the current matrix.
    ZVCoord s = GetWorldStart(), e = GetWorldEnd();
    // Both lists are appended to, start then end: points gets the positions before the transform,
    // points2 those after it.
    if (points) {
        points->push_back(s);
        points->push_back(e);
    }
    world.Multiply(s);
    world.Multiply(e);
    if (points2) {
        points2->push_back(s);
        points2->push_back(e);
    }
    ZVMatrix identity;
    identity.SetStandardView(1);
    SetMatrix(identity);
    // Must follow SetMatrix, so that the points are made local to the new matrix and not the old
    // one.
    FromWorld(s);
    FromWorld(e);
    start_ = s;
    end_ = e;
    return 0;
}

void ZVLine::DoCopyEntity(ZVEntity*& copy) {
    ZVEntity::DoCopyEntity(copy);
    if (!copy) return;
    copy->copious_list_clear();
    copy->reference_list_clear();
}

// The straight edge is made in the line's local frame and placed by the net matrix, so an edge read
// back from a placed line lies where the line is shown.
int ZVLine::MakeEdge(ZVModellerShape& edge) const {
    // Cleared first and assigned only after the placement succeeds, so every failure hands back an
    // empty shape.
    edge = ZVModellerShape();
    if ((end_ - start_).Magnitude() <= ZVModellerTolerance::SPAresabs()) return kZVInvalid;
    auto made = ZVModellerEdgeMaker::Line(start_, end_);
    if (!made) {
        ErrorMessage(made.outcome(), ZVModellerOperation::kMakeLine, GetDocument());
        return kZVInvalid;
    }
    ZVModellerShape shape = std::move(made).value();
    if (shape.IsNull()) return kZVInvalid;
    ZVMatrix net;
    GetNetMatrix(net);
    if (!net.IsIdentity()) {
        const ZVModellerOutcome moved = ZVModellerTransform::Apply(shape, net);
        if (!moved.ok()) {
            ErrorMessage(moved, ZVModellerOperation::kApplyTransform, GetDocument());
            return kZVInvalid;
        }
    }
    edge = shape;
    return 0;
}
