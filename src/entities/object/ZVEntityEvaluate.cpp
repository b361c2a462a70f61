// ZVEntity: evaluation in world and parent coordinates and the generic geometric queries built on
// LocalEvaluate (nearest point, ends, middle, distance along, bounding box, plane crossings, point
// in polygon). Curve classes override them with exact forms where they have one.
#include "base/ZVResultCode.h"
#include "entities/object/ZVEntity.h"

#include "core/ZVMath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kExact = 0x1p-51;  // 2^-51: doubles equal or zero
constexpr double kTol = 1e-8;       // geometric coincidence and convergence
constexpr double kWalkStep = 0.001;
// Bisection and secant refinements converge long before this; the cap only stops a curve whose
// evaluation is not continuous from looping forever.
constexpr int kMaxRefineRounds = 200;

int Sign(double v) { return ZVMath::CompareToZero(v, kTol); }

// Samples of the walk of BBox and IntersectPlane: from (1, 0.001) in steps of 0.001, moving to the
// next segment's parameter 0 once past 1, while segment + t < count + 1.
template <typename Visit>
int Walk(int count, Visit visit) {
    int seg = 1;
    double t = kWalkStep;
    while (seg + t < count + 1) {
        if (const int rc = visit(seg, t); rc != 0) return rc;
        t += kWalkStep;
        if (t > 1.0) {
            ++seg;
            t = 0.0;
        }
    }
    return 0;
}

}  // namespace

int ZVEntity::Evaluate(bool extendStart, bool extendEnd, int segment, double t, const ZVMatrix* place,
                       ZVCoord* point, ZVCoord* d1, ZVCoord* d2, ZVCoord* d3) const {
    const int rc = LocalEvaluate(extendStart, extendEnd, segment, t, point, d1, d2, d3);
    if (rc != 0 && rc != 76) return rc;
    if (point) {
        ToWorld(*point);
        if (place) place->Multiply(*point);
    }
    for (ZVCoord* d : {d1, d2, d3}) {
        if (!d) continue;
        VectorToWorld(*d);
        if (place) place->VectorMultiply(*d);
    }
    return rc;
}

int ZVEntity::ParentEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                             ZVCoord* d2, ZVCoord* d3) const {
    const int rc = LocalEvaluate(extendStart, extendEnd, segment, t, point, d1, d2, d3);
    if (rc != 0 && rc != 76) return rc;
    if (point) GetMatrix().Multiply(*point);
    for (ZVCoord* d : {d1, d2, d3})
        if (d) GetMatrix().VectorMultiply(*d);
    return rc;
}

