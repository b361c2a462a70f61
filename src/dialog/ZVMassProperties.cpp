/*
 * Recomputes a solid's mass, moments of inertia, angular momentum and kinetic energy when an input
 * changes. Each handler refreshes just the results that depend on its input, and ValuesAbout does
 * the sums for either reference point.
 */
#include "dialog/ZVMassProperties.h"

#include <cmath>

namespace {
// Clears rounding noise: a mass of 1e-11 becomes 0, while 1e-9 stays.
double ZeroNear(double v) {
    return std::fabs(v) <= 1e-10 ? 0.0 : v;
}
}  // namespace

void ZVMassProperties::OnChangeDensity() {
    mass = ZeroNear(density * volume);
    aboutCentroid = ValuesAbout(centroid);
    aboutOrigin = ValuesAbout(origin);
}

void ZVMassProperties::OnChangeAreaDensity() {
    areaMass = ZeroNear(areaDensity * area);
}

void ZVMassProperties::OnChangeAngularVelocity() {
    aboutCentroid = ValuesAbout(centroid);
    aboutOrigin = ValuesAbout(origin);
}

void ZVMassProperties::OnChangeOrigin() {
    aboutOrigin = ValuesAbout(origin);
}

// The unit moments are taken about solidCentroid for density 1. With volume 2, density 1 and an
// offset of 3 along x, mxx grows by 18, so iyy and izz do too and ixx does not.
ZVMassProperties::Values ZVMassProperties::ValuesAbout(const ZVCoord& point) const {
    const double d[3] = {solidCentroid.x() - point.x(), solidCentroid.y() - point.y(),
                         solidCentroid.z() - point.z()};
    // Second moments about the point (parallel axes), times the density.
    const double mxx = density * (unitMoments[0] + volume * d[0] * d[0]);
    const double myy = density * (unitMoments[1] + volume * d[1] * d[1]);
    const double mzz = density * (unitMoments[2] + volume * d[2] * d[2]);
    const double mxy = density * (unitMoments[3] + volume * d[0] * d[1]);
    const double myz = density * (unitMoments[4] + volume * d[1] * d[2]);
    const double mxz = density * (unitMoments[5] + volume * d[0] * d[2]);
    const double ixx = myy + mzz, iyy = mxx + mzz, izz = mxx + myy;
    const double w[3] = {angularVelocity.x(), angularVelocity.y(), angularVelocity.z()};
    // The products are stored with a positive sign, hence the minus signs here.
    const double lx = ixx * w[0] - mxy * w[1] - mxz * w[2];
    const double ly = -mxy * w[0] + iyy * w[1] - myz * w[2];
    const double lz = -mxz * w[0] - myz * w[1] + izz * w[2];
    const double energy = 0.5 * (w[0] * lx + w[1] * ly + w[2] * lz);
    return {energy, ixx, iyy, izz, mxy, myz, mxz, mxx, myy, mzz, lx, ly, lz};
}
