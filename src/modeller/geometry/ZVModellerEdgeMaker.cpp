/*
 * Turns curve numbers into kernel edges in two stages. Each maker method first tests its input
 * with plain arithmetic and returns a Refused outcome naming the reason; only then does it call
 * the kernel, inside ZVModellerGuarded, and pass the result through Finish. Lines, ellipses and
 * conics go to the kernel almost directly. A spline takes a longer path: its controls become
 * homogeneous, near-equal knots are made equal, ClampToDomain rewrites the ends by way of
 * InsertKnot, and the flat knots are split into values and multiplicities. That order matters,
 * because the later steps compare knots with ==.
 */
#include "modeller/geometry/ZVModellerEdgeMaker.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/ZVModellerTolerance.h"
#include "modeller/ZVGeomConvert.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Knots this close are one knot, as the wireframe curves hand them over.
constexpr double kKnotTolerance = 1e-10;

// Shorter than this the kernel's vertices overlap, whatever SPAresabs says: an edge that small would be
// degenerate in the kernel even where SPAresabs is set finer.
double MinLength() {
    return std::max(ZVModellerTolerance::SPAresabs(), Precision::Confusion());
}

bool Finite(const ZVCoord& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}
ZVModellerOutcome Refused(int error, const char* operation, const char* why) {
    return ZVModellerOutcome::Failed(error, operation, why);
}

// Runs the kernel's edge maker and wraps its edge; IsDone() == false becomes kNotDone.
ZVModellerResult<ZVModellerShape> Finish(const char* operation, BRepBuilderAPI_MakeEdge&& maker) {
    // IsDone must be asked first, since the kernel's Edge() throws when no edge was built.
    if (!maker.IsDone()) return ZVModellerNotDone(operation);
    return ZVModellerShapeAccess::Wrap(maker.Edge());
}

// Homogeneous control points (x w, y w, z w, w) and the knot vector of a curve being clamped.
struct Homogeneous {
    // Blending all four components linearly keeps a rational curve exact during knot insertion;
    // blending plain points and weights separately would change its shape.
    double v[4];
};

// Inserts u once (Boehm): the curve keeps its points and parameters, one control point more.
void InsertKnot(int degree, std::vector<double>& knots, std::vector<Homogeneous>& controls, double u) {
    // Needs u inside the domain and a multiplicity below the degree. With degree 2, knots 0 1 2 3
    // 4 5 and u = 2, k is 2 and s is 1, so only control 1 is blended, with alpha (2 - 1) / (3 - 1)
    // = 0.5, the midpoint of the old controls 0 and 1.
    const int p = degree;
    int k = 0;  // the span: knots[k] <= u < knots[k + 1]
    while (k + 1 < static_cast<int>(knots.size()) && knots[k + 1] <= u) ++k;
    int s = 0;  // multiplicity of u so far
    for (int i = k; i >= 0 && knots[i] == u; --i) ++s;
    std::vector<Homogeneous> out(controls.size() + 1);
    // Controls up to k - p have no influence on the span of u and stay where they are.
    for (int i = 0; i <= k - p; ++i) out[i] = controls[i];
    for (int i = k - p + 1; i <= k - s; ++i) {
        // For these i, knots[i] < u < knots[i + p], so the divisor is not zero and alpha lies
        // strictly between 0 and 1. Positive weights therefore stay positive.
        const double alpha = (u - knots[i]) / (knots[i + p] - knots[i]);
        for (int c = 0; c < 4; ++c)
            out[i].v[c] = alpha * controls[i].v[c] + (1.0 - alpha) * controls[i - 1].v[c];
    }
    // The remaining controls keep their values and move up one place to make room for the new one.
    for (int i = k - s + 1; i < static_cast<int>(out.size()); ++i) out[i] = controls[i - 1];
    // Placing u after index k keeps the knots sorted. It has to come after the blending, which
    // reads the old knots.
    knots.insert(knots.begin() + k + 1, u);
    controls = std::move(out);
}