// Samples 15 parameters for a start, then runs a Newton iteration on the tangent seen in the view:
// the foot of the pick is where the projected tangent is square to the projected chord. The best
// parameter seen is kept, so a step that overshoots never makes the answer worse than the samples.
int ZVEntity::NearPt(const ZVCoord& pick, bool search, ZVCoord& out, int& segment, double& t, double& dist,
                     bool extendStart, bool extendEnd, const ZVMatrix* view, const ZVMatrix* place) const {
    if (SegmentCount() != 1) return kZVNotSupported;
    if (!CanExtendCurve()) extendStart = extendEnd = false;
    segment = 1;
    double q = t;
    double best = 1.7976931348623157e308;
    if (search) {
        for (int i = 0; i <= 14; ++i) {
            const double ti = i / 14.0;
            ZVCoord p;
            const int rc = Evaluate(extendStart, extendEnd, 1, ti, place, &p);
            if (rc != 0 && rc != 76) return rc;
            const double d2 = ZVMath::DistanceSq(pick, p, view);
            if (std::fabs(d2) <= kExact) {
                t = ti;
                out = p;
                dist = 0.0;
                return 0;
            }
            if (d2 < best) {
                best = d2;
                q = ti;
            }
        }
    }
    if (!(q >= 0.0 && q <= 1.0)) {
        if (!Closed() || !std::isfinite(q)) return kZVBadParameter;
        q -= std::floor(q);
        if (q >= 1.0) q = 0.0;
    }
    ZVCoord target = pick;
    ZVMath::Project(target, view);
    double bestQ = q;
    best = 1.7976931348623157e308;
    double prevQ = q;
    double ahead = -1.7976931348623157e308, behind = 1.7976931348623157e308;
    for (int round = 0; round < 20; ++round) {
        double h = 0.0002;
        ZVCoord before, after;
        if (Evaluate(extendStart, extendEnd, 1, q - 0.0001, place, &before) == 76) h = q + 0.0001;
        if (Evaluate(extendStart, extendEnd, 1, q + 0.0001, place, &after) == 76) h = 1.0 - q + 0.0001;
        ZVMath::Project(before, view);
        ZVMath::Project(after, view);
        ZVCoord p, tan, bend;
        const int rc = Evaluate(extendStart, extendEnd, 1, q, place, &p, &tan, &bend);
        if (rc != 0 && rc != 76) return rc;
        ZVMath::Project(p, view);
        ZVMath::ProjectVector(tan, view);
        ZVMath::ProjectVector(bend, view);
        const double d2 = (p - target).MagnitudeSq();
        if (d2 < best) {
            best = d2;
            bestQ = q;
        }
        const double speed = tan.Magnitude();
        tan.Normalize();
        const double f = tan.Dot(p) - tan.Dot(target);
        if (std::fabs(f) <= 1e-12) break;
        double a = tan.Dot(before) - tan.Dot(after);
        if (std::fabs(a) < 1e-20) a = 1e-20;
        double step = f * h / a;
        // The step above scales f by the speed alone, which is Newton's step only while the pick is
        // close to the curve. Far from a bend (beyond its centre of curvature) the turning of the
        // tangent dominates the slope of f, and that step overshoots to the ends and back for all
        // 20 rounds. The full slope of f adds the bend term; where it is positive (a minimum lies
        // ahead) it gives the step.
        if (speed > 0.0) {
            const double slope = speed + (bend.Dot(p - target) - tan.Dot(bend) * f) / speed;
            if (slope > 0.0) step = -f / slope;
        }
        // Once f has been seen on both sides of 0, a foot lies between; a step that leaves that
        // bracket is replaced by its middle, so a flat stretch of the distance cannot send the
        // iteration back and forth between the ends. (A closed curve wraps, so it has no bracket.)
        (f < 0 ? ahead : behind) = q;
        if (!Closed() && ahead < behind && !(q + step > ahead && q + step < behind))
            step = (ahead + behind) / 2 - q;
        if (std::fabs(step) <= 1e-12 || !std::isfinite(step)) break;
        prevQ = q;
        q += step;
        if (q < 0.0 || q > 1.0) {
            if (Closed()) {
                q -= std::floor(q);
                if (q >= 1.0) q = 0.0;
            }
        }
        if (extendStart && extendEnd) continue;
        if (extendStart) {
            q = std::min(q, 1.0);
        } else {
            if (q < 0.0) q = 0.0;
            if (!extendEnd) q = std::min(q, 1.0);
        }
        if (std::fabs(q - prevQ) <= 1e-12) break;
    }
    t = bestQ;
    Evaluate(extendStart, extendEnd, 1, t, place, &out);
    dist = ZVMath::Distance(pick, out, view);
    return 0;
}

int ZVEntity::PosToParm(const ZVCoord& p, int& segment, double& t) const {
    ZVCoord out;
    int seg = 1;
    double param = 0.0, dist = 0.0;
    const int rc = NearPt(p, true, out, seg, param, dist, false, false, nullptr, nullptr);
    if (rc != 0 && rc != 76) return rc;
    if (std::fabs(dist) > kExact) return kZVBadValue;
    segment = seg;
    t = param;
    return 0;
}

int ZVEntity::EndPts(ZVCoord& start, ZVCoord& end, const ZVMatrix* place) const {
    const int n = SegmentCount();
    if (n < 1) return kZVNotSupported;
    int rc = Evaluate(false, false, 1, 0.0, place, &start);
    if (rc != 0 && rc != 76) return rc;
    rc = Evaluate(false, false, n, 1.0, place, &end);
    return rc == 76 ? 0 : rc;
}

