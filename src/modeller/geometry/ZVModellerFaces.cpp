/*
 * Answers read-only questions about faces and edges by handing the wrapped shape to the kernel and
 * wrapping what comes back. Queries that return a result check their input first, then run the
 * kernel work inside ZVModellerGuarded under an operation name, so that a failure carries that
 * name. Faces around an edge come from an edge-to-face map built afresh on each call, and both ray
 * queries share one ray check. Pole and parameter queries have no outcome to report, so they catch
 * kernel exceptions themselves and answer with an empty value.
 */
#include "modeller/geometry/ZVModellerFaces.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Vertex.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Poly_Triangulation.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ZVModellerTolerance.h"
#include "modeller/ZVGeomConvert.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

const TopoDS_Shape& Kernel(const ZVModellerShape& shape) {
    return ZVModellerShapeAccess::Shape(shape);
}

ZVModellerOutcome WrongShape(const char* operation, const char* what) {
    return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, what);
}

ZVModellerResult<ZVModellerEntityList> SubShapes(const ZVModellerShape& shape, TopAbs_ShapeEnum kind,
                                                 const char* operation) {
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerEntityList> {
        ZVModellerEntityList list;
        const TopoDS_Shape& s = Kernel(shape);
        // A null shape is a successful empty answer, not a failure.
        if (s.IsNull()) return list;
        // The indexed map keeps one entry per sub-shape whatever its orientation, so a box yields
        // 12 edges although each is met twice, once from either face. Its indices start at 1.
        TopTools_IndexedMapOfShape map;
        TopExp::MapShapes(s, kind, map);
        for (int i = 1; i <= map.Extent(); ++i) list.Add(ZVModellerShapeAccess::Wrap(map(i)));
        return list;
    });
}

// The faces of the body around each of its edges.
TopTools_IndexedDataMapOfShapeListOfShape FacesByEdge(const TopoDS_Shape& body) {
    TopTools_IndexedDataMapOfShapeListOfShape map;
    // The map takes in the whole body, so its cost grows with the body and not with the single
    // edge or face asked about.
    if (!body.IsNull()) TopExp::MapShapesAndAncestors(body, TopAbs_EDGE, TopAbs_FACE, map);
    return map;
}

// The ray as a line of the kernel and the length of the caller's direction, or the failure.
struct Ray {
    gp_Lin line;
    double scale = 1.0;  // |direction|: kernel parameters are distances along the line
};
ZVModellerResult<Ray> MakeRay(const ZVCoord& start, const ZVCoord& direction, const char* operation) {
    const ZVResult<gp_Dir> dir = ZVGeomConvert::ToDir(direction);
    // gp_Dir is normalised, so the length is taken from the caller's vector before it is lost.
    const double length = direction.Magnitude();
    // The length test is written as a negated comparison so that a NaN length is refused too. A
    // non-finite start would otherwise reach the intersector.
    if (!dir.ok() || !std::isfinite(start.x()) || !std::isfinite(start.y()) || !std::isfinite(start.z()) ||
        !(length > ZVModellerTolerance::SPAresnor))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                         "the ray has no usable start or direction");
    return Ray{gp_Lin(ZVGeomConvert::ToPnt(start), *dir), length};
}

}  // namespace

ZVModellerResult<ZVModellerEntityList> ZVModellerFaces::Faces(const ZVModellerShape& shape) {
    return SubShapes(shape, TopAbs_FACE, ZVModellerOperation::kGetFaces);
}

ZVModellerResult<ZVModellerEntityList> ZVModellerFaces::Edges(const ZVModellerShape& shape) {
    return SubShapes(shape, TopAbs_EDGE, ZVModellerOperation::kGetEdges);
}

