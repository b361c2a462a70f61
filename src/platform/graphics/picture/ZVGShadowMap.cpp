/*
 * Builds and queries a depth map seen along a parallel light. Build sets up a frame with w_
 * running away from the light, fits a padded box around the triangles in it, and keeps for each
 * grid cell the smallest depth found at its centre. Lit takes a point through the same frame and
 * compares its depth with the stored one plus Bias. The frame, box, bias terms and depths belong
 * together, so Build must succeed before ToMap, Matrix or Bias mean anything.
 */
#include "platform/graphics/picture/ZVGShadowMap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kUncovered = 2.0f;

}  // namespace

bool ZVGShadowMap::Build(const double towardsLight[3], const std::vector<double>& triangles, int size) {
    // Emptied before the first check, so every early return leaves a map that Lit treats as
    // casting no shadow.
    depth_.clear();
    size_ = 0;
    const double len = std::sqrt(towardsLight[0] * towardsLight[0] + towardsLight[1] * towardsLight[1] +
                                 towardsLight[2] * towardsLight[2]);
    // Written as a negation so that a NaN length is refused too.
    if (!(len > 0) || !std::isfinite(len) || size < 2) return false;
    // Triangles with a corner that is not a finite point cast nothing.
    std::vector<double> finite;
    for (size_t t = 0; t + 8 < triangles.size(); t += 9)
        if (std::all_of(&triangles[t], &triangles[t] + 9, [](double v) { return std::isfinite(v); }))
            finite.insert(finite.end(), &triangles[t], &triangles[t] + 9);
    if (finite.empty()) return false;
    for (int i = 0; i < 3; ++i) w_[i] = -towardsLight[i] / len;
    // Across and up: perpendicular to the light, starting from the axis it is least along.
    const int axis = std::fabs(w_[0]) <= std::fabs(w_[1]) && std::fabs(w_[0]) <= std::fabs(w_[2]) ? 0
                     : std::fabs(w_[1]) <= std::fabs(w_[2])                                       ? 1
                                                                                                  : 2;
    // Crossing w_ with its least axis cannot give a near-zero vector: that component is at most
    // 0.58, so ul is at least 0.81 and the division below holds.
    double a[3] = {0, 0, 0};
    a[axis] = 1;
    u_[0] = w_[1] * a[2] - w_[2] * a[1], u_[1] = w_[2] * a[0] - w_[0] * a[2],
    u_[2] = w_[0] * a[1] - w_[1] * a[0];
    const double ul = std::sqrt(u_[0] * u_[0] + u_[1] * u_[1] + u_[2] * u_[2]);
    for (double& x : u_) x /= ul;
    v_[0] = w_[1] * u_[2] - w_[2] * u_[1], v_[1] = w_[2] * u_[0] - w_[0] * u_[2],
    v_[2] = w_[0] * u_[1] - w_[1] * u_[0];
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (size_t i = 0; i + 2 < finite.size(); i += 3) {
        const double* p = &finite[i];
        const double q[3] = {p[0] * u_[0] + p[1] * u_[1] + p[2] * u_[2],
                             p[0] * v_[0] + p[1] * v_[1] + p[2] * v_[2],
                             p[0] * w_[0] + p[1] * w_[1] + p[2] * w_[2]};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], q[k]), hi[k] = std::max(hi[k], q[k]);
    }
    for (int k = 0; k < 3; ++k) {
        // Finite corners can still overflow in the products above.
        if (!std::isfinite(lo[k]) || !std::isfinite(hi[k])) return false;
        // The margin keeps span_ above zero even when all triangles lie in one plane facing the
        // light, as ToMap divides by it. An extent of 10 gets 0.1 on each side, a span of 10.2.
        const double pad = std::max((hi[k] - lo[k]) * 0.01, 1e-6 * std::max(1.0, std::fabs(hi[k])));
        lo_[k] = lo[k] - pad;
        span_[k] = hi[k] - lo[k] + 2 * pad;
    }
    size_ = size;
    depth_.assign(static_cast<size_t>(size) * size, kUncovered);
    // World size of a cell on the wider axis; dividing by span_[2] turns it into map depth. Spans
    // of 1024 across and 100 deep at size 1024 give a texel of 1, a base of about 0.02 and a slope
    // of 0.015.
    const double texel = std::max(span_[0], span_[1]) / size;
    // Two texels: a cell across a corner holds the nearer face, up to a texel from the point.
    biasBase_ = 2 * texel / span_[2] + 1e-6;
    biasSlope_ = 1.5 * texel / span_[2];

    for (size_t t = 0; t + 8 < finite.size(); t += 9) {
        double m[3][3];
        for (int k = 0; k < 3; ++k) ToMap(&finite[t + 3 * k], m[k]);
        for (auto& c : m) c[0] *= size, c[1] *= size;
        // Signed, and the weights below divide by it, so either winding works. Triangles edge-on
        // to the light have no area and are skipped.
        const double area =
            (m[1][0] - m[0][0]) * (m[2][1] - m[0][1]) - (m[2][0] - m[0][0]) * (m[1][1] - m[0][1]);
        if (area == 0 || !std::isfinite(area)) continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({m[0][0], m[1][0], m[2][0]}))));
        const int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({m[0][0], m[1][0], m[2][0]}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({m[0][1], m[1][1], m[2][1]}))));
        const int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({m[0][1], m[1][1], m[2][1]}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double w0 = ((m[1][0] - px) * (m[2][1] - py) - (m[2][0] - px) * (m[1][1] - py)) / area;
                const double w1 = ((m[2][0] - px) * (m[0][1] - py) - (m[0][0] - px) * (m[2][1] - py)) / area;
                const double w2 = 1.0 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                float& d = depth_[static_cast<size_t>(y) * size + x];
                // Taking the minimum makes the order of triangles irrelevant. Depth is linear
                // across a triangle because the projection is parallel.
                d = std::min(d, static_cast<float>(w0 * m[0][2] + w1 * m[1][2] + w2 * m[2][2]));
            }
    }
    return true;
}

