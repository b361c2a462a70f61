#include "modeller/display/ZVHiddenLines.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <Geom_Surface.hxx>
#include <HLRAlgo_EdgeIterator.hxx>
#include <HLRAlgo_EdgeStatus.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_Data.hxx>
#include <HLRBRep_EdgeData.hxx>
#include <HLRBRep_FaceIterator.hxx>
#include <HLRBRep_PolyAlgo.hxx>
#include <HLRBRep_ShapeBounds.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <gp_Lin.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <map>
#include <numbers>
#include <utility>

#include "core/ZVModellerTolerance.h"
#include "modeller/ZVGeomConvert.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

using Kind = ZVHiddenLineKind;

// A body copied into view coordinates, with the way back from its faces and edges to their sources.
struct CopiedBody {
    ZVHiddenLineJob::Body input;  // sources and flags; its shape is not touched after Add
    TopoDS_Shape faces;           // the faces that take part (a compound), or null for a wire body
    TopoDS_Shape all;             // the whole copy (faces and free edges)
    TopTools_DataMapOfShapeInteger edgeKeys;  // copied edge -> key
    TopTools_DataMapOfShapeInteger faceKeys;  // copied face -> key
    // For faces the hidden-line tools rebuild and edges they split at silhouettes: the pieces keep the
    // geometry and the placement of their shape. One surface or curve may serve several faces or edges
    // at different placements (a prism's top circle is its bottom circle moved), so both count.
    struct Placed {
        TopLoc_Location location;
        int key = 0;
    };
    std::multimap<const Geom_Surface*, Placed> faceBySurface;
    std::multimap<const Geom_Curve*, Placed> edgeByCurve;
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    std::vector<bool> seamOrDegenerate;  // by edge key - 1: never drawn
};

template <typename T>
T At(const std::vector<T>& v, int key) {
    return key >= 1 && static_cast<std::size_t>(key) <= v.size() ? v[static_cast<std::size_t>(key - 1)] : T{};
}

// Where the lines go while a job runs: one entry per source, in the order they first give lines.
class Collector {
public:
    std::vector<ZVHiddenLineSets>& Result() { return sets_; }

    void Add(const ZVHiddenLineSource& source, Kind kind, ZVHiddenPolyline line, bool join) {
        if (line.size() < 2) return;
        auto [it, added] = index_.try_emplace({source.entity, source.reference}, sets_.size());
        if (added) {
            sets_.emplace_back();
            sets_.back().source = source;
        }
        std::vector<ZVHiddenPolyline>& set = sets_[it->second][kind];
        if (join && !set.empty() && Same(set.back().back(), line.front())) {
            set.back().insert(set.back().end(), line.begin() + 1, line.end());
            return;
        }
        set.push_back(std::move(line));
    }

private:
    static bool Same(const ZVHiddenLinePoint& a, const ZVHiddenLinePoint& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    std::vector<ZVHiddenLineSets> sets_;
    std::map<std::pair<const void*, const void*>, std::size_t> index_;
};

ZVHiddenLinePoint ToPoint(const gp_Pnt& p) {
    return {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())};
}

ZVHiddenPolyline Polyline(const TopoDS_Edge& edge, double angle, double deflection) {
    ZVHiddenPolyline line;
    if (edge.IsNull() || BRep_Tool::Degenerated(edge)) return line;
    BRepAdaptor_Curve curve(edge);
    if (curve.GetType() == GeomAbs_Line) {
        line.push_back(ToPoint(curve.Value(curve.FirstParameter())));
        line.push_back(ToPoint(curve.Value(curve.LastParameter())));
        return line;
    }
    GCPnts_TangentialDeflection points(curve, angle, deflection, 2);
    for (int i = 1; i <= points.NbPoints(); ++i) line.push_back(ToPoint(points.Value(i)));
    return line;
}

