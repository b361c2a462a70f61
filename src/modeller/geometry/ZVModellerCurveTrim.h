#pragma once
// Trimming of the curves that the wireframe entities hand to the solids side: a chain of cubic pieces
// (blocks of c3, c2, c1, c0 per coordinate over a table of global parameters) and a B-spline curve.
// Each keeps only the part between two parameters of the curve's own 0..1 range; u1 > u2 runs through
// the end back to the start, which only a curve whose ends meet allows. 0 success; 29 (nothing
// changes) for inconsistent data or a range that cannot be kept.
#include "modeller/geometry/ZVModellerSpline.h"

#include <vector>

class ZVModellerCurveTrim {
public:
    // blockSize 12 (x, y, z) or 8 (x, y); params holds pieces + 1 increasing values from 0 to 1. The
    // pieces left are re-expressed on their own 0..1; the caller recomputes the parameter table.
    [[nodiscard]] static int TrimCubicSplineCurve(std::vector<double>& coeffs, int blockSize,
                                                  const std::vector<double>& params, double u1, double u2);
    // The curve's knots and controls become those of its part between u1 and u2, the knots mapped onto
    // 0..1 again; the result is open.
    [[nodiscard]] static int TrimNurbCurve(ZVModellerSpline& spline, double u1, double u2);
};
