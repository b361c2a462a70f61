/*
 * Gives the faces and edges of a body integer keys that start at 1 and answers questions about the
 * body in terms of those keys. The queries share two indexed maps, built on first need and kept
 * with the body, which hold the sub-shapes as they lie when the body's own placement is taken
 * away. Get puts the placement back on what it hands out, and KeyOf takes it off before looking
 * up, so the two are inverse to each other. Keys out of range give an empty shape, zero, false or
 * an empty list.
 */
#include "modeller/ZVModellerBodyKeys.h"

#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>

#include "modeller/detail/ZVModellerShapeAccess.h"

// The reference leads into the body's own data, so it must not be kept longer than that body. An
// empty value gets a shared pair of empty maps, which makes each key out of range for it.
const ZVModellerBodyMaps& ZVModellerShapeAccess::Maps(const ZVModellerShape& value) {
    static const ZVModellerBodyMaps kNone;
    if (!value.impl_) return kNone;
    const ZVModellerShape::Impl& impl = *value.impl_;
    // The maps are filled in a local object and stored as the last step; if building throws,
    // call_once leaves the flag unset and the next call starts again.
    std::call_once(impl.mapsBuilt, [&impl] {
        auto maps = std::make_unique<ZVModellerBodyMaps>();
        // Located replaces the placement instead of adding to it, so moving a body does not change
        // what the maps hold.
        const TopoDS_Shape atOrigin = impl.shape.Located(TopLoc_Location());
        TopExp::MapShapes(atOrigin, TopAbs_FACE, maps->faces);
        TopExp::MapShapes(atOrigin, TopAbs_EDGE, maps->edges);
        // Keys count from 1 but this vector from 0: the flag of edge key e sits at e - 1.
        maps->seamOrDegenerate.assign(static_cast<std::size_t>(maps->edges.Extent()), false);
        for (int e = 1; e <= maps->edges.Extent(); ++e)
            if (BRep_Tool::Degenerated(TopoDS::Edge(maps->edges(e))))
                maps->seamOrDegenerate[static_cast<std::size_t>(e - 1)] = true;
        // A seam is a property of an edge on a certain face, so it has to be looked for face by
        // face.
        for (int f = 1; f <= maps->faces.Extent(); ++f) {
            const TopoDS_Face& face = TopoDS::Face(maps->faces(f));
            for (TopExp_Explorer x(face, TopAbs_EDGE); x.More(); x.Next())
                if (BRep_Tool::IsClosed(TopoDS::Edge(x.Current()), face))
                    maps->seamOrDegenerate[static_cast<std::size_t>(maps->edges.FindIndex(x.Current()) - 1)] =
                        true;
        }
        impl.maps = std::move(maps);
    });
    return *impl.maps;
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
    return ZVModellerShapeAccess::Wrap(Placed(body, map(key)));
}

// Returns 0 for an empty shape, for kinds other than face and edge, and for a sub-shape that is
// not in the body. Orientation plays no part in the lookup.
int ZVModellerBodyKeys::KeyOf(const ZVModellerShape& body, const ZVModellerShape& subShape) {
    const TopoDS_Shape& sub = ZVModellerShapeAccess::Shape(subShape);
    if (sub.IsNull()) return 0;
    const TopLoc_Location& where = ZVModellerShapeAccess::Shape(body).Location();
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
    return InRange(maps.edges, edgeKey) && maps.seamOrDegenerate[static_cast<std::size_t>(edgeKey - 1)];
}

// The area of a face or the length of an edge, measured without the body's placement. A failed
// measurement also gives 0.0, so zero does not prove that the key was out of range.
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
    for (int f = 1; f <= maps.faces.Extent(); ++f)
        for (TopExp_Explorer e(maps.faces(f), TopAbs_EDGE); e.More(); e.Next())
            if (e.Current().IsSame(edge)) {
                keys.push_back(f);
                // A seam is met twice in its face; stopping at the first match lists that face
                // once.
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
        // The side of a full cylinder shows its seam twice and two circles; just the circles' keys
        // are returned.
        if (key == 0 || IsSeamOrDegenerate(body, key)) continue;
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Counts each occurrence, unlike EdgeFaces: a cylinder's seam gets 2 from a single face, an edge
// between two faces gets 2 from both, and an open border edge gets 1.
std::vector<int> ZVModellerBodyKeys::EdgeUseCounts(const ZVModellerShape& body) {
    const ZVModellerBodyMaps& maps = ZVModellerShapeAccess::Maps(body);
    std::vector<int> uses(static_cast<std::size_t>(maps.edges.Extent()), 0);
    for (int f = 1; f <= maps.faces.Extent(); ++f)
        for (TopExp_Explorer e(maps.faces(f), TopAbs_EDGE); e.More(); e.Next())
            if (const int key = maps.edges.FindIndex(e.Current()); key > 0)
                ++uses[static_cast<std::size_t>(key - 1)];
    return uses;
}
