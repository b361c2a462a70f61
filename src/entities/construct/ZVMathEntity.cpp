#include "entities/construct/ZVMathEntity.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVCurvePair.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVEntRefMatrix.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kExact = 0x1p-51;
constexpr double kTol = 1e-8;
constexpr double kParallel = 1e-10;

bool IsStraight(ZVMaskTypes k) { return k == ZVMask_Line || k == ZVMask_Vector; }

// The placement to hand on to an evaluation: none for the identity, which would change nothing.
const ZVMatrix* Placement(const ZVMatrix& m) { return m.IsIdentity() ? nullptr : &m; }

// An orthonormal frame in world: origin, axes; coordinates of a world point in it.
struct Frame {
    ZVCoord o, x, y, z;
    ZVCoord Local(const ZVCoord& p) const {
        const ZVCoord d = p - o;
        return ZVCoord(d.Dot(x), d.Dot(y), d.Dot(z));
    }
};

// The arc as placed in world: its frame (x towards angle 0), radius, start angle and sweep.
struct PlacedArc {
    Frame f;
    double r = 0, start = 0, sweep = 0;
    bool closed = false;
};

PlacedArc Place(const ZVArc& arc, const ZVMatrix& m) {
    PlacedArc a;
    const bool placed = !m.IsIdentity();
    a.f.o = arc.GetWorldCenter();
    if (placed) m.Multiply(a.f.o);
    // The placement may scale (a drawing instance); the radius scales with the x axis.
    double scale = 1.0;
    auto axis = [&](const ZVCoord& v) {
        ZVCoord w = v;
        arc.VectorToWorld(w);
        if (placed) m.VectorMultiply(w);
        // Normalize would measure the length a second time.
        scale = w.Magnitude();
        w /= scale;
        return w;
    };
    a.f.z = axis(ZVCoord(0, 0, 1));
    a.f.x = axis(ZVCoord(1, 0, 0));
    a.f.y = a.f.z.Cross(a.f.x);
    a.r = arc.GetRadius() * scale;
    a.start = arc.GetSAngle();
    a.sweep = arc.GetDeltaAngle();
    a.closed = arc.Closed();
    return a;
}

ZVCoord PlaneNormal(const ZVMatrix& plane) {
    ZVCoord z(0, 0, 1);
    plane.VectorMultiply(z);
    z.Normalize();
    return z;
}

bool Parallel(const ZVCoord& a, const ZVCoord& b) {
    return ZVMath::CompareDoubles(1.0, std::fabs(a.Dot(b)), kParallel) == 0;
}

// The angle's fraction of the sweep, from the start; for an open arc, an angle past the end that
// lies nearer the start (going back) is counted before the start instead.
double ArcParam(double angle, double start, double sweep, bool closed, bool foldBack) {
    double n = ZVMath::Normalize(angle - start);
    if (foldBack && !closed && n > sweep && (n - sweep) > (ZVMath::PI2_0 - n)) n -= ZVMath::PI2_0;
    return n / sweep;
}

// A pointer straight to an entity, the usual case, is resolved once and adds no placement; only a
// reference takes the general path (its resolution and its placement).
const ZVEntity* Resolve(const zv_ptr<ZVEntity>& e, const ZVDrawInst* inst, ZVMatrix& m) {
    if (const ZVEntity* direct = ZVEntity::downcast(e.library_ptr().get()); direct && !inst) return direct;
    const ZVEntity* entity = e.get();
    if (entity) ZVMathEntity::BuildWorldMatrix(e, inst, m);
    return entity;
}

// The same where the placement is only read: a direct pointer shares the identity, and a matrix is
// made only for a reference.
const ZVMatrix kIdentity;

const ZVEntity* Resolve(const zv_ptr<ZVEntity>& e, const ZVDrawInst* inst, std::optional<ZVMatrix>& own,
                        const ZVMatrix*& m) {
    m = &kIdentity;
    if (const ZVEntity* direct = ZVEntity::downcast(e.library_ptr().get()); direct && !inst) return direct;
    const ZVEntity* entity = e.get();
    if (entity) {
        ZVMathEntity::BuildWorldMatrix(e, inst, own.emplace());
        m = &*own;
    }
    return entity;
}

