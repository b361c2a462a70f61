#include "entities/object/ZVCurvePair.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/object/ZVEntity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double kCoincident = 1e-8;
constexpr double kEqual = 4.440892098500626e-16;  // 2^-51
constexpr double kTiny = 1e-12;
constexpr double kNearlyParallel = 1e-12;  // 1 - cos^2 of the angle between the tangents

// A curve as the solvers see it: its matrix, extension flags and the working plane.
struct Curve {
    const ZVEntity& e;
    const ZVMatrix* m;
    bool extendStart, extendEnd;
    const ZVMatrix* plane;

    // Point and tangent at t as seen in the plane (projected when there is one).
    int At(double t, ZVCoord& p, ZVCoord* d1) const {
        const int r = e.Evaluate(extendStart, extendEnd, 1, t, m, &p, d1);
        ZVMath::Project(p, plane);
        if (d1) ZVMath::ProjectVector(*d1, plane);
        return r;
    }
    // Nearest point to a point of the working plane; t is the guess when !search.
    int Near(const ZVCoord& viewPoint, bool search, double& t, ZVCoord& p, double& dist) const {
        ZVCoord pick = viewPoint;
        if (plane) plane->Multiply(pick);  // back onto the plane in world, where NearPt projects from
        int segment = 1;
        ZVCoord out;
        const int r = e.NearPt(pick, search, out, segment, t, dist, extendStart, extendEnd, plane, m);
        p = out;
        ZVMath::Project(p, plane);
        return r;
    }
};

ZVCoord Unit(ZVCoord v) {
    const double len = v.Magnitude();
    return len > kTiny ? v * (1.0 / len) : ZVCoord(0, 0, 0);
}

bool Ok(int r) { return r == 0 || r == 76; }

// Records a crossing unless one with the same pair of parameters is there already.
void Record(std::vector<ZVCoord>& points, std::vector<double>& pa, std::vector<double>& pb, const ZVCoord& p,
            double ta, double tb) {
    for (std::size_t i = 0; i < pa.size(); ++i)
        if (std::fabs(pa[i] - ta) <= kEqual && std::fabs(pb[i] - tb) <= kEqual) return;
    points.push_back(p);
    pa.push_back(ta);
    pb.push_back(tb);
}

// Points found in the working plane go back to the world for the caller.
ZVCoord ToCaller(ZVCoord p, const ZVMatrix* plane) {
    if (plane) plane->Multiply(p);
    return p;
}

// ---- crossings without the general search: lines and arcs met analytically, any other curve
// against a line by the roots of its side of that line. Each candidate point is then placed on both
// curves by their own nearest-point rules, which keep it within their ends; it counts when both lie
// within kCoincident of it, as the general search's crossings do.

bool IsLine(const ZVEntity& e) { return e.GetMaskType() == ZVMask_Line; }
bool IsArc(const ZVEntity& e) { return e.GetMaskType() == ZVMask_Arc; }

struct LineGeom {
    ZVCoord from, dir;  // dir: end - start
};

struct CircleGeom {
    ZVCoord centre, normal;  // normal of unit length
    double radius;
};

bool LineOf(const ZVEntity& e, LineGeom& g) {
    ZVCoord s, t;
    if (!Ok(e.Evaluate(false, false, 1, 0.0, nullptr, &s)) || !Ok(e.Evaluate(false, false, 1, 1.0, nullptr, &t)))
        return false;
    g = {s, t - s};
    return g.dir.MagnitudeSq() > kTiny * kTiny;
}

// The circle an arc lies on; false when its frame does not carry a true circle into the world.
bool CircleOf(const ZVEntity& e, CircleGeom& g) {
    ZVMatrix net;
    e.GetNetMatrix(net);
    ZVCoord centre(0, 0, 0), normal(0, 0, 1), p0, p1;
    net.Multiply(centre);
    net.VectorMultiply(normal);
    normal = Unit(normal);
    if (normal.MagnitudeSq() == 0.0) return false;
    if (!Ok(e.Evaluate(false, false, 1, 0.0, nullptr, &p0)) || !Ok(e.Evaluate(false, false, 1, 0.5, nullptr, &p1)))
        return false;
    const double r0 = (p0 - centre).Magnitude(), r1 = (p1 - centre).Magnitude();
    if (!(r0 > kTiny) || std::fabs(r0 - r1) > kCoincident * 1e-2 * std::max(1.0, r0)) return false;
    if (std::fabs((p0 - centre).Dot(normal)) > kCoincident || std::fabs((p1 - centre).Dot(normal)) > kCoincident)
        return false;
    g = {centre, normal, r0};
    return true;
}

