#pragma once
// Makes modeller edges from curve data: straight lines, circular and elliptical arcs, conic arcs and
// B-spline curves. Each edge is made where its numbers say (the caller's local frame); place it with
// ZVModellerTransform::Apply. Bad input gives a failed outcome under the operation's name, never an
// exception. Distances are compared with SPAresabs (ZVModellerTolerance), but never finer than the kernel's
// own confusion distance (1e-7); directions with SPAresnor.
#include "core/ZVCoord.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"
#include "modeller/geometry/ZVModellerSpline.h"

class ZVModellerEdgeMaker {
public:
    // A straight edge from start to end, parameter 0 at start and the length at end.
    // kDegenerate when the points lie within SPAresabs of each other.
    [[nodiscard]] static ZVModellerResult<ZVModellerShape> Line(const ZVCoord& start, const ZVCoord& end);

    // An elliptical (ratio 1: circular) edge: point(t) = centre + majorAxis cos t + ratio (n x majorAxis) sin
    // t with n the unit normal, from t = startParam counter-clockwise about the normal to endParam. Equal
    // parameters, or parameters a whole number of turns apart (within SPAresnor), give the full curve;
    // an end below the start is taken a turn further on. The modeller may report the range shifted by
    // whole turns. kDegenerate for a zero normal, a major axis shorter than SPAresabs or not square to
    // the normal (its component along the normal over SPAresabs), or a ratio outside (0, 1] (callers swap
    // the axes for a ratio above 1); kNotFinite for non-finite input.
    [[nodiscard]] static ZVModellerResult<ZVModellerShape> Ellipse(const ZVCoord& centre,
                                                                   const ZVCoord& normal,
                                                                   const ZVCoord& majorAxis, double ratio,
                                                                   double startParam, double endParam);

    // A conic arc from start to end with the given tangent directions at its ends (lengths do not matter),
    // as a rational quadratic B-spline over 0..1 whose middle control point is where the tangents meet.
    // rho places the shoulder point (the curve point at 0.5) between the chord's midpoint (0) and that
    // control point (1): below 0.5 an ellipse, 0.5 a parabola, above a hyperbola. kDegenerate for rho
    // outside (0, 1), coincident ends, parallel tangents, tangent lines that miss each other by more than
    // SPAresabs or meet behind the start or beyond the end.
    [[nodiscard]] static ZVModellerResult<ZVModellerShape> Conic(const ZVCoord& start,
                                                                 const ZVCoord& startTangent,
                                                                 const ZVCoord& end,
                                                                 const ZVCoord& endTangent, double rho);

    // A B-spline edge over the curve's domain knots[degree] .. knots[count]. Knots closer than 1e-10 are one
    // knot. A knot vector that does not repeat its domain's ends (a periodic form) is clamped there
    // first: the edge has the same points and the same parameters. kBadSplineData when the degree is not
    // 1..25, there are fewer than degree + 1 controls, the knot count is not controls + degree + 1, the
    // knots decrease, the domain is empty, an inner knot repeats more than degree times or a weight of a
    // rational curve is not positive; kNotFinite for non-finite numbers.
    [[nodiscard]] static ZVModellerResult<ZVModellerShape> Spline(const ZVModellerSpline& spline);
};