// Where the exact way hands each line: its source, its kind and the piece of edge in view coordinates.
using EdgeSink = std::function<void(const ZVHiddenLineSource&, Kind, const TopoDS_Edge&)>;
// Where the triangulated way hands each straight piece.
using PieceSink = std::function<void(const ZVHiddenLineSource&, Kind, const gp_Pnt&, const gp_Pnt&)>;

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

ZVModellerOutcome Interrupted(const char* operation) {
    return ZVModellerOutcome::Failed(ZVModellerOutcome::kInterrupted, operation, "the user stopped the operation");
}

}  // namespace

struct ZVHiddenLineJob::Impl {
    gp_Trsf toView;
    bool viewOk = true;
    ZVHiddenLineOptions options;
    std::vector<CopiedBody> bodies;

    double Angle() const {
        const int resolution = options.curveResolution > 2 ? options.curveResolution : 3;
        return 2.0 * std::numbers::pi / resolution;
    }
    double Deflection() const {
        Bnd_Box box;
        for (const CopiedBody& b : bodies) BRepBndLib::Add(b.all, box);
        if (box.IsVoid()) return 1e-3;
        return std::max(std::sqrt(box.SquareExtent()) * 5e-4, ZVModellerTolerance::SPAresabs());
    }

    // The source of a copied edge (or of the body when the edge has none); false when the edge shows no
    // line.
    static bool EdgeSource(const CopiedBody& b, int key, ZVHiddenLineSource& source) {
        if (At(b.input.edgeFlags, key) & ZVHiddenLineJob::kNoHiddenLines) return false;
        if (key >= 1 && static_cast<std::size_t>(key) <= b.seamOrDegenerate.size() &&
            b.seamOrDegenerate[static_cast<std::size_t>(key - 1)])
            return false;
        source = At(b.input.edges, key);
        if (source.IsNull()) source = b.input.whole;
        return !source.IsNull();
    }
    static bool IsSeam(const CopiedBody& b, int key) {
        return key >= 1 && static_cast<std::size_t>(key) <= b.seamOrDegenerate.size() &&
               b.seamOrDegenerate[static_cast<std::size_t>(key - 1)];
    }
    static ZVHiddenLineSource FaceSource(const CopiedBody& b, int key) {
        ZVHiddenLineSource source = At(b.input.faces, key);
        return source.IsNull() ? b.input.whole : source;
    }
    static int EdgeKeyOf(const CopiedBody& b, const TopoDS_Shape& edge) {
        if (edge.IsNull() || edge.ShapeType() != TopAbs_EDGE) return 0;
        if (const int* key = b.edgeKeys.Seek(edge)) return *key;
        double first = 0, last = 0;
        TopLoc_Location loc;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(edge), loc, first, last);
        return curve.IsNull() ? 0 : PlacedKey(b.edgeByCurve, curve.get(), loc);
    }
    // The key kept for the geometry at that placement; 0 for none.
    template <typename Geometry>
    static int PlacedKey(const std::multimap<const Geometry*, CopiedBody::Placed>& map,
                         const Geometry* geometry, const TopLoc_Location& location) {
        const auto [from, to] = map.equal_range(geometry);
        for (auto it = from; it != to; ++it)
            if (it->second.location.IsEqual(location)) return it->second.key;
        return 0;
    }
    static int FaceKeyOf(const CopiedBody& b, const TopoDS_Shape& face) {
        if (face.IsNull() || face.ShapeType() != TopAbs_FACE) return 0;
        if (const int* key = b.faceKeys.Seek(face)) return *key;
        TopLoc_Location loc;
        const Handle(Geom_Surface)& surface = BRep_Tool::Surface(TopoDS::Face(face), loc);
        return surface.IsNull() ? 0 : PlacedKey(b.faceBySurface, surface.get(), loc);
    }

    // A smooth edge whose first face is seen edge-on (its normal across the view at a point inside the
    // edge) is drawn as an ordinary line.
    static bool SeenEdgeOn(const CopiedBody& b, const TopoDS_Edge& edge) {
        const TopTools_ListOfShape* faces = b.edgeFaces.Seek(edge);
        if (faces == nullptr || faces->IsEmpty()) return false;
        const TopoDS_Face& face = TopoDS::Face(faces->First());
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) uv = BRep_Tool::CurveOnSurface(edge, face, first, last);
        if (uv.IsNull()) return false;
        const gp_Pnt2d p = uv->Value(first + 0.3456 * (last - first));
        BRepAdaptor_Surface surface(face);
        BRepLProp_SLProps props(surface, p.X(), p.Y(), 1, ZVModellerTolerance::SPAresabs());
        if (!props.IsNormalDefined()) return false;
        return std::abs(props.Normal().Z()) <= 0.001;
    }

    // How an edge of a body is drawn: false to leave it out; tangent set for tangent lines.
    bool ClassifySmooth(const CopiedBody& b, const TopoDS_Edge& edge, bool& tangent) const {
        tangent = !SeenEdgeOn(b, edge);
        return !tangent || options.tangentLines;
    }

    // Shows the wire bodies, each edge seen where no face that takes part stands between it and the eye
    // (up the z axis) and hidden elsewhere; gives the bodies with faces that take part. The kernel's
    // algorithms take no loose edges among faces: each edge is sampled instead, a sight line cast from
    // the middle of each of its pieces, and runs of pieces alike become one edge.
    std::vector<const CopiedBody*> ShowWireBodies(const EdgeSink& out) const {
        std::vector<const CopiedBody*> solids;
        for (const CopiedBody& b : bodies)
            if (!b.faces.IsNull()) solids.push_back(&b);
        // Nothing to sample when every body has faces (the usual case): the faces' intersectors are
        // costly to build.
        if (solids.size() == bodies.size()) return solids;
        const double tol = ZVModellerTolerance::SPAresabs();
        std::vector<std::unique_ptr<IntCurvesFace_ShapeIntersector>> hiders;
        for (const CopiedBody* b : solids) {
            hiders.push_back(std::make_unique<IntCurvesFace_ShapeIntersector>());
            hiders.back()->Load(b->faces, tol);
        }
        const auto hidden = [&](const gp_Pnt& p) {
            const gp_Lin sight(p, gp_Dir(0, 0, 1));
            for (const auto& h : hiders) {
                h->Perform(sight, 10 * tol, RealLast());
                if (h->IsDone() && h->NbPnt() > 0) return true;
            }
            return false;
        };
        constexpr int kPieces = 64;
        for (const CopiedBody& b : bodies) {
            if (!b.faces.IsNull()) continue;
            if (!b.edgeFaces.IsEmpty()) continue;  // a body whose every face is left out
            for (TopExp_Explorer x(b.all, TopAbs_EDGE); x.More(); x.Next()) {
                const int* key = b.edgeKeys.Seek(x.Current());
                ZVHiddenLineSource source;
                if (!EdgeSource(b, key ? *key : 0, source)) continue;
                const TopoDS_Edge& edge = TopoDS::Edge(x.Current());
                double first = 0, last = 0;
                TopLoc_Location loc;
                const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, loc, first, last);
                if (hiders.empty() || curve.IsNull()) {
                    out(source, Kind::kVisible, edge);
                    continue;
                }
                const Handle(Geom_Curve) placed =
                    loc.IsIdentity() ? curve : Handle(Geom_Curve)::DownCast(curve->Transformed(loc.Transformation()));
                const auto at = [&](int i) { return first + (last - first) * i / kPieces; };
                std::vector<bool> behind(kPieces);
                for (int i = 0; i < kPieces; ++i) behind[i] = hidden(placed->Value(0.5 * (at(i) + at(i + 1))));
                if (std::all_of(behind.begin(), behind.end(), [](bool h) { return !h; })) {
                    out(source, Kind::kVisible, edge);
                    continue;
                }
                for (int i = 0; i < kPieces;) {
                    int j = i;
                    while (j < kPieces && behind[j] == behind[i]) ++j;
                    if (!behind[i] || options.hiddenLines) {
                        BRepBuilderAPI_MakeEdge piece(placed, at(i), at(j));
                        if (piece.IsDone()) out(source, behind[i] ? Kind::kHidden : Kind::kVisible, piece.Edge());
                    }
                    i = j;
                }
            }
        }
        return solids;
    }

    // Whether the faces on either side of an edge meet smoothly (G1 or better), as the body's own marks
    // say.
    static bool SmoothBetweenFaces(const CopiedBody& b, const TopoDS_Edge& edge) {
        const TopTools_ListOfShape* faces = b.edgeFaces.Seek(edge);
        if (faces == nullptr || faces->Extent() < 2) return false;
        return BRep_Tool::Continuity(edge, TopoDS::Face(faces->First()), TopoDS::Face(faces->Last())) >=
               GeomAbs_G1;
    }

    ZVModellerOutcome RunExact(const std::atomic<bool>* cancel, const std::function<void(int)>& progress,
                               const EdgeSink& out) const;
    ZVModellerOutcome RunTriangulated(const std::atomic<bool>* cancel, const std::function<void(int)>& progress,
                                      const EdgeSink& wires, const PieceSink& out) const;
};

