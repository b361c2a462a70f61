/*
 * Builds the matrices that move, turn, scale, mirror, project or reposition geometry. AxisFrame
 * and MirrorLine make a frame from points; ArcPath, Rotate and Helix turn about a frame's Z axis,
 * while Mirror and Project work against its XY plane. Changes with a fixed point go through About,
 * and changes that are simple in a local frame are built as inverse frame, local change, frame.
 * The list builders check their input before they clear the list, so a refusal leaves the caller's
 * list as it was. No state is kept between calls.
 */
#include "xform/ZVXFormMatrices.h"

#include "core/ZVMath.h"

#include <algorithm>
#include <cmath>

namespace ZVXFormMatrices {

namespace {

bool Finite(const ZVCoord& c) {
    return std::isfinite(c.x()) && std::isfinite(c.y()) && std::isfinite(c.z());
}

ZVCoord Origin(const ZVMatrix& m) {
    ZVCoord o(0, 0, 0);
    m.Multiply(o);
    return o;
}

// A zero-length result is returned as it is instead of being divided by zero; Project relies on
// this to refuse a degenerate plane.
ZVCoord ZAxis(const ZVMatrix& m) {
    ZVCoord z(0, 0, 1);
    m.VectorMultiply(z);
    const double length = z.Magnitude();
    if (length > 0) z *= 1.0 / length;
    return z;
}

// The rotation part of `m` (origin removed).
ZVMatrix Turn(const ZVMatrix& m) {
    ZVMatrix t = m;
    t.RemoveTranslation();
    return t;
}

// `inner` applied about the point p: T(-p) * inner * T(p).
ZVMatrix About(const ZVCoord& p, const ZVMatrix& inner) {
    ZVMatrix m;
    m.Translate(ZVCoord(-p.x(), -p.y(), -p.z()));
    m *= inner;
    m.Translate(p);
    return m;
}

ZVMatrix Rows(const ZVCoord& r0, const ZVCoord& r1, const ZVCoord& r2) {
    const double v[4][4] = {
        {r0.x(), r0.y(), r0.z(), 0}, {r1.x(), r1.y(), r1.z(), 0}, {r2.x(), r2.y(), r2.z(), 0}, {0, 0, 0, 1}};
    return ZVMatrix(v);
}

ZVMatrix Diagonal(double x, double y, double z) {
    return Rows(ZVCoord(x, 0, 0), ZVCoord(0, y, 0), ZVCoord(0, 0, z));
}

}  // namespace

unsigned AxisFrame(const ZVCoord& p0, const ZVCoord& p1, ZVMatrix& frame) {
    if (!Finite(p0) || !Finite(p1)) return kBadValue;
    ZVCoord d = p1 - p0;
    const double length = d.Magnitude();
    if (ZVMath::CompareToZero(length) == 0) return kSameAxisPoints;
    d *= 1.0 / length;
    frame = ZVMatrix();
    // Tilting about Y and then turning about Z carries local Z onto d. For d = (0, 1, 0) the tilt
    // is 90 degrees, taking Z to X, and the turn of 90 degrees takes X to Y. The clamp keeps acos
    // from returning NaN when rounding pushes d.z() just past 1.
    frame.Rotate(std::acos(std::clamp(d.z(), -1.0, 1.0)), ZVCoord(0, 1, 0));
    frame.Rotate(std::atan2(d.y(), d.x()), ZVCoord(0, 0, 1));
    frame.Translate(p0);
    return 0;
}

unsigned Translate(const ZVCoord& v, int copies, std::vector<ZVMatrix>& out) {
    if (!Finite(v) || copies < 1) return kBadValue;
    out.clear();
    // Counting starts at 1 because the source itself is not in the list: v = (5, 0, 0) with 2
    // copies gives shifts of 5 and 10.
    for (int i = 1; i <= copies; ++i) {
        ZVMatrix m;
        m.Translate(v * static_cast<double>(i));
        out.push_back(m);
    }
    return 0;
}

unsigned ArcPath(const ZVMatrix& axis, const ZVCoord& q, double angle, int copies,
                 std::vector<ZVMatrix>& out) {
    if (!Finite(q) || !std::isfinite(angle) || copies < 1) return kBadValue;
    ZVCoord local = q;
    axis.Divide(local);
    out.clear();
    for (int i = 1; i <= copies; ++i) {
        const double a = i * angle, c = std::cos(a), s = std::sin(a);
        // The turn is done in the axis frame, where it is a plane rotation in x and y. Only the
        // resulting displacement of q goes into the matrix, which is why the copies keep their
        // orientation.
        ZVCoord qi(local.x() * c - local.y() * s, local.x() * s + local.y() * c, local.z());
        axis.Multiply(qi);
        ZVMatrix m;
        m.Translate(qi - q);
        out.push_back(m);
    }
    return 0;
}

unsigned Rotate(const ZVMatrix& axis, double angle, int copies, std::vector<ZVMatrix>& out) {
    return Helix(axis, angle, 0.0, copies, out);
}

unsigned Helix(const ZVMatrix& axis, double angle, double pitch, int copies, std::vector<ZVMatrix>& out) {
    if (!std::isfinite(angle) || !std::isfinite(pitch) || copies < 1) return kBadValue;
    const ZVCoord p0 = Origin(axis), a = ZAxis(axis);
    // Advance per copy, not per turn: a pitch of 10 with a quarter turn per copy gives 2.5. Rotate
    // passes pitch 0, which leaves the pure turn.
    const double advance = pitch * angle / (2 * ZVMath::PI);
    out.clear();
    for (int i = 1; i <= copies; ++i) {
        ZVMatrix turn;
        turn.Rotate(i * angle, a);
        if (advance != 0) turn.Translate(a * (i * advance));
        out.push_back(About(p0, turn));
    }
    return 0;
}

unsigned Mirror(const ZVMatrix& frame, ZVMatrix& out) {
    // The frame is read again after out has been overwritten, so the two must be different
    // objects.
    out = frame;
    out.Invert();
    out *= Diagonal(1, 1, -1);
    out *= frame;
    return 0;
}

unsigned MirrorLine(const ZVCoord& a, const ZVCoord& b, const ZVMatrix& cplane, ZVMatrix& frame) {
    if (!Finite(a) || !Finite(b)) return kBadValue;
    if (ZVMath::CompareToZero((b - a).Magnitude()) == 0) return kSameAxisPoints;
    // A third point, off the line along the plane's normal, makes the XY plane of the frame stand
    // upright on the construction plane.
    const ZVCoord up = a + ZAxis(cplane);
    return ZVMath::MatrixThreePoints(a, b, up, frame) == 0 ? 0 : kBadValue;
}

// The negated comparison also refuses a NaN factor, as well as zero and negative ones.
unsigned Scale(const ZVCoord& base, double factor, int copies, std::vector<ZVMatrix>& out) {
    if (!Finite(base) || !(factor >= kSmallestFactor) || !std::isfinite(factor) || copies < 1)
        return kBadValue;
    out.clear();
    for (int i = 1; i <= copies; ++i) {
        ZVMatrix s;
        s.SetScale(std::pow(factor, i));
        out.push_back(About(base, s));
    }
    return 0;
}

unsigned ScaleAlong(const ZVCoord& base, const ZVCoord& direction, double factor, int copies,
                    std::vector<ZVMatrix>& out) {
    if (!Finite(base) || !Finite(direction) || !(factor >= kSmallestFactor) || !std::isfinite(factor) ||
        copies < 1)
        return kBadValue;
    ZVCoord d = direction;
    const double length = d.Magnitude();
    if (!(length > 0)) return kBadValue;
    d *= 1.0 / length;
    // Picks a vector perpendicular to d that cannot vanish: when y is the larger part or ties, it
    // is zero only if d is zero; otherwise x is nonzero. For d = (0, 0, 1) it is (0, 1, 0), and g
    // becomes the identity.
    ZVCoord second =
        std::fabs(d.y()) >= std::fabs(d.x()) ? ZVCoord(0, d.z(), -d.y()) : ZVCoord(-d.z(), 0, d.x());
    second *= 1.0 / second.Magnitude();
    const ZVMatrix g = Rows(second.Cross(d), second, d);
    ZVMatrix back = g;
    back.Invert();
    out.clear();
    for (int i = 1; i <= copies; ++i) {
        ZVMatrix s = back;
        s *= Diagonal(1, 1, std::pow(factor, i));
        s *= g;
        out.push_back(About(base, s));
    }
    return 0;
}

unsigned ScaleAxes(const ZVCoord& base, const ZVCoord& f, int copies, std::vector<ZVMatrix>& out) {
    if (!Finite(base) || !Finite(f) || copies < 1) return kBadValue;
    // Negative factors are accepted and mirror the odd copies only: -2 gives -2, 4, -8.
    if (f.x() == 0 || f.y() == 0 || f.z() == 0) return kZeroAxisFactor;
    out.clear();
    for (int i = 1; i <= copies; ++i)
        out.push_back(About(base, Diagonal(std::pow(f.x(), i), std::pow(f.y(), i), std::pow(f.z(), i))));
    return 0;
}

unsigned Project(const ZVMatrix& plane, const ZVCoord* direction, ZVMatrix& out) {
    // The plane's frame with its origin at the foot of the perpendicular from the world origin.
    const ZVCoord n = ZAxis(plane);
    if (!(n.Magnitude() > 0)) return kBadValue;
    ZVMatrix frame = Turn(plane);
    frame.Translate(n * Origin(plane).Dot(n));
    ZVCoord row(0, 0, 0);
    if (direction) {
        if (!Finite(*direction)) return kBadValue;
        ZVCoord d = *direction;
        const double length = d.Magnitude();
        if (!(length > 0)) return kBadValue;
        d *= 1.0 / length;
        // Both vectors have unit length here, so the test does not depend on the length given. It
        // protects the division by d.z() below.
        if (ZVMath::CompareToZero(std::fabs(d.Dot(n))) == 0) return kDirectionInPlane;
        frame.VectorDivide(d);
        d *= 1.0 / d.Magnitude();
        // Slides a point along d until its local z is 0. With local d in the ratio (1, 0, 1), the
        // row is (-1, 0, 0) and (5, 0, 2) lands on (3, 0, 0). Without a direction the row stays
        // zero and z is simply dropped.
        row = ZVCoord(-d.x() / d.z(), -d.y() / d.z(), 0);
    }
    out = frame;
    out.Invert();
    out *= Rows(ZVCoord(1, 0, 0), ZVCoord(0, 1, 0), row);
    out *= frame;
    return 0;
}

// Takes one to three pairs. One pair leaves the turn as identity, two turn about the construction
// plane's normal, and three take the full change of orientation between the two point frames.
unsigned Reposition(const std::vector<ZVCoord>& from, const std::vector<ZVCoord>& to, const ZVMatrix& cplane,
                    int copies, std::vector<ZVMatrix>& out) {
    const std::size_t pairs = from.size();
    if (pairs < 1 || pairs > 3 || to.size() != pairs || copies < 1) return kBadValue;
    for (const ZVCoord& p : from)
        if (!Finite(p)) return kBadValue;
    for (const ZVCoord& p : to)
        if (!Finite(p)) return kBadValue;
    const ZVCoord f1 = from[0], shift = to[0] - from[0];
    ZVMatrix step;  // the turn of one copy, about the origin
    if (pairs == 2) {
        const double theta = ZVMath::ComputeAxisAngle(to[0], to[1], cplane) -
                             ZVMath::ComputeAxisAngle(from[0], from[1], cplane);
        step.Rotate(theta, ZAxis(cplane));
    } else if (pairs == 3) {
        ZVMatrix rf, rt;
        if (ZVMath::MatrixThreePoints(from[0], from[1], from[2], rf) != 0 ||
            ZVMath::MatrixThreePoints(to[0], to[1], to[2], rt) != 0)
            return kBadValue;
        step = Turn(rf);
        step.Invert();
        step *= Turn(rt);
    }
    out.clear();
    ZVMatrix power;
    for (int i = 1; i <= copies; ++i) {
        // After i rounds this holds the turn applied i times. The shift is added after it and is
        // not turned: with 90 degrees and a shift of (5, 0, 0), copy 2 is turned 180 degrees about
        // the first from point and then moved by (10, 0, 0).
        power *= step;
        ZVMatrix m = About(f1, power);
        m.Translate(shift * static_cast<double>(i));
        out.push_back(m);
    }
    return 0;
}

}  // namespace ZVXFormMatrices
