/*
 * Numbers the faces and edges of a body from 1 and answers questions put by those keys: size,
 * neighbours, seams, smooth edges, and whether the body is closed and manifold. The keys are the
 * indices of two kernel maps that Maps builds once for a body value, with the body's placement
 * taken off. Seams and SmoothEdges keep their results beside those maps after the first call.
 * Vectors with an entry per edge hold key k at index k - 1. Get puts the placement back on a
 * sub-shape it hands out, and KeyOf takes it off before looking one up.
 */
#include "modeller/bodies/ZVModellerBodyKeys.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <Geom2d_Curve.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <optional>
#include <numeric>

#include "core/ZVModellerTolerance.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

// A null body gets a shared empty pair of maps, so callers see counts of 0 and need no special
// case. For other bodies, threads that ask together wait for one build. The reference points into
// the value's Impl and must not outlive it.
const ZVModellerBodyMaps& ZVModellerShapeAccess::Maps(const ZVModellerShape& value) {
    static const ZVModellerBodyMaps kNone;
    if (!value.impl_) return kNone;
    const ZVModellerShape::Impl& impl = *value.impl_;
    std::call_once(impl.mapsBuilt, [&impl] {
        auto maps = std::make_unique<ZVModellerBodyMaps>();
        const TopoDS_Shape atOrigin = impl.shape.Located(TopLoc_Location());
        TopExp::MapShapes(atOrigin, TopAbs_FACE, maps->faces);
        TopExp::MapShapes(atOrigin, TopAbs_EDGE, maps->edges);
        // Stored only when both maps are filled: if the kernel throws before this, call_once stays
        // open and the next call builds afresh.
        impl.maps = std::move(maps);
    });
    return *impl.maps;
}

// Marks the edges that do not lie between two different faces. A degenerate edge is known from the
// edge alone, but a seam only together with its face, on whose surface it has two curves, like the
// line up the side of a full cylinder. Hence the two loops.
const std::vector<bool>& ZVModellerShapeAccess::Seams(const ZVModellerShape& value) {
    const ZVModellerBodyMaps& maps = Maps(value);
    std::call_once(maps.seamsFound, [&maps] {
        std::vector<bool> seams(static_cast<std::size_t>(maps.edges.Extent()), false);
        for (int e = 1; e <= maps.edges.Extent(); ++e)
            if (BRep_Tool::Degenerated(TopoDS::Edge(maps.edges(e))))
                seams[static_cast<std::size_t>(e - 1)] = true;
        for (int f = 1; f <= maps.faces.Extent(); ++f) {
            const TopoDS_Face& face = TopoDS::Face(maps.faces(f));
            for (TopExp_Explorer x(face, TopAbs_EDGE); x.More(); x.Next())
                if (BRep_Tool::IsClosed(TopoDS::Edge(x.Current()), face))
                    seams[static_cast<std::size_t>(maps.edges.FindIndex(x.Current()) - 1)] = true;
        }
        maps.seamOrDegenerate = std::move(seams);
    });
    return maps.seamOrDegenerate;
}

namespace {

const TopTools_IndexedMapOfShape& MapOf(const ZVModellerShape& body, ZVSubShapeKind kind) {
    const ZVModellerBodyMaps& maps = ZVModellerShapeAccess::Maps(body);
    return kind == ZVSubShapeKind::kFace ? maps.faces : maps.edges;
}

bool InRange(const TopTools_IndexedMapOfShape& map, int key) {
    return key >= 1 && key <= map.Extent();
}

// The sub-shape of the map (at the identity placement) placed as the body.
TopoDS_Shape Placed(const ZVModellerShape& body, const TopoDS_Shape& atOrigin) {
    const TopLoc_Location& where = ZVModellerShapeAccess::Shape(body).Location();
    return where.IsIdentity() ? atOrigin : atOrigin.Moved(where);
}

}  // namespace

int ZVModellerBodyKeys::Count(const ZVModellerShape& body, ZVSubShapeKind kind) {
    return MapOf(body, kind).Extent();
}

