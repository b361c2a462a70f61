#include "modeller/display/ZVModellerMesh.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <IMeshTools_Parameters.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Surface.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <utility>

#include "modeller/ZVGeomConvert.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerProgress.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "modeller/facet/FacetContext.h"

namespace {

using Triangle = std::array<int, 3>;

struct Mesh {
    std::vector<gp_Pnt2d> uv;
    std::vector<gp_Pnt> xyz;  // in the face's own coordinates (its placement not applied)
    std::vector<Triangle> triangles;
};

// Splits every edge longer than `maxEdge` at its parameter midpoint, in every triangle that holds it, until
// none is longer or the face holds the most nodes it may.
void SplitLongEdges(Mesh& mesh, const Handle(Geom_Surface) & surface, double maxEdge) {
    const double limit = maxEdge * maxEdge;
    for (int pass = 0; pass < 64; ++pass) {
        std::map<std::pair<int, int>, int> middle;
        bool full = false;
        for (const Triangle& t : mesh.triangles)
            for (int i = 0; i < 3 && !full; ++i) {
                const int a = t[i], b = t[(i + 1) % 3];
                if (mesh.xyz[a].SquareDistance(mesh.xyz[b]) <= limit) continue;
                const auto key = std::minmax(a, b);
                if (middle.count(key)) continue;
                if (static_cast<int>(mesh.xyz.size()) >= ZVModellerMesh::kMaxNodes) {
                    full = true;
                    break;
                }
                const gp_Pnt2d m((mesh.uv[a].XY() + mesh.uv[b].XY()) * 0.5);
                middle[key] = static_cast<int>(mesh.xyz.size());
                mesh.uv.push_back(m);
                mesh.xyz.push_back(surface->Value(m.X(), m.Y()));
            }
        if (middle.empty()) return;
        std::vector<Triangle> next;
        next.reserve(mesh.triangles.size() * 2);
        for (const Triangle& t : mesh.triangles) {
            std::array<int, 3> m{-1, -1, -1};
            int split = 0;
            for (int i = 0; i < 3; ++i)
                if (const auto it = middle.find(std::minmax(t[i], t[(i + 1) % 3])); it != middle.end())
                    m[i] = it->second, ++split;
            if (split == 0) {
                next.push_back(t);
            } else if (split == 3) {
                next.push_back({t[0], m[0], m[2]});
                next.push_back({m[0], t[1], m[1]});
                next.push_back({m[2], m[1], t[2]});
                next.push_back({m[0], m[1], m[2]});
            } else {
                // Turn the triangle so that edge 0 is split and, with two splits, edge 2 is not.
                int r = 0;
                if (split == 1)
                    while (m[r] < 0) ++r;
                else
                    while (m[(r + 2) % 3] >= 0) ++r;
                const int v0 = t[r], v1 = t[(r + 1) % 3], v2 = t[(r + 2) % 3];
                const int m0 = m[r], m1 = m[(r + 1) % 3];
                if (split == 1) {
                    next.push_back({v0, m0, v2});
                    next.push_back({m0, v1, v2});
                } else {
                    next.push_back({v0, m0, m1});
                    next.push_back({m0, v1, m1});
                    next.push_back({v0, m1, v2});
                }
            }
        }
        mesh.triangles = std::move(next);
        if (full) return;
    }
}

// The longest edge a free-form face may have: where its surface bends both ways against itself at the
// middle of its parameter box (k1 k2 < -0.1, a saddle), a quarter of the smaller radius of curvature
// there, so that the shading follows the twist the deviations alone miss; else the document's.
double MaxEdgeLengthOf(const TopoDS_Face& face, double documents) {
    try {
        switch (BRepAdaptor_Surface(face, false).GetType()) {
            case GeomAbs_BezierSurface:
            case GeomAbs_BSplineSurface:
            case GeomAbs_SurfaceOfRevolution:
            case GeomAbs_SurfaceOfExtrusion:
            case GeomAbs_OffsetSurface:
                break;
            default:
                return documents;
        }
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        if (surface.IsNull()) return documents;
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        GeomLProp_SLProps props(surface, (u0 + u1) / 2, (v0 + v1) / 2, 2, 1e-9);
        if (!props.IsCurvatureDefined()) return documents;
        const double k1 = props.MaxCurvature(), k2 = props.MinCurvature();
        const double k = std::max(std::abs(k1), std::abs(k2));
        if (!(k1 * k2 < -0.1) || !std::isfinite(k)) return documents;
        const double saddle = 0.25 / k;
        return documents > 0.0 ? std::min(documents, saddle) : saddle;
    } catch (const Standard_Failure&) {
        return documents;
    }
}

}  // namespace