void SwapSides(ZVCoord& p1, int& s1, double& t1, ZVCoord& p2, int& s2, double& t2) {
    std::swap(p1, p2);
    std::swap(s1, s2);
    std::swap(t1, t2);
}

// The analytic methods and the dispatch, told whether the second entity's point is wanted: an
// intersection reports the first entity's point alone, and an arc's point costs an evaluation.
int ArcArc(const ZVArc& arc1, const ZVMatrix& m1, const ZVArc& arc2, const ZVMatrix& m2, double& dist, ZVCoord& p1,
           double& t1, ZVCoord& p2, double& t2, bool unbounded, const ZVMatrix* plane, bool secondPoint);
int LineArc(const ZVLine& line, const ZVMatrix& m1, const ZVArc& arc, const ZVMatrix& m2, double& dist, ZVCoord& p1,
            double& t1, ZVCoord& p2, double& t2, bool unbounded, const ZVMatrix* plane, bool arcPoint);
int MinDistOf(const zv_ptr<ZVEntity>& e1, const ZVDrawInst* inst1, const zv_ptr<ZVEntity>& e2,
              const ZVDrawInst* inst2, double& dist, ZVCoord& p1, int& seg1, double& t1, ZVCoord& p2, int& seg2,
              double& t2, bool unbounded, const ZVMatrix* plane, bool secondPoint);

}  // namespace

int ZVMathEntity::BuildWorldMatrix(const zv_ptr<ZVEntity>& e, const ZVDrawInst* inst, ZVMatrix& m) {
    // A direct pointer adds no placement of its own; resolving it (a type test by name) is left to
    // the caller unless a drawing instance shows it.
    GAtom* ref = e.GetEntRef();
    if (!ref && !inst) return 0;
    const ZVEntity* entity = e.get();
    if (!entity) return 0;
    if (auto* indirect = dynamic_cast<ZVIndirectEntRef*>(ref)) {
        (void)indirect->ToLocal(m);
    } else if (auto* placed = dynamic_cast<ZVEntRefMatrix*>(ref)) {
        m *= placed->GetMatrix();
    }
    // A model entity seen through a drawing instance lies where the instance shows it on its sheet.
    if (const ZVDrawInstView* view = ZVDrawInstView::Of(inst); view && entity->GetLayout() == nullptr)
        view->ModelMatrixOnSheet(m);
    return 0;
}

int ZVMathEntity::Evaluate(const zv_ptr<ZVEntity>& e, const ZVDrawInst* inst, bool flatten, bool extendStart,
                           bool extendEnd, int segment, double t, const ZVMatrix* m, ZVCoord* point, ZVCoord* d1,
                           ZVCoord* d2, ZVCoord* d3) {
    ZVMatrix world = m ? *m : ZVMatrix();
    const ZVEntity* entity = Resolve(e, inst, world);
    if (!entity) return 33;
    const int rc = entity->Evaluate(extendStart, extendEnd, segment, t, &world, point, d1, d2, d3);
    if ((rc == 0 || rc == 76) && flatten) {
        for (ZVCoord* c : {point, d1, d2, d3})
            if (c) c->z(0.0);
    }
    return rc;
}

int ZVMathEntity::Evaluate(ZVEntity* e, const ZVDrawInst* inst, bool flatten, bool extendStart, bool extendEnd,
                           int segment, double t, const ZVMatrix* m, ZVCoord* point, ZVCoord* d1, ZVCoord* d2,
                           ZVCoord* d3) {
    return Evaluate(zv_ptr<ZVEntity>(e, 2), inst, flatten, extendStart, extendEnd, segment, t, m, point, d1, d2, d3);
}

void ZVMathEntity::CheckClosedParam(const ZVEntity* e, double& t) {
    if (!e || (t >= 0.0 && t <= 1.0) || !e->Closed() || e->SegmentCount() != 1) return;
    t = t > 1.0 ? t - std::trunc(t) : t - std::trunc(t) + 1.0;
}

void ZVMathEntity::NearestEndPoint(const ZVEntity*, const ZVDrawInst*, int, double t, double& endT, bool& atStart) {
    atStart = t < 0.5;
    endT = atStart ? 0.0 : 1.0;
}

