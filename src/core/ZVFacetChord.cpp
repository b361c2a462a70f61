// SplitFacetSegment: the chord test of curve and surface faceting.
#include "core/ZVFacetChord.h"

int SplitFacetSegment(const double* p0, const double* p1, const double* p, double tolSq, double factor) {
    const double d[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    const double lenSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Written as a negated test so that a NaN length also returns here, ahead of the division by
    // lenSq.
    if (!(lenSq > 1e-11)) return 0;
    const double e[3] = {p0[0] - p[0], p0[1] - p[1], p0[2] - p[2]};
    const double c[3] = {e[1] * d[2] - e[2] * d[1], e[2] * d[0] - e[0] * d[2], e[0] * d[1] - e[1] * d[0]};
    // |e x d|^2 / |d|^2: for p0 (0,0,0), p1 (4,0,0), p (2,1,0) it is 16 / 16 = 1.
    const double h = (c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / lenSq;
    if (tolSq != 0 && h > tolSq) return 1;
    return h * factor > lenSq ? 1 : 0;
}