// Candidate points of two infinite lines; false for parallel lines (left to the general search).
bool LineLine(const LineGeom& a, const LineGeom& b, std::vector<ZVCoord>& out) {
    const ZVCoord w = a.from - b.from;
    const double aa = a.dir.Dot(a.dir), ab = a.dir.Dot(b.dir), bb = b.dir.Dot(b.dir);
    const double den = aa * bb - ab * ab;
    if (!(den > kNearlyParallel * aa * bb)) return false;
    const double ad = a.dir.Dot(w), bd = b.dir.Dot(w);
    const double s = (ab * bd - bb * ad) / den, t = (aa * bd - ab * ad) / den;
    const ZVCoord pa = a.from + a.dir * s, pb = b.from + b.dir * t;
    if ((pa - pb).Magnitude() <= kCoincident) out.push_back((pa + pb) * 0.5);
    return true;
}

// Candidate points of an infinite line and a circle.
void LineCircle(const LineGeom& l, const CircleGeom& c, std::vector<ZVCoord>& out) {
    const double len = l.dir.Magnitude();
    const ZVCoord u = l.dir * (1.0 / len);
    const double across = u.Dot(c.normal), height = (l.from - c.centre).Dot(c.normal);
    if (std::fabs(across) > 1e-12) {
        // Through the circle's plane at one point.
        const ZVCoord p = l.from - u * (height / across);
        if (std::fabs((p - c.centre).Magnitude() - c.radius) <= kCoincident) out.push_back(p);
        return;
    }
    if (std::fabs(height) > kCoincident) return;  // parallel to the plane, off it
    // In the plane: the foot of the centre on the line, then both ways along it.
    const ZVCoord foot = l.from + u * (c.centre - l.from).Dot(u);
    const double gap = (foot - c.centre).Magnitude();
    if (gap > c.radius + kCoincident) return;
    if (gap >= c.radius - kCoincident * 1e-2) {
        out.push_back(foot);  // touching
        return;
    }
    const double half = std::sqrt(c.radius * c.radius - gap * gap);
    out.push_back(foot - u * half);
    out.push_back(foot + u * half);
}

// Candidate points of two circles; false for circles in different planes or on one circle.
bool CircleCircle(const CircleGeom& a, const CircleGeom& b, std::vector<ZVCoord>& out) {
    if (a.normal.Cross(b.normal).Magnitude() > 1e-12) return false;
    if (std::fabs((b.centre - a.centre).Dot(a.normal)) > kCoincident) return true;  // parallel planes apart
    const ZVCoord between = b.centre - a.centre;
    const double d = between.Magnitude();
    if (d <= kCoincident) return std::fabs(a.radius - b.radius) > kCoincident;  // concentric
    if (d > a.radius + b.radius + kCoincident || d < std::fabs(a.radius - b.radius) - kCoincident) return true;
    const ZVCoord x = between * (1.0 / d), y = a.normal.Cross(x);
    const double along = (d * d + a.radius * a.radius - b.radius * b.radius) / (2.0 * d);
    const double h2 = a.radius * a.radius - along * along;
    if (h2 <= (kCoincident * 1e-2) * (kCoincident * 1e-2) * 4.0 * a.radius * a.radius ||
        h2 <= 0.0) {
        out.push_back(a.centre + x * along);  // touching
        return true;
    }
    const double h = std::sqrt(h2);
    out.push_back(a.centre + x * along - y * h);
    out.push_back(a.centre + x * along + y * h);
    return true;
}