int ZVEntity::EndPts(ZVCoord& start, ZVCoord& end, ZVCoord& startDir, ZVCoord& endDir, const ZVMatrix* place) const {
    const int n = SegmentCount();
    if (n < 1) return kZVNotSupported;
    int rc = Evaluate(false, false, 1, 0.0, place, &start, &startDir);
    if (rc != 0 && rc != 76) return rc;
    rc = Evaluate(false, false, n, 1.0, place, &end, &endDir);
    return rc == 76 ? 0 : rc;
}

int ZVEntity::EndEnt(const ZVCoord& pick, const ZVMatrix& view, ZVCoord& out, int& segment, double& t,
                     const ZVMatrix* place) const {
    ZVCoord s, e;
    if (const int rc = EndPts(s, e, place); rc != 0) return rc;
    segment = 1;
    if (ZVMath::Distance(pick, e, &view) > ZVMath::Distance(pick, s, &view)) {
        out = s;
        t = 0.0;
    } else {
        out = e;
        t = 1.0;
    }
    return 0;
}

int ZVEntity::MidPt(ZVCoord& p, const ZVMatrix* place) const {
    int seg = 1;
    double t = 0.5;
    return MidPt(p, seg, t, place);
}

int ZVEntity::MidPt(ZVCoord& p, int& segment, double& t, const ZVMatrix* place) const {
    if (SegmentCount() != 1) return kZVNotSupported;
    const int rc = Evaluate(false, false, 1, 0.5, place, &p);
    if (rc != 0 && rc != 76) return rc;
    segment = 1;
    t = 0.5;
    return 0;
}

// Newton iteration on the arc length from the start: each round measures the length to the current
// position and moves by the error over the speed there. The best of 15 rounds is kept.
int ZVEntity::Along(double dist, ZVCoord& out, int& segment, double& t, bool extend, const ZVMatrix* place,
                    double length) const {
    const double len = std::fabs(length) > kTol ? length : Length();
    if (len == 0.0 || !std::isfinite(len) || !std::isfinite(dist)) return kZVNotSupported;
    if (std::fabs(dist) > len) {
        if (Closed()) {
            dist = std::fmod(dist, len);
        } else if (!extend) {
            return 71;
        }
        if (dist < 0) dist += len;
        if (dist < 0) dist += len;
    } else if (dist < 0) {
        dist += len;
    }
    const int n = SegmentCount();
    int seg = 1;
    double param = n * dist / len;
    ZVMath::NormalizeSegParam(seg, param, n, extend);
    int bestSeg = seg;
    double bestT = param, bestErr = 1.7976931348623157e308;
    for (int round = 0; round < 15; ++round) {
        double s = 0.0;
        if (const int rc = Length(1, 0.0, seg, param, s, nullptr, nullptr); rc != 0) return rc;
        const double err = std::fabs(dist - s);
        if (err < bestErr) {
            bestErr = err;
            bestSeg = seg;
            bestT = param;
        }
        if (err <= kTol) break;
        ZVCoord d1;
        const int rc = Evaluate(extend, extend, seg, param, nullptr, nullptr, &d1);
        if (rc != 0 && rc != 76) return rc;
        const double speed = d1.Magnitude();
        if (!(speed > 0.0)) break;
        param += (dist - s) / speed;
        ZVMath::NormalizeSegParam(seg, param, n, extend);
    }
    segment = bestSeg;
    t = bestT;
    Evaluate(extend, extend, segment, t, place, &out);
    return 0;
}

int ZVEntity::Length(double& length, const ZVMatrix* place) const {
    return Length(1, 0.0, SegmentCount(), 1.0, length, nullptr, place);
}

double ZVEntity::Length() const {
    double len = 0.0;
    return Length(len, nullptr) == 0 ? len : 0.0;
}

int ZVEntity::SegmentCurve(int n, std::vector<ZVCoord>& points, std::vector<ZVCoord>* dirs,
                           const ZVMatrix* place) const {
    if (n < 1) return kZVBadValue;
    if (SegmentCount() != 1) return kZVNotSupported;
    points.resize(n + 1);
    if (dirs) dirs->resize(n + 1);
    for (int i = 0; i <= n; ++i) {
        const int rc = Evaluate(true, true, 1, static_cast<double>(i) / n, place, &points[i],
                                dirs ? &(*dirs)[i] : nullptr);
        if (rc != 0 && rc != 76) return rc;
    }
    return 0;
}