// Compares exactly, so it counts correctly only once Spline has snapped neighbouring knots to one
// value.
int Multiplicity(const std::vector<double>& knots, double u) {
    int m = 0;
    for (double k : knots) m += k == u ? 1 : 0;
    return m;
}

// Repeats the domain's ends degree times and drops what lies outside, so that the knot vector starts
// and ends with degree + 1 equal knots, the only form the kernel's non-periodic curves take.
void ClampToDomain(int degree, std::vector<double>& knots, std::vector<Homogeneous>& controls) {
    const int p = degree;
    // a and b are copied before any insertion, because inserting shifts the indices they were read
    // from.
    const double a = knots[p];
    const double b = knots[knots.size() - p - 1];
    // Multiplicity p is enough for the curve to pass through a control point at that end; the
    // extra knot that the kernel wants is added when the clamped vector is built below.
    for (int m = Multiplicity(knots, a); m < p; ++m) InsertKnot(p, knots, controls, a);
    for (int m = Multiplicity(knots, b); m < p; ++m) InsertKnot(p, knots, controls, b);
    // last_a is the last index holding a, first_b the first index holding b. The curve at a is
    // then control last_a - p, and at b it is control first_b - 1, so these bound the controls to
    // keep.
    const int last_a = static_cast<int>(std::upper_bound(knots.begin(), knots.end(), a) - knots.begin()) - 1;
    const int first_b = static_cast<int>(std::lower_bound(knots.begin(), knots.end(), b) - knots.begin());
    std::vector<Homogeneous> kept(controls.begin() + (last_a - p), controls.begin() + first_b);
    // Continuing with degree 2 and knots 0 1 2 3 4 5: a = 2 and b = 3, and after one insertion of
    // each the knots are 0 1 2 2 3 3 4 5. last_a is 3 and first_b is 4, so controls 1 to 3 stay
    // and the knots become 2 2 2 3 3 3, which is three controls plus degree plus one.
    std::vector<double> clamped(p + 1, a);
    clamped.insert(clamped.end(), knots.begin() + last_a + 1, knots.begin() + first_b);
    clamped.insert(clamped.end(), p + 1, b);
    knots = std::move(clamped);
    controls = std::move(kept);
}
}  // namespace

ZVModellerResult<ZVModellerShape> ZVModellerEdgeMaker::Line(const ZVCoord& start, const ZVCoord& end) {
    const char* operation = ZVModellerOperation::kMakeLine;
    if (!Finite(start) || !Finite(end))
        return Refused(ZVModellerOutcome::kNotFinite, operation, "the line's end points are not finite");
    // The negated comparison also refuses a length exactly at the limit, and a NaN.
    if (!((end - start).Magnitude() > MinLength()))
        return Refused(ZVModellerOutcome::kDegenerate, operation, "the line's end points coincide");
    return ZVModellerGuarded(operation, [&] {
        return Finish(operation,
                      BRepBuilderAPI_MakeEdge(ZVGeomConvert::ToPnt(start), ZVGeomConvert::ToPnt(end)));
    });
}