// Candidate points of a one-segment curve and an infinite line: the curve is sampled like the
// general search (20 samples) for changes of side, each refined on the curve alone; samples on the
// line count as found.
void CurveLine(const ZVEntity& curve, const LineGeom& l, std::vector<ZVCoord>& out, std::vector<double>& params) {
    const ZVCoord u = Unit(l.dir);
    constexpr int kSteps = 19;
    ZVCoord pts[kSteps + 1];
    for (int k = 0; k <= kSteps; ++k) {
        const double t = k == kSteps ? 1.0 : static_cast<double>(k) / kSteps;
        if (!Ok(curve.Evaluate(false, false, 1, t, nullptr, &pts[k]))) return;
    }
    // Sides are read across the line in the plane it spans with the curve's farthest sample.
    ZVCoord normal(0, 0, 0);
    double widest = 0.0;
    for (const ZVCoord& p : pts) {
        const ZVCoord c = u.Cross(p - l.from);
        if (c.MagnitudeSq() > widest) {
            widest = c.MagnitudeSq();
            normal = c;
        }
    }
    if (!(widest > kCoincident * kCoincident)) return;  // the curve lies on the line
    normal = Unit(normal);
    auto side = [&](const ZVCoord& p) { return u.Cross(p - l.from).Dot(normal); };
    auto gap = [&](const ZVCoord& p) {
        const ZVCoord w = p - l.from;
        return (w - u * w.Dot(u)).Magnitude();
    };
    auto param = [](int k) { return k == kSteps ? 1.0 : static_cast<double>(k) / kSteps; };
    for (int k = 0; k <= kSteps; ++k)
        if (gap(pts[k]) <= kCoincident) {
            out.push_back(pts[k]);
            params.push_back(param(k));
        }
    for (int k = 0; k < kSteps; ++k) {
        if (gap(pts[k]) <= kCoincident || gap(pts[k + 1]) <= kCoincident) continue;
        double lo = param(k), hi = param(k + 1);
        double flo = side(pts[k]), fhi = side(pts[k + 1]);
        if (!(flo * fhi < 0.0)) continue;
        // Regula falsi with the Illinois halving, bisecting when a step makes no headway.
        ZVCoord p = pts[k];
        double t = lo;
        int keptSide = 0;
        for (int round = 0; round < 100 && hi - lo > 1e-16; ++round) {
            t = (lo * fhi - hi * flo) / (fhi - flo);
            if (!(t > lo && t < hi)) t = 0.5 * (lo + hi);
            if (!Ok(curve.Evaluate(false, false, 1, t, nullptr, &p))) return;
            const double f = side(p);
            if (f == 0.0 || gap(p) <= kCoincident * 1e-3) break;
            if ((f < 0.0) == (flo < 0.0)) {
                lo = t;
                flo = f;
                if (keptSide == -1) fhi *= 0.5;
                keptSide = -1;
            } else {
                hi = t;
                fhi = f;
                if (keptSide == 1) flo *= 0.5;
                keptSide = 1;
            }
        }
        if (gap(p) <= kCoincident) {
            out.push_back(p);
            params.push_back(t);
        }
    }
}

// Every crossing of a and b without the general search, or null when the pair needs it.
std::optional<int> DirectCrossings(const ZVEntity& a, const ZVEntity& b, std::vector<ZVCoord>& points,
                                   std::vector<double>& paramsA, std::vector<double>& paramsB) {
    if (a.SegmentCount() != 1 || b.SegmentCount() != 1) return std::nullopt;
    const bool lineA = IsLine(a), lineB = IsLine(b), arcA = IsArc(a), arcB = IsArc(b);
    if (!lineA && !lineB && !(arcA && arcB)) return std::nullopt;
    std::vector<ZVCoord> candidates;
    std::vector<double> curveParams;  // a sampled curve's own parameters of the candidates
    LineGeom la{}, lb{};
    CircleGeom ca{}, cb{};
    if (lineA && !LineOf(a, la)) return std::nullopt;
    if (lineB && !LineOf(b, lb)) return std::nullopt;
    if (arcA && !CircleOf(a, ca)) return std::nullopt;
    if (arcB && !CircleOf(b, cb)) return std::nullopt;
    if (lineA && lineB) {
        if (!LineLine(la, lb, candidates)) return std::nullopt;
    } else if (lineA && arcB) {
        LineCircle(la, cb, candidates);
    } else if (arcA && lineB) {
        LineCircle(lb, ca, candidates);
    } else if (arcA && arcB) {
        if (!CircleCircle(ca, cb, candidates)) return std::nullopt;
    } else if (lineB) {
        CurveLine(a, lb, candidates, curveParams);
    } else {
        CurveLine(b, la, candidates, curveParams);
    }
    // The sampled curve's parameters are known: only the line's is looked for.
    const bool knownA = !curveParams.empty() && lineB && !lineA, knownB = !curveParams.empty() && lineA && !lineB;
    struct Found {
        ZVCoord p;
        double ta, tb;
    };
    std::vector<Found> found;
    // A candidate's place on a curve: its own parameter when known, else the curve's nearest point.
    auto place = [](const ZVEntity& e, const ZVCoord& c, bool known, double given, ZVCoord& on, double& t) {
        if (known) {
            t = given;
            return Ok(e.Evaluate(false, false, 1, t, nullptr, &on)) && (on - c).Magnitude() <= kCoincident;
        }
        int segment = 1;
        double d = 0.0;
        return Ok(e.NearPt(c, true, on, segment, t, d, false, false, nullptr, nullptr)) && d <= kCoincident;
    };
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const ZVCoord& c = candidates[i];
        const double given = i < curveParams.size() ? curveParams[i] : 0.0;
        ZVCoord onA, onB;
        double ta = 0.0, tb = 0.0;
        if (!place(a, c, knownA, given, onA, ta) || !place(b, c, knownB, given, onB, tb)) continue;
        if ((onA - onB).Magnitude() > kCoincident) continue;
        found.push_back({onA, ta, tb});
    }
    std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.ta < y.ta; });
    for (const Found& f : found) Record(points, paramsA, paramsB, f.p, f.ta, f.tb);
    return 0;
}

}  // namespace

