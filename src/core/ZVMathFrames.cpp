// ZVMath: plane rotations, coordinate frames and circles through points.
#include <cmath>

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "core/ZVModellerTolerance.h"

namespace {
bool Finite(const ZVCoord& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}
constexpr double kTwoPowMinus51 = 4.440892098500626e-16;
// The length itself is compared, whereas MatrixTwoVectors compares a squared length, so the two
// limits are not interchangeable.
bool IsZeroLength(const ZVCoord& v) {
    return ZVMath::CompareToZero(v.Magnitude()) == 0;
}
}  // namespace

// A positive angle turns x towards y and z is left alone. Both old coordinates are read first
// because x is overwritten before y is computed.
void ZVMath::Rotate2DAxis(double angle, ZVCoord& p) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = p.x(), y = p.y();
    p.x(x * c - y * s);
    p.y(x * s + y * c);
}

// centre is read again after p has been shifted, so the two must be different objects.
void ZVMath::Rotate2DAxisOffset(double angle, ZVCoord& p, const ZVCoord& centre) {
    p -= centre;
    Rotate2DAxis(angle, p);
    p += centre;
}

void ZVMath::PointAtAngleDist(const ZVCoord& p, double angle, double dist, ZVCoord& q) {
    q.SetValues(p.x() + std::cos(angle) * dist, p.y() + std::sin(angle) * dist, p.z());
}

// The double cross product is the part of p - a perpendicular to ab, scaled by |ab| squared, so
// only its direction is kept and MinDist supplies the length. For a = (0,0,0), b = (2,0,0), p =
// (1,3,0) it is (0,12,0), which ends as (0,3,0), pointing from the line to p.
void ZVMath::GetOffsetVector(const ZVCoord& p, const ZVCoord& a, const ZVCoord& b, ZVCoord& v) {
    const ZVCoord ab = b - a;
    v = ab.Cross(p - a).Cross(ab);
    double t = 0, dist = 0;
    ZVCoord foot;
    MinDist(p, a, b, t, foot, dist, true, nullptr);
    v.Normalize();
    v *= dist;
}

double ZVMath::ComputeAxisAngle(const ZVCoord& p1, const ZVCoord& p2, const ZVMatrix& m) {
    ZVCoord d = p2 - p1;
    // The direction is taken into the frame of m without its offset; the local z part is then
    // ignored.
    m.VectorDivide(d);
    double a = atan3(d.y(), d.x());
    RoundAngle(a);
    return a;
}

int ZVMath::MatrixThreePoints(const ZVCoord& origin, const ZVCoord& onX, const ZVCoord& inXY, ZVMatrix& m) {
    if (!Finite(origin) || !Finite(onX) || !Finite(inXY)) return kZVInvalid;
    ZVCoord x = onX - origin;
    if (IsZeroLength(x)) return kZVInvalid;
    // inXY - onX and inXY - origin differ only by x, so the product is the same for both.
    // Collinear points give a zero z and are rejected before m is written.
    ZVCoord z = x.Cross(inXY - onX);
    if (IsZeroLength(z)) return kZVInvalid;
    ZVCoord y = z.Cross(x);
    if (IsZeroLength(y)) return kZVInvalid;
    x.Normalize();
    y.Normalize();
    z.Normalize();
    // Points are multiplied as row vectors, so the local axes fill the rows. The offset follows
    // separately, and Optimize then runs once more on the combined result.
    const double v[16] = {x.x(), x.y(), x.z(), 0, y.x(), y.y(), y.z(), 0, z.x(), z.y(), z.z(), 0, 0, 0, 0, 1};
    m = v;
    m.Translate(origin);
    m.Optimize();
    return 0;
}

