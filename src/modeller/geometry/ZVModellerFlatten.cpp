/*
 * Turns single edges into their view from above and trims edges or wires by planes, as two
 * independent operations that share no state. The flattening copies the edge's curve into world
 * coordinates and picks one of four routes: a straight segment for a line, a straight segment for
 * a conic standing upright, an exact circle or ellipse for a tilted one, and a general projection
 * for the rest. The trimming feeds the result of each cut into the next, so a piece survives only
 * if it passes every plane. Both check their input before any modelling work and report failures
 * as outcomes.
 */
#include "modeller/geometry/ZVModellerFlatten.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Face.hxx>
#include <BRep_Tool.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Conic.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Pln.hxx>

#include <cmath>

#include "core/ZVModellerTolerance.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

gp_Pnt Flat(const gp_Pnt& p) {
    return {p.X(), p.Y(), 0.0};
}

gp_Vec Flat(const gp_Vec& v) {
    return {v.X(), v.Y(), 0.0};
}

// The plan of a circle or ellipse that is not seen edge on, as an exact circle or ellipse: its points
// are c + A cos t + B sin t with A and B the plans of the radii along the curve's own axes, which is an
// ellipse whose axes are where A cos t + B sin t is longest and shortest. `shift` is what to take off
// the curve's parameters to get the same points on the result. Null when the curve is neither.
Handle(Geom_Curve) PlanOfConic(const Handle(Geom_Curve)& curve, double& shift) {
    // A circle is handled as an ellipse with equal radii, so the same axis search below serves
    // both.
    double major = 0, minor = 0;
    gp_Ax2 axes;
    if (auto circle = Handle(Geom_Circle)::DownCast(curve); !circle.IsNull()) {
        major = minor = circle->Radius();
        axes = circle->Position();
    } else if (auto ellipse = Handle(Geom_Ellipse)::DownCast(curve); !ellipse.IsNull()) {
        major = ellipse->MajorRadius();
        minor = ellipse->MinorRadius();
        axes = ellipse->Position();
    } else {
        return nullptr;
    }
    // The axes are scaled before they are flattened, so the shortening caused by the tilt stays in
    // the lengths of a and b. These two need not be perpendicular any more.
    const gp_Vec a = Flat(gp_Vec(axes.XDirection()) * major), b = Flat(gp_Vec(axes.YDirection()) * minor);
    // The squared length of a cos t + b sin t peaks where tan 2t = 2 a·b / (|a|² - |b|²). For
    // example a = (0, 1) and b = (2, 0) give 0.5 * atan2(0, -3), a quarter turn, so u = (2, 0) and
    // v = (0, -1): major radius 2, minor radius 1.
    shift = 0.5 * std::atan2(2 * a.Dot(b), a.SquareMagnitude() - b.SquareMagnitude());
    gp_Vec u = a * std::cos(shift) + b * std::sin(shift), v = b * std::cos(shift) - a * std::sin(shift);
    // atan2 already selects the longer axis, so this matters only when rounding upsets two nearly
    // equal lengths. Geom_Ellipse requires the major radius not to be below the minor one. Turning
    // by a further quarter makes v the new u and -u the new v, which leaves the curve's points
    // unchanged.
    if (v.SquareMagnitude() > u.SquareMagnitude()) {
        shift += 0.5 * M_PI;
        const gp_Vec w = u;
        u = v;
        v = -w;
    }
    const double resabs = ZVModellerTolerance::SPAresabs();
    // Without a minor axis the cross product below has no direction and gp_Dir would raise. The
    // null sends the caller on to the general projection.
    if (v.Magnitude() <= resabs) return nullptr;
    // Taking the normal from u x v makes the second axis of the frame point along v, so the result
    // is run through in the same sense as the source, even when that turns the normal to -z.
    const gp_Ax2 plan(Flat(axes.Location()), gp_Dir(u.Crossed(v)), gp_Dir(u));
    if (u.Magnitude() - v.Magnitude() <= resabs) return new Geom_Circle(plan, u.Magnitude());
    return new Geom_Ellipse(plan, u.Magnitude(), v.Magnitude());
}

}  // namespace