int ZVMathEntity::MinDist(const zv_ptr<ZVEntity>& e1, const ZVDrawInst* inst1, const zv_ptr<ZVEntity>& e2,
                          const ZVDrawInst* inst2, double& dist, ZVCoord& p1, int& seg1, double& t1, ZVCoord& p2,
                          int& seg2, double& t2, bool unbounded, const ZVMatrix* plane) {
    return MinDistOf(e1, inst1, e2, inst2, dist, p1, seg1, t1, p2, seg2, t2, unbounded, plane, true);
}

namespace {

int MinDistOf(const zv_ptr<ZVEntity>& e1, const ZVDrawInst* inst1, const zv_ptr<ZVEntity>& e2,
              const ZVDrawInst* inst2, double& dist, ZVCoord& p1, int& seg1, double& t1, ZVCoord& p2, int& seg2,
              double& t2, bool unbounded, const ZVMatrix* plane, bool secondPoint) {
    std::optional<ZVMatrix> own1, own2;
    const ZVMatrix *pm1 = nullptr, *pm2 = nullptr;
    const ZVEntity* a = Resolve(e1, inst1, own1, pm1);
    const ZVEntity* b = Resolve(e2, inst2, own2, pm2);
    if (!a || !b) return 33;
    const ZVMatrix& m1 = *pm1;
    const ZVMatrix& m2 = *pm2;

    // The kind decides before any downcast: a type test by the registry is dearer than the virtual
    // kind, and these calls run in the snapping loops.
    const ZVMaskTypes kindA = a->GetMaskType(), kindB = b->GetMaskType();
    if (kindA == ZVMask_Point) {
        seg1 = 1;
        t1 = 1.0;
        a->Evaluate(false, false, 1, 1.0, &m1, &p1);
        return b->NearPt(p1, true, p2, seg2, t2, dist, unbounded, unbounded, plane, &m2);
    }
    if (kindB == ZVMask_Point) {
        seg2 = 1;
        t2 = 1.0;
        b->Evaluate(false, false, 1, 1.0, &m2, &p2);
        return a->NearPt(p2, true, p1, seg1, t1, dist, unbounded, unbounded, plane, &m1);
    }
    if (IsStraight(kindA) && IsStraight(kindB)) {
        ZVCoord s1, f1, s2, f2;
        if (const int rc = a->EndPts(s1, f1, &m1); rc != 0) return rc;
        if (const int rc = b->EndPts(s2, f2, &m2); rc != 0) return rc;
        seg1 = seg2 = 1;
        return ZVMath::MinDist(s1, f1, s2, f2, t1, t2, p1, p2, dist, unbounded ? ZVMath::kInfiniteLines : 0, plane);
    }
    if (const auto* poly = kindA == ZVMask_Polyline ? ZVPolyline::downcast(a) : nullptr) {
        return poly->MinDist(b, dist, p1, seg1, t1, p2, seg2, t2, unbounded, plane, &m1, &m2);
    }
    if (const auto* poly = kindB == ZVMask_Polyline ? ZVPolyline::downcast(b) : nullptr) {
        SwapSides(p1, seg1, t1, p2, seg2, t2);
        const int rc = poly->MinDist(a, dist, p1, seg1, t1, p2, seg2, t2, unbounded, plane, &m2, &m1);
        SwapSides(p1, seg1, t1, p2, seg2, t2);
        return rc;
    }
    seg1 = seg2 = 1;
    const ZVLine* lineA = kindA == ZVMask_Line ? ZVLine::downcast(a) : nullptr;
    const ZVLine* lineB = kindB == ZVMask_Line ? ZVLine::downcast(b) : nullptr;
    const ZVArc* arcA = kindA == ZVMask_Arc ? ZVArc::downcast(a) : nullptr;
    const ZVArc* arcB = kindB == ZVMask_Arc ? ZVArc::downcast(b) : nullptr;
    if (lineA && arcB && LineArc(*lineA, m1, *arcB, m2, dist, p1, t1, p2, t2, unbounded, plane, secondPoint) == 0)
        return 0;
    if (arcA && lineB && LineArc(*lineB, m2, *arcA, m1, dist, p2, t2, p1, t1, unbounded, plane, true) == 0) return 0;
    if (arcA && arcB && ArcArc(*arcA, m1, *arcB, m2, dist, p1, t1, p2, t2, unbounded, plane, secondPoint) == 0)
        return 0;
    const int options = unbounded ? 15 : 0;
    return ZVCurvePair::MinDistCurves(*a, *b, dist, p1, t1, p2, t2, options, plane, &m1, &m2);
}

}  // namespace

