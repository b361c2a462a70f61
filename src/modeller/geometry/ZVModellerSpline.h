#pragma once
// A B-spline curve as numbers, the form in which spline curves enter the modeller and are read back from
// its edges: the full knot vector (control count + degree + 1 values) and control points whose x, y, z
// are the point itself (not multiplied by the weight), with the weight as w. Making an edge reads the
// curve from the knots and controls alone (an unclamped knot vector is clamped to its domain), so the
// closed and periodic flags only describe it; reading an edge back fills them in.
#include <vector>

#include "core/ZVCoor4D.h"

struct ZVModellerSpline {
    int degree = 3;
    bool rational = false;  // when false the weights are taken as 1, whatever w holds
    bool closed = false;    // the curve ends where it starts
    bool periodic = false;  // the knot vector continues with period (last - first) beyond both ends
    std::vector<double> knots;
    std::vector<ZVCoor4D> controls;
};