ZVHiddenLineJob::ZVHiddenLineJob(const ZVMatrix& toView, const ZVHiddenLineOptions& options)
    : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    const ZVResult<gp_Trsf> trsf = ZVGeomConvert::ToTrsf(toView);
    impl_->viewOk = trsf.ok();
    if (trsf.ok()) impl_->toView = trsf.value();
}

ZVHiddenLineJob::~ZVHiddenLineJob() = default;
ZVHiddenLineJob::ZVHiddenLineJob(ZVHiddenLineJob&&) noexcept = default;
ZVHiddenLineJob& ZVHiddenLineJob::operator=(ZVHiddenLineJob&&) noexcept = default;

int ZVHiddenLineJob::BodyCount() const {
    return static_cast<int>(impl_->bodies.size());
}

ZVModellerOutcome ZVHiddenLineJob::Add(const Body& body) {
    const TopoDS_Shape& source = ZVModellerShapeAccess::Shape(body.shape);
    if (source.IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, ZVModellerOperation::kCopyEntity,
                                         "there is no body to show");
    if (!impl_->viewOk)
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kBadTransform, ZVModellerOperation::kApplyTransform,
                                         "the view's matrix cannot place a body");
    const Impl& impl = *impl_;
    return ZVModellerGuarded(ZVModellerOperation::kCopyEntity, [&]() -> ZVModellerOutcome {
        // The keys are those of the body at the identity placement; its placement goes into the copy.
        const ZVModellerBodyMaps& maps = ZVModellerShapeAccess::Maps(body.shape);
        const TopoDS_Shape atOrigin = source.Located(TopLoc_Location());
        BRepBuilderAPI_Transform copier(atOrigin, impl.toView * source.Location().Transformation(), true);
        if (!copier.IsDone()) return ZVModellerNotDone(ZVModellerOperation::kCopyEntity);

        CopiedBody copy;
        copy.input = body;
        copy.input.shape = ZVModellerShape();
        copy.all = copier.Shape();
        copy.seamOrDegenerate = ZVModellerShapeAccess::Seams(body.shape);
        // Edges meeting at up to cos⁻¹ 0.95 count as smooth when tangent lines are off.
        BRepLib::EncodeRegularity(copy.all, impl.options.tangentLines ? 1.0e-10 : std::acos(0.95));

        BRep_Builder builder;
        TopoDS_Compound faces;
        builder.MakeCompound(faces);
        bool anyFace = false, everyFace = true;
        for (int f = 1; f <= maps.faces.Extent(); ++f) {
            const TopoDS_Shape copied = copier.ModifiedShape(maps.faces(f));
            copy.faceKeys.Bind(copied, f);
            TopLoc_Location loc;
            const Geom_Surface* surface = BRep_Tool::Surface(TopoDS::Face(copied), loc).get();
            copy.faceBySurface.emplace(surface, CopiedBody::Placed{loc, f});
            if (At(body.faceFlags, f) & kNoHiddenLines) {
                everyFace = false;
                continue;
            }
            builder.Add(faces, copied);
            anyFace = true;
        }
        for (int e = 1; e <= maps.edges.Extent(); ++e) {
            const TopoDS_Shape copied = copier.ModifiedShape(maps.edges(e));
            copy.edgeKeys.Bind(copied, e);
            double first = 0, last = 0;
            TopLoc_Location loc;
            const Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(copied), loc, first, last);
            if (!curve.IsNull()) copy.edgeByCurve.emplace(curve.get(), CopiedBody::Placed{loc, e});
        }
        if (maps.faces.Extent() > 0) {
            TopExp::MapShapesAndAncestors(copy.all, TopAbs_EDGE, TopAbs_FACE, copy.edgeFaces);
            // A body whose faces all take part, with no loose edges, goes in whole: its closed shells
            // tell the hidden-line tools which faces look away, and those hide nothing.
            bool looseEdge = false;
            for (int e = 1; e <= copy.edgeFaces.Extent() && !looseEdge; ++e)
                looseEdge = copy.edgeFaces(e).IsEmpty();
            if (everyFace && !looseEdge)
                copy.faces = copy.all;
            else if (anyFace)
                copy.faces = faces;
        }
        impl_->bodies.push_back(std::move(copy));
        return {};
    });
}

