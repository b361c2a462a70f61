/*
 * Builds kernel bodies from points or from single edges. Points are checked first and then become
 * one vertex or one polyline, while each edge of a list is wrapped in a wire of its own. Both ways
 * run the kernel work under the guard and report their failures as outcomes under the same
 * operation name.
 */
#include "modeller/geometry/ZVModellerWires.h"

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>

#include "modeller/ZVGeomConvert.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

ZVModellerResult<ZVModellerShape> ZVModellerWires::Make(const std::vector<ZVCoord>& points) {
    const char* operation = ZVModellerOperation::kMakeWire;
    if (points.empty())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation, "a wire needs a point");
    for (const ZVCoord& p : points)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            return ZVModellerOutcome::Failed(ZVModellerOutcome::kNotFinite, operation,
                                             "a point is not finite");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerShape> {
        // A polygon needs two distinct points, so a single point becomes a bare vertex instead of
        // a wire.
        if (points.size() == 1)
            return ZVModellerShapeAccess::Wrap(
                BRepBuilderAPI_MakeVertex(ZVGeomConvert::ToPnt(points[0])).Vertex());
        BRepBuilderAPI_MakePolygon polygon;
        for (const ZVCoord& p : points) polygon.Add(ZVGeomConvert::ToPnt(p));
        // The polygon is not done until a second distinct point has been added, so two or more
        // points at one spot end here.
        if (!polygon.IsDone())
            return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                             "the wire's points coincide");
        return ZVModellerShapeAccess::Wrap(polygon.Wire());
    });
}

ZVModellerOutcome ZVModellerWires::FromEdges(const std::vector<ZVModellerShape>& edges,
                                             std::vector<ZVModellerShape>& wires) {
    const char* operation = ZVModellerOperation::kMakeWire;
    for (const ZVModellerShape& edge : edges) {
        // A shape passed over leaves no gap in `wires`, so the indices of the two lists may differ
        // from there on.
        if (!edge.IsEdge()) continue;
        ZVModellerResult<ZVModellerShape> wire =
            ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerShape> {
                BRepBuilderAPI_MakeWire maker(TopoDS::Edge(ZVModellerShapeAccess::Shape(edge)));
                if (!maker.IsDone()) return ZVModellerNotDone(operation);
                return ZVModellerShapeAccess::Wrap(maker.Wire());
            });
        // The wires already appended are not taken back, so after a failure the caller has to
        // expect a partly extended list.
        if (!wire) return wire.outcome();
        wires.push_back(std::move(wire).value());
    }
    return {};
}
