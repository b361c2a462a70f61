// ZVMath: projections, distances, nearest points and intersections of plain points and segments.
#include <cmath>

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"

void ZVMath::Project(ZVCoord& p, const ZVMatrix* m) {
    if (!m) return;
    m->Divide(p);
    p.z(0.0);
}

void ZVMath::ProjectVector(ZVCoord& v, const ZVMatrix* m) {
    if (!m) return;
    m->VectorDivide(v);
    v.z(0.0);
}

double ZVMath::Distance(const ZVCoord& a, const ZVCoord& b, const ZVMatrix* m) {
    return std::sqrt(DistanceSq(a, b, m));
}

double ZVMath::DistanceSq(const ZVCoord& a, const ZVCoord& b, const ZVMatrix* m) {
    // Projects copies, so the caller's points keep their coordinates.
    ZVCoord pa = a, pb = b;
    Project(pa, m);
    Project(pb, m);
    return (pa - pb).MagnitudeSq();
}

void ZVMath::NormalizeSegParam(int& segment, double& t, int count, bool allowOutside) {
    // Segment 3 with t = -1.25 becomes segment 2 with -0.25, then segment 1 with 0.75. A t of
    // exactly 0 or 1 stays in its segment.
    while (t < 0) {
        if (segment >= 2) {
            t += 1;
            --segment;
        } else {
            if (!allowOutside) t = 0;
            break;
        }
    }
    while (t > 1) {
        if (segment < count) {
            t -= 1;
            ++segment;
        } else {
            if (!allowOutside) t = 1;
            break;
        }
    }
}

int ZVMath::BuildSegList(int first, int last, int start, std::vector<int>& list) {
    if (first > last || start < first || start > last) return -1;
    list.clear();
    // Widened before subtracting, since last - first can overflow an int.
    list.reserve(static_cast<std::size_t>(static_cast<long long>(last) - first + 1));
    list.push_back(start);
    if (start > first) list.push_back(start - 1);
    // For segments 1 to 6 and start 4 the list is 4, 3, 5, 6, 2, 1. The segment just below start
    // is already in, so the descending loop begins at start - 2.
    for (int s = start + 1; s <= last; ++s) list.push_back(s);
    for (int s = start - 2; s >= first; --s) list.push_back(s);
    return 0;
}

int ZVMath::MinDist(const ZVCoord& p, const ZVCoord& a, const ZVCoord& b, double& t, ZVCoord& q, double& dist,
                    bool unbounded, const ZVMatrix* m) {
    ZVCoord pp = p, pa = a, pb = b;
    Project(pp, m);
    Project(pa, m);
    Project(pb, m);
    const ZVCoord ab = pb - pa;
    const double lenSq = ab.MagnitudeSq();
    // A zero-length segment, which may also be one seen end-on through m, takes t = 0 and so
    // avoids the division; q is then a.
    t = CompareToZero(lenSq) == 0 ? 0.0 : (pp - pa).Dot(ab) / lenSq;
    int result = 0;
    if (!unbounded) {
        if (t < 0)
            t = 0, result = 76;
        else if (t > 1)
            t = 1, result = 76;
    }
    // t was found in the flattened frame but is applied to the original ends, so q lies on the
    // segment in space while dist is the distance as seen through m. For a (0,0), b (10,0), p
    // (12,3), t is 1.2, clamped to 1, and q is b.
    q = a + (b - a) * t;
    dist = Distance(q, p, m);
    return result;
}

