#include "modeller/display/ZVModellerMesh.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_Context.hxx>
#include <BRepMesh_DelabellaMeshAlgoFactory.hxx>
#include <BRepMesh_FaceDiscret.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepMesh_MeshAlgoFactory.hxx>
#include <IMeshData_Face.hxx>
#include <IMeshTools_MeshAlgo.hxx>
#include <IMeshTools_MeshAlgoFactory.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <IMeshTools_Parameters.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <Precision.hxx>
#include <TopoDS_Edge.hxx>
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
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// A face of many loops (a plate with its holes) goes to the sweep-hull triangulator: between the
// loops the incremental one makes long thin triangles whose circles its search walks again and again,
// several times slower on such a face. Every other face keeps the incremental triangulator's mesh.
constexpr int kManyLoops = 8;

class LoopCountMeshAlgo final : public IMeshTools_MeshAlgo {
public:
    LoopCountMeshAlgo(opencascade::handle<IMeshTools_MeshAlgo> few, opencascade::handle<IMeshTools_MeshAlgo> many)
        : few_(std::move(few)), many_(std::move(many)) {}
    void Perform(const IMeshData::IFaceHandle& face, const IMeshTools_Parameters& params,
                 const Message_ProgressRange& range) override {
        if (face->WiresNb() > kManyLoops && !many_.IsNull()) {
            // A face the sweep hull makes nothing of goes to the incremental triangulator after all.
            try {
                many_->Perform(face, params, range);
                TopLoc_Location location;
                const Handle(Poly_Triangulation) made = BRep_Tool::Triangulation(face->GetFace(), location);
                if (!made.IsNull() && made->NbTriangles() > 0) return;
            } catch (const Standard_Failure&) {
            }
        }
        if (!few_.IsNull()) few_->Perform(face, params, range);
    }

private:
    opencascade::handle<IMeshTools_MeshAlgo> few_, many_;
};

class LoopCountMeshAlgoFactory final : public IMeshTools_MeshAlgoFactory {
public:
    Handle(IMeshTools_MeshAlgo) GetAlgo(const GeomAbs_SurfaceType type,
                                        const IMeshTools_Parameters& params) const override {
        return new LoopCountMeshAlgo(incremental_->GetAlgo(type, params), sweepHull_->GetAlgo(type, params));
    }

private:
    opencascade::handle<IMeshTools_MeshAlgoFactory> incremental_ = new BRepMesh_MeshAlgoFactory();
    opencascade::handle<IMeshTools_MeshAlgoFactory> sweepHull_ = new BRepMesh_DelabellaMeshAlgoFactory();
};

// Meshes a copy of `shape` (shapes are never changed in place) into `copier`; the copy, null when the
// copy failed. Whether the user stopped it is the caller's to ask of its progress.
TopoDS_Shape MeshedCopy(const TopoDS_Shape& shape, const ZVModellerMeshParams& params,
                        const Message_ProgressRange& range, BRepBuilderAPI_Copy& copier) {
    copier.Perform(shape, true, false);
    if (!copier.IsDone()) return {};
    const TopoDS_Shape copy = copier.Shape();
    BRepMesh_IncrementalMesh mesher;
    mesher.SetShape(copy);
    mesher.ChangeParameters() = MesherParams(params);
    Handle(BRepMesh_Context) context = new BRepMesh_Context(IMeshTools_MeshAlgoType_Watson);
    context->SetFaceDiscret(new BRepMesh_FaceDiscret(new LoopCountMeshAlgoFactory()));
    mesher.Perform(context, range);
    return copy;
}

// The stop of a mesh made beside the user's thread: it asks no question of its own and stops when
// the mesh on the user's thread stopped.
class BesideProgress final : public Message_ProgressIndicator {
public:
    explicit BesideProgress(const std::atomic<bool>& stop) : stop_(stop) {}
    Standard_Boolean UserBreak() override { return stop_.load(std::memory_order_relaxed); }
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

private:
    const std::atomic<bool>& stop_;
};

