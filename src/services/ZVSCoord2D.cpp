/*
 * Shifts atan2's negative results up by a full turn.
 */
#include "services/ZVSCoord2D.h"

#include <cmath>
#include <numbers>

double ZVSCoord2D::Angle() const {
    const double a = std::atan2(y, x);
    // (0, -1) gives -pi/2, which becomes 3*pi/2.
    return a < 0 ? a + 2 * std::numbers::pi : a;
}