ZVModellerShape ZVModellerBodyKeys::Get(const ZVModellerShape& body, ZVSubShapeKind kind, int key) {
    const TopTools_IndexedMapOfShape& map = MapOf(body, kind);
    if (!InRange(map, key)) return {};
    return ZVModellerShapeAccess::WrapOwned(Placed(body, map(key)), body);
}

int ZVModellerBodyKeys::KeyOf(const ZVModellerShape& body, const ZVModellerShape& subShape) {
    const TopoDS_Shape& sub = ZVModellerShapeAccess::Shape(subShape);
    if (sub.IsNull()) return 0;
    const TopLoc_Location& where = ZVModellerShapeAccess::Shape(body).Location();
    // Moved puts the inverse in front of the sub-shape's location. If the body stands 10 along x,
    // a face from Get carries that move, and the step back by 10 leaves just the location it has
    // within the body. FindIndex then compares without regard to orientation and gives 0 for a
    // sub-shape that is not the body's.
    const TopoDS_Shape atOrigin = where.IsIdentity() ? sub : sub.Moved(where.Inverted());
    switch (sub.ShapeType()) {
        case TopAbs_FACE:
            return MapOf(body, ZVSubShapeKind::kFace).FindIndex(atOrigin);
        case TopAbs_EDGE:
            return MapOf(body, ZVSubShapeKind::kEdge).FindIndex(atOrigin);
        default:
            return 0;
    }
}

bool ZVModellerBodyKeys::IsSeamOrDegenerate(const ZVModellerShape& body, int edgeKey) {
    const ZVModellerBodyMaps& maps = ZVModellerShapeAccess::Maps(body);
    // The range test must come first, as the key less 1 indexes the vector.
    return InRange(maps.edges, edgeKey) &&
           ZVModellerShapeAccess::Seams(body)[static_cast<std::size_t>(edgeKey - 1)];
}

// The kernel's mass with a density of one is the area of a face or the length of an edge. The
// result is 0 for a key out of range and also when the kernel fails.
double ZVModellerBodyKeys::Size(const ZVModellerShape& body, ZVSubShapeKind kind, int key) {
    const TopTools_IndexedMapOfShape& map = MapOf(body, kind);
    if (!InRange(map, key)) return 0.0;
    try {
        GProp_GProps props;
        if (kind == ZVSubShapeKind::kFace)
            BRepGProp::SurfaceProperties(map(key), props);
        else
            BRepGProp::LinearProperties(map(key), props);
        return props.Mass();
    } catch (const Standard_Failure&) {
        return 0.0;
    }
}

std::vector<int> ZVModellerBodyKeys::EdgeFaces(const ZVModellerShape& body, int edgeKey) {
    const ZVModellerBodyMaps& maps = ZVModellerShapeAccess::Maps(body);
    std::vector<int> keys;
    if (!InRange(maps.edges, edgeKey)) return keys;
    const TopoDS_Shape& edge = maps.edges(edgeKey);
    // Faces are walked in key order, so the result is ascending, and the break lists a face once
    // even when it uses the edge twice, as at a seam. IsSame ignores orientation, which matters
    // because neighbouring faces normally run along their edge in opposite directions.
    for (int f = 1; f <= maps.faces.Extent(); ++f)
        for (TopExp_Explorer e(maps.faces(f), TopAbs_EDGE); e.More(); e.Next())
            if (e.Current().IsSame(edge)) {
                keys.push_back(f);
                break;
            }
    return keys;
}