// The sampled walk finds where the tangent's x (then y) changes sign; a secant on that component
// then homes in on the extreme, which widens the box beyond the samples.
int ZVEntity::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* place) const {
    const int n = SegmentCount();
    if (n < 1) return kZVNotSupported;
    min = ZVCoord(1e10, 1e10, 1e10);
    max = ZVCoord(-1e10, -1e10, -1e10);
    ZVCoord s, e;
    if (const int rc = EndPts(s, e, place); rc != 0) return rc;
    ZVMath::Project(s, view);
    ZVMath::Project(e, view);
    ExtendBBox(s, min, max);
    ExtendBBox(e, min, max);
    auto sample = [&](int seg, double t, ZVCoord& p, ZVCoord& d) {
        const int rc = Evaluate(false, false, seg, t, place, &p, &d);
        ZVMath::Project(p, view);
        ZVMath::ProjectVector(d, view);
        return rc == 76 ? 0 : rc;
    };
    auto refine = [&](int seg, double t, unsigned axis, double x, double prevX) {
        const int signBefore = prevX < 0 ? -1 : 1;
        double step = kWalkStep;
        ZVCoord p, d;
        for (int round = 0; round < kMaxRefineRounds; ++round) {
            step = std::fabs(x / (x - prevX)) * step;
            t += ((x < 0 ? -1 : 1) == signBefore) ? step : -step;
            if (sample(seg, t, p, d) != 0) return;
            prevX = x;
            x = d[axis];
            if (ZVMath::CompareDoubles(x, prevX, kTol) == 0) break;
        }
        ExtendBBox(p, min, max);
    };
    double prev[2] = {0.0, 0.0};
    bool first = true;
    const int rc = Walk(n, [&](int seg, double t) {
        ZVCoord p, d;
        if (const int r = sample(seg, t, p, d); r != 0) return r;
        ExtendBBox(p, min, max);
        for (unsigned axis = 0; axis < 2; ++axis) {
            if (!first && d[axis] * prev[axis] < 0) refine(seg, t, axis, d[axis], prev[axis]);
            prev[axis] = d[axis];
        }
        first = false;
        return 0;
    });
    return rc;
}

std::optional<int> ZVEntity::IntersectBySegments(const ZVEntity&, std::vector<ZVCoord>&, std::vector<int>&,
                                                 std::vector<double>&, std::vector<int>&,
                                                 std::vector<double>&, bool, const ZVMatrix*, const ZVMatrix*,
                                                 const ZVMatrix*) const {
    return std::nullopt;
}