namespace {

// Reads the triangulation of a face meshed already (splitting long edges) and tells it to `out`; the
// number of triangles, or 0 (and `out` hears nothing) when the face has no usable triangulation.
int Play(const TopoDS_Face& meshed, const ZVModellerMeshParams& params, ZVModellerMeshOutput& out,
         bool reverseNormals) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(meshed, location);
    if (tri.IsNull() || tri->NbTriangles() == 0 || !tri->HasUVNodes()) return 0;
    TopLoc_Location surfaceLocation;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(meshed, surfaceLocation);
    if (surface.IsNull()) return 0;
    const gp_Trsf place = location.Transformation();
    const bool reversed = meshed.Orientation() == TopAbs_REVERSED;
    Mesh mesh;
    const int nodes = std::min(tri->NbNodes(), ZVModellerMesh::kMaxNodes);
    mesh.xyz.reserve(static_cast<std::size_t>(nodes));
    mesh.uv.reserve(static_cast<std::size_t>(nodes));
    for (int i = 1; i <= nodes; ++i) {
        mesh.xyz.push_back(tri->Node(i));
        mesh.uv.push_back(tri->UVNode(i));
    }
    mesh.triangles.reserve(static_cast<std::size_t>(tri->NbTriangles()));
    for (int i = 1; i <= tri->NbTriangles(); ++i) {
        int a = 0, b = 0, c = 0;
        tri->Triangle(i).Get(a, b, c);
        if (a > nodes || b > nodes || c > nodes) continue;
        mesh.triangles.push_back({a - 1, b - 1, c - 1});
    }
    if (const double maxEdge = MaxEdgeLengthOf(meshed, params.maxEdgeLength); maxEdge > 0.0)
        SplitLongEdges(mesh, surface, maxEdge);

    // Normals from the surface; where it has none (a pole), the mean of the triangles round the node,
    // which turn as the surface's parameters do.
    const std::size_t n = mesh.xyz.size();
    std::vector<gp_Vec> normals(n);
    std::vector<bool> fromSurface(n, false);
    GeomLProp_SLProps props(surface, 1, 1e-9);
    for (std::size_t i = 0; i < n; ++i) {
        props.SetParameters(mesh.uv[i].X(), mesh.uv[i].Y());
        if (props.IsNormalDefined()) normals[i] = props.Normal(), fromSurface[i] = true;
    }
    for (const Triangle& t : mesh.triangles) {
        const gp_Vec c =
            gp_Vec(mesh.xyz[t[0]], mesh.xyz[t[1]]).Crossed(gp_Vec(mesh.xyz[t[0]], mesh.xyz[t[2]]));
        for (int k : t)
            if (!fromSurface[static_cast<std::size_t>(k)]) normals[static_cast<std::size_t>(k)] += c;
    }
    // A reversed face looks the other way than its surface; its triangles turn the other way too.
    const bool turn = reversed != reverseNormals;
    const double sign = turn ? -1.0 : 1.0;
    const int polygons = static_cast<int>(mesh.triangles.size());
    out.BeginMeshOutput();
    out.AnnounceCounts(polygons, static_cast<int>(n), 3 * polygons);
    std::vector<int> handles(n);
    for (std::size_t i = 0; i < n; ++i) {
        gp_Vec normal = normals[i];
        if (normal.SquareMagnitude() > 0) normal.Normalize();
        normal = normal.Transformed(place) * sign;
        handles[i] = out.AnnounceIndexedNode(static_cast<int>(i), mesh.uv[i].X(), mesh.uv[i].Y(),
                                             ZVGeomConvert::ToCoord(mesh.xyz[i].Transformed(place)),
                                             ZVCoord(normal.X(), normal.Y(), normal.Z()));
    }
    for (const Triangle& t : mesh.triangles) {
        out.StartIndexedPolygon(3);
        out.AnnounceIndexedPolynode(handles[static_cast<std::size_t>(t[0])]);
        out.AnnounceIndexedPolynode(handles[static_cast<std::size_t>(turn ? t[2] : t[1])]);
        out.AnnounceIndexedPolynode(handles[static_cast<std::size_t>(turn ? t[1] : t[2])]);
    }
    out.EndMeshOutput();
    return polygons;
}