ZVModellerResult<ZVModellerShape> ZVModellerEdgeMaker::Ellipse(const ZVCoord& centre, const ZVCoord& normal,
                                                               const ZVCoord& majorAxis, double ratio,
                                                               double startParam, double endParam) {
    const char* operation = ZVModellerOperation::kMakeEllipse;
    if (!Finite(centre) || !Finite(normal) || !Finite(majorAxis) || !std::isfinite(ratio) ||
        !std::isfinite(startParam) || !std::isfinite(endParam))
        return Refused(ZVModellerOutcome::kNotFinite, operation, "the ellipse's values are not finite");
    const ZVResult<gp_Dir> n = ZVGeomConvert::ToDir(normal);
    if (!n) return Refused(ZVModellerOutcome::kDegenerate, operation, "the ellipse has no normal");
    const double tol = MinLength();
    const gp_Vec major = ZVGeomConvert::ToVec(majorAxis);
    const double radius = major.Magnitude();
    if (!(radius > tol)) return Refused(ZVModellerOutcome::kDegenerate, operation, "the ellipse has no size");
    // The dot product with the unit normal is a length, the part of the major axis that sticks out
    // of the plane, so it is compared with a distance and not with an angle tolerance.
    if (std::fabs(major.Dot(gp_Vec(*n))) > tol)
        return Refused(ZVModellerOutcome::kDegenerate, operation,
                       "the major axis is not square to the normal");
    // The minor radius has to pass the length limit as well, so a valid ratio on a small ellipse
    // can still be refused here.
    if (!(ratio > 0.0) || ratio > 1.0 || !(radius * ratio > tol))
        return Refused(ZVModellerOutcome::kDegenerate, operation, "the radius ratio is not in (0, 1]");

    double span = endParam - startParam;
    // remainder measures the distance to the nearest whole turn on either side, so spans of 0,
    // just below 0 and just below a turn all count as the full curve. Without this, a tiny
    // rounding difference would ask for a sliver of an arc.
    if (std::fabs(std::remainder(span, kTwoPi)) <= ZVModellerTolerance::SPAresnor) {
        span = kTwoPi;
    } else {
        // fmod keeps the sign of the span, hence the added turn. From 3 pi / 2 to pi / 2 the span
        // is -pi, which becomes pi, and the arc ends at 5 pi / 2. A span of 5 pi is cut to pi.
        span = std::fmod(span, kTwoPi);
        if (span <= 0.0) span += kTwoPi;
    }
    return ZVModellerGuarded(operation, [&] {
        // gp_Ax2 drops the tiny component along the normal that the check above let through.
        const gp_Ax2 frame(ZVGeomConvert::ToPnt(centre), *n, gp_Dir(major));
        Handle(Geom_Curve) curve;
        // The exact test makes a true circle only for ratio 1, and GetCurveKind and EllipseData
        // recognise both classes. Geom_Ellipse needs a major radius no smaller than the minor one,
        // which the ratio check has ensured.
        if (ratio == 1.0)
            curve = new Geom_Circle(frame, radius);
        else
            curve = new Geom_Ellipse(frame, radius, radius * ratio);
        return Finish(operation, BRepBuilderAPI_MakeEdge(curve, startParam, startParam + span));
    });
}