// Faces to mesh in two sets of about the same work (their edges), each to be meshed on a thread of
// its own; one set when the faces are too few or too small for a second thread to pay. The points
// of an edge depend on the edge alone, so faces meshed apart still meet where their edges meet.
std::array<std::vector<std::size_t>, 2> MeshSets(const std::vector<TopoDS_Face>& faces) {
    // Below this many edges on the smaller side a thread costs more than it saves.
    constexpr int kEnoughEdges = 64;
    std::vector<std::pair<int, std::size_t>> work;
    for (std::size_t k = 0; k < faces.size(); ++k) {
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(faces[k], TopAbs_EDGE, edges);
        work.emplace_back(edges.Extent(), k);
    }
    std::stable_sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::array<int, 2> load{};
    std::vector<std::size_t> side(faces.size(), 0);
    for (const auto& [edges, k] : work) {
        const std::size_t to = load[1] < load[0] ? 1 : 0;
        side[k] = to;
        load[to] += edges;
    }
    std::array<std::vector<std::size_t>, 2> sets;
    const bool split = std::min(load[0], load[1]) >= kEnoughEdges;
    for (std::size_t k = 0; k < faces.size(); ++k) sets[split ? side[k] : 0].push_back(k);
    return sets;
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
        BRepBuilderAPI_Copy copier;
        const Handle(ZVModellerProgress) progress = new ZVModellerProgress(operation);
        const TopoDS_Shape meshed = MeshedCopy(shape, params, progress->Start(), copier);
        if (progress->Stopped()) return progress->Interrupted();
        if (meshed.IsNull()) return ZVModellerNotDone(operation);
        const TopoDS_Face copy = TopoDS::Face(meshed);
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
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(shape.Located(TopLoc_Location()), TopAbs_FACE, faces);
        // Each face's receiver, asked once; a face without one is not meshed at all.
        std::vector<ZVModellerMeshOutput*> outs(static_cast<std::size_t>(faces.Extent()) + 1, nullptr);
        for (int key = 1; key <= faces.Extent(); ++key) outs[static_cast<std::size_t>(key)] = receiver(key);
        // Our faceter first, one context for the body's faces; the kernel meshes the rest.
        if (params.ownFaceter) {
            FacetContext context;
            const TopLoc_Location place = shape.Location();
            for (int key = 1; key <= faces.Extent(); ++key) {
                ZVModellerMeshOutput*& out = outs[static_cast<std::size_t>(key)];
                if (!out) continue;
                TopoDS_Face face = TopoDS::Face(faces(key));
                face.Move(place);
                const int polygons = OwnFacet(context, ZVModellerShapeAccess::Wrap(face), params, *out, false);
                if (polygons > 0) total += polygons, out = nullptr;
            }
        }
        // One mesh of a copy of the faces still to mesh, so that neighbouring faces share the points of
        // their edges. Faces that keep their meshes stay out: the points of an edge depend on the edge
        // alone, so the faces meshed now meet the kept meshes where they did.
        std::vector<TopoDS_Face> wanted;
        std::vector<int> wantedKeys;
        for (int key = 1; key <= faces.Extent(); ++key)
            if (outs[static_cast<std::size_t>(key)]) {
                wanted.push_back(TopoDS::Face(faces(key)));
                wantedKeys.push_back(key);
            }
        if (wanted.empty()) return total;
        // Each meshed face's copy, by the body's key.
        std::vector<TopoDS_Face> meshed(static_cast<std::size_t>(faces.Extent()) + 1);
        const Handle(ZVModellerProgress) progress = new ZVModellerProgress(operation);
        BRep_Builder builder;
        const auto compound = [&](const std::vector<std::size_t>& set) {
            TopoDS_Compound c;
            builder.MakeCompound(c);
            for (const std::size_t k : set) builder.Add(c, wanted[k]);
            return c;
        };
        // The compound's copy holds the faces in the order they went in.
        const auto take = [&](const TopoDS_Shape& copy, const std::vector<std::size_t>& set) {
            std::size_t next = 0;
            for (TopoDS_Iterator it(copy); it.More() && next < set.size(); it.Next())
                meshed[static_cast<std::size_t>(wantedKeys[set[next++]])] = TopoDS::Face(it.Value());
        };
        const std::array<std::vector<std::size_t>, 2> sets = MeshSets(wanted);
        if (sets[1].empty()) {
            BRepBuilderAPI_Copy copier;
            const bool whole = static_cast<int>(wanted.size()) == faces.Extent();
            const TopoDS_Shape copy =
                MeshedCopy(whole ? shape.Located(TopLoc_Location()) : TopoDS_Shape(compound(sets[0])), params,
                           progress->Start(), copier);
            if (progress->Stopped()) return progress->Interrupted();
            if (copy.IsNull()) return ZVModellerNotDone(operation);
            if (whole) {
                // The whole body's faces as it maps them.
                TopTools_IndexedMapOfShape all;
                TopExp::MapShapes(copy, TopAbs_FACE, all);
                for (int key = 1; key <= all.Extent() && key <= faces.Extent(); ++key)
                    meshed[static_cast<std::size_t>(key)] = TopoDS::Face(all(key));
            } else {
                take(copy, sets[0]);
            }
        } else {
            // Two sets, the second meshed on a thread beside this one, each from a copy of its own.
            // The user's stop reaches the other thread; a failure there fails the whole.
            const TopoDS_Compound first = compound(sets[0]), second = compound(sets[1]);
            std::atomic<bool> stop{false};
            TopoDS_Shape besideCopy;
            std::future<ZVModellerOutcome> beside = std::async(std::launch::async, [&] {
                return ZVModellerGuarded(operation, [&]() -> ZVModellerOutcome {
                    BRepBuilderAPI_Copy copier;
                    const Handle(BesideProgress) p = new BesideProgress(stop);
                    besideCopy = MeshedCopy(second, params, p->Start(), copier);
                    return {};
                });
            });
            // Leaving early (a kernel exception here) stops the other thread and waits for it: it
            // works on this frame's shapes.
            struct Join {
                std::atomic<bool>& stop;
                std::future<ZVModellerOutcome>& beside;
                ~Join() {
                    if (!beside.valid()) return;
                    stop = true;
                    beside.wait();
                }
            } join{stop, beside};
            BRepBuilderAPI_Copy copier;
            const TopoDS_Shape copy = MeshedCopy(first, params, progress->Start(), copier);
            // The user may still stop while the other set is meshed.
            while (beside.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
                if (progress->UserBreak()) stop = true;
            const ZVModellerOutcome besideDone = beside.get();
            if (progress->Stopped()) return progress->Interrupted();
            if (!besideDone.ok()) return besideDone;
            if (copy.IsNull() || besideCopy.IsNull()) return ZVModellerNotDone(operation);
            take(copy, sets[0]);
            take(besideCopy, sets[1]);
        }
        const TopLoc_Location place = shape.Location();
        for (int key = 1; key <= faces.Extent(); ++key) {
            ZVModellerMeshOutput* out = outs[static_cast<std::size_t>(key)];
            TopoDS_Face face = meshed[static_cast<std::size_t>(key)];
            if (!out || face.IsNull()) continue;
            face.Move(place);
            const int polygons = Play(face, params, *out, false);
            if (polygons == 0 && failed) failed->push_back(key);
            total += polygons;
        }
        return total;
    });
}