// Our faceter's result told to a mesh receiver as the kernel's meshes are.
class ReceiverSink final : public FacetSink {
public:
    ReceiverSink(ZVModellerMeshOutput& out, bool reverse) : out_(out), reverse_(reverse) {}
    void SetFacetData(int n, const float* points, const float* normals, const float* parameters, int length,
                      const int* faces) override {
        int polygons = 0, polygonNodes = 0;
        for (int i = 0; i < length; i += faces[i] + 1) ++polygons, polygonNodes += faces[i];
        const double sign = reverse_ ? -1.0 : 1.0;
        out_.BeginMeshOutput();
        out_.AnnounceCounts(polygons, n, polygonNodes);
        std::vector<int> handles(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            handles[static_cast<std::size_t>(i)] = out_.AnnounceIndexedNode(
                i, parameters[3 * i], parameters[3 * i + 1],
                ZVCoord(points[3 * i], points[3 * i + 1], points[3 * i + 2]),
                ZVCoord(sign * normals[3 * i], sign * normals[3 * i + 1], sign * normals[3 * i + 2]));
        for (int i = 0; i < length; i += faces[i] + 1) {
            const int count = faces[i];
            out_.StartIndexedPolygon(count);
            for (int k = 0; k < count; ++k)
                out_.AnnounceIndexedPolynode(
                    handles[static_cast<std::size_t>(faces[i + 1 + (reverse_ ? count - 1 - k : k)])]);
        }
        out_.EndMeshOutput();
        triangles_ = polygons;
    }
    int Triangles() const { return triangles_; }

private:
    ZVModellerMeshOutput& out_;
    bool reverse_;
    int triangles_ = 0;
};

// The face through our faceter: its triangle count, or 0 when the face goes to the kernel's mesher
// (`out` then heard nothing).
int OwnFacet(FacetContext& context, const ZVModellerShape& face, const ZVModellerMeshParams& params,
             ZVModellerMeshOutput& out, bool reverseNormals) {
    FacetOptions options;
    InitFacetOptions(options);
    SetFacetSurfaceTolerance(options, params.surfaceDeviation);
    SetFacetNormalTolerance(options, params.normalDeviation);
    SetFacetMaxEdgeLength(
        options, MaxEdgeLengthOf(TopoDS::Face(ZVModellerShapeAccess::Shape(face)), params.maxEdgeLength));
    ReceiverSink sink(out, reverseNormals);
    return context.FacetOneFace(face, &sink, options, false) == FacetOk ? sink.Triangles() : 0;
}

IMeshTools_Parameters MesherParams(const ZVModellerMeshParams& params) {
    IMeshTools_Parameters p;
    p.Deflection = params.surfaceDeviation;
    p.Angle = params.normalDeviation * std::numbers::pi / 180.0;
    p.Relative = false;
    p.InParallel = false;
    return p;
}

std::optional<ZVModellerOutcome> BadParams(const ZVModellerMeshParams& params, const char* operation) {
    const auto positive = [](double d) { return d > 0.0 && std::isfinite(d); };
    if (!positive(params.surfaceDeviation) || !positive(params.normalDeviation) ||
        !(params.maxEdgeLength >= 0.0 && std::isfinite(params.maxEdgeLength)))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                         "the deviations are not positive");
    return std::nullopt;
}

}  // namespace