void ZVGShadowMap::ToMap(const double p[3], double out[3]) const {
    const double* axes[3] = {u_, v_, w_};
    for (int k = 0; k < 3; ++k)
        out[k] = (p[0] * axes[k][0] + p[1] * axes[k][1] + p[2] * axes[k][2] - lo_[k]) / span_[k];
}

std::array<double, 16> ZVGShadowMap::Matrix() const {
    std::array<double, 16> m{};
    const double* axes[3] = {u_, v_, w_};
    for (int k = 0; k < 3; ++k) {
        // ToMap's formula multiplied out, (p . axis - lo) / span, so a change to one must be made
        // in the other.
        for (int j = 0; j < 3; ++j) m[k * 4 + j] = axes[k][j] / span_[k];
        m[k * 4 + 3] = -lo_[k] / span_[k];
    }
    m[15] = 1;
    return m;
}

double ZVGShadowMap::Bias(double cosine) const {
    // Either side of a face gets the same bias, and the lower limit avoids dividing by zero. With
    // the base and slope above, a cosine of 0.6 has tangent 1.33 and gives 0.04; at 0.1 the
    // tangent 9.95 is capped at 8, giving 0.14.
    const double c = std::clamp(std::fabs(cosine), 1e-3, 1.0);
    return biasBase_ + biasSlope_ * std::min(kMaxSlope, std::sqrt(1 - c * c) / c);
}

double ZVGShadowMap::Lit(const double p[3], double cosine) const {
    if (depth_.empty()) return 1.0;
    double m[3];
    ToMap(p, m);
    // Rounded down before the cast, which would otherwise turn -0.2 into cell 0 and let a point
    // outside the map read its border.
    const int x = static_cast<int>(std::floor(m[0] * size_)), y = static_cast<int>(std::floor(m[1] * size_));
    if (x < 0 || y < 0 || x >= size_ || y >= size_) return 1.0;
    return m[2] <= depth_[static_cast<size_t>(y) * size_ + x] + Bias(cosine) ? 1.0 : 0.0;
}
