// ZVDrawInstPlacement: margins, scale rounding, turned borders and alignment targets of drawing views.
#include "entities/drawing/ZVDrawInstPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ZVDrawInstPlacement {

namespace {
constexpr double kTiny = 1e-8;
// Cosine and sine of a double near a right angle miss zero slightly: cos(pi/2) gives about 6e-17
// and sin(pi) about 1.2e-16. Both fall under this bound, where a test against exact zero would
// fail.
constexpr double kAngleTolerance = 4.440892098500626e-16;  // 2^-51

bool Finite(const ZVCoord& c) {
    return std::isfinite(c.x()) && std::isfinite(c.y()) && std::isfinite(c.z());
}
}  // namespace

void AddMargin(double& a, double& b) {
    // Taken once, before either value changes, so both grow equally: 200 and 100 become 210 and
    // 110.
    const double m = 0.05 * std::max(a, b);
    a += m;
    b += m;
    // The negated comparison also catches NaN, which a plain "a < kTiny" would let through.
    if (!(a >= kTiny)) a = 1.0;
    if (!(b >= kTiny)) b = 1.0;
}

double RoundScale(double scale) {
    if (!std::isfinite(scale) || scale <= 0.0) return 0.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", scale);
    return std::strtod(text, nullptr);
}

void TurnedHalfSizes(double& halfWidth, double& halfHeight, double delta) {
    const double c = std::cos(delta), s = std::sin(delta);
    double w = 0.0, h = 0.0;
    for (const double sx : {-1.0, 1.0})
        for (const double sy : {-1.0, 1.0}) {
            const double x = sx * halfWidth, y = sy * halfHeight;
            w = std::max(w, std::fabs(x * c - y * s));
            h = std::max(h, std::fabs(x * s + y * c));
        }
    // Stored only after the loop, because every corner is computed from the old sizes.
    halfWidth = w;
    halfHeight = h;
}

bool IsFactor(double factor) {
    return std::isfinite(factor) && factor >= kMinFactor;
}

bool AlignTarget(const ZVCoord& p, const ZVCoord& s, double angle, ZVCoord& t) {
    if (!std::isfinite(angle) || !Finite(p) || !Finite(s)) return false;
    const double c = std::cos(angle);
    if (std::fabs(std::sin(angle)) <= kAngleTolerance) {
        t = ZVCoord(s.x(), p.y(), p.z());
    } else if (std::fabs(c) <= kAngleTolerance) {
        // Upright: the slope has no finite value, and tan() near here would send T far away.
        t = ZVCoord(p.x(), s.y(), p.z());
    } else {
        // S gives only its x here: P (0, 0), S (10, 3) and 45 degrees put T at about (10, 10).
        t = ZVCoord(s.x(), std::sin(angle) / c * (s.x() - p.x()) + p.y(), p.z());
    }
    return true;
}

}  // namespace ZVDrawInstPlacement