ZVModellerResult<int> ZVModellerMesh::Facet(const ZVModellerShape& face, const ZVModellerMeshParams& params,
                                            ZVModellerMeshOutput& out, bool reverseNormals) {
    const char* operation = ZVModellerOperation::kFacetEntities;
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(face);
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation,
                                         "the entity is not a face");
    if (auto bad = BadParams(params, operation)) return *bad;
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<int> {
        if (params.ownFaceter) {
            FacetContext context;
            if (const int polygons = OwnFacet(context, face, params, out, reverseNormals); polygons > 0)
                return polygons;
        }
        // The mesh is made on a copy without triangles: shapes are never changed in place.
        BRepBuilderAPI_Copy copier(shape, true, false);
        if (!copier.IsDone()) return ZVModellerNotDone(operation);
        const TopoDS_Face copy = TopoDS::Face(copier.Shape());
        const Handle(ZVModellerProgress) progress = new ZVModellerProgress(operation);
        BRepMesh_IncrementalMesh mesher(copy, MesherParams(params), progress->Start());
        if (progress->Stopped()) return progress->Interrupted();
        const int polygons = Play(copy, params, out, reverseNormals);
        if (polygons == 0) return ZVModellerNotDone(operation);
        return polygons;
    });
}

ZVModellerResult<int> ZVModellerMesh::FacetBody(const ZVModellerShape& body,
                                                const ZVModellerMeshParams& params,
                                                const std::function<ZVModellerMeshOutput*(int key)>& receiver,
                                                std::vector<int>* failed) {
    const char* operation = ZVModellerOperation::kFacetEntities;
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "there is no body");
    if (auto bad = BadParams(params, operation)) return *bad;
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<int> {
        int total = 0;
        // Our faceter first, one context for the body's faces; the kernel meshes the rest.
        std::vector<bool> done;
        if (params.ownFaceter) {
            TopTools_IndexedMapOfShape own;
            TopExp::MapShapes(shape, TopAbs_FACE, own);
            done.assign(static_cast<std::size_t>(own.Extent()) + 1, false);
            FacetContext context;
            for (int key = 1; key <= own.Extent(); ++key) {
                ZVModellerMeshOutput* out = receiver(key);
                if (!out) continue;
                TopoDS_Face face = TopoDS::Face(own(key));
                const int polygons =
                    OwnFacet(context, ZVModellerShapeAccess::Wrap(face), params, *out, false);
                if (polygons > 0) done[static_cast<std::size_t>(key)] = true, total += polygons;
            }
            if (std::all_of(done.begin() + 1, done.end(), [](bool d) { return d; })) return total;
        }
        // One mesh of a copy of the whole body, so that neighbouring faces share the points of their
        // edges; the copy's faces come in the order of the body's face keys.
        BRepBuilderAPI_Copy copier(shape, true, false);
        if (!copier.IsDone()) return ZVModellerNotDone(operation);
        const TopoDS_Shape copy = copier.Shape();
        const Handle(ZVModellerProgress) progress = new ZVModellerProgress(operation);
        BRepMesh_IncrementalMesh mesher(copy, MesherParams(params), progress->Start());
        if (progress->Stopped()) return progress->Interrupted();
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(copy.Located(TopLoc_Location()), TopAbs_FACE, faces);
        const gp_Trsf place = copy.Location().Transformation();
        for (int key = 1; key <= faces.Extent(); ++key) {
            if (static_cast<std::size_t>(key) < done.size() && done[static_cast<std::size_t>(key)]) continue;
            ZVModellerMeshOutput* out = receiver(key);
            if (!out) continue;
            TopoDS_Face face = TopoDS::Face(faces(key));
            face.Move(TopLoc_Location(place));
            const int polygons = Play(face, params, *out, false);
            if (polygons == 0 && failed) failed->push_back(key);
            total += polygons;
        }
        return total;
    });
}

std::vector<ZVCoord> ZVModellerMesh::Vertices(const ZVModellerShape& face) {
    std::vector<ZVCoord> points;
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(face);
    if (shape.IsNull()) return points;
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    for (int i = 1; i <= vertices.Extent(); ++i)
        points.push_back(ZVGeomConvert::ToCoord(BRep_Tool::Pnt(TopoDS::Vertex(vertices(i)))));
    return points;
}
