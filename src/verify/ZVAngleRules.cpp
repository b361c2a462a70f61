/*
 * Turns two picks into an angle. Orient chooses the directions and Between gives the angle they
 * enclose; SpaceAngle and PlaneAngle combine the two. PlaneAngle projects the directions only
 * after Orient has set their signs.
 */
#include "verify/ZVAngleRules.h"

#include "core/ZVMath.h"

#include <algorithm>
#include <cmath>

namespace ZVAngleRules {

void Orient(const Pick& a, const Pick& b, ZVCoord& c, ZVCoord& d, const ZVMatrix* plane) {
    c = a.q - a.p;
    d = b.q - b.p;
    if (a.kind == Kind::Line && b.kind == Kind::Line) {
        ZVMatrix own;
        const ZVMatrix* m = plane;
        if (!m) {
            if (ZVMath::MatrixTwoVectors(c, d, own) != 0) return;  // parallel: as picked
            m = &own;
        }
        ZVCoord meet;
        double t1 = 0, t2 = 0;
        if (ZVMath::Intersect(a.p, a.q, b.p, b.q, meet, &t1, &t2, m) != 0) return;
        // With the crossing at 0.2 and the pick at 0.1, the direction from p to q leads away from
        // the pick and is reversed; a pick at 0.7 keeps it.
        if (t1 > a.t) c = c * -1.0;
        if (t2 > b.t) d = d * -1.0;
    } else if (a.kind == Kind::Line && b.kind == Kind::Vector) {
        if (a.t > 0.5) c = c * -1.0;
    } else if (a.kind == Kind::Vector && b.kind == Kind::Line) {
        if (b.t > 0.5) d = d * -1.0;
    }
}

double Between(ZVCoord c, ZVCoord d) {
    const double lc = c.Magnitude(), ld = d.Magnitude();
    if (!(lc > 0.0) || !(ld > 0.0)) return 0.0;
    const double cosine = std::clamp(c.Dot(d) / (lc * ld), -1.0, 1.0);
    return ZVMath::Normalize(std::acos(cosine));
}

double SpaceAngle(const Pick& a, const Pick& b) {
    ZVCoord c, d;
    Orient(a, b, c, d, nullptr);
    double t = Between(c, d);
    // The normal stands a quarter turn off the plane: 30 degrees to the normal is 60 to the plane,
    // and 120 is 30. Two planes keep the angle of their normals.
    if ((a.kind == Kind::Plane) != (b.kind == Kind::Plane))
        t = t > ZVMath::PI / 2 ? t - ZVMath::PI / 2 : ZVMath::Normalize(ZVMath::PI / 2 - t);
    return t;
}

std::optional<double> PlaneAngle(const Pick& a, const Pick& b, const ZVMatrix& plane) {
    ZVCoord c, d;
    Orient(a, b, c, d, &plane);
    ZVMath::ProjectVector(c, &plane);
    ZVMath::ProjectVector(d, &plane);
    if (ZVMath::CompareToZero(c.Magnitude()) != 1 || ZVMath::CompareToZero(d.Magnitude()) != 1)
        return std::nullopt;
    return Between(c, d);
}

}  // namespace ZVAngleRules
