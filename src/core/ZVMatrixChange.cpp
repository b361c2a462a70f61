// ZVMatrix: translations, rotations, scale, plane frames and the repair of damaged values.
#include <algorithm>
#include <cmath>

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"

// Each form grows into the one that has room for an offset: 0 becomes 3, 1 becomes 4, 9 becomes
// 12. Forms that already hold an offset are added to, and a damaged count is left as it is.
void ZVMatrix::Translate(const ZVCoord& v) {
    if (ZVMath::CompareToZero(v.Magnitude()) == 0) return;
    double* m = v_.data();
    switch (count_) {
        case 0:
            m[0] = v.x(), m[1] = v.y(), m[2] = v.z();
            SetCount(3);
            break;
        case 1:
            // The view code keeps slot 0, so the offset starts at slot 1.
            m[1] = v.x(), m[2] = v.y(), m[3] = v.z();
            SetCount(4);
            break;
        case 3:
            m[0] += v.x(), m[1] += v.y(), m[2] += v.z();
            break;
        case 4:
            m[1] += v.x(), m[2] += v.y(), m[3] += v.z();
            break;
        case 9:
            m[9] = v.x(), m[10] = v.y(), m[11] = v.z();
            SetCount(12);
            break;
        case 12:
            m[9] += v.x(), m[10] += v.y(), m[11] += v.z();
            break;
        // The stored translation is divided by element 15 when applied.
        case 16:
            // After SetScale(2) element 15 is 0.5: a shift of 10 is stored as 5, and 5 / 0.5 gives
            // 10 again.
            m[12] += v.x() * m[15], m[13] += v.y() * m[15], m[14] += v.z() * m[15];
            break;
        default:
            break;
    }
}

void ZVMatrix::TranslateLocal(const ZVCoord& v) {
    ZVCoord world = v;
    VectorMultiply(world);
    Translate(world);
}

// Divide gives p in local coordinates and VectorMultiply brings that back to world axes without
// the offset, which leaves the shift still needed. With a pure offset of (1, 0, 0) and p = (5, 0,
// 0), q is (4, 0, 0) and the offset ends at 5.
void ZVMatrix::TranslateTo(const ZVCoord& p) {
    ZVCoord q = p;
    Divide(q);
    VectorMultiply(q);
    Translate(q);
}

// The offset is stored behind the other values, so lowering the count is enough to drop it. The
// 4x4 keeps its form, its projective column and its divisor.
void ZVMatrix::RemoveTranslation() {
    switch (count_) {
        case 3:
            SetCount(0);
            break;
        case 4:
            SetCount(1);
            break;
        case 12:
            SetCount(9);
            break;
        case 16:
            v_[12] = v_[13] = v_[14] = 0.0;
            break;
        default:
            break;
    }
}