int ZVMath::MatrixTwoVectors(const ZVCoord& xDir, const ZVCoord& second, ZVMatrix& m) {
    if (!Finite(xDir) || !Finite(second)) return kZVInvalid;
    ZVCoord z = xDir.Cross(second);
    if (CompareToZero(z.MagnitudeSq()) == 0) return kZVInvalid;
    // Rebuilding y makes the frame orthogonal even when second is not perpendicular to xDir;
    // second only decides on which side y lies.
    ZVCoord y = z.Cross(xDir);
    ZVCoord x = xDir;
    x.Normalize();
    y.Normalize();
    z.Normalize();
    const double v[16] = {x.x(), x.y(), x.z(), 0, y.x(), y.y(), y.z(), 0, z.x(), z.y(), z.z(), 0, 0, 0, 0, 1};
    m = v;
    return 0;
}

int ZVMath::MatrixVector(const ZVCoord& origin, const ZVCoord& target, ZVMatrix& m) {
    // Reset before the checks, so a failed call leaves the identity, whereas MatrixThreePoints
    // leaves m untouched.
    m = ZVMatrix();
    if (!Finite(origin) || !Finite(target)) return kZVInvalid;
    ZVCoord v = target - origin;
    if (IsZeroLength(v)) return kZVInvalid;
    // Rounding can leave v.z() slightly beyond 1, where acos would give NaN; hence the clamp
    // below.
    v.Normalize();
    // Polar angle about y, then azimuth about z, so that the local z axis points along v.
    m.Rotate(0.0, std::acos(std::fmax(-1.0, std::fmin(1.0, v.z()))), std::atan2(v.y(), v.x()));
    m.Translate(origin);
    return 0;
}

int ZVMath::RotateVectorToVector(const ZVCoord& from, const ZVCoord& to, ZVMatrix& m) {
    if (!Finite(from) || !Finite(to) || IsZeroLength(from) || IsZeroLength(to)) return kZVInvalid;
    ZVCoord axis = from.Cross(to);
    const double ratio = axis.Magnitude() / (to.Magnitude() * from.Magnitude());
    const double angle = std::asin(std::fmin(1.0, ratio));
    if (IsZeroLength(axis)) {
        // Parallel: any perpendicular of `from` will do for the half turn.
        const double x = from.x(), y = from.y(), z = from.z();
        // Dividing by a component that is not near zero keeps the axis finite. From (2,1,3) comes
        // (-2,1,1), whose dot product with it is -4 + 1 + 3 = 0.
        if (CompareToZero(x) != 0)
            axis = ZVCoord(-(y + z) / x, 1, 1);
        else if (CompareToZero(y) != 0)
            axis = ZVCoord(1, -(x + z) / y, 1);
        else
            axis = ZVCoord(1, 1, -(x + y) / z);
    }
    axis.Normalize();
    ZVMatrix r;
    r.Rotate(angle, axis);
    // asin gives the acute angle only; an obtuse turn shows as a miss.
    const ZVCoord got = from * r;
    if (std::fabs(got.x() - to.x()) > 0.001 || std::fabs(got.y() - to.y()) > 0.001 ||
        std::fabs(got.z() - to.z()) > 0.001) {
        r = ZVMatrix();
        r.Rotate(PI - angle, axis);
    }
    m = r;
    return 0;
}

// Only the images of the z axis are compared; offsets and turns about z do not count. The result
// is 1 for the same direction, -1 for opposite, 2 for perpendicular and 0 for any other tilt. The
// identity against view 4 gives -1, against view 2 it gives 2.
int ZVMath::CompareMatrices(const ZVMatrix& a, const ZVMatrix& b) {
    ZVCoord za(0, 0, 1), zb(0, 0, 1);
    a.VectorMultiply(za);
    b.VectorMultiply(zb);
    const ZVCoord cross = za.Cross(zb);
    if (cross.x() != 0.0 || cross.y() != 0.0 || cross.z() != 0.0) return za.Dot(zb) != 0.0 ? 0 : 2;
    const unsigned i = CompareToZero(std::fabs(za.x())) > 0   ? 0u
                       : CompareToZero(std::fabs(za.y())) > 0 ? 1u
                                                              : 2u;
    return CompareToZero(za[i] * zb[i]) > 0 ? 1 : -1;
}