ZVModellerResult<ZVModellerShape> ZVModellerEdgeMaker::Conic(const ZVCoord& start,
                                                             const ZVCoord& startTangent, const ZVCoord& end,
                                                             const ZVCoord& endTangent, double rho) {
    const char* operation = ZVModellerOperation::kMakeConic;
    if (!Finite(start) || !Finite(startTangent) || !Finite(end) || !Finite(endTangent) || !std::isfinite(rho))
        return Refused(ZVModellerOutcome::kNotFinite, operation, "the conic's values are not finite");
    // The limits are excluded because the middle weight rho / (1 - rho) would be zero at 0 and a
    // division by zero at 1.
    if (!(rho > 0.0 && rho < 1.0))
        return Refused(ZVModellerOutcome::kDegenerate, operation, "rho is not between 0 and 1");
    const double tol = MinLength();
    const ZVCoord chord = end - start;
    if (!(chord.Magnitude() > tol))
        return Refused(ZVModellerOutcome::kDegenerate, operation, "the conic's end points coincide");
    const ZVResult<gp_Dir> t0 = ZVGeomConvert::ToDir(startTangent);
    const ZVResult<gp_Dir> t1 = ZVGeomConvert::ToDir(endTangent);
    if (!t0 || !t1) return Refused(ZVModellerOutcome::kDegenerate, operation, "a tangent has no direction");

    // start + a t0 = end - b t1, solved in the least-squares sense; a and b must both be positive.
    const gp_Vec u(*t0), v(*t1), d = ZVGeomConvert::ToVec(chord);
    const double c = u.Dot(v);
    // With unit directions this is the squared sine of the angle between the tangents, so an angle
    // of 1e-3 gives about 1e-6. It divides both solutions below and must not be near zero.
    const double det = 1.0 - c * c;
    if (!(det > ZVModellerTolerance::SPAresnor))
        return Refused(ZVModellerOutcome::kDegenerate, operation, "the end tangents are parallel");
    // For start (0, 0), end (1, 1) and tangents (1, 0) and (0, 1), c is 0 and det is 1, so a = b =
    // 1 and the tangents meet at (1, 0).
    const double a = (u.Dot(d) - c * v.Dot(d)) / det;
    const double b = (v.Dot(d) - c * u.Dot(d)) / det;
    const gp_Pnt p0 = ZVGeomConvert::ToPnt(start), p2 = ZVGeomConvert::ToPnt(end);
    // The least-squares solution gives the closest points of the two tangent lines. Their distance
    // is how far the lines miss each other in space.
    const gp_Pnt fromStart = p0.Translated(u * a), fromEnd = p2.Translated(v * -b);
    if (fromStart.Distance(fromEnd) > tol)
        return Refused(ZVModellerOutcome::kDegenerate, operation, "the end tangents do not meet");
    // A negative a puts the meeting point behind the start, a negative b puts it beyond the end.
    // Values within the tolerance are refused too, as the middle control point would fall on an
    // end point.
    if (!(a > tol) || !(b > tol))
        return Refused(ZVModellerOutcome::kDegenerate, operation, "the end tangents meet outside the arc");
    const gp_Pnt p1((fromStart.XYZ() + fromEnd.XYZ()) * 0.5);

    return ZVModellerGuarded(operation, [&] {
        TColgp_Array1OfPnt poles(1, 3);
        poles(1) = p0;
        poles(2) = p1;
        poles(3) = p2;
        TColStd_Array1OfReal weights(1, 3);
        weights(1) = 1.0;
        // The point at 0.5 lies w / (1 + w) of the way from the chord's midpoint to the middle
        // control point. Setting that to rho gives this weight: 0.25 gives 1/3, 0.5 gives 1 and
        // 0.75 gives 3.
        weights(2) = rho / (1.0 - rho);
        weights(3) = 1.0;
        TColStd_Array1OfReal knots(1, 2);
        knots(1) = 0.0;
        knots(2) = 1.0;
        TColStd_Array1OfInteger mults(1, 2);
        // Multiplicity 3 at both ends stands for the flat knots 0 0 0 1 1 1, six for three poles
        // of degree 2, and makes the arc start and end on its outer poles.
        mults(1) = 3;
        mults(2) = 3;
        Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(poles, weights, knots, mults, 2);
        return Finish(operation, BRepBuilderAPI_MakeEdge(curve, 0.0, 1.0));
    });
}