// The walk records each sign change of the height above the plane and bisects it down to 1e-8.
int ZVEntity::IntersectPlane(const ZVMatrix& plane, bool withEnds, std::vector<ZVCoord>& points,
                             std::vector<int>& segments, std::vector<double>& params, int* side) const {
    points.clear();
    segments.clear();
    params.clear();
    const int n = SegmentCount();
    if (n < 1) return kZVNotSupported;
    ZVCoord s, e;
    if (const int rc = EndPts(s, e, nullptr); rc != 0) return rc;
    ZVCoord ls = s / plane, le = e / plane;
    double lo = std::min(ls.z(), le.z()), hi = std::max(ls.z(), le.z());
    auto height = [&](int seg, double t, ZVCoord* world) {
        ZVCoord p;
        Evaluate(false, false, seg, t, nullptr, &p);
        if (world) *world = p;
        return (p / plane).z();
    };
    auto crossing = [&](int seg, double t, double prevZ) {
        const int prevSign = prevZ < 0 ? -1 : 1;
        double step = kWalkStep;
        int lastDir = 0;
        ZVCoord world;
        double z = height(seg, t, &world);
        for (int round = 0; round < kMaxRefineRounds && std::fabs(z) > kTol; ++round) {
            const int dir = (z < 0 ? -1 : 1) == prevSign ? 1 : -1;
            if (dir != lastDir) step *= 0.5;
            lastDir = dir;
            t += dir * step;
            z = height(seg, t, &world);
        }
        points.push_back(world);
        segments.push_back(seg);
        params.push_back(t);
    };
    // The start counts as the sample before the first, so a crossing within the first step is seen.
    double prevZ = ls.z();
    Walk(n, [&](int seg, double t) {
        const double z = height(seg, t, nullptr);
        lo = std::min(lo, z);
        hi = std::max(hi, z);
        if (z * prevZ < 0) crossing(seg, t, prevZ);
        prevZ = z;
        return 0;
    });
    if (le.z() * prevZ < 0) crossing(n, 0.999, prevZ);

    const int loSign = Sign(lo), hiSign = Sign(hi);
    bool addEnds = false;
    if (loSign == 0 && hiSign == 0) {
        points.clear();
        segments.clear();
        params.clear();
        if (side) *side = 0;
        return 65;
    }
    if (loSign != 0 && hiSign != 0) {
        addEnds = withEnds;
    } else if (!withEnds) {
        if (!points.empty()) return 0;
        if (side) *side = loSign != 0 ? loSign : hiSign;
        return 65;
    } else {
        addEnds = true;
    }
    if (addEnds) {
        if (std::fabs(ls.z()) <= kTol && (points.empty() || (points.front() - s).Magnitude() > kTol)) {
            points.insert(points.begin(), s);
            segments.insert(segments.begin(), 1);
            params.insert(params.begin(), 0.0);
        }
        if (std::fabs(le.z()) <= kTol && (e - s).Magnitude() > kTol &&
            (points.empty() || (points.back() - e).Magnitude() > kTol)) {
            points.push_back(e);
            segments.push_back(n);
            params.push_back(1.0);
        }
    }
    if (!points.empty()) return 0;
    if (side) *side = Sign(ls.z());
    return 65;
}

// Ray cast towards +x; an edge whose end lies exactly at the ray's height is counted through the
// edge that leaves that vertex, so a vertex on the ray is not counted twice.
bool ZVEntity::InBox(const ZVCoord& p, const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) {
    if (polygon.empty()) return false;
    const ZVCoord q = p / axes;
    double minX = polygon[0].x(), maxX = minX, minY = polygon[0].y(), maxY = minY;
    for (const ZVCoord& v : polygon) {
        minX = std::min(minX, v.x());
        maxX = std::max(maxX, v.x());
        minY = std::min(minY, v.y());
        maxY = std::max(maxY, v.y());
    }
    if (q.x() < minX || q.x() > maxX || q.y() < minY || q.y() > maxY) return false;
    int count = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const ZVCoord& v = polygon[i];
        const ZVCoord& prev = polygon[i == 0 ? polygon.size() - 1 : i - 1];
        if (q.y() == v.y()) continue;
        const bool straddles = (prev.y() < q.y()) != (v.y() < q.y());
        if (prev.y() != q.y() && !straddles) continue;
        const ZVCoord& left = prev.x() <= v.x() ? prev : v;
        const ZVCoord& right = prev.x() <= v.x() ? v : prev;
        if (q.x() > right.x()) continue;
        if (q.x() <= left.x() ||
            std::fabs(left.y() - q.y()) * (right.x() - q.x()) > std::fabs(q.y() - right.y()) * (q.x() - left.x()))
            ++count;
    }
    return count % 2 == 1;
}

bool ZVEntity::InBox(const ZVMatrix&, const std::vector<ZVCoord>&) const { return false; }

int ZVEntity::BoxMove(const ZVMatrix&, const std::vector<ZVCoord>&, const ZVCoord&) { return kZVNotSupported; }

void ExtendBBox(const ZVCoord& p, ZVCoord& min, ZVCoord& max) {
    for (unsigned i = 0; i < 3; ++i) {
        if (p[i] < min[i]) min[i] = p[i];
        if (p[i] > max[i]) max[i] = p[i];
    }
}

void TransformBBox(const ZVCoord& min, const ZVCoord& max, const ZVMatrix& m, ZVCoord& outMin, ZVCoord& outMax) {
    for (int corner = 0; corner < 8; ++corner) {
        ZVCoord p(corner & 1 ? max.x() : min.x(), corner & 2 ? max.y() : min.y(), corner & 4 ? max.z() : min.z());
        m.Multiply(p);
        ExtendBBox(p, outMin, outMax);
    }
}