ZVModellerResult<std::vector<ZVHiddenLineSets>> ZVHiddenLineJob::Run(const std::atomic<bool>* cancel,
                                                                     const std::function<void(int)>& progress) const {
    const char* operation =
        impl_->options.exact ? ZVModellerOperation::kHiddenLine : ZVModellerOperation::kPolyHiddenLine;
    if (Cancelled(cancel)) return Interrupted(operation);
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<std::vector<ZVHiddenLineSets>> {
        Collector lines;
        const double angle = impl_->Angle();
        const double deflection = impl_->Deflection();
        const EdgeSink edges = [&](const ZVHiddenLineSource& source, Kind kind, const TopoDS_Edge& edge) {
            lines.Add(source, kind, Polyline(edge, angle, deflection), false);
        };
        const PieceSink pieces = [&](const ZVHiddenLineSource& source, Kind kind, const gp_Pnt& a, const gp_Pnt& b) {
            lines.Add(source, kind, {ToPoint(a), ToPoint(b)}, true);
        };
        const ZVModellerOutcome outcome = impl_->options.exact
                                              ? impl_->RunExact(cancel, progress, edges)
                                              : impl_->RunTriangulated(cancel, progress, edges, pieces);
        if (!outcome.ok()) return outcome;
        return std::move(lines.Result());
    });
}