ZVModellerResult<ZVModellerEntityList> ZVModellerFaces::EdgeFaces(const ZVModellerShape& body,
                                                                  const ZVModellerShape& edge) {
    const char* operation = ZVModellerOperation::kGetFaces;
    if (!edge.IsEdge()) return WrongShape(operation, "the entity is not an edge");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerEntityList> {
        ZVModellerEntityList list;
        const TopTools_IndexedDataMapOfShapeListOfShape map = FacesByEdge(Kernel(body));
        // The lookup ignores orientation but needs the same underlying shape in the same place. An
        // edge taken from a copy of the body is not found, and the answer is an empty list.
        const int index = map.FindIndex(Kernel(edge));
        if (index == 0) return list;
        for (const TopoDS_Shape& face : map(index)) list.Add(ZVModellerShapeAccess::Wrap(face));
        return list;
    });
}

ZVModellerResult<ZVModellerEntityList> ZVModellerFaces::NeighborFaces(const ZVModellerShape& body,
                                                                      const ZVModellerShape& face) {
    const char* operation = ZVModellerOperation::kGetCoedges;
    if (face.GetKind() != ZVModellerShape::Kind::kFace)
        return WrongShape(operation, "the entity is not a face");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerEntityList> {
        ZVModellerEntityList list;
        const TopTools_IndexedDataMapOfShapeListOfShape map = FacesByEdge(Kernel(body));
        const TopoDS_Shape& own = Kernel(face);
        // The edges come from the face, the neighbours from the body's map. An edge the body does
        // not contain is skipped, so a face foreign to the body ends with an empty list.
        for (TopExp_Explorer edges(own, TopAbs_EDGE); edges.More(); edges.Next()) {
            const int index = map.FindIndex(edges.Current());
            if (index == 0) continue;
            // IsSame disregards orientation, so the face is recognised as itself even if the map
            // holds it the other way round. This also drops the face at its own seam edges.
            for (const TopoDS_Shape& other : map(index))
                if (!other.IsSame(own)) list.Add(ZVModellerShapeAccess::Wrap(other));
        }
        return list;
    });
}

ZVModellerResult<std::optional<double>> ZVModellerFaces::RayTest(const ZVModellerShape& entity,
                                                                 const ZVCoord& start,
                                                                 const ZVCoord& direction, double radius) {
    const char* operation = ZVModellerOperation::kRayTest;
    const ZVModellerResult<Ray> ray = MakeRay(start, direction, operation);
    if (!ray) return ray.outcome();
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<std::optional<double>> {
        const TopoDS_Shape& s = Kernel(entity);
        // A shape made only of edges or vertices counts as a miss, and the intersector is not run.
        if (s.IsNull() || !TopExp_Explorer(s, TopAbs_FACE).More()) return std::optional<double>();
        IntCurvesFace_ShapeIntersector intersector;
        intersector.Load(s, radius);
        // The range starts at 0, so hits behind the start point are left out.
        intersector.Perform(ray->line, 0.0, Precision::Infinite());
        if (!intersector.IsDone()) return ZVModellerNotDone(operation);
        // This check has to come before the first hit is read, because hit 1 does not exist on a
        // miss.
        if (intersector.NbPnt() == 0) return std::optional<double>();
        // Hits are not promised in order along the ray; sorting makes number 1 the nearest.
        intersector.SortResult();
        // The kernel measures distance, the caller wants multiples of its direction. With
        // direction (0, 0, 2) and a hit 10 away, the answer is 10 / 2 = 5.
        return std::optional<double>(intersector.WParameter(1) / ray->scale);
    });
}

ZVModellerResult<ZVModellerEntityList> ZVModellerFaces::RayFaces(const ZVModellerShape& body,
                                                                 const ZVCoord& start,
                                                                 const ZVCoord& direction, double radius) {
    const char* operation = ZVModellerOperation::kGetEntities;
    const ZVModellerResult<Ray> ray = MakeRay(start, direction, operation);
    if (!ray) return ray.outcome();
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerEntityList> {
        ZVModellerEntityList list;
        const TopoDS_Shape& s = Kernel(body);
        if (s.IsNull() || !TopExp_Explorer(s, TopAbs_FACE).More()) return list;
        IntCurvesFace_ShapeIntersector intersector;
        intersector.Load(s, radius);
        intersector.Perform(ray->line, 0.0, Precision::Infinite());
        if (!intersector.IsDone()) return ZVModellerNotDone(operation);
        // Sorting by distance is what puts the nearest face first in the list. Without hits the
        // loop below does not run, and the list stays empty.
        intersector.SortResult();
        for (int i = 1; i <= intersector.NbPnt(); ++i)
            list.Add(ZVModellerShapeAccess::Wrap(intersector.Face(i)));
        return list;
    });
}