int ZVCurvePair::MinDistIterate(const ZVEntity& a, const ZVEntity& b, double& dist, ZVCoord& pa, double& ta,
                                ZVCoord& pb, double& tb, double lo, double hi, int options, const ZVMatrix* plane,
                                const ZVMatrix* ma, const ZVMatrix* mb) {
    const Curve A{a, ma, (options & kExtendStartA) != 0, (options & kExtendEndA) != 0, plane};
    const Curve B{b, mb, (options & kExtendStartB) != 0, (options & kExtendEndB) != 0, plane};
    double bestSq = dist * dist;
    if (!(dist < std::numeric_limits<double>::max())) bestSq = std::numeric_limits<double>::max();
    double sa = ta, sb = tb;
    const bool closedA = a.Closed();
    for (int round = 0; round < 50; ++round) {
        if (closedA) {
            for (int i = 0; i < 2 && sa > hi && sa > 1.0; ++i) sa -= 1.0;
            for (int i = 0; i < 2 && sa < lo && sa < 0.0; ++i) sa += 1.0;
        }
        sa = std::clamp(sa, lo, hi);
        ZVCoord PA, TA, PB, TB;
        if (!Ok(A.At(sa, PA, &TA)) || !Ok(B.At(sb, PB, &TB))) break;
        const double dSq = (PA - PB).MagnitudeSq();
        if (dSq < bestSq) {
            bestSq = dSq;
            dist = std::sqrt(dSq);
            pa = ToCaller(PA, plane);
            pb = ToCaller(PB, plane);
            ta = sa;
            tb = sb;
        }
        if (std::sqrt(bestSq) <= kCoincident) break;
        const ZVCoord uA = Unit(TA), uB = Unit(TB);
        const double c = uA.Dot(uB);
        const ZVCoord w = PA - PB;
        const double m = -uA.Dot(w), o = -uB.Dot(w);
        if (m == 0.0 && o == 0.0) break;  // the gap is square to both tangents: a nearest pair
        // The nearest pair of the two tangent lines, taken back onto the curves. Near parallel
        // tangents put that pair far off, and the step then overshoots: when it does not bring the
        // curves nearer, alternate the curves' own nearest points instead, which always does.
        bool stepped = false;
        if (1.0 - c * c >= kNearlyParallel) {
            const double den = 1.0 - c * c;
            const ZVCoord movedA = PA + uA * ((m - o * c) / den);
            const ZVCoord movedB = PB + uB * ((m * c - o) / den);
            ZVCoord qa, qb;
            double na = sa, nb = sb, d = 0.0;
            if (Ok(A.Near(movedA, false, na, qa, d)) && Ok(B.Near(movedB, false, nb, qb, d))) {
                na = std::clamp(na, lo, hi);
                if (Ok(A.At(na, qa, nullptr)) && (qa - qb).MagnitudeSq() < dSq) {
                    sa = na;
                    sb = nb;
                    stepped = true;
                }
            }
        }
        if (!stepped) {
            ZVCoord qb, qa;
            double d = 0.0;
            if (!Ok(B.Near(PA, false, sb, qb, d)) || !Ok(A.Near(qb, false, sa, qa, d))) break;
        }
    }
    return 0;
}