ZVModellerResult<std::vector<ZVHiddenLineEdge>> ZVHiddenLineJob::RunEdges(
    const std::atomic<bool>* cancel, const std::function<void(int)>& progress) const {
    const char* operation =
        impl_->options.exact ? ZVModellerOperation::kHiddenLine : ZVModellerOperation::kPolyHiddenLine;
    if (Cancelled(cancel)) return Interrupted(operation);
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<std::vector<ZVHiddenLineEdge>> {
        std::vector<ZVHiddenLineEdge> result;
        const EdgeSink edges = [&](const ZVHiddenLineSource& source, Kind kind, const TopoDS_Edge& edge) {
            if (!edge.IsNull()) result.push_back({source, kind, ZVModellerShapeAccess::Wrap(edge)});
        };
        const PieceSink pieces = [&](const ZVHiddenLineSource& source, Kind kind, const gp_Pnt& a, const gp_Pnt& b) {
            if (a.Distance(b) <= ZVModellerTolerance::SPAresabs()) return;
            BRepBuilderAPI_MakeEdge edge(a, b);
            if (edge.IsDone()) result.push_back({source, kind, ZVModellerShapeAccess::Wrap(edge.Edge())});
        };
        const ZVModellerOutcome outcome = impl_->options.exact
                                              ? impl_->RunExact(cancel, progress, edges)
                                              : impl_->RunTriangulated(cancel, progress, edges, pieces);
        if (!outcome.ok()) return outcome;
        return result;
    });
}