// The chord is turned in the xy plane only, so both points should share one z. For (0,0), (6,0)
// and r = 5, h is 3 and the centres lie 4 from the midpoint: c1 = (3,-4), right of p1 to p2, and
// c2 = (3,4). A negative r fails the h > r test.
int ZVMath::GenerateArc2P(const ZVCoord& p1, const ZVCoord& p2, double r, ZVCoord& c1, ZVCoord& c2) {
    if (!Finite(p1) || !Finite(p2) || !std::isfinite(r)) return kZVInvalid;
    const double h = (p2 - p1).Magnitude() / 2;
    if (h > r) return kZVInvalid;
    ZVCoord across = p2 - p1;
    Rotate2DAxis(-PI0_5, across);
    across.Normalize();
    across *= std::sqrt(r * r - h * h);
    const ZVCoord mid = (p1 + p2) / 2;
    c1 = mid + across;
    c2 = mid - across;
    return 0;
}

// Returns 1 for coinciding points and 2 for collinear ones; r and m are written only on success.
// The local x axis of m points at p1.
int ZVMath::CircleThreePoints(const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3, double& r,
                              ZVMatrix& m) {
    if (!Finite(p1) || !Finite(p2) || !Finite(p3)) return kZVInvalid;
    if (p1 == p2 || p2 == p3 || p1 == p3) return 1;
    ZVCoord a = p2 - p1;
    // This order makes p1, p2, p3 run counter-clockwise about n, which ArcThreePoints relies on.
    ZVCoord n = a.Cross(p3 - p2);
    ZVCoord c = n.Cross(a);
    a.Normalize();
    c.Normalize();
    n.Normalize();
    if (CompareToZero(n.MagnitudeSq()) == 0) return 2;

    // Columns a, c, n: p * frame gives p's coordinates in the circle's plane. Stored as is: the
    // frame must not be snapped to a nearby standard view.
    ZVMatrix frame;
    const double cols[9] = {a.x(), c.x(), n.x(), a.y(), c.y(), n.y(), a.z(), c.z(), n.z()};
    frame.SetStoredValues(cols);
    ZVCoord q1 = p1 * frame, q2 = p2 * frame, q3 = p3 * frame;

    // The centre is where the perpendicular bisectors of q1-q2 and q2-q3 cross.
    const ZVCoord m12 = (q1 + q2) / 2, m23 = (q2 + q3) / 2;
    const ZVCoord d12(q1.y() - q2.y(), q2.x() - q1.x(), 0), d23(q2.y() - q3.y(), q3.x() - q2.x(), 0);
    double t1 = 0, t2 = 0, dist = 0;
    ZVCoord centre, other;
    const int result =
        MinDist(m12, m12 + d12, m23, m23 + d23, t1, t2, centre, other, dist, kInfiniteLines, nullptr);
    if (result != 0) return result;

    r = (q1 - centre).Magnitude();
    const double turn = -std::atan2(q1.y() - centre.y(), q1.x() - centre.x());
    ZVCoord worldCentre = centre;
    // The centre must go back to world coordinates before the frame is turned and inverted below.
    frame.Divide(worldCentre);
    const double cz = std::cos(turn), sz = std::sin(turn);
    const double rz[9] = {cz, sz, 0, -sz, cz, 0, 0, 0, 1};
    frame *= ZVMatrix(9, rz);
    frame.Invert();
    frame.Translate(worldCentre);
    m = frame;
    return 0;
}

int ZVMath::ArcThreePoints(const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3, double& r, double& start,
                           double& end, ZVMatrix& m) {
    const int result = CircleThreePoints(p1, p2, p3, r, m);
    if (result != 0) return result;
    const ZVCoord q = p3 / m;
    start = 0.0;
    // p1 sits at angle 0, so the end angle is also the sweep. atan2 is negative for a p3 below the
    // local x axis, hence Normalize.
    end = Normalize(std::atan2(q.y(), q.x()));
    return 0;
}

