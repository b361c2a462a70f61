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
    // they do not overlap. Meaningful only for t1 < t2. `speed` is called as a Speed; a lambda handed
    // over as it is costs no allocation, which a Speed holding a lambda with several captures does.
    template <typename SpeedFn>
    static int AddPiece(double p, double q, double t1, double t2, const SpeedFn& speed, double& length) {
        if (q <= t1 || p >= t2) return 0;
        double a = 0, f = 1;
        const double w = Span(p, q, t1, t2, a, f);
        for (int i = 0; i < 16; ++i) {
            double s = 0;
            if (const int r = speed(p + w * (a + f * kNodes[i]), w, s); r != 0) return r;
            length += f * kWeights[i] * s;
        }
        return 0;
    }

private:
    // The width of the piece, and the start a and share f of the part inside [t1, t2], in its units.
    static double Span(double p, double q, double t1, double t2, double& a, double& f);
};