namespace {

bool SamePoint(const gp_Pnt& a, const gp_Pnt& b) {
    return a.Distance(b) <= Precision::Confusion();
}

bool SameAxes(const gp_Ax3& a, const gp_Ax3& b) {
    constexpr double kAngle = 1e-9;
    return SamePoint(a.Location(), b.Location()) && a.Direct() == b.Direct() &&
           a.Direction().Angle(b.Direction()) <= kAngle && a.XDirection().Angle(b.XDirection()) <= kAngle;
}

bool SameLength(double a, double b) {
    return std::abs(a - b) <= Precision::Confusion();
}

// The same surface with the same parameters: analytic surfaces by their frames and sizes, any other only
// when it is the very same surface placed alike.
bool SameSurface(const TopoDS_Face& a, const TopoDS_Face& b) {
    const BRepAdaptor_Surface sa(a, false), sb(b, false);
    if (sa.GetType() != sb.GetType()) return false;
    switch (sa.GetType()) {
    case GeomAbs_Plane:
        return SameAxes(sa.Plane().Position(), sb.Plane().Position());
    case GeomAbs_Cylinder:
        return SameAxes(sa.Cylinder().Position(), sb.Cylinder().Position()) &&
               SameLength(sa.Cylinder().Radius(), sb.Cylinder().Radius());
    case GeomAbs_Cone:
        return SameAxes(sa.Cone().Position(), sb.Cone().Position()) &&
               SameLength(sa.Cone().RefRadius(), sb.Cone().RefRadius()) &&
               std::abs(sa.Cone().SemiAngle() - sb.Cone().SemiAngle()) <= 1e-12;
    case GeomAbs_Sphere:
        return SameAxes(sa.Sphere().Position(), sb.Sphere().Position()) &&
               SameLength(sa.Sphere().Radius(), sb.Sphere().Radius());
    case GeomAbs_Torus:
        return SameAxes(sa.Torus().Position(), sb.Torus().Position()) &&
               SameLength(sa.Torus().MajorRadius(), sb.Torus().MajorRadius()) &&
               SameLength(sa.Torus().MinorRadius(), sb.Torus().MinorRadius());
    default: {
        TopLoc_Location la, lb;
        return BRep_Tool::Surface(a, la) == BRep_Tool::Surface(b, lb) && la.IsEqual(lb);
    }
    }
}

// An edge told by the kind of its curve and five points along it (its ends and the quarters between).
struct EdgeTrace {
    GeomAbs_CurveType kind = GeomAbs_OtherCurve;
    bool degenerate = false;
    std::array<gp_Pnt, 5> points;
};

EdgeTrace TraceOf(const TopoDS_Edge& edge) {
    EdgeTrace trace;
    trace.degenerate = BRep_Tool::Degenerated(edge);
    if (trace.degenerate) {
        trace.points.fill(BRep_Tool::Pnt(TopExp::FirstVertex(edge)));
        return trace;
    }
    const BRepAdaptor_Curve curve(edge);
    trace.kind = curve.GetType();
    const double first = curve.FirstParameter(), last = curve.LastParameter();
    for (std::size_t i = 0; i < trace.points.size(); ++i)
        trace.points[i] = curve.Value(first + (last - first) * static_cast<double>(i) / 4.0);
    return trace;
}

bool SameTrace(const EdgeTrace& a, const EdgeTrace& b) {
    if (a.kind != b.kind || a.degenerate != b.degenerate) return false;
    const auto along = [&](bool reversed) {
        for (std::size_t i = 0; i < a.points.size(); ++i)
            if (!SamePoint(a.points[i], b.points[reversed ? a.points.size() - 1 - i : i])) return false;
        return true;
    };
    return along(false) || along(true);
}

}  // namespace

