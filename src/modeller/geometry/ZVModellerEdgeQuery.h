#pragma once
// Reads modeller edges back: what kind of curve carries the edge, its parameter range and sense, points
// on it, and the curve's defining numbers. Curve data is in the edge's own coordinates; the edge's
// placement on top of them is ZVModellerTransform::OwnerTransform. Every query answers "nothing"
// (std::nullopt, false) for a null shape or a shape that is not an edge with a curve.
#include <optional>

#include "core/ZVCoord.h"
#include "modeller/ZVModellerShape.h"
#include "modeller/geometry/ZVModellerSpline.h"

class ZVModellerEdgeQuery {
public:
    enum class CurveKind { kNone, kStraight, kEllipse, kSpline, kOther };
    static CurveKind GetCurveKind(const ZVModellerShape& edge);
    static bool IsStraight(const ZVModellerShape& edge) { return GetCurveKind(edge) == CurveKind::kStraight; }
    // Circles included (ratio 1).
    static bool IsEllipse(const ZVModellerShape& edge) { return GetCurveKind(edge) == CurveKind::kEllipse; }
    // A B-spline curve, which is also what conic edges are made of.
    static bool IsSpline(const ZVModellerShape& edge) { return GetCurveKind(edge) == CurveKind::kSpline; }

    // True when the edge runs against its curve, from the curve's higher parameter to its lower.
    static bool IsReversed(const ZVModellerShape& edge);

    struct Range {
        double lo = 0.0;
        double hi = 0.0;
    };
    // The edge's parameter range in the edge's own sense, lo < hi. For an edge along its curve these are
    // curve parameters. For a reversed edge they are the curve's parameters negated and swapped: negate
    // lo and hi to evaluate the curve, and the edge starts at the curve parameter -lo.
    static std::optional<Range> ParamRange(const ZVModellerShape& edge);

    // The curve's point and first derivative at curve parameter t, in the edge's own coordinates.
    static std::optional<ZVCoord> CurvePoint(const ZVModellerShape& edge, double t);
    static std::optional<ZVCoord> CurveDerivative(const ZVModellerShape& edge, double t);

    // Where the edge starts and ends when followed in its own sense, in world coordinates (the owner
    // transform applied).
    static std::optional<ZVCoord> StartPoint(const ZVModellerShape& edge);
    static std::optional<ZVCoord> EndPoint(const ZVModellerShape& edge);

    // An elliptical curve: point(t) = centre + majorAxis cos t + ratio (normal x majorAxis) sin t, with a
    // unit normal and a ratio of exactly 1 for a circle. A reversed edge is the same ellipse with the
    // normal negated, run over ParamRange: its point at edge parameter s is centre + majorAxis cos s +
    // ratio (-normal x majorAxis) sin s.
    struct Ellipse {
        ZVCoord centre;
        ZVCoord normal;
        ZVCoord majorAxis;
        double ratio = 1.0;
    };
    static std::optional<Ellipse> EllipseData(const ZVModellerShape& edge);

    // The B-spline that carries the edge, cut to the edge's range, as a non-periodic curve whose knots are
    // scaled to run that range over 0..1 (same points, the edge's own direction of the curve, not the
    // edge's sense). closed when its ends lie within SPAresabs; periodic is always false; rational is
    // false when all weights are equal, since the kernel then keeps none.
    static std::optional<ZVModellerSpline> SplineData(const ZVModellerShape& edge);
};
