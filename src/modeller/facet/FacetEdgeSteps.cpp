// FacetArcStepCount and FacetChordNeedsSplit: the division of boundary edges.
#include "modeller/facet/FacetEdgeSteps.h"

#include <algorithm>
#include <cmath>

#include "core/ZVFacetChord.h"

int FacetArcStepCount(double ts, double te, double maxRadius, double tolerance) {
    const double span = std::fabs(te - ts);
    if (!std::isfinite(span)) return 2;
    // The fixed count for a full circle is 25: the product is just above 24 and is rounded up.
    int n = std::max(2, static_cast<int>(std::ceil(span * 3.819721957855022)));
    if (tolerance > 0 && maxRadius > 0 && std::isfinite(maxRadius)) {
        // The sagitta of a chord over the angle h is R (1 - cos(h / 2)): the largest step allowed.
        const double ratio = std::clamp(1 - tolerance / maxRadius, -1.0, 1.0);
        const double step = 2 * std::acos(ratio);
        if (step > 0 && span / (n + 1) > step) {
            // n inner points make n + 1 steps, hence the minus one. A full circle of radius 1 with
            // tolerance 0.001 allows steps of about 0.0895, so 71 steps and 70 points. The cap is
            // applied before the cast, which a huge count would overflow.
            const double wanted = std::ceil(span / step) - 1;
            n = static_cast<int>(std::min<double>(wanted, kFacetMaxRecordPoints));
        }
    }
    return std::min(n, kFacetMaxRecordPoints);
}

bool FacetChordNeedsSplit(const double* a, const double* b, const double* const probes[3],
                          const FacetOptions& options) {
    const double tol = options.Has(FacetFlagCoarseChord) ? 0.01 : 0.001;
    // The two probes off the middle catch an S-shaped piece whose middle lies on the chord.
    for (int i = 0; i < 3; ++i)
        if (SplitFacetSegment(a, b, probes[i], tol, options.sagittaFactor) != 0) return true;
    if (options.callerTolSq <= 0) return false;
    const double* m = probes[0];
    const double d[3] = {(a[0] + b[0]) / 2 - m[0], (a[1] + b[1]) / 2 - m[1], (a[2] + b[2]) / 2 - m[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > options.callerTolSq;
}