// The exact way: the faces' edges and silhouettes, read edge by edge from the algorithm's data, each
// visible or hidden part of an edge a polyline of its 3D curve.
ZVModellerOutcome ZVHiddenLineJob::Impl::RunExact(const std::atomic<bool>* cancel,
                                                  const std::function<void(int)>& progress,
                                                  const EdgeSink& out) const {
    const char* operation = ZVModellerOperation::kHiddenLine;
    const auto report = [&progress](int percent) {
        if (progress) progress(percent);
    };
    report(0);
    const std::vector<const CopiedBody*> solids = ShowWireBodies(out);
    if (solids.empty()) {
        report(100);
        return {};
    }

    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    for (const CopiedBody* b : solids) algo->Add(b->faces);
    algo->Projector(HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0))));
    if (Cancelled(cancel)) return Interrupted(operation);
    algo->Update();
    report(40);
    if (Cancelled(cancel)) return Interrupted(operation);
    algo->Hide();
    report(80);
    if (Cancelled(cancel)) return Interrupted(operation);

    Handle(HLRBRep_Data) data = algo->DataStructure();
    if (data.IsNull()) {
        report(100);
        return {};
    }
    data->Projector().Scaled(true);
    TopTools_IndexedMapOfShape& edgeMap = data->EdgeMap();
    TopTools_IndexedMapOfShape& faceMap = data->FaceMap();

    // One part (visible or hidden) of an edge, cut from its curve.
    const auto emit = [&](HLRBRep_EdgeData& ed, const ZVHiddenLineSource& source, bool tangent) {
        HLRAlgo_EdgeIterator it;
        double start = 0, end = 0;
        float tolStart = 0, tolEnd = 0;
        const Kind visible = tangent ? Kind::kVisibleTangent : Kind::kVisible;
        for (it.InitVisible(ed.Status()); it.MoreVisible(); it.NextVisible()) {
            it.Visible(start, tolStart, end, tolEnd);
            out(source, visible, HLRBRep::MakeEdge3d(ed.Geometry(), start, end));
        }
        if (!options.hiddenLines) return;
        const Kind hidden = tangent ? Kind::kHiddenTangent : Kind::kHidden;
        for (it.InitHidden(ed.Status()); it.MoreHidden(); it.NextHidden()) {
            it.Hidden(start, tolStart, end, tolEnd);
            out(source, hidden, HLRBRep::MakeEdge3d(ed.Geometry(), start, end));
        }
    };
    for (int s = 1; s <= algo->NbShapes(); ++s) {
        // One step per body.
        report(80 + 20 * (s - 1) / algo->NbShapes());
        if (Cancelled(cancel)) return Interrupted(operation);
        const CopiedBody& b = *solids[static_cast<std::size_t>(s - 1)];
        int v1 = 0, v2 = 0, e1 = 1, e2 = 0, f1 = 1, f2 = 0;
        algo->ShapeBounds(s).Bounds(v1, v2, e1, e2, f1, f2);
        for (int ie = e1; ie <= e2; ++ie) {
            HLRBRep_EdgeData& ed = data->EDataArray().ChangeValue(ie);
            ed.Used(!(ed.Selected() && !ed.Vertical()));
        }
        // Through the faces: silhouettes come only this way, and an edge that is a silhouette for one of
        // its faces is an ordinary line even when it is smooth.
        for (int iface = f1; iface <= f2; ++iface) {
            HLRBRep_FaceIterator itf;
            for (itf.InitEdge(data->FDataArray().ChangeValue(iface)); itf.MoreEdge(); itf.NextEdge()) {
                const int ie = itf.Edge();
                HLRBRep_EdgeData& ed = data->EDataArray().ChangeValue(ie);
                if (ed.Used()) continue;
                if (itf.IsoLine()) {
                    ed.Used(true);
                    continue;
                }
                const int key = ie <= edgeMap.Extent() ? EdgeKeyOf(b, edgeMap(ie)) : 0;
                // A seam is never drawn as an edge, but where it lies on the face's silhouette it is
                // that outline.
                if (key == 0 || IsSeam(b, key)) {
                    if (itf.OutLine() || itf.Internal())
                        emit(ed, FaceSource(b, FaceKeyOf(b, faceMap(iface))), false);
                    ed.Used(true);
                    continue;
                }
                const bool smooth = ed.Rg1Line() || (At(b.input.edgeFlags, key) & kSmooth);
                if (smooth && !itf.OutLine()) continue;  // decided after every face has had its say
                ZVHiddenLineSource source;
                if (EdgeSource(b, key, source)) emit(ed, source, false);
                ed.Used(true);
            }
        }
        // Smooth edges no face saw as a silhouette, and edges of no face.
        for (int ie = e1; ie <= e2; ++ie) {
            HLRBRep_EdgeData& ed = data->EDataArray().ChangeValue(ie);
            if (ed.Used()) continue;
            ed.Used(true);
            const int key = ie <= edgeMap.Extent() ? EdgeKeyOf(b, edgeMap(ie)) : 0;
            if (key == 0) continue;
            const bool smooth = ed.Rg1Line() || (At(b.input.edgeFlags, key) & kSmooth);
            ZVHiddenLineSource source;
            if (!EdgeSource(b, key, source)) continue;
            bool tangent = false;
            if (smooth && !ClassifySmooth(b, TopoDS::Edge(edgeMap(ie)), tangent)) continue;
            emit(ed, source, tangent);
        }
    }
    data->Projector().Scaled(false);
    report(100);
    return {};
}