int ZVMathEntity::Intersect(const zv_ptr<ZVEntity>& e1, const ZVDrawInst* inst1, const zv_ptr<ZVEntity>& e2,
                            const ZVDrawInst* inst2, ZVCoord& p, int& seg1, double& t1, int& seg2, double& t2,
                            bool unbounded, const ZVMatrix* plane) {
    double dist = 0;
    ZVCoord p1, p2;
    if (const int rc = MinDistOf(e1, inst1, e2, inst2, dist, p1, seg1, t1, p2, seg2, t2, unbounded, plane, false);
        rc != 0)
        return rc;
    if (std::fabs(dist) > kTol) return 65;
    p = p1;
    return 0;
}

int ZVMathEntity::Intersect(const ZVCoord& origin, const ZVCoord& dir, const zv_ptr<ZVEntity>& e,
                            std::vector<double>& params, const ZVMatrix* plane) {
    params.clear();
    ZVMatrix m;
    const ZVEntity* entity = Resolve(e, nullptr, m);
    if (!entity) return 33;
    const ZVMaskTypes kind = entity->GetMaskType();
    if (kind == ZVMask_Line || kind == ZVMask_Polyline) {
        for (int seg = 1; seg <= entity->SegmentCount(); ++seg) {
            ZVCoord a, b;
            entity->Evaluate(false, false, seg, 0.0, &m, &a);
            entity->Evaluate(false, false, seg, 1.0, &m, &b);
            ZVMath::Project(a, plane);
            ZVMath::Project(b, plane);
            double s = 0, u = 0, dist = 0;
            ZVCoord q1, q2;
            const int rc = ZVMath::MinDist(origin, origin + dir, a, b, s, u, q1, q2, dist,
                                           ZVMath::kBeforeA | ZVMath::kBeyondB, nullptr);
            if ((rc == 0 || rc == 76) && std::fabs(dist) <= kTol) params.push_back(s);
        }
        return 0;
    }
    return ZVCurvePair::IntersectLineCurve(origin, origin + dir, *entity, params, plane, &m);
}

int ZVMathEntity::Intersect(const ZVCoord& origin, const ZVCoord& dir, const std::vector<zv_ptr<ZVEntity>>& set,
                            std::vector<double>& params, const ZVMatrix* plane) {
    params.clear();
    ZVCoord u = dir;
    if (plane) u.z(0.0);
    u.Normalize();
    for (const zv_ptr<ZVEntity>& e : set) {
        std::vector<double> one;
        if (Intersect(origin, u, e, one, plane) == 0) params.insert(params.end(), one.begin(), one.end());
    }
    std::sort(params.begin(), params.end());
    return 0;
}

// Both arcs are worked in the first arc's frame, where the circles are x^2 + y^2 = r1^2 and the
// second about c. Crossing circles meet on their common chord; others are nearest along the line of
// centres, on the facing sides when apart, on the same side when one lies inside the other.
int ZVMathEntity::MinDistArcArc(const ZVArc& arc1, const ZVMatrix& m1, const ZVArc& arc2, const ZVMatrix& m2,
                                double& dist, ZVCoord& p1, double& t1, ZVCoord& p2, double& t2, bool unbounded,
                                const ZVMatrix* plane) {
    return ArcArc(arc1, m1, arc2, m2, dist, p1, t1, p2, t2, unbounded, plane, true);
}

