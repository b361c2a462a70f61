#pragma once
// The arithmetic of NURBS curves: knot generation, span search, the Bezier form of one knot span and its
// evaluation, and a two-entry cache of converted spans. Control points are (x, y, z, w) with x, y, z not
// multiplied by w. The parameter runs from knot[p] to knot[n] (0 and 1 for the curves we make).
// Results: 0, 29 inconsistent data, 41 not possible, 68 no such segment, 76 parameter clamped.
#include "core/ZVCoor4D.h"
#include "core/ZVCoord.h"

#include <vector>

class ZVNurbsMath {
public:
    static constexpr int kMaxDegree = 24;  // one span of 25 control points fills the work areas

    // n + p + 1 knots for n controls: clamped uniform when open, uniform with period 1 when closed.
    static void GenKnots(int n, int p, bool closed, std::vector<double>& knots);

    // The smallest i in p + 1 .. n with u <= knots[i] (n when there is none). owner, when given, names the
    // curve for a memo that speeds up increasing parameters on the same curve.
    static int FindKnotSpan(const std::vector<double>& knots, int n, int p, double u, const void* owner = nullptr);

    // The p + 1 homogeneous Bezier points of the span [knots[first + p], knots[first + p + 1]] from the
    // homogeneous controls first .. first + p (in, 4 doubles each).
    static void SpanToBezier(int p, const double* knots, int first, const double* in, double* out);

    // Homogeneous point and derivatives up to `order` (0..3) of a Bezier span over [a, b] at u.
    static void EvalBezier(int p, const double* pts, double a, double b, double u, int order, double out[4][4]);

    // Point and derivatives of the curve at u (clamped into [0, 1]). owner keys the span cache; a null
    // owner bypasses it.
    static int Evaluate(int p, const std::vector<double>& knots, const std::vector<ZVCoor4D>& controls, double u,
                        ZVCoord* point, ZVCoord* d1, ZVCoord* d2, ZVCoord* d3, const void* owner);

    // The distinct knots from knot[p] to knot[count - p - 1].
    static void UniqueKnots(const std::vector<double>& knots, int p, std::vector<double>& unique);

    // Drops the cached span and span memo of a curve that changed or goes away.
    static void Forget(const void* owner);
};