// The triangulated way: the bodies' display triangulation (made here when a body has none), read segment
// by segment with the parts of each that are seen and hidden; each segment names the edge or face it
// comes from.
ZVModellerOutcome ZVHiddenLineJob::Impl::RunTriangulated(const std::atomic<bool>* cancel,
                                                         const std::function<void(int)>& progress,
                                                         const EdgeSink& wires, const PieceSink& out) const {
    const char* operation = ZVModellerOperation::kPolyHiddenLine;
    const auto report = [&progress](int percent) {
        if (progress) progress(percent);
    };
    report(0);
    const double deflection = Deflection();

    Handle(HLRBRep_PolyAlgo) algo = new HLRBRep_PolyAlgo();
    const std::vector<const CopiedBody*> loaded = ShowWireBodies(wires);
    for (const CopiedBody* b : loaded) {
        if (Cancelled(cancel)) return Interrupted(operation);
        BRepMesh_IncrementalMesh mesh(b->faces, deflection, false, Angle(), false);
        algo->Load(b->faces);
    }
    report(30);
    if (loaded.empty()) {
        report(100);
        return {};
    }
    algo->Projector(HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0))));
    if (Cancelled(cancel)) return Interrupted(operation);
    algo->Update();
    report(70);
    if (Cancelled(cancel)) return Interrupted(operation);

    // The body and key of a segment's source shape.
    const auto find = [&loaded](const TopoDS_Shape& s, const CopiedBody*& body, int& edgeKey, int& faceKey) {
        edgeKey = faceKey = 0;
        body = nullptr;
        if (s.IsNull()) return;
        for (const CopiedBody* b : loaded) {
            if (s.ShapeType() == TopAbs_EDGE) {
                if (const int key = EdgeKeyOf(*b, s)) {
                    body = b;
                    edgeKey = key;
                    return;
                }
            } else if (const int key = FaceKeyOf(*b, s)) {
                body = b;
                faceKey = key;
                return;
            }
        }
    };
    // One piece [from, to] (0..1) of a segment.
    const auto piece = [&out](const ZVHiddenLineSource& source, Kind kind, const HLRAlgo_BiPoint::PointsT& p,
                              double from, double to) {
        out(source, kind, gp_Pnt(p.Pnt1 + (p.Pnt2 - p.Pnt1) * from), gp_Pnt(p.Pnt1 + (p.Pnt2 - p.Pnt1) * to));
    };
    // Where a segment goes: false to leave it out.
    const auto classify = [&](const TopoDS_Shape& s, bool reg1, bool regn, bool outl, bool intl,
                              ZVHiddenLineSource& source, bool& tangent) {
        const CopiedBody* b = nullptr;
        int edgeKey = 0, faceKey = 0;
        find(s, b, edgeKey, faceKey);
        if (b == nullptr) return false;
        tangent = false;
        if (edgeKey == 0) {
            source = FaceSource(*b, faceKey);
            return !source.IsNull();
        }
        if (IsSeam(*b, edgeKey)) {
            // Drawn only where it lies on its face's silhouette, as that outline.
            if (!outl && !intl) return false;
            const TopTools_ListOfShape* faces = b->edgeFaces.Seek(s);
            source = FaceSource(*b, faces && !faces->IsEmpty() ? FaceKeyOf(*b, faces->First()) : 0);
            return !source.IsNull();
        }
        if (!EdgeSource(*b, edgeKey, source)) return false;
        const bool smooth = reg1 || regn || (At(b->input.edgeFlags, edgeKey) & ZVHiddenLineJob::kSmooth) ||
                            SmoothBetweenFaces(*b, TopoDS::Edge(s));
        // The triangulation marks outlines loosely along smooth edges; the edge-on rule decides there.
        if (smooth) return ClassifySmooth(*b, TopoDS::Edge(s), tangent);
        return true;
    };

    HLRAlgo_EdgeStatus status;
    TopoDS_Shape s;
    bool reg1 = false, regn = false, outl = false, intl = false;
    int count = 0;
    for (algo->InitHide(); algo->MoreHide(); algo->NextHide()) {
        if ((++count & 1023) == 0 && Cancelled(cancel)) return Interrupted(operation);
        HLRAlgo_BiPoint::PointsT& points = algo->Hide(status, s, reg1, regn, outl, intl);
        // A segment seen end on is no line.
        if ((points.PntP22D() - points.PntP12D()).Modulus() <= ZVModellerTolerance::SPAresabs()) continue;
        ZVHiddenLineSource source;
        bool tangent = false;
        if (!classify(s, reg1, regn, outl, intl, source, tangent)) continue;
        HLRAlgo_EdgeIterator it;
        double start = 0, end = 0;
        float tolStart = 0, tolEnd = 0;
        for (it.InitVisible(status); it.MoreVisible(); it.NextVisible()) {
            it.Visible(start, tolStart, end, tolEnd);
            piece(source, tangent ? Kind::kVisibleTangent : Kind::kVisible, points, start, end);
        }
        if (!options.hiddenLines) continue;
        for (it.InitHidden(status); it.MoreHidden(); it.NextHidden()) {
            it.Hidden(start, tolStart, end, tolEnd);
            piece(source, tangent ? Kind::kHiddenTangent : Kind::kHidden, points, start, end);
        }
    }
    report(100);
    return {};
}