bool ZVModellerFaces::IsPlanar(const ZVModellerShape& face) {
    if (face.GetKind() != ZVModellerShape::Kind::kFace) return false;
    const ZVModellerResult<bool> planar =
        ZVModellerGuarded(ZVModellerOperation::kPlanarFaceProperties, [&]() -> ZVModellerResult<bool> {
            // This asks for the type of the surface, not its shape: a spline surface that happens
            // to be flat is not reported as a plane.
            return BRepAdaptor_Surface(TopoDS::Face(Kernel(face))).GetType() == GeomAbs_Plane;
        });
    // A kernel failure reads as "not planar", so callers cannot tell the two apart.
    return planar.ok() && *planar;
}

ZVModellerResult<std::optional<ZVModellerFaces::PlaneFrame>> ZVModellerFaces::PlanarFaceFrame(
    const ZVModellerShape& face) {
    using Answer = ZVModellerResult<std::optional<PlaneFrame>>;
    const char* properties = ZVModellerOperation::kPlanarFaceProperties;
    if (face.GetKind() != ZVModellerShape::Kind::kFace)
        return WrongShape(properties, "the entity is not a face");
    const TopoDS_Face& f = TopoDS::Face(Kernel(face));

    // Both guarded steps below fill this one frame: the first sets the centroid and normal, the
    // second the x axis. They are separate so that a failure is reported under the name of the
    // step it happened in.
    PlaneFrame frame;
    const Answer measured = ZVModellerGuarded(properties, [&]() -> Answer {
        const BRepAdaptor_Surface surface(f);
        if (surface.GetType() != GeomAbs_Plane) return std::optional<PlaneFrame>();
        GProp_GProps props;
        BRepGProp::SurfaceProperties(f, props);
        // The mass of surface properties is the area. The centroid is a quotient by it, so zero,
        // negative and NaN areas are refused before it is used.
        if (!(props.Mass() > 0.0))
            return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, properties,
                                             "the face has no area");
        frame.centroid = ZVGeomConvert::ToCoord(props.CentreOfMass());
        // The surface's normal is du x dv, which is the plane's axis only for a right-handed placement.
        const gp_Pln plane = surface.Plane();
        const gp_Ax3& place = plane.Position();
        // For a mirrored placement with X (1, 0, 0), Y (0, 1, 0) and axis (0, 0, -1), the cross
        // product gives (0, 0, 1), the opposite of the axis.
        gp_Dir normal = place.XDirection().Crossed(place.YDirection());
        if (f.Orientation() == TopAbs_REVERSED) normal.Reverse();
        frame.normal = ZVGeomConvert::ToCoord(normal);
        return std::optional<PlaneFrame>(frame);
    });
    // A failure and a face that is not a plane both end here; the frame is still without its x
    // axis at this point.
    if (!measured.ok() || !measured->has_value()) return measured;

    const char* isolines = ZVModellerOperation::kFaceIsolines;
    return ZVModellerGuarded(isolines, [&]() -> Answer {
        double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
        BRepTools::UVBounds(f, u1, u2, v1, v2);
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(f);
        if (surface.IsNull()) return ZVModellerNotDone(isolines);
        // A u isoline holds u fixed and runs along v, so on a plane the resulting x axis follows
        // the direction of increasing v.
        const Handle(Geom_Curve) iso = surface->UIso(0.5 * (u1 + u2));
        if (iso.IsNull()) return ZVModellerNotDone(isolines);
        const gp_Vec along(iso->Value(v1), iso->Value(v2));
        // A direction cannot be built from a vector of no length, so the length is tested before
        // gp_Dir is made.
        frame.xAxis = along.Magnitude() > ZVModellerTolerance::SPAresabs()
                          ? ZVGeomConvert::ToCoord(gp_Dir(along))
                          : ZVCoord(1, 0, 0);
        return std::optional<PlaneFrame>(frame);
    });
}