ZVModellerResult<ZVModellerShape> ZVModellerFlatten::OntoXY(const ZVModellerShape& edge) {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(edge);
    const char* operation = ZVModellerOperation::kProjectOnPlane;
    // The null test has to come first, as a null shape has no type to ask for.
    if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE)
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "the shape is not an edge");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerShape> {
        const TopoDS_Edge& e = TopoDS::Edge(shape);
        double first = 0, last = 0;
        TopLoc_Location loc;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(e, loc, first, last);
        if (curve.IsNull())
            return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "the edge has no curve");
        // Transformed returns a new curve, so the geometry held by the edge is not moved. The
        // range first to last is used on the copy unchanged.
        Handle(Geom_Curve) placed = Handle(Geom_Curve)::DownCast(curve->Transformed(loc.Transformation()));
        const gp_Pnt a = Flat(placed->Value(first)), b = Flat(placed->Value(last));
        const double resabs = ZVModellerTolerance::SPAresabs();
        const auto degenerate = [&] {
            return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                             "the edge's plan is a point");
        };

        // A circle or ellipse seen edge on lies along one line in plan: from its start to its end, or, for
        // one that comes back on itself, between its plan's two farthest points.
        Handle(Geom_Conic) conic = Handle(Geom_Conic)::DownCast(placed);
        // The axis is a unit vector, so a z component near 0 means that the conic's plane is
        // upright. The test is on Geom_Conic, so an upright parabola or hyperbola takes this route
        // too.
        const bool edgeOn = !conic.IsNull() && std::abs(conic->Axis().Direction().Z()) <= 1e-9;
        TopoDS_Edge flat;
        if (placed->IsKind(STANDARD_TYPE(Geom_Line))) {
            if (a.Distance(b) <= resabs) return degenerate();
            flat = BRepBuilderAPI_MakeEdge(a, b).Edge();
        } else if (edgeOn) {
            constexpr int kSamples = 64;
            // The cross product of the horizontal axis with z is the horizontal direction within
            // the conic's plane, and the whole plan lies along it.
            const gp_Dir along = conic->Axis().Direction().Crossed(gp_Dir(0, 0, 1));
            gp_Pnt lo = a, hi = a;
            double lowest = 0, highest = 0;
            // If the two ends coincide in plan, the curve has come back on itself and cannot be
            // replaced by the segment from a to b.
            bool monotone = a.Distance(b) > resabs;
            double previous = 0;
            const double direction = gp_Vec(a, b).Dot(gp_Vec(along));
            // Walks the curve in 64 equal parameter steps and measures the signed distance t from
            // the start. A full circle of radius 5 that starts at one tip of its plan goes from 0
            // to 10 (or -10) at step 32 and back to 0, so lo and hi end up 10 apart.
            for (int i = 0; i <= kSamples; ++i) {
                const gp_Pnt p = Flat(placed->Value(first + (last - first) * i / kSamples));
                const double t = gp_Vec(a, p).Dot(gp_Vec(along));
                // A step against the overall direction from a to b means the plan doubles back.
                // Both factors are lengths, hence the squared tolerance.
                if (i > 0 && (t - previous) * direction < -resabs * resabs) monotone = false;
                previous = t;
                if (t < lowest) lowest = t, lo = p;
                if (t > highest) highest = t, hi = p;
            }
            const gp_Pnt from = monotone ? a : lo, to = monotone ? b : hi;
            if (from.Distance(to) <= resabs) return degenerate();
            flat = BRepBuilderAPI_MakeEdge(from, to).Edge();
        } else if (double shift = 0; const Handle(Geom_Curve) plan = PlanOfConic(placed, shift)) {
            // The point at t on the source lies at t - shift on the plan, so both ends move by the
            // same amount. With a shift of a quarter turn, the range 0 to pi/2 becomes -pi/2 to 0.
            BRepBuilderAPI_MakeEdge maker(plan, first - shift, last - shift);
            if (!maker.IsDone()) return ZVModellerNotDone(operation);
            flat = maker.Edge();
        } else {
            // The projection works on a bounded curve, so the edge's range is cut out first.
            const Handle(Geom_Curve) trimmed = new Geom_TrimmedCurve(placed, first, last);
            const Handle(Geom_Plane) plane = new Geom_Plane(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
            Handle(Geom_Curve) projected = GeomProjLib::ProjectOnPlane(trimmed, plane, gp_Dir(0, 0, 1), true);
            if (projected.IsNull()) return ZVModellerNotDone(operation);
            const double p0 = projected->FirstParameter(), p1 = projected->LastParameter();
            // A curve whose plan has no length (a circle seen edge on gives no ellipse).
            const gp_Pnt mid = projected->Value(0.5 * (p0 + p1));
            // Coinciding ends alone do not prove a point, because a closed spline has them as
            // well; the middle must fall on the start too.
            if (a.Distance(b) <= resabs && a.Distance(mid) <= resabs) return degenerate();
            BRepBuilderAPI_MakeEdge maker(projected, p0, p1);
            if (!maker.IsDone()) return ZVModellerNotDone(operation);
            flat = maker.Edge();
        }
        // The new edge was built in the sense of the curve, so a reversed source edge needs its
        // flag carried over.
        if (e.Orientation() == TopAbs_REVERSED) flat.Reverse();
        return ZVModellerShapeAccess::Wrap(flat);
    });
}