// Each turn is multiplied on after the current transform, so an existing offset swings about the
// world origin too.
void ZVMatrix::Rotate(double ax, double ay, double az) {
    ZVMath::RoundAngle(ax);
    ZVMath::RoundAngle(ay);
    ZVMath::RoundAngle(az);
    // Built through the count-and-values constructor, so quarter turns become view codes.
    if (ZVMath::CompareToZero(ax) != 0) {
        const double c = std::cos(ax), s = std::sin(ax);
        // Rows are the images of the axes: at a quarter turn c = 0 and s = 1, so y goes to (0, 0,
        // 1).
        const double r[9] = {1, 0, 0, 0, c, s, 0, -s, c};
        *this *= ZVMatrix(9, r);
    }
    if (ZVMath::CompareToZero(ay) != 0) {
        const double c = std::cos(ay), s = std::sin(ay);
        const double r[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
        *this *= ZVMatrix(9, r);
    }
    if (ZVMath::CompareToZero(az) != 0) {
        const double c = std::cos(az), s = std::sin(az);
        const double r[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
        *this *= ZVMatrix(9, r);
    }
}

void ZVMatrix::Rotate(double angle, const ZVCoord& axis) {
    if (ZVMath::CompareToZero(axis.Magnitude()) == 0) return;
    ZVCoord u = axis;
    u.Normalize();
    const double x = u.x(), y = u.y(), z = u.z();
    // The terms below are laid out for column vectors; the negated angle transposes them for row
    // vectors. About z by a quarter turn, s = -1 and the first row becomes (0, 1, 0), so x turns
    // to y.
    const double c = std::cos(-angle), s = std::sin(-angle), k = 1 - c;
    const double r[9] = {x * x + c * (1 - x * x), k * x * y - z * s,       k * x * z + y * s,
                         k * x * y + z * s,       y * y + c * (1 - y * y), k * y * z - x * s,
                         k * x * z - y * s,       k * y * z + x * s,       z * z + c * (1 - z * z)};
    *this *= ZVMatrix(9, r);
}

// The turn is built alone in r and multiplied by the current transform, which puts it first.
// Calling Rotate on this object would put it last.
void ZVMatrix::RotateLocal(double ax, double ay, double az) {
    ZVMatrix r;
    r.Rotate(ax, ay, az);
    r *= *this;
    *this = r;
}

void ZVMatrix::RotateLocal(double angle, const ZVCoord& axis) {
    ZVMatrix r;
    r.Rotate(angle, axis);
    r *= *this;
    *this = r;
}

// The scale is replaced, not accumulated: SetScale(2) followed by SetScale(4) leaves 0.25 in
// element 15.
void ZVMatrix::SetScale(double s) {
    if (count_ == 16) {
        v_[15] = 1 / s;
        if (s == 1.0) Optimize();
        return;
    }
    // A short form already has divisor 1, so s = 1 needs no expansion; damaged counts are not
    // expanded either.
    if (s == 1.0 || (count_ != 0 && count_ != 1 && count_ != 3 && count_ != 4 && count_ != 9 && count_ != 12))
        return;
    double m[16];
    GetValues(m);
    m[15] = 1 / s;
    Set16(m);
}

int ZVMatrix::PlaneMatrix(const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3) {
    return ZVMath::MatrixThreePoints(p1, p2, p3, *this);
}

int ZVMatrix::PlaneMatrix(const ZVCoord& normal, const ZVCoord& origin) {
    // Reset first, so that each early return leaves the identity.
    SetCount(0);
    const bool finite = std::isfinite(normal.x()) && std::isfinite(normal.y()) && std::isfinite(normal.z()) &&
                        std::isfinite(origin.x()) && std::isfinite(origin.y()) && std::isfinite(origin.z());
    if (!finite || ZVMath::CompareToZero(normal.Magnitude()) == 0) return -1;
    ZVCoord z = normal;
    z.Normalize();
    // An x axis across the normal; near the z axis the XY-based choice would lose its length.
    ZVCoord x = (std::fabs(z.x()) >= 1.0 / 64 || std::fabs(z.y()) >= 1.0 / 64) ? ZVCoord(-z.y(), z.x(), 0)
                                                                               : ZVCoord(z.z(), 0, -z.x());
    // Both candidates are perpendicular to z but generally shorter than 1. For the normal (0, 0,
    // 1) the second gives x = (1, 0, 0) and then y = (0, 1, 0), the world axes.
    x.Normalize();
    if (ZVMath::CompareToZero(x.Magnitude(), 1e-8) == 0) return -1;
    // The order z cross x makes the frame right-handed; swapping the operands would mirror it.
    ZVCoord y = z.Cross(x);
    y.Normalize();
    const double m[12] = {x.x(), x.y(), x.z(), y.x(),      y.y(),      y.z(),
                          z.x(), z.y(), z.z(), origin.x(), origin.y(), origin.z()};
    std::copy(m, m + 12, v_.begin());
    SetCount(12);
    return 0;
}

namespace {
bool BadLinear(double v) {
    return !std::isfinite(v) || std::fabs(v) >= 1e10;
}

void CleanTriple(double* t, std::string& report) {
    ZVCoord c;
    c.x(t[0]), c.y(t[1]), c.z(t[2]);
    c.OnCleanObject(report);
    t[0] = c.x(), t[1] = c.y(), t[2] = c.z();
}

// NaN fails both comparisons and is refused; 8.9 passes.
bool IsViewCode(double c) {
    return c >= 2.0 && c < 9.0;
}  // truncates to 2..8
}  // namespace

// Keeps whatever part is still usable: a bad view code or 3x3 is dropped while the cleaned offset
// stays. The offset is cleaned before it is moved to the front.
void ZVMatrix::OnCleanObject(std::string& report) {
    double* m = v_.data();
    switch (count_) {
        case 0:
            return;
        case 1:
            if (!IsViewCode(m[0])) SetCount(0);
            return;
        case 3:
            CleanTriple(m, report);
            break;
        case 4:
            CleanTriple(m + 1, report);
            if (!IsViewCode(m[0])) {
                std::copy(m + 1, m + 4, m);
                SetCount(3);
            }
            break;
        case 9:
            if (std::any_of(m, m + 9, BadLinear)) SetCount(0);
            return;
        case 12:
            CleanTriple(m + 9, report);
            if (std::any_of(m, m + 9, BadLinear)) {
                std::copy(m + 9, m + 12, m);
                SetCount(3);
            }
            break;
        case 16:
            CleanTriple(m + 12, report);
            // The projective column is tested and reset together with the 3x3; the translation in
            // 12 to 14 survives.
            if (std::any_of(m, m + 12, BadLinear)) {
                static constexpr double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
                std::copy(kIdentity, kIdentity + 12, m);
            }
            if (!std::isfinite(m[15]) || std::fabs(m[15]) > 1e10) m[15] = 1.0;
            break;
        default:
            SetCount(0);
            return;
    }
    // Cleaning may have left a value that fits a shorter form, such as an offset of zero.
    Optimize();
}