bool ZVModellerMesh::SameMeshedFace(const ZVModellerShape& before, const ZVModellerShape& after) {
    const TopoDS_Shape& a = ZVModellerShapeAccess::Shape(before);
    const TopoDS_Shape& b = ZVModellerShapeAccess::Shape(after);
    if (a.IsNull() || b.IsNull() || a.ShapeType() != TopAbs_FACE || b.ShapeType() != TopAbs_FACE) return false;
    if (a.IsEqual(b)) return true;
    if (a.Orientation() != b.Orientation()) return false;
    try {
        const TopoDS_Face fa = TopoDS::Face(a), fb = TopoDS::Face(b);
        if (!SameSurface(fa, fb)) return false;
        TopTools_IndexedMapOfShape wiresA, wiresB, edgesA, edgesB;
        TopExp::MapShapes(fa, TopAbs_WIRE, wiresA);
        TopExp::MapShapes(fb, TopAbs_WIRE, wiresB);
        TopExp::MapShapes(fa, TopAbs_EDGE, edgesA);
        TopExp::MapShapes(fb, TopAbs_EDGE, edgesB);
        if (wiresA.Extent() != wiresB.Extent() || edgesA.Extent() != edgesB.Extent()) return false;
        std::vector<EdgeTrace> traces;
        for (int i = 1; i <= edgesA.Extent(); ++i) traces.push_back(TraceOf(TopoDS::Edge(edgesA(i))));
        std::vector<char> matched(traces.size(), 0);
        for (int i = 1; i <= edgesB.Extent(); ++i) {
            const EdgeTrace trace = TraceOf(TopoDS::Edge(edgesB(i)));
            bool found = false;
            for (std::size_t k = 0; k < traces.size() && !found; ++k)
                if (!matched[k] && SameTrace(traces[k], trace)) matched[k] = 1, found = true;
            if (!found) return false;
        }
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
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