namespace {

// Parallel segments: compare their extents along a-b. An overlap pairs an end of a-b with its foot on
// the line c-d; otherwise the facing ends are paired. Measured along the segments' own direction, so
// that segments parallel to any axis (not only in the XY plane) are answered.
int ParallelMinDist(const ZVCoord& a, const ZVCoord& b, const ZVCoord& c, const ZVCoord& d, double& t1,
                    double& t2, ZVCoord& p1, ZVCoord& p2, double& dist, const ZVMatrix* m) {
    ZVCoord pa = a, pb = b, pc = c, pd = d;
    ZVMath::Project(pa, m);
    ZVMath::Project(pb, m);
    ZVMath::Project(pc, m);
    ZVMath::Project(pd, m);
    // e points from b to a, so the position of a along it is never below that of b.
    ZVCoord e = pa - pb;
    if (ZVMath::CompareToZero(e.Magnitude()) == 0) e = ZVCoord(1, 0, 0);
    e.Normalize();
    const double sa = pa.Dot(e), sb = pb.Dot(e), sc = pc.Dot(e), sd = pd.Dot(e);
    const double cdLow = std::fmin(sc, sd), cdHigh = std::fmax(sc, sd);
    const double abLow = std::fmin(sa, sb), abHigh = std::fmax(sa, sb);
    if (abLow <= cdHigh && cdLow <= abHigh) {
        const bool aInside = sa >= cdLow && sa <= cdHigh;
        t1 = aInside ? 0.0 : 1.0;
        p1 = aInside ? a : b;
        ZVMath::MinDist(p1, c, d, t2, p2, dist, true, m);
    } else {
        // a-b lies entirely above or below c-d along e: pair its near end with c-d's near end.
        const bool abAbove = abLow > cdHigh;
        // With a 0, b 2, c 5, d 9 along x, e points to -x, so a-b counts as above; b and c are the
        // facing ends.
        const bool aNear = abAbove ? sa <= sb : sa >= sb;
        const bool cNear = abAbove ? sc >= sd : sc <= sd;
        t1 = aNear ? 0.0 : 1.0;
        p1 = aNear ? a : b;
        t2 = cNear ? 0.0 : 1.0;
        p2 = cNear ? c : d;
        dist = ZVMath::Distance(p1, p2, m);
    }
    return 0;
}

}  // namespace

int ZVMath::MinDist(const ZVCoord& a, const ZVCoord& b, const ZVCoord& c, const ZVCoord& d, double& t1,
                    double& t2, ZVCoord& p1, ZVCoord& p2, double& dist, int flags, const ZVMatrix* m) {
    ZVCoord pa = a, pb = b, pc = c, pd = d;
    Project(pa, m);
    Project(pb, m);
    Project(pc, m);
    Project(pd, m);
    const ZVCoord u = pb - pa, v = pd - pc;
    ZVCoord n = u.Cross(v);
    // The division below needs a usable common normal. The negated comparison sends NaN to the
    // parallel case as well.
    if (!(n.Magnitude() > 1e-12)) return ParallelMinDist(a, b, c, d, t1, t2, p1, p2, dist, m);
    ZVCoord w1 = u.Cross(n), w2 = v.Cross(n);
    if (!(w1.Magnitude() > 1e-12) || !(w2.Magnitude() > 1e-12))
        return ParallelMinDist(a, b, c, d, t1, t2, p1, p2, dist, m);
    n.Normalize();
    w1.Normalize();
    w2.Normalize();
    // w1 is perpendicular to both u and the common normal, so the dot product removes t1 and the
    // gap between the lines and leaves t2 alone; w2 does the same for t1. For a (0,0), b (10,0), c
    // (4,-2), d (4,2) this gives t2 = 0.5 and t1 = 0.4.
    t2 = (pa - pc).Dot(w1) / v.Dot(w1);
    t1 = (pd - pa).Dot(w2) / u.Dot(w2);
    p1 = a + (b - a) * t1;
    p2 = c + (d - c) * t2;
    dist = Distance(p1, p2, m);
    // Leaves before any clamping; Intersect relies on this to get the lines' own parameters and
    // result 0.
    if (flags == kInfiniteLines) return 0;

    // An end may be overrun only if its flag is set: with kBeyondB alone, t1 = 1.3 stands but t1 =
    // -0.2 is clamped to a.
    const bool out1 = (t1 < 0 && !(flags & kBeforeA)) || (t1 > 1 && !(flags & kBeyondB));
    const bool out2 = (t2 < 0 && !(flags & kBeforeC)) || (t2 > 1 && !(flags & kBeyondD));
    if (!out1 && !out2) return 0;
    if (out1) {
        t1 = t1 < 0 ? 0.0 : 1.0;
        p1 = t1 == 0.0 ? a : b;
    }
    if (out2) {
        t2 = t2 < 0 ? 0.0 : 1.0;
        p2 = t2 == 0.0 ? c : d;
    }
    // Clamping one point makes the other one stale, because it was the partner of the unclamped
    // point. It is searched again from the clamped end, within its own segment, and dist is
    // renewed with it.
    if (out1 && !out2) {
        MinDist(p1, c, d, t2, p2, dist, false, m);
    } else if (out2 && !out1) {
        MinDist(p2, a, b, t1, p1, dist, false, m);
    } else {
        // Both clamped: drop each end onto the other segment and keep the nearer pair.
        double tOnCd = 0, distA = 0, tOnAb = 0, distB = 0;
        ZVCoord footOnCd, footOnAb;
        MinDist(p1, c, d, tOnCd, footOnCd, distA, false, m);
        MinDist(p2, a, b, tOnAb, footOnAb, distB, false, m);
        // Only the losing side is replaced, so t1, p1, t2, p2 and dist describe one pair. A tie
        // keeps the clamped end of a-b.
        if (distA <= distB) {
            t2 = tOnCd, p2 = footOnCd, dist = distA;
        } else {
            t1 = tOnAb, p1 = footOnAb, dist = distB;
        }
    }
    return 76;
}