ZVModellerResult<ZVModellerShape> ZVModellerEdgeMaker::Spline(const ZVModellerSpline& spline) {
    const char* operation = ZVModellerOperation::kMakeEdgeFromCurve;
    const int p = spline.degree;
    const int n = static_cast<int>(spline.controls.size());
    if (p < 1 || p > Geom_BSplineCurve::MaxDegree())
        return Refused(ZVModellerOutcome::kBadSplineData, operation, "the degree is not between 1 and 25");
    if (n < p + 1)
        return Refused(ZVModellerOutcome::kBadSplineData, operation, "there are too few control points");
    // This has to hold before knots[p] and knots[n] are read below.
    if (static_cast<int>(spline.knots.size()) != n + p + 1)
        return Refused(ZVModellerOutcome::kBadSplineData, operation,
                       "the knot count is not the control count plus the degree plus one");

    std::vector<Homogeneous> controls(n);
    for (int i = 0; i < n; ++i) {
        const ZVCoor4D& q = spline.controls[i];
        // The stored w of a non-rational spline is ignored, so it may hold anything.
        const double w = spline.rational ? q.w() : 1.0;
        if (!std::isfinite(q.x()) || !std::isfinite(q.y()) || !std::isfinite(q.z()) || !std::isfinite(w))
            return Refused(ZVModellerOutcome::kNotFinite, operation, "a control point is not finite");
        if (!(w > 0.0))
            return Refused(ZVModellerOutcome::kBadSplineData, operation, "a weight is not positive");
        // The spline stores plain coordinates beside the weight; multiplying here gives the form
        // that InsertKnot blends.
        controls[i] = {{q.x() * w, q.y() * w, q.z() * w, w}};
    }
    std::vector<double> knots = spline.knots;
    for (std::size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i]))
            return Refused(ZVModellerOutcome::kNotFinite, operation, "a knot is not finite");
        if (i == 0) continue;
        if (knots[i] < knots[i - 1] - kKnotTolerance)
            return Refused(ZVModellerOutcome::kBadSplineData, operation, "the knots decrease");
        // The comparison is with the already snapped predecessor, so a run of close knots cannot
        // drift: 0, 0.8e-10, 1.6e-10 becomes 0, 0, 1.6e-10. A decrease within the tolerance is
        // lifted to the predecessor as well.
        if (knots[i] - knots[i - 1] <= kKnotTolerance) knots[i] = knots[i - 1];
    }
    if (!(knots[n] > knots[p]))
        return Refused(ZVModellerOutcome::kBadSplineData, operation, "the curve's parameter domain is empty");
    // More than p repeats inside the domain would let the curve break apart there. Knots equal to
    // a domain end are exempt, because ClampToDomain sets their count itself.
    for (int i = p + 1; i < n; ++i)
        if (Multiplicity(knots, knots[i]) > p && knots[i] != knots[p] && knots[i] != knots[n])
            return Refused(ZVModellerOutcome::kBadSplineData, operation,
                           "an inner knot repeats more than the degree");

    // Both vectors may change length here, so n no longer describes them; the code below takes its
    // sizes from the vectors.
    ClampToDomain(p, knots, controls);

    // The kernel wants distinct values with counts: 0 0 0 0 0.5 1 1 1 1 becomes 0, 0.5, 1 with 4,
    // 1, 4.
    std::vector<double> unique;
    std::vector<int> mults;
    for (double k : knots) {
        if (!unique.empty() && unique.back() == k) {
            ++mults.back();
        } else {
            unique.push_back(k);
            mults.push_back(1);
        }
    }
    return ZVModellerGuarded(operation, [&] {
        const int count = static_cast<int>(controls.size());
        TColgp_Array1OfPnt poles(1, count);
        TColStd_Array1OfReal weights(1, count);
        for (int i = 0; i < count; ++i) {
            const double* h = controls[i].v;
            // Dividing by the weight returns to plain coordinates, and the kernel's arrays count
            // from 1.
            poles(i + 1) = gp_Pnt(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
            weights(i + 1) = h[3];
        }
        TColStd_Array1OfReal knotValues(1, static_cast<int>(unique.size()));
        TColStd_Array1OfInteger knotMults(1, static_cast<int>(unique.size()));
        for (std::size_t i = 0; i < unique.size(); ++i) {
            knotValues(static_cast<int>(i) + 1) = unique[i];
            knotMults(static_cast<int>(i) + 1) = mults[i];
        }
        Handle(Geom_BSplineCurve) curve =
            spline.rational ? new Geom_BSplineCurve(poles, weights, knotValues, knotMults, p)
                            : new Geom_BSplineCurve(poles, knotValues, knotMults, p);
        return Finish(operation, BRepBuilderAPI_MakeEdge(curve, unique.front(), unique.back()));
    });
}