namespace {

int ArcArc(const ZVArc& arc1, const ZVMatrix& m1, const ZVArc& arc2, const ZVMatrix& m2, double& dist, ZVCoord& p1,
           double& t1, ZVCoord& p2, double& t2, bool unbounded, const ZVMatrix* plane, bool secondPoint) {
    const PlacedArc a = Place(arc1, m1), b = Place(arc2, m2);
    bool opposite = false;
    if (plane) {
        const ZVCoord pz = PlaneNormal(*plane);
        if (!Parallel(a.f.z, pz) || !Parallel(b.f.z, pz)) return kZVInvalid;
        opposite = (a.f.z.Dot(pz) < 0) != (b.f.z.Dot(pz) < 0);
    } else {
        if (!Parallel(a.f.z, b.f.z)) return kZVInvalid;
        if (std::fabs(a.f.Local(b.f.o).z()) > kExact) return kZVInvalid;
        opposite = a.f.z.Dot(b.f.z) < 0;
    }
    ZVCoord c = a.f.Local(b.f.o);
    c.z(0.0);
    const double D = std::hypot(c.x(), c.y());
    if (D <= kExact || a.sweep <= 0 || b.sweep <= 0) return kZVInvalid;  // concentric: no line of centres
    const double r1 = a.r, r2 = b.r;
    ZVCoord bStart;
    arc2.Evaluate(false, false, 1, opposite ? 1.0 : 0.0, Placement(m2), &bStart);
    const ZVCoord bs = a.f.Local(bStart);
    const double s2 = ZVMath::atan3(bs.y() - c.y(), bs.x() - c.x());
    const int apart = ZVMath::CompareDoubles(D, r1 + r2, kTol);
    const int firstOut = ZVMath::CompareDoubles(r1, D + r2, kTol);
    const int secondOut = ZVMath::CompareDoubles(r2, D + r1, kTol);
    double a1 = 0, a2 = 0;
    bool crossing = apart < 0 && firstOut < 0 && secondOut < 0;
    if (crossing) {
        const double k = (r1 * r1 - r2 * r2 + D * D) / 2;
        const double h = std::sqrt(std::max(0.0, r1 * r1 - k * k / (D * D)));
        const ZVCoord foot = c * (k / (D * D));
        const ZVCoord across(-c.y() / D, c.x() / D, 0);
        const double current = a.start + t1 * a.sweep;
        double bestGap = 1e300;
        const ZVCoord* best = nullptr;
        ZVCoord q[2];
        int i = 0;
        for (const double sign : {1.0, -1.0}) {
            q[i] = foot + across * (sign * h);
            const double ang = ZVMath::atan3(q[i].y(), q[i].x());
            double gap = ZVMath::Normalize(ang - current);
            if (gap > ZVMath::PI) gap = ZVMath::PI2_0 - gap;
            if (gap < bestGap) {
                bestGap = gap;
                a1 = ang;
                best = &q[i];
            }
            ++i;
        }
        // The second circle's angle only for the crossing kept.
        if (best) a2 = ZVMath::atan3(best->y() - c.y(), best->x() - c.x());
        dist = 0.0;
    } else {
        const double theta = ZVMath::atan3(c.y(), c.x());
        a1 = (r2 > r1 && r2 > D) ? theta + ZVMath::PI : theta;
        a2 = (D >= r1 && D >= r2) ? a1 + ZVMath::PI : a1;
        if (apart == 0 || firstOut == 0 || secondOut == 0) {
            dist = 0.0;
        } else if (apart > 0) {
            dist = D - r1 - r2;
        } else if (firstOut > 0) {
            dist = r1 - D - r2;
        } else {
            dist = r2 - r1 - D;
        }
    }
    t1 = ArcParam(a1, a.start, a.sweep, a.closed, !crossing);
    t2 = ArcParam(a2, s2, b.sweep, b.closed, !crossing);
    if (opposite) t2 = 1.0 - t2;
    if (!unbounded && (t1 < 0 || t1 > 1 || t2 < 0 || t2 > 1)) return kZVInvalid;
    arc1.Evaluate(true, true, 1, t1, Placement(m1), &p1);
    if (secondPoint) arc2.Evaluate(true, true, 1, t2, Placement(m2), &p2);
    return 0;
}

}  // namespace

