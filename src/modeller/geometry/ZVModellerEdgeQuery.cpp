/*
 * Answers questions about an edge by first reducing it to an EdgeCurve: the kernel curve without
 * trimming wrappers, its range, its placement and its sense. CurveOf does this afresh for each
 * query, so nothing is cached between calls, and its empty result becomes the query's "nothing".
 * The queries then differ in what they apply: StartPoint and EndPoint use the world placement,
 * EllipseData and SplineData the placement inside the edge. Sense affects only IsReversed,
 * ParamRange and the two end points; the curve data itself ignores it.
 */
#include "modeller/geometry/ZVModellerEdgeQuery.h"

#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <cmath>

#include "core/ZVModellerTolerance.h"
#include "modeller/ZVGeomConvert.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {
// The curve of an edge with its parameter range and placement; no curve for anything else.
struct EdgeCurve {
    Handle(Geom_Curve) curve;
    // The range is in the curve's own parameters, first below last even for a reversed edge.
    double first = 0.0;
    double last = 0.0;
    TopLoc_Location location;  // where the curve is in the world
    TopLoc_Location inEdge;    // where the curve is in the edge's own coordinates
    bool reversed = false;
};

// Unwraps an edge down to its basic curve.
std::optional<EdgeCurve> CurveOf(const ZVModellerShape& edge) {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(edge);
    if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE) return std::nullopt;
    EdgeCurve result;
    const TopoDS_Edge& e = TopoDS::Edge(shape);
    // This overload hands back the stored curve untransformed and reports its placement
    // separately, which is why two locations are kept.
    result.curve = BRep_Tool::Curve(e, result.location, result.first, result.last);
    // An edge can exist without a 3D curve, for example a degenerate one.
    if (result.curve.IsNull()) return std::nullopt;
    // A trimmed curve hides the type that the callers test for, and wrappers can be nested. The
    // edge's own first and last already hold the limits, so nothing is lost by dropping them.
    while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(result.curve))
        result.curve = trimmed->BasisCurve();
    result.reversed = e.Orientation() == TopAbs_REVERSED;
    // The world placement is the edge's location times the curve's location within it, so
    // multiplying by the inverse from the left leaves the second. An edge moved by 10 whose curve
    // sits at 2 has 12 in location and 2 here.
    result.inEdge = e.Location().Inverted() * result.location;
    return result;
}

ZVCoord World(const EdgeCurve& c, const gp_Pnt& p) {
    return ZVGeomConvert::ToCoord(p.Transformed(c.location.Transformation()));
}

// The point (order 0) or the first derivative (order 1) of the edge's curve at t, own coordinates.
std::optional<ZVCoord> CurveValue(const ZVModellerShape& edge, double t, int order) {
    const std::optional<EdgeCurve> c = CurveOf(edge);
    // A non-finite parameter is stopped before it reaches the kernel.
    if (!c || !std::isfinite(t)) return std::nullopt;
    try {
        // The kernel's DN accepts orders from 1 up, so the point needs its own call.
        if (order == 0) return ZVGeomConvert::ToCoord(c->curve->Value(t));
        return ZVGeomConvert::ToCoord(c->curve->DN(t, order));
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}
}  // namespace

ZVModellerEdgeQuery::CurveKind ZVModellerEdgeQuery::GetCurveKind(const ZVModellerShape& edge) {
    const std::optional<EdgeCurve> c = CurveOf(edge);
    if (!c) return CurveKind::kNone;
    if (c->curve->IsKind(STANDARD_TYPE(Geom_Line))) return CurveKind::kStraight;
    if (c->curve->IsKind(STANDARD_TYPE(Geom_Circle)) || c->curve->IsKind(STANDARD_TYPE(Geom_Ellipse)))
        return CurveKind::kEllipse;
    if (c->curve->IsKind(STANDARD_TYPE(Geom_BSplineCurve))) return CurveKind::kSpline;
    // Reached by curves such as parabolas or offset curves, which have no query of their own here.
    return CurveKind::kOther;
}

bool ZVModellerEdgeQuery::IsReversed(const ZVModellerShape& edge) {
    const std::optional<EdgeCurve> c = CurveOf(edge);
    return c && c->reversed;
}

std::optional<ZVModellerEdgeQuery::Range> ZVModellerEdgeQuery::ParamRange(const ZVModellerShape& edge) {
    const std::optional<EdgeCurve> c = CurveOf(edge);
    if (!c) return std::nullopt;
    // Negating and swapping keeps lo below hi: a reversed edge over 1..3 reports -3..-1, and it
    // starts at curve parameter 3.
    if (c->reversed) return Range{-c->last, -c->first};
    return Range{c->first, c->last};
}

std::optional<ZVCoord> ZVModellerEdgeQuery::CurvePoint(const ZVModellerShape& edge, double t) {
    return CurveValue(edge, t, 0);
}

