#pragma once
// The edges of a shell with their neighbouring faces, so that a back end can draw edges by kind
// (perimeters, hard edges, silhouettes, the other interior edges) instead of every face's
// outline. The table is built once per shell and kept with its geometry (ZVGGeometry::edgeTable);
// only which faces look towards the eye, and so which edges are silhouettes, is found again for
// every camera.
//
// Vertices at the same position are one vertex here, so a shell whose faces carry their own
// copies of shared corners (as meshes with sharp normals do) still has neighbours across them.
// An edge is:
//   - a perimeter when one face has it;
//   - hard when its two faces meet at an angle beyond kZVGHardEdgeDegrees, or when three or more
//     faces share it: the faceting of a curved face bends its facets by far less (at most 15
//     degrees between neighbours at the modeller's faceting angle), while the corners of boxes,
//     prisms of up to seven sides and most machined features bend by more;
//   - otherwise smooth: drawn as an interior edge, or as a silhouette when one of its faces looks
//     towards the eye and the other away.
// Faces need not be wound alike: a neighbour wound the other way round is turned before the two
// are compared.
#include "platform/graphics/ZVGPoint.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZVGMatrix;
struct ZVGGeometry;

inline constexpr double kZVGHardEdgeDegrees = 45.0;

class ZVGShellEdges {
public:
    enum class Kind : uint8_t { Perimeter, Hard, Smooth };
    struct Edge {
        ZVGPoint a, b;       // object coordinates, a the lesser by x, then y, then z
        int face0 = -1, face1 = -1;
        bool sameWinding = false;  // both faces run from a to b: one of them is turned
        Kind kind = Kind::Perimeter;
    };

    // The table of a shell's own points, built on first need and kept with the geometry.
    static std::shared_ptr<const ZVGShellEdges> Of(const ZVGGeometry& shell);
    // A table of its own, for a shell whose points a drawing callback replaced.
    static std::shared_ptr<const ZVGShellEdges> Build(const ZVGGeometry& shell);

    const std::vector<Edge>& Edges() const { return edges_; }
    size_t FaceCount() const { return normals_.size(); }

    // Which faces look towards the eye of an object -> view transform (the eye looks down its -z):
    // one flag per face. `perspective` puts the eye at the view origin, else it looks along -z.
    std::vector<uint8_t> FacingEye(const ZVGMatrix& objectToView, bool perspective) const;
    // Whether an edge lies between a face looking towards the eye and one looking away.
    bool IsSilhouette(const Edge& e, const std::vector<uint8_t>& facing) const
    {
        if (e.face0 < 0 || e.face1 < 0) return false;
        const bool f0 = facing[static_cast<size_t>(e.face0)], f1 = facing[static_cast<size_t>(e.face1)];
        return e.sameWinding ? f0 == f1 : f0 != f1;
    }

    // The edges a net visibility draws, as point pairs in object coordinates, in the order both
    // back ends draw them: perimeters, hard edges, interior edges, then silhouettes not yet drawn.
    // Each edge starts its line pattern afresh.
    // `facing` is needed only when silhouettes are asked for without every edge they can lie on.
    void Select(uint32_t visibility, const std::vector<uint8_t>* facing, std::vector<ZVGPoint>& pairs) const;
    // Only the last part of Select: the silhouettes that the hard and interior edges it draws do
    // not already include.
    void SelectSilhouettes(uint32_t visibility, const std::vector<uint8_t>& facing, std::vector<ZVGPoint>& pairs) const;
    // Whether Select needs to know which faces look towards the eye.
    static bool NeedsFacing(uint32_t visibility);

private:
    std::vector<Edge> edges_;
    std::vector<ZVGPoint> normals_;  // per face, object coordinates, not normalised
    std::vector<ZVGPoint> anchors_;  // a point of each face
    const void* source_ = nullptr;   // the points it was built from
};