ZVModellerResult<ZVModellerFaces::Triangles> ZVModellerFaces::Facets(const ZVModellerShape& face,
                                                                     double deflection) {
    const char* operation = ZVModellerOperation::kFacetEntity;
    if (face.GetKind() != ZVModellerShape::Kind::kFace)
        return WrongShape(operation, "the entity is not a face");
    // The negated comparison also refuses NaN.
    if (!(deflection > 0.0) || !std::isfinite(deflection))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                         "the deflection is not positive");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<Triangles> {
        // The triangles are made on a copy: shapes are never changed in place, not even by a mesh.
        BRepBuilderAPI_Copy copier(Kernel(face), true, false);
        if (!copier.IsDone()) return ZVModellerNotDone(operation);
        const TopoDS_Face copy = TopoDS::Face(copier.Shape());
        // The deflection is an absolute distance, not relative to edge size. The angular limit of
        // 0.5 radians, about 29 degrees, can make the mesh finer than the distance alone would ask
        // for.
        BRepMesh_IncrementalMesh mesher(copy, deflection, false, 0.5, false);
        TopLoc_Location location;
        const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(copy, location);
        if (mesh.IsNull()) return ZVModellerNotDone(operation);
        Triangles out;
        // Mesh nodes are stored in the face's local frame. Without this transformation, the
        // triangles of a moved face would appear at its unmoved position.
        const gp_Trsf place = location.Transformation();
        for (int i = 1; i <= mesh->NbNodes(); ++i)
            out.points.push_back(ZVGeomConvert::ToCoord(mesh->Node(i).Transformed(place)));
        const bool reversed = copy.Orientation() == TopAbs_REVERSED;
        for (int i = 1; i <= mesh->NbTriangles(); ++i) {
            int a = 0, b = 0, c = 0;
            mesh->Triangle(i).Get(a, b, c);
            // Triangles follow the surface's own normal, so on a reversed face two corners are
            // swapped to keep the turning sense seen from outside.
            if (reversed) std::swap(b, c);
            // Kernel node numbers start at 1 and the points vector at 0: triangle (1, 2, 3)
            // becomes 0, 1, 2, or 0, 2, 1 on a reversed face.
            out.indices.insert(out.indices.end(), {a - 1, b - 1, c - 1});
        }
        return out;
    });
}

ZVModellerResult<std::vector<ZVCoord>> ZVModellerFaces::EdgePoints(const ZVModellerShape& edge, double deflection) {
    const char* operation = ZVModellerOperation::kFacetEntity;
    const TopoDS_Shape& shape = Kernel(edge);
    if (shape.IsNull() || (shape.ShapeType() != TopAbs_EDGE && shape.ShapeType() != TopAbs_VERTEX))
        return WrongShape(operation, "the entity is not an edge or a vertex");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<std::vector<ZVCoord>> {
        std::vector<ZVCoord> points;
        if (shape.ShapeType() == TopAbs_VERTEX) {
            points.push_back(ZVGeomConvert::ToCoord(BRep_Tool::Pnt(TopoDS::Vertex(shape))));
            return points;
        }
        const TopoDS_Edge& e = TopoDS::Edge(shape);
        // A degenerated edge has no curve in space to sample, so it gives an empty list as a
        // success.
        if (BRep_Tool::Degenerated(e)) return points;
        BRepAdaptor_Curve curve(e);
        // Points are spaced by two limits, a turn of 0.2 radians and the deflection. The
        // deflection is raised to at least Precision::Confusion(), so zero or a negative value
        // asks for the finest sampling instead of failing.
        GCPnts_TangentialDeflection sampler(curve, 0.2, std::max(deflection, Precision::Confusion()));
        for (int i = 1; i <= sampler.NbPoints(); ++i) points.push_back(ZVGeomConvert::ToCoord(sampler.Value(i)));
        // The sampler follows the curve, and a reversed edge runs against it, so the points are
        // turned round to go from the edge's start to its end.
        if (e.Orientation() == TopAbs_REVERSED) std::reverse(points.begin(), points.end());
        return points;
    });
}