int ZVCurvePair::FindCurveIntersections(const ZVEntity& a, const ZVEntity& b, std::vector<ZVCoord>& points,
                                        std::vector<double>& paramsA, std::vector<double>& paramsB, int options,
                                        bool all, double target, ZVCoord& pa, ZVCoord& pb, double& ta, double& tb,
                                        double& dist, const ZVMatrix* plane, const ZVMatrix* ma,
                                        const ZVMatrix* mb) {
    if (a.SegmentCount() != 1 || b.SegmentCount() != 1) return kZVNotSupported;
    const Curve A{a, ma, (options & kExtendStartA) != 0, (options & kExtendEndA) != 0, plane};
    const Curve B{b, mb, (options & kExtendStartB) != 0, (options & kExtendEndB) != 0, plane};
    const std::size_t firstNew = paramsA.size();
    double best = std::numeric_limits<double>::max();
    auto keepBest = [&](const ZVCoord& PA, double sa, const ZVCoord& PB, double sb, double d) {
        if (d < best) {
            best = d;
            pa = ToCaller(PA, plane);
            pb = ToCaller(PB, plane);
            ta = sa;
            tb = sb;
        }
    };
    auto reachedTarget = [&]() {
        for (std::size_t i = firstNew; i < paramsA.size(); ++i)
            if (paramsA[i] >= target) return true;
        return false;
    };
    // The side of A's point against B: B's tangent crossed with the gap. Compared between samples
    // through their dot product, so that it also works for curves lying in any plane of space.
    struct Sample {
        double ta, tb;
        ZVCoord side;
        bool valid;
    };
    auto sample = [&](double sa, double guessB, Sample& s) -> bool {
        ZVCoord PA, PB, TB;
        if (!Ok(A.At(sa, PA, nullptr))) return false;
        double sb = guessB, d = 0.0;
        if (!Ok(B.Near(PA, true, sb, PB, d))) return false;
        (void)B.At(sb, PB, &TB);
        d = (PA - PB).Magnitude();
        keepBest(PA, sa, PB, sb, d);
        s = {sa, sb, TB.Cross(PA - PB), d > kCoincident};
        if (d <= kCoincident) Record(points, paramsA, paramsB, ToCaller(PA, plane), sa, sb);
        return true;
    };
    Sample prev{};
    if (!sample(0.0, 0.0, prev)) return 0;
    if (!all && reachedTarget()) {
        dist = 0.0;
        return 0;
    }
    for (int k = 1; k <= 19; ++k) {
        const double t = k == 19 ? 1.0 : k / 19.0;
        Sample cur{};
        if (!sample(t, prev.tb, cur)) break;
        if (cur.valid && prev.valid && cur.side.Dot(prev.side) < 0.0) {
            double d = std::numeric_limits<double>::max();
            ZVCoord qa, qb;
            double sa = 0.5 * (prev.ta + t), sb = 0.5 * (prev.tb + cur.tb);
            MinDistIterate(a, b, d, qa, sa, qb, sb, prev.ta, t, options, plane, ma, mb);
            if (d <= kCoincident) {
                Record(points, paramsA, paramsB, qa, sa, sb);
                if (d < best) {
                    best = d;
                    pa = qa;
                    pb = qb;
                    ta = sa;
                    tb = sb;
                }
            }
        }
        prev = cur;
        if (!all && reachedTarget()) break;
    }
    const std::size_t found = paramsA.size() - firstNew;
    if (found > 0) {
        std::size_t pick = firstNew;
        for (std::size_t i = firstNew + 1; i < paramsA.size(); ++i)
            if (std::fabs(paramsA[i] - target) < std::fabs(paramsA[pick] - target)) pick = i;
        pa = points[pick];
        ta = paramsA[pick];
        tb = paramsB[pick];
        ZVCoord q;
        (void)b.Evaluate(B.extendStart, B.extendEnd, 1, tb, mb, &q);
        pb = q;
        dist = 0.0;
    } else {
        dist = best;
    }
    return 0;
}