// The line is worked in the arc's frame: the foot of the centre on the line decides between a
// crossing (two angles either side of the foot's direction) and the nearest approach along it.
int ZVMathEntity::MinDistLineArc(const ZVLine& line, const ZVMatrix& m1, const ZVArc& arc, const ZVMatrix& m2,
                                 double& dist, ZVCoord& p1, double& t1, ZVCoord& p2, double& t2, bool unbounded,
                                 const ZVMatrix* plane) {
    return LineArc(line, m1, arc, m2, dist, p1, t1, p2, t2, unbounded, plane, true);
}

namespace {

int LineArc(const ZVLine& line, const ZVMatrix& m1, const ZVArc& arc, const ZVMatrix& m2, double& dist, ZVCoord& p1,
            double& t1, ZVCoord& p2, double& t2, bool unbounded, const ZVMatrix* plane, bool arcPoint) {
    const PlacedArc a = Place(arc, m2);
    ZVCoord ws, we;
    line.Evaluate(false, false, 1, 0.0, Placement(m1), &ws);
    line.Evaluate(false, false, 1, 1.0, Placement(m1), &we);
    ZVCoord s = a.f.Local(ws), e = a.f.Local(we);
    if (plane) {
        if (!Parallel(a.f.z, PlaneNormal(*plane))) return kZVInvalid;
    } else if (std::fabs(s.z()) > kExact || std::fabs(e.z()) > kExact) {
        return kZVInvalid;
    }
    s.z(0.0);
    e.z(0.0);
    const ZVCoord d = e - s;
    const double lenSq = d.MagnitudeSq();
    if (lenSq <= kExact || a.sweep <= 0) return kZVInvalid;
    const double footT = -s.Dot(d) / lenSq;
    const ZVCoord foot = s + d * footT;
    const double h = foot.Magnitude();
    const double r = a.r;
    auto lineParam = [&](const ZVCoord& q) { return (q - s).Dot(d) / lenSq; };
    auto arcParam = [&](double ang) {
        const double n = ZVMath::Normalize(ang - a.start);
        double t = n / a.sweep;
        if (t >= 1.0 && !a.closed) {
            const double back = (n - ZVMath::PI2_0) / a.sweep;
            if (-back < t - 1.0) t = back;
        }
        return t;
    };
    if (h >= r - kTol) {
        t1 = footT;
        t2 = arcParam(ZVMath::atan3(foot.y(), foot.x()));
        dist = std::fabs(h - r) <= kTol ? 0.0 : std::fabs(h - r);
    } else {
        double angles[2];
        if (h <= kTol) {
            const double dirAngle = ZVMath::atan3(d.y(), d.x());
            angles[0] = dirAngle;
            angles[1] = dirAngle + ZVMath::PI;
        } else {
            const double phi = ZVMath::atan3(foot.y(), foot.x());
            const double spread = std::acos(std::clamp(h / r, -1.0, 1.0));
            angles[0] = phi + spread;
            angles[1] = phi - spread;
        }
        int pick = 0;
        ZVCoord q;
        if (unbounded) {
            const double current = a.start + t2 * a.sweep;
            double gaps[2];
            for (int i = 0; i < 2; ++i) {
                gaps[i] = ZVMath::Normalize(angles[i] - current);
                if (gaps[i] > ZVMath::PI) gaps[i] = ZVMath::PI2_0 - gaps[i];
            }
            pick = gaps[1] < gaps[0] ? 1 : 0;
            q = ZVCoord(r * std::cos(angles[pick]), r * std::sin(angles[pick]), 0);
        } else {
            const ZVCoord q0(r * std::cos(angles[0]), r * std::sin(angles[0]), 0);
            const ZVCoord q1(r * std::cos(angles[1]), r * std::sin(angles[1]), 0);
            pick = std::fabs(lineParam(q1) - t1) < std::fabs(lineParam(q0) - t1) ? 1 : 0;
            q = pick == 1 ? q1 : q0;
        }
        t1 = lineParam(q);
        t2 = arcParam(angles[pick]);
        dist = 0.0;
    }
    // The line runs straight between its world ends, so its point needs no evaluation through
    // its matrix again.
    p1 = ws + (we - ws) * t1;
    if (arcPoint) arc.Evaluate(true, true, 1, t2, Placement(m2), &p2);
    return 0;
}

}  // namespace
