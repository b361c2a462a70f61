/*
 * Vector division, length and cross product; Normalize divides by Length, so operator/= decides
 * which vectors are too short to scale.
 */
#include "services/ZVSCoord.h"

#include <cmath>

ZVSCoord& ZVSCoord::operator/=(double s) {
    if (std::fabs(s) > kZero) Set(x / s, y / s, z / s);
    return *this;
}

ZVSCoord ZVSCoord::operator/(double s) const {
    ZVSCoord copy(*this);
    return copy /= s;
}

double ZVSCoord::Length() const {
    return std::sqrt(LengthSquared());
}

ZVSCoord ZVSCoord::Cross(const ZVSCoord& o) const {
    return ZVSCoord(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
}

ZVSCoord& ZVSCoord::Normalize() {
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    return *this /= Length();
}