int ZVMath::Intersect(const ZVCoord& a, const ZVCoord& b, const ZVCoord& c, const ZVCoord& d, ZVCoord& p,
                      double* t1, double* t2, const ZVMatrix* m) {
    double s1 = 0, s2 = 0, dist = 0;
    ZVCoord p1, p2;
    const int result = MinDist(a, b, c, d, s1, s2, p1, p2, dist, kInfiniteLines, m);
    if (result != 0) return result;
    // Through a matrix this is the gap as seen, so lines at different depths can meet; p then has
    // the depth of a-b. On 65 neither p nor the parameters are written.
    if (!(std::fabs(dist) <= 1e-8)) return 65;
    p = p1;
    if (t1) *t1 = s1;
    if (t2) *t2 = s2;
    return 0;
}

int ZVMath::Intersect(const ZVMatrix& m, const ZVCoord& a, const ZVCoord& b, ZVCoord& p) {
    ZVCoord dir = b - a;
    // Unit length makes the 1e-12 test below depend on the slope against the plane, not on how far
    // apart a and b are.
    dir.Normalize();
    ZVCoord localA = a, localDir = dir;
    m.Divide(localA);
    m.VectorDivide(localDir);
    // !(>) also refuses a NaN direction.
    if (!(std::fabs(localDir.z()) > 1e-12) || !std::isfinite(localA.z())) return kZVInvalid;
    // The step along the line that brings local z to 0: a start at z = 6 with direction z = -0.6
    // needs s = 10.
    const double s = -localA.z() / localDir.z();
    ZVCoord local = localA + localDir * s;
    // Clears the rounding left in z, so that the point is on the plane before it goes back to
    // world.
    local.z(0.0);
    m.Multiply(local);
    p = local;
    return 0;
}

// ---- Modeller-position helpers: plain doubles, as the modeller computes them ----