std::vector<ZVModellerFaces::Pole> ZVModellerFaces::Poles(const ZVModellerShape& face) {
    std::vector<Pole> poles;
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(face);
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE) return poles;
    try {
        const BRepAdaptor_Surface surface(TopoDS::Face(shape));
        // The adaptor is limited to the face's own range, so a band of a sphere that stops short
        // of the poles reports none.
        const double range[2][2] = {{surface.FirstUParameter(), surface.LastUParameter()},
                                    {surface.FirstVParameter(), surface.LastVParameter()}};
        constexpr int kSamples = 5;
        for (int parameter = 0; parameter < 2; ++parameter) {
            const int other = 1 - parameter;
            const double lo = range[other][0], hi = range[other][1];
            // Samples cannot be spread over an unbounded range, so that direction is passed over.
            if (Precision::IsInfinite(lo) || Precision::IsInfinite(hi)) continue;
            for (const double end : range[parameter]) {
                if (Precision::IsInfinite(end)) continue;
                // A pole: the whole line of the other parameter at this end is one point.
                const auto at = [&](double t) {
                    return parameter == 0 ? surface.Value(end, t) : surface.Value(t, end);
                };
                const gp_Pnt first = at(lo);
                bool one = true;
                // Comparing only the two ends would mistake a closed circle for a point, so
                // samples in between are needed. On a full sphere, the line at v = π/2 gives the
                // same point for u = 0, 2π/5, 4π/5 and onward, so a pole {1, π/2} is recorded.
                for (int i = 1; i <= kSamples && one; ++i)
                    one = at(lo + (hi - lo) * i / kSamples).Distance(first) <= Precision::Confusion();
                if (one) poles.push_back({parameter, end, ZVCoord(first.X(), first.Y(), first.Z())});
            }
        }
    } catch (const Standard_Failure&) {
        // A failure part way through discards the poles already found, so the caller never gets an
        // incomplete list.
        poles.clear();
    }
    return poles;
}

std::optional<std::array<double, 2>> ZVModellerFaces::ParameterSpeeds(const ZVModellerShape& face, double u,
                                                                       double v) {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(face);
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE || !std::isfinite(u) || !std::isfinite(v))
        return std::nullopt;
    try {
        gp_Pnt p;
        gp_Vec du, dv;
        // The false keeps the adaptor on the whole surface, so the face's bounds are not worked
        // out and (u, v) may lie outside them.
        BRepAdaptor_Surface(TopoDS::Face(shape), false).D1(u, v, p, du, dv);
        // A cylinder of radius 5 gives 5 along u, which is an angle, and 1 along v. At a pole one
        // speed drops to 0, which matters to a caller that divides by it.
        return std::array<double, 2>{du.Magnitude(), dv.Magnitude()};
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

std::optional<ZVModellerFaces::ParameterRange> ZVModellerFaces::Parameters(const ZVModellerShape& face) {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(face);
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE) return std::nullopt;
    try {
        const BRepAdaptor_Surface surface(TopoDS::Face(shape));
        ParameterRange range;
        // The range is that of the trimmed face, while the periodic flags describe the surface
        // beneath it: half a cylinder spans π in u and still counts as periodic there.
        range.low[0] = surface.FirstUParameter(), range.high[0] = surface.LastUParameter();
        range.low[1] = surface.FirstVParameter(), range.high[1] = surface.LastVParameter();
        range.periodic[0] = surface.IsUPeriodic(), range.periodic[1] = surface.IsVPeriodic();
        return range;
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}
