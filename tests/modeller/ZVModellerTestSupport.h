#pragma once
// What the modeller layer's tests share besides tests/support: the modeller's absolute tolerance and
// a reference B-spline evaluator.
#include "core/ZVCoord.h"
#include "core/ZVModellerTolerance.h"
#include "modeller/geometry/ZVModellerSpline.h"
#include "tests/support/ZVTestSupport.h"

#include <array>
#include <vector>

inline double Resabs() {
    return ZVModellerTolerance::SPAresabs();
}

// The B-spline's point at u by de Boor's algorithm on homogeneous points, straight from the numbers given
// to the modeller: the reference the edge has to agree with.
inline ZVCoord DeBoor(const ZVModellerSpline& s, double u) {
    const int p = s.degree;
    const int n = static_cast<int>(s.controls.size());
    int k = p;
    while (k + 1 < n && s.knots[k + 1] <= u) ++k;
    std::vector<std::array<double, 4>> d(p + 1);
    for (int j = 0; j <= p; ++j) {
        const ZVCoor4D& q = s.controls[j + k - p];
        const double w = s.rational ? q.w() : 1.0;
        d[j] = {q.x() * w, q.y() * w, q.z() * w, w};
    }
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const int i = j + k - p;
            const double alpha = (u - s.knots[i]) / (s.knots[i + p + 1 - r] - s.knots[i]);
            for (int c = 0; c < 4; ++c) d[j][c] = (1.0 - alpha) * d[j - 1][c] + alpha * d[j][c];
        }
    return {d[p][0] / d[p][3], d[p][1] / d[p][3], d[p][2] / d[p][3]};
}
