#pragma once
// Curve length by the 16-point Gauss-Legendre rule applied piece by piece, so that the rule never spans
// a join where the derivative jumps (conic halves, spline pieces, NURBS knot spans).
#include <functional>

class ZVGaussLength {
public:
    // The rule mapped to [0, 1].
    static const double kNodes[16];
    static const double kWeights[16];

    // Speed at parameter t of a piece of width w: the length of w times the derivative there (after any
    // projection). A non-zero result stops the sum and is returned.
    using Speed = std::function<int(double t, double w, double& speed)>;

    // Adds to length the length of the part of the piece [p, q] that lies inside [t1, t2]; nothing when
    // they do not overlap. Meaningful only for t1 < t2.
    static int AddPiece(double p, double q, double t1, double t2, const Speed& speed, double& length);
};
