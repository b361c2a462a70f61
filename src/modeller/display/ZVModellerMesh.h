#pragma once
// The triangles of one face, told to a receiver in the order a face entity fills its facet arrays: the
// counts first, then every node (its surface parameters, its position placed as the body is, and the
// surface's unit normal there, outward), then every polygon as its node count and its node indices.
//
// The kernel's mesher makes the triangles within the surface and normal deviations; triangles with an
// edge longer than the maximum edge length are then split at the parameter midpoints of their long
// edges (splitting the neighbours too, so the mesh keeps no cracks), up to a million nodes a face.
#include <functional>
#include <vector>

#include "core/ZVCoord.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

namespace ZVModellerOperation {
inline constexpr const char* kFacetEntities = "api_facet_entities";
}  // namespace ZVModellerOperation

class ZVModellerMeshOutput {
public:
    virtual ~ZVModellerMeshOutput() = default;
    virtual void BeginMeshOutput() = 0;
    virtual void AnnounceCounts(int polygons, int nodes, int polygonNodes) = 0;
    // Returns the node's handle, which StartIndexedPolygon's polygon nodes hand back.
    virtual int AnnounceIndexedNode(int index, double u, double v, const ZVCoord& position,
                                    const ZVCoord& normal) = 0;
    virtual void StartIndexedPolygon(int nodes) = 0;
    virtual void AnnounceIndexedPolynode(int node) = 0;
    virtual void EndMeshOutput() = 0;
};

struct ZVModellerMeshParams {
    double surfaceDeviation = 0.01;  // the largest distance of a triangle from the surface
    double normalDeviation = 28.65;  // degrees between the normals of neighbouring nodes
    double maxEdgeLength = 0.0;      // 0: any length
    // Our own faceter ("Solids"/"bGeodesic") first; a face it cannot facet goes to the kernel's mesher.
    bool ownFaceter = false;
};

class ZVModellerMesh {
public:
    static constexpr int kMaxNodes = 1000000;

    // Meshes the face into `out`; the number of triangles. kWrongShape for a shape that is not a face,
    // kDegenerate for deviations that are not positive and finite, a failure of "api_facet_entities"
    // when the mesher makes nothing (then `out` heard nothing). `reverseNormals` turns the normals and
    // the polygons round.
    [[nodiscard]] static ZVModellerResult<int> Facet(const ZVModellerShape& face,
                                                     const ZVModellerMeshParams& params,
                                                     ZVModellerMeshOutput& out, bool reverseNormals = false);
    // Meshes the faces of the body that have a receiver in one go (a face without one is not meshed) and tells each face's mesh to the receiver of its key
    // (none: the face is skipped); the number of triangles told. Faces the mesher made nothing of are
    // listed in `failed` (their receivers heard nothing).
    [[nodiscard]] static ZVModellerResult<int> FacetBody(
        const ZVModellerShape& body, const ZVModellerMeshParams& params,
        const std::function<ZVModellerMeshOutput*(int key)>& receiver, std::vector<int>* failed = nullptr);
    // Whether a mesh made of `before` serves `after` as it is: the same face, or one rebuilt facing the
    // same way on the same surface with the same parameters, within edges that run where the old ones ran.
    static bool SameMeshedFace(const ZVModellerShape& before, const ZVModellerShape& after);
    // The positions of the face's vertices, placed as the body is, in the order the face lists them.
    static std::vector<ZVCoord> Vertices(const ZVModellerShape& face);
};
