/*
 * Builds the world-to-camera matrix from perpendicular unit vectors for right, up and backward,
 * leaving out unchanged on failure.
 */
#include "platform/graphics/ZVGCamera.h"

#include <cmath>

bool ZVGCamera::ViewMatrix(ZVGMatrix& out) const
{
    double f[3] = {double(target.x) - position.x, double(target.y) - position.y, double(target.z) - position.z};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (fl < 1e-30) return false;
    for (double& v : f) v /= fl;
    // right = f x up
    double r[3] = {f[1] * up.z - f[2] * up.y, f[2] * up.x - f[0] * up.z, f[0] * up.y - f[1] * up.x};
    const double rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    // rl is the length of up times the sine of its angle to the view direction, so a zero up fails
    // here too.
    if (rl < 1e-12) return false;
    for (double& v : r) v /= rl;
    const double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    ZVGMatrix m;
    for (int c = 0; c < 3; ++c) {
        m.Set(0, c, r[c]);
        m.Set(1, c, u[c]);
        m.Set(2, c, -f[c]);
    }
    const double p[3] = {position.x, position.y, position.z};
    // Moves position to the origin: looking from (0, 0, 5) at (0, 0, 0), f is (0, 0, -1) and the
    // last entry is -5.
    m.Set(0, 3, -(r[0] * p[0] + r[1] * p[1] + r[2] * p[2]));
    m.Set(1, 3, -(u[0] * p[0] + u[1] * p[1] + u[2] * p[2]));
    m.Set(2, 3, (f[0] * p[0] + f[1] * p[1] + f[2] * p[2]));
    out = m;
    return true;
}