std::vector<int> ZVModellerBodyKeys::FaceEdges(const ZVModellerShape& body, int faceKey) {
    const ZVModellerBodyMaps& maps = ZVModellerShapeAccess::Maps(body);
    std::vector<int> keys;
    if (!InRange(maps.faces, faceKey)) return keys;
    for (TopExp_Explorer e(maps.faces(faceKey), TopAbs_EDGE); e.More(); e.Next()) {
        const int key = maps.edges.FindIndex(e.Current());
        // Without the seam, the side face of a full cylinder gives just its two circles.
        if (key == 0 || IsSeamOrDegenerate(body, key)) continue;
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

namespace {

// The unit normal of the face's surface at the middle of the edge; null when it has none there.
std::optional<gp_Dir> NormalAtMiddle(const TopoDS_Edge& edge, const TopoDS_Face& face) {
    // The edge's curve in the surface's own parameters gives the point at the middle of its range,
    // and the cross product of the two first derivatives there is the normal. The orientation of
    // the face is not applied.
    double first = 0, last = 0;
    const Handle(Geom2d_Curve) onSurface = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (onSurface.IsNull()) return std::nullopt;
    const gp_Pnt2d uv = onSurface->Value((first + last) / 2);
    gp_Pnt p;
    gp_Vec du, dv;
    BRepAdaptor_Surface(face, false).D1(uv.X(), uv.Y(), p, du, dv);
    const gp_Vec n = du.Crossed(dv);
    // At a pole or an apex a derivative can vanish, and gp_Dir throws on a vector of no length.
    if (n.Magnitude() <= gp::Resolution()) return std::nullopt;
    return gp_Dir(n);
}

}  // namespace

std::vector<bool> ZVModellerBodyKeys::SmoothEdges(const ZVModellerShape& body) {
    const ZVModellerBodyMaps& maps = ZVModellerShapeAccess::Maps(body);
    if (maps.edges.Extent() == 0) return {};
    // A body value never changes: its smooth edges are found once.
    std::call_once(maps.smoothFound, [&maps, &body] {
        std::vector<bool> smooth(static_cast<std::size_t>(maps.edges.Extent()), false);
        TopTools_IndexedDataMapOfShapeListOfShape faces;
        // Built from the body without its placement, as the key maps are, or Seek would not find
        // their edges. Each face is listed once for an edge.
        TopExp::MapShapesAndUniqueAncestors(ZVModellerShapeAccess::Shape(body).Located(TopLoc_Location()),
                                            TopAbs_EDGE, TopAbs_FACE, faces);
        const double resolution = ZVModellerTolerance::SPAresabs();
        const std::vector<bool>& seams = ZVModellerShapeAccess::Seams(body);
        for (int key = 1; key <= maps.edges.Extent(); ++key) {
            if (seams[static_cast<std::size_t>(key - 1)]) continue;
            const TopoDS_Edge& edge = TopoDS::Edge(maps.edges(key));
            const TopTools_ListOfShape* list = faces.Seek(edge);
            // Smoothness is a matter between two faces, so an open edge, or one where three faces
            // meet, stays false.
            if (!list || list->Extent() != 2) continue;
            const TopoDS_Face& a = TopoDS::Face(list->First());
            const TopoDS_Face& b = TopoDS::Face(list->Last());
            // A kernel failure on one edge leaves that edge false, and the loop goes on with the
            // next.
            try {
                // A continuity recorded on the edge for these two faces decides; the normals are
                // compared only when there is none.
                if (BRep_Tool::HasContinuity(edge, a, b)) {
                    smooth[static_cast<std::size_t>(key - 1)] =
                        BRep_Tool::Continuity(edge, a, b) >= GeomAbs_G1;
                    continue;
                }
                const std::optional<gp_Dir> na = NormalAtMiddle(edge, a), nb = NormalAtMiddle(edge, b);
                // IsParallel also accepts opposite directions, so two surfaces whose parameters
                // run contrary ways can still match.
                smooth[static_cast<std::size_t>(key - 1)] = na && nb && na->IsParallel(*nb, resolution);
            } catch (const Standard_Failure&) {
            }
        }
        maps.smooth = std::move(smooth);
    });
    return maps.smooth;
}

// Counts uses, not faces: an edge that one face runs along twice counts 2, where EdgeFaces gives a
// single key. On a plain closed box each edge counts 2.
std::vector<int> ZVModellerBodyKeys::EdgeUseCounts(const ZVModellerShape& body) {
    const ZVModellerBodyMaps& maps = ZVModellerShapeAccess::Maps(body);
    std::vector<int> uses(static_cast<std::size_t>(maps.edges.Extent()), 0);
    for (int f = 1; f <= maps.faces.Extent(); ++f)
        for (TopExp_Explorer e(maps.faces(f), TopAbs_EDGE); e.More(); e.Next())
            if (const int key = maps.edges.FindIndex(e.Current()); key > 0)
                ++uses[static_cast<std::size_t>(key - 1)];
    return uses;
}

// A null body leaves both answers true, and a body without faces is neither. Closed asks that each
// edge be used at least twice, manifold that none be used more than twice and that the faces round
// each vertex hang together. A box without its lid has four edges used once, so it is manifold but
// not closed.
void ZVModellerBodyKeys::ClosedAndManifold(const ZVModellerShape& body, bool& closed, bool& manifold) {
    closed = manifold = true;
    if (body.IsNull()) return;
    const ZVModellerBodyMaps& maps = ZVModellerShapeAccess::Maps(body);
    if (maps.faces.Extent() == 0) {
        closed = manifold = false;
        return;
    }
    const std::vector<int> uses = EdgeUseCounts(body);
    const std::vector<bool>& seams = ZVModellerShapeAccess::Seams(body);
    for (std::size_t i = 0; i < uses.size(); ++i) {
        // A sphere made of one face has a degenerate edge at each pole that is used once; counting
        // those would call the sphere open.
        if (seams[i]) continue;
        if (uses[i] < 2) closed = false;
        if (uses[i] > 2) manifold = false;
    }
    // An edge used three times or more settles the answer, and closed is already final here.
    if (!manifold) return;

    // Round each vertex: the faces of its drawn edges, joined where an edge lies between them. A vertex
    // where two bodies only touch has two groups of faces that no edge joins.
    const TopoDS_Shape atOrigin = ZVModellerShapeAccess::Shape(body).Located(TopLoc_Location());
    TopTools_IndexedDataMapOfShapeListOfShape vertexEdges, edgeFaceMap;
    TopExp::MapShapesAndUniqueAncestors(atOrigin, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);
    TopExp::MapShapesAndUniqueAncestors(atOrigin, TopAbs_EDGE, TopAbs_FACE, edgeFaceMap);
    // Union-find over positions in the face list: an entry that is its own parent is the root of
    // its group. While walking up, root points entries at their grandparents, which shortens later
    // walks.
    std::vector<int> parent;
    const auto root = [&parent](int i) {
        while (parent[static_cast<std::size_t>(i)] != i)
            i = parent[static_cast<std::size_t>(i)] =
                parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
        return i;
    };
    for (int v = 1; v <= vertexEdges.Extent() && manifold; ++v) {
        std::vector<int> faces;  // the faces round the vertex, by key
        std::vector<std::vector<int>> edgeFaces;
        for (const TopoDS_Shape& edge : vertexEdges(v)) {
            const int key = maps.edges.FindIndex(edge);
            if (key <= 0 || seams[static_cast<std::size_t>(key - 1)]) continue;
            std::vector<int>& around = edgeFaces.emplace_back();
            if (const TopTools_ListOfShape* owners = edgeFaceMap.Seek(edge))
                for (const TopoDS_Shape& face : *owners) around.push_back(maps.faces.FindIndex(face));
            faces.insert(faces.end(), edgeFaces.back().begin(), edgeFaces.back().end());
        }
        std::sort(faces.begin(), faces.end());
        faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
        // One face alone, or none, cannot fall into two groups.
        if (faces.size() < 2) continue;
        parent.resize(faces.size());
        std::iota(parent.begin(), parent.end(), 0);
        // Turns a face key into its position in the sorted list: with the faces 4, 9 and 12, key 9
        // gives 1. The key is always found, because the list was gathered from the same edges.
        const auto index = [&faces](int key) {
            return static_cast<int>(std::lower_bound(faces.begin(), faces.end(), key) - faces.begin());
        };
        // Every further face of an edge joins the group of that edge's first face.
        for (const std::vector<int>& around : edgeFaces)
            for (std::size_t i = 1; i < around.size(); ++i)
                parent[static_cast<std::size_t>(root(index(around[i])))] = root(index(around[0]));
        // At the corner of one cube, three edges join three faces into one group. Where two cubes
        // share just that vertex there are six faces in two groups of three, so a face of the
        // second cube has another root and the body is not manifold.
        const int first = root(0);
        for (std::size_t i = 1; i < faces.size(); ++i)
            if (root(static_cast<int>(i)) != first) manifold = false;
    }
}