// Finds the arc that leaves tangentPoint along tangent and reaches endPoint. plane may already be
// replaced when an error is returned.
int ZVMath::GenArcTanPos(bool threeD, ZVCoord tangentPoint, ZVCoord endPoint, const ZVCoord& tangent,
                         ZVMatrix& plane, double& radius, double& start, double& sweep) {
    ZVCoord& p = tangentPoint;
    ZVCoord& e = endPoint;
    if (!Finite(p) || !Finite(e) || !Finite(tangent)) return kEndOnTangent;
    ZVCoord n = tangent.Cross(e - p);
    if (CompareToZero(n.MagnitudeSq(), kTwoPowMinus51) == 0) return kEndOnTangent;
    n.Normalize();
    if (threeD) {
        // A frame whose z is the normal of the tangent and the end: the end lies left of the tangent.
        ZVCoord z(0, 0, 1);
        plane.VectorMultiply(z);
        ZVMatrix turned;
        if (RotateVectorToVector(z, n, turned) != 0) return kEndOnTangent;
        plane = turned;
    }
    // In the plane's frame: the direction from the tangent point toward the centre is the tangent
    // turned left, and k the end's reach along it.
    const auto inFrame = [&](const ZVMatrix& m, ZVCoord& lp, ZVCoord& le, ZVCoord& toward) {
        lp = p;
        le = e;
        m.Divide(lp);
        m.Divide(le);
        toward = tangent;
        m.VectorDivide(toward);
        Rotate2DAxis(PI0_5, toward);
        // Dropping z here, and giving the end the z of the tangent point below, reduces the
        // problem to two dimensions.
        toward.z(0);
        if (CompareToZero(toward.Magnitude(), kTwoPowMinus51) == 0) return false;
        toward.Normalize();
        le.z(lp.z());
        return true;
    };
    ZVCoord lp, le, toward;
    if (!inFrame(plane, lp, le, toward)) return kTangentInPlane;
    double k = toward.Dot(le - lp);
    if (CompareToZero(k, kTwoPowMinus51) == 0) return kTangentInPlane;
    if (k < 0) {
        // The end lies right of the tangent: the arc turns clockwise seen from the plane's z, so the
        // frame is turned over (its y and z reversed) and the arc runs counter-clockwise about it.
        const double flip[4][4] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
        ZVMatrix over(flip);
        // The flip stands on the left so that it acts on local coordinates and keeps the origin of
        // the frame.
        over *= plane;
        plane = over;
        if (!inFrame(plane, lp, le, toward)) return kTangentInPlane;
        k = toward.Dot(le - lp);
        if (CompareToZero(k, kTwoPowMinus51) != 1) return kTangentInPlane;
    }
    const ZVCoord w = le - lp;
    // The centre lies at toward * radius and is equally far from both points, so |w|^2 = 2 *
    // radius * k. With w = (1,1) and toward = (0,1), k is 1 and the radius 2 * 0.5 / 1 = 1.
    radius = w.MagnitudeSq() * 0.5 / k;
    const ZVCoord centre = lp + toward * radius;
    plane.TranslateLocal(centre);
    lp -= centre;
    le -= centre;
    start = atan3(lp.y(), lp.x());
    sweep = Normalize(atan3(le.y(), le.x()) - start);
    return 0;
}

bool ZVMath::IsPlanar(std::span<const ZVCoord> pts) {
    if (pts.size() <= 3) return true;
    const double tol = ZVModellerTolerance::SPAresabs();
    for (std::size_t i = 0; i + 2 < pts.size(); ++i) {
        ZVCoord normal = (pts[i] - pts[i + 1]).Cross(pts[i + 2] - pts[i + 1]);
        // Nearly collinear triples give no usable normal, so the first triple that does decides
        // the plane for all points. Written as a negation, the test also skips a NaN length.
        if (!(normal.Magnitude() > tol)) continue;
        normal.Normalize();
        for (const ZVCoord& p : pts)
            if (std::fabs((p - pts[0]).Dot(normal)) > tol) return false;
        return true;
    }
    return true;  // all collinear
}