ZVModellerResult<std::vector<ZVModellerShape>> ZVModellerFlatten::KeepInside(const ZVModellerShape& shape,
                                                                           const std::vector<Side>& sides) {
    const char* operation = ZVModellerOperation::kClipByPlanes;
    const TopoDS_Shape& start = ZVModellerShapeAccess::Shape(shape);
    if (start.IsNull() || !TopExp_Explorer(start, TopAbs_EDGE).More())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "the shape holds no edges");
    // All normals are checked before the first cut, since gp_Dir raises on a vector without
    // length.
    for (const Side& side : sides)
        if (side.normal.Magnitude() <= ZVModellerTolerance::SPAresabs())
            return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation, "a plane without a normal");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<std::vector<ZVModellerShape>> {
        TopoDS_Shape kept = start;
        for (const Side& side : sides) {
            const gp_Pnt at(side.point.x(), side.point.y(), side.point.z());
            // gp_Dir scales to length 1, so only the direction of the normal counts. For a point
            // (0, 0, 5) and normal (0, 0, 2), the reference point below is (0, 0, 4) and
            // everything under z = 5 is cut away.
            const gp_Dir inward(side.normal.x(), side.normal.y(), side.normal.z());
            const TopoDS_Face plane = BRepBuilderAPI_MakeFace(gp_Pln(at, inward)).Face();
            // The half-space on the far side: the one holding a point behind the plane.
            const BRepPrimAPI_MakeHalfSpace beyond(plane, at.Translated(-gp_Vec(inward)));
            BRepAlgoAPI_Cut cut(kept, beyond.Solid());
            if (!cut.IsDone() || cut.HasErrors())
                return ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, operation, "the cut by a plane failed");
            kept = cut.Shape();
            // Nothing left is a valid answer, not a failure: the list comes back empty and the
            // remaining planes are skipped.
            if (kept.IsNull() || !TopExp_Explorer(kept, TopAbs_EDGE).More()) return std::vector<ZVModellerShape>{};
        }
        std::vector<ZVModellerShape> edges;
        // The explorer visits an edge once per occurrence, so an edge shared by several parts of
        // the shape is listed more than once. With no planes given, these are the edges of the
        // input itself.
        for (TopExp_Explorer it(kept, TopAbs_EDGE); it.More(); it.Next())
            edges.push_back(ZVModellerShapeAccess::Wrap(it.Current()));
        return edges;
    });
}