namespace {
struct V3 {
    double x, y, z;
};
V3 Sub(const ZVCoord& a, const ZVCoord& b) {
    return {a.x() - b.x(), a.y() - b.y(), a.z() - b.z()};
}
double Dot(const V3& a, const V3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Len(const V3& a) {
    return std::sqrt(Dot(a, a));
}
V3 Cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 Scale(const V3& a, double f) {
    return {a.x * f, a.y * f, a.z * f};
}
V3 Add(const V3& a, const V3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 Of(const ZVCoord& a) {
    return {a.x(), a.y(), a.z()};
}
// Uses the setters, so that results are handed back as computed, without snapping.
ZVCoord Raw(const V3& a) {
    ZVCoord c;
    c.x(a.x), c.y(a.y), c.z(a.z);
    return c;
}

// Signed angle from unit vector u to unit vector w about n, in (-PI, PI].
double AngleAbout(const V3& u, const V3& w, const V3& n) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN;
    // hence the clamp. Of n only the side it points to matters, not its length.
    const double ang = std::acos(std::fmax(-1.0, std::fmin(1.0, Dot(u, w))));
    return Dot(Cross(u, w), n) < 0 ? -ang : ang;
}
}  // namespace

double ZVMath::SegmentDistance(const ZVCoord& a, const ZVCoord& b, const ZVCoord& p, double& t) {
    const V3 ab = Sub(b, a), ap = Sub(p, a);
    const double len = Len(ab);
    if (len <= 1e-14) {
        t = 0.0;
        return Len(ap);
    }
    const V3 u = Scale(ab, 1 / len);
    const V3 af = Scale(u, Dot(ap, u));  // foot f relative to a
    const double fa = Len(af);
    const double fb = Len(Sub(Raw(af), Raw(ab)));
    t = fa / len;
    // fa is a length and has no sign. A foot half a length behind a has fb = 1.5 len, so t turns
    // to -0.5; one half a length beyond b has fb = 0.5 len and t stays 1.5.
    if (fb > len && len > fa) t = -t;
    return Len(Sub(p, Raw(Add(Of(a), af))));
}

double ZVMath::ArcDistance(const ZVCoord& start, const ZVCoord& end, const ZVCoord& centre,
                           const ZVCoord& normal, const ZVCoord& p, double& pAngle, double& sweep) {
    const V3 cs = Sub(start, centre);
    const double r = Len(cs);
    if (r < 1e-14) {
        pAngle = sweep = 0.0;
        return Len(Sub(p, centre));
    }
    const V3 n = Of(normal);
    const V3 u = Scale(cs, 1 / r);
    const V3 ce = Sub(end, centre);
    const double ceLen = Len(ce);
    sweep = ceLen > 0 ? AngleAbout(u, Scale(ce, 1 / ceLen), n) : 0.0;
    // A clockwise quarter, -PI/2, becomes 3*PI/2, and coinciding ends give 0, which becomes the
    // full circle.
    if (sweep <= 0) sweep += PI2_0;
    const V3 cp = Sub(p, centre);
    const double d = Len(cp);
    if (d < 1e-14) {
        pAngle = 0.0;
        // From the centre no direction is nearer than another, so the angle is set to 0 and the
        // distance is the radius.
        return r;
    }
    pAngle = AngleAbout(u, Scale(cp, 1 / d), n);
    if (pAngle < 0) pAngle += PI2_0;
    // f lies at radius r on the ray from the centre through p, whether or not the arc reaches that
    // far; a caller can compare pAngle with sweep to find out.
    const V3 f = Add(Of(centre), Scale(cp, r / d));
    return Len(Sub(p, Raw(f)));
}

ZVCoord ZVMath::ProjectToPlane(const ZVCoord& q, const ZVCoord& n, const ZVCoord& p) {
    const V3 nv = Of(n);
    const double len = Len(nv);
    if (!(len > 0)) return p;
    const V3 unit = Scale(nv, 1 / len);
    // Removes p's signed height above the plane: for q (0,0,1), n (0,0,2), p (3,4,6) the height is
    // 5 and the result (3,4,1).
    return Raw(Add(Of(p), Scale(unit, -Dot(Sub(p, q), unit))));
}

ZVCoord ZVMath::ArcEval(const ZVCoord& start, const ZVCoord& centre, const ZVCoord& n, double angle) {
    const V3 cs = Sub(start, centre);
    const double r = Len(cs);
    const V3 u = r > 0 ? Scale(cs, 1 / r) : V3{0, 0, 0};
    const double nLen = Len(Of(n));
    const V3 nu = nLen > 0 ? Scale(Of(n), 1 / nLen) : V3{0, 0, 0};
    // v is u turned a quarter counter-clockwise about n, which holds only if n is perpendicular to
    // the radius. With start (2,0,0), centre at 0, n along z and angle PI/2, the result is (0,2,0)
    // up to rounding.
    const V3 v = Cross(nu, u);
    return Raw(Add(Of(centre), Add(Scale(u, r * std::cos(angle)), Scale(v, r * std::sin(angle)))));
}
