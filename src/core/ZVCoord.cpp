/*
 * Measures, compares, transforms and repairs 3D points. The value-returning matrix operators work
 * on a copy, the assigning ones on the point itself.
 */
#include "core/ZVCoord.h"

#include <cmath>

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"

double ZVCoord::Magnitude() const {
    return std::sqrt(x_ * x_ + y_ * y_ + z_ * z_);
}

double ZVCoord::Angle() const {
    return ZVMath::atan3(y_, x_);
}

bool ZVCoord::operator==(const ZVCoord& o) const {
    return ZVMath::Distance(*this, o, nullptr) <= kSnap;
}

ZVCoord ZVCoord::operator*(const ZVMatrix& m) const {
    ZVCoord r = *this;
    m.Multiply(r);
    return r;
}

ZVCoord ZVCoord::operator/(const ZVMatrix& m) const {
    ZVCoord r = *this;
    m.Divide(r);
    return r;
}

ZVCoord& ZVCoord::operator*=(const ZVMatrix& m) {
    m.Multiply(*this);
    return *this;
}

ZVCoord& ZVCoord::operator/=(const ZVMatrix& m) {
    m.Divide(*this);
    return *this;
}

namespace {
double CleanComponent(double v) {
    // Tested first: NaN fails both comparisons below and would be returned unchanged, and infinity
    // would become 1e8 instead of 0.
    if (!std::isfinite(v)) return 0.0;
    if (v > 1e10) return 1e8;
    if (v < -1e10) return -1e8;
    return v;
}
}  // namespace

void ZVCoord::OnCleanObject(std::string& /*report*/) {
    x_ = CleanComponent(x_);
    y_ = CleanComponent(y_);
    z_ = CleanComponent(z_);
}