int ZVCurvePair::IntersectCurves(const ZVEntity& a, const ZVEntity& b, std::vector<ZVCoord>& points,
                                 std::vector<double>& paramsA, std::vector<double>& paramsB, int options,
                                 const ZVMatrix* plane, const ZVMatrix* ma, const ZVMatrix* mb) {
    ZVCoord pa, pb;
    double ta = 0.0, tb = 0.0, dist = 0.0;
    const std::size_t before = points.size();
    if (options == 0 && !plane && !ma && !mb)
        if (const std::optional<int> direct = DirectCrossings(a, b, points, paramsA, paramsB))
            return *direct != 0 ? *direct : (points.size() > before ? 0 : 65);
    const int r = FindCurveIntersections(a, b, points, paramsA, paramsB, options, true, 0.0, pa, pb, ta, tb, dist,
                                         plane, ma, mb);
    if (r != 0) return r;
    return points.size() > before ? 0 : 65;
}

int ZVCurvePair::MinDistCurves(const ZVEntity& a, const ZVEntity& b, double& dist, ZVCoord& pa, double& ta,
                               ZVCoord& pb, double& tb, int options, const ZVMatrix* plane, const ZVMatrix* ma,
                               const ZVMatrix* mb) {
    if (a.SegmentCount() != 1 || b.SegmentCount() != 1) return kZVNotSupported;
    const Curve A{a, ma, (options & kExtendStartA) != 0, (options & kExtendEndA) != 0, plane};
    const Curve B{b, mb, (options & kExtendStartB) != 0, (options & kExtendEndB) != 0, plane};
    const double start = ta;
    ZVCoord PA, PB;
    double d = 0.0;
    if (!Ok(A.At(ta, PA, nullptr)) || !Ok(B.Near(PA, true, tb, PB, d))) return 0;
    dist = d;
    pa = ToCaller(PA, plane);
    pb = ToCaller(PB, plane);
    if (dist <= kCoincident) return 0;
    if (Ok(A.Near(PB, false, ta, PA, d)) && d < dist) {
        dist = d;
        pa = ToCaller(PA, plane);
    }
    if (dist <= kCoincident) return 0;
    MinDistIterate(a, b, dist, pa, ta, pb, tb, ta - 0.25, ta + 0.25, options, plane, ma, mb);
    if (dist <= kCoincident) return 0;
    std::vector<ZVCoord> points;
    std::vector<double> sa, sb;
    ZVCoord qa, qb;
    double ua = 0.0, ub = 0.0, dq = 0.0;
    (void)FindCurveIntersections(a, b, points, sa, sb, options, false, start, qa, qb, ua, ub, dq, plane, ma, mb);
    if (!points.empty()) {
        dist = 0.0;
        pa = qa;
        pb = qb;
        ta = ua;
        tb = ub;
        return 0;
    }
    const bool openEnds = (options & (kExtendStartA | kExtendEndA)) == 0;
    if (openEnds && (std::fabs(ta) <= kEqual || std::fabs(ta - 1.0) <= kEqual)) return 0;
    return MinDistBySampling(a, b, dist, pa, ta, pb, tb, options, plane, ma, mb);
}

int ZVCurvePair::MinDistBySampling(const ZVEntity& a, const ZVEntity& b, double& dist, ZVCoord& pa, double& ta,
                                   ZVCoord& pb, double& tb, int options, const ZVMatrix* plane, const ZVMatrix* ma,
                                   const ZVMatrix* mb) {
    const Curve A{a, ma, (options & kExtendStartA) != 0, (options & kExtendEndA) != 0, plane};
    const Curve B{b, mb, (options & kExtendStartB) != 0, (options & kExtendEndB) != 0, plane};
    const double lo = std::max(ta - 0.05, 0.0), hi = std::min(ta + 0.05, 1.0);
    ZVCoord PA, PB;
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i <= 20; ++i) {
        const double t = lo + i * (hi - lo) / 20.0;
        ZVCoord p, q;
        double u = tb, d = 0.0;
        if (!Ok(A.At(t, p, nullptr)) || !Ok(B.Near(p, true, u, q, d))) continue;
        if (d < best) {
            best = d;
            PA = p;
            PB = q;
            ta = t;
            tb = u;
        }
    }
    if (best == std::numeric_limits<double>::max()) return 0;
    for (int i = 0; i < 15; ++i) {
        double d = 0.0;
        if (!Ok(A.Near(PB, false, ta, PA, d)) || !Ok(B.Near(PA, false, tb, PB, d))) break;
        const bool settled = std::fabs(d - best) <= kCoincident;
        best = d;
        if (settled) break;
    }
    dist = best;
    pa = ToCaller(PA, plane);
    pb = ToCaller(PB, plane);
    return 0;
}