// The derivative follows the curve's direction, so for a reversed edge it points against the
// edge's sense.
std::optional<ZVCoord> ZVModellerEdgeQuery::CurveDerivative(const ZVModellerShape& edge, double t) {
    return CurveValue(edge, t, 1);
}

std::optional<ZVCoord> ZVModellerEdgeQuery::StartPoint(const ZVModellerShape& edge) {
    const std::optional<EdgeCurve> c = CurveOf(edge);
    if (!c) return std::nullopt;
    // Sense is resolved by choosing the parameter, so a reversed edge starts at the curve's last
    // one. EndPoint mirrors this choice, and the two must stay in step.
    return World(*c, c->curve->Value(c->reversed ? c->last : c->first));
}

std::optional<ZVCoord> ZVModellerEdgeQuery::EndPoint(const ZVModellerShape& edge) {
    const std::optional<EdgeCurve> c = CurveOf(edge);
    if (!c) return std::nullopt;
    return World(*c, c->curve->Value(c->reversed ? c->first : c->last));
}

std::optional<ZVModellerEdgeQuery::Ellipse> ZVModellerEdgeQuery::EllipseData(const ZVModellerShape& edge) {
    const std::optional<EdgeCurve> c = CurveOf(edge);
    if (!c) return std::nullopt;
    double radius = 0.0, ratio = 1.0;  // exactly 1 for a circle: callers test for it
    if (auto circle = Handle(Geom_Circle)::DownCast(c->curve)) {
        radius = circle->Radius();
    } else if (auto ellipse = Handle(Geom_Ellipse)::DownCast(c->curve)) {
        radius = ellipse->MajorRadius();
        // Minor over major, so at most 1, the range that ZVModellerEdgeMaker::Ellipse accepts.
        ratio = ellipse->MinorRadius() / radius;
    } else {
        return std::nullopt;
    }
    // The conic in the edge's own coordinates: placed where the edge's curve lies in the edge, not
    // by the edge's own placement (OwnerTransform gives that).
    const gp_Ax2 frame =
        Handle(Geom_Conic)::DownCast(c->curve)->Position().Transformed(c->inEdge.Transformation());
    Ellipse result;
    result.centre = ZVGeomConvert::ToCoord(frame.Location());
    result.normal = ZVGeomConvert::ToCoord(frame.Direction());
    // The direction is a unit vector, so scaling it by the radius lets the major axis carry the
    // size as well.
    result.majorAxis = ZVGeomConvert::ToCoord(gp_Vec(frame.XDirection()) * radius);
    result.ratio = ratio;
    return result;
}

std::optional<ZVModellerSpline> ZVModellerEdgeQuery::SplineData(const ZVModellerShape& edge) {
    const std::optional<EdgeCurve> c = CurveOf(edge);
    if (!c) return std::nullopt;
    auto source = Handle(Geom_BSplineCurve)::DownCast(c->curve);
    if (source.IsNull()) return std::nullopt;
    try {
        // SetNotPeriodic and Segment change a curve in place, and the handle is shared with the
        // shape. Working on a copy keeps a query from altering the model.
        Handle(Geom_BSplineCurve) curve = Handle(Geom_BSplineCurve)::DownCast(source->Copy());
        // Has to come before the knots are read, since the flat array below is sized as poles plus
        // degree plus one, which fits only a non-periodic curve.
        if (curve->IsPeriodic()) curve->SetNotPeriodic();
        // The edge may use only part of its curve; keep the part it uses.
        if (c->first > curve->FirstParameter() + Precision::PConfusion() ||
            c->last < curve->LastParameter() - Precision::PConfusion())
            curve->Segment(c->first, c->last);

        ZVModellerSpline spline;
        spline.degree = curve->Degree();
        spline.rational = curve->IsRational();
        TColStd_Array1OfReal flat(1, curve->NbPoles() + curve->Degree() + 1);
        curve->KnotSequence(flat);
        const double lo = flat(flat.Lower()), span = flat(flat.Upper()) - lo;
        // Shifts and scales the knots: 2 2 2 3 4 4 4 becomes 0 0 0 0.5 1 1 1. Curve parameters
        // from ParamRange therefore do not apply to this spline directly.
        for (int i = flat.Lower(); i <= flat.Upper(); ++i) spline.knots.push_back((flat(i) - lo) / span);
        spline.knots.back() = 1.0;  // exactly, whatever the division left
        for (int i = 1; i <= curve->NbPoles(); ++i) {
            // Only the point is moved; the weight is stored beside it without being multiplied in,
            // the form that ZVModellerEdgeMaker::Spline reads.
            const gp_Pnt p = curve->Pole(i).Transformed(c->inEdge.Transformation());
            spline.controls.emplace_back(p.X(), p.Y(), p.Z(), curve->Weight(i));
        }
        // Measured after cutting, so an edge using only part of a closed curve is reported as
        // open.
        spline.closed = curve->StartPoint().Distance(curve->EndPoint()) <= ZVModellerTolerance::SPAresabs();
        return spline;
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}