int ZVCurvePair::IntersectLineCurveIterate(const ZVCoord& start, const ZVCoord& u, const ZVEntity& curve, double& t,
                                           double& s, double lo, double hi, const ZVMatrix* plane,
                                           const ZVMatrix* m) {
    const Curve C{curve, m, false, false, plane};
    for (int round = 0; round < 50; ++round) {
        t = std::clamp(t, lo, hi);
        ZVCoord P, T;
        if (!Ok(C.At(t, P, &T))) return 65;
        const ZVCoord Q = start + u * s;
        if ((P - Q).Magnitude() <= kCoincident) return 0;
        const ZVCoord f = Unit(T), &g = u;
        const ZVCoord w = P - Q;
        const double A = -w.Dot(f), B = -w.Dot(g);
        if (A != 0.0 || B != 0.0) {
            const double fg = f.Dot(g);
            double c = g.MagnitudeSq() * f.MagnitudeSq() - fg * fg;
            if (c < kTiny) c = kTiny;
            const ZVCoord moved = P + f * ((A * g.MagnitudeSq() - B * fg) / c);
            ZVCoord scratch;
            double d = 0.0;
            if (!Ok(C.Near(moved, false, t, scratch, d))) return 65;
            ZVCoord foot;
            double unitT = 0.0;
            (void)ZVMath::MinDist(moved, start, start + u, unitT, foot, d, true, nullptr);
            s = unitT;  // u has unit length, so the segment parameter is the distance
        } else {
            if (T.MagnitudeSq() > kTiny * kTiny) t += w.Dot(T) / T.MagnitudeSq();
            s -= w.Dot(g);
        }
    }
    return 65;
}

int ZVCurvePair::IntersectLineCurve(const ZVCoord& a, const ZVCoord& b, const ZVEntity& curve,
                                    std::vector<double>& params, const ZVMatrix* plane, const ZVMatrix* m) {
    params.clear();
    if (curve.SegmentCount() != 1) return kZVNotSupported;
    ZVCoord pa = a, pb = b;
    ZVMath::Project(pa, plane);
    ZVMath::Project(pb, plane);
    const double length = (pb - pa).Magnitude();
    if (!(length > kTiny)) return kZVInvalid;
    const ZVCoord u = (pb - pa) * (1.0 / length);
    const Curve C{curve, m, false, false, plane};
    struct Side {
        double t, s;
        ZVCoord cross;
        bool valid;
    };
    auto at = [&](double t, Side& out) -> bool {
        ZVCoord P;
        if (!Ok(C.At(t, P, nullptr))) return false;
        const double s = (P - pa).Dot(u);
        const ZVCoord gap = P - (pa + u * s);
        out = {t, s, u.Cross(gap), gap.Magnitude() > kCoincident};
        if (!out.valid) params.push_back(s / length);
        return true;
    };
    Side prev{};
    if (!at(0.0, prev)) return 0;
    const double step = 1.0 / 19.0;
    double t = 2.0 * step;
    while (true) {
        const double here = std::min(t, 1.0);
        Side cur{};
        if (!at(here, cur)) break;
        double next = here + step;
        if (cur.valid && prev.valid && cur.cross.Dot(prev.cross) < 0.0) {
            double tc = 0.5 * (prev.t + here), sc = 0.5 * (prev.s + cur.s);
            if (IntersectLineCurveIterate(pa, u, curve, tc, sc, prev.t, here, plane, m) == 0) {
                params.push_back(sc / length);
                next = tc + step;
            }
        }
        prev = cur;
        if (here >= 1.0) break;
        t = next;
    }
    return 0;
}
