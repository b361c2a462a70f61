#pragma once
// Welds a polygon mesh: points that lie within a distance of each other, on faces whose normals
// differ by at most an angle, become one point. Polygons of more than three points are taken as
// fans of triangles; the result is a mesh of triangles. Nothing here throws.
#include <vector>

#include "core/ZVCoord.h"
#include "modeller/ZVModellerOutcome.h"

class ZVModellerMeshMerge {
public:
    struct Mesh {
        std::vector<ZVCoord> points;
        std::vector<ZVCoord> normals;  // one per point, or none
        std::vector<int> faces;        // per polygon its point count, then its point indices
    };
    // The welded mesh: its points, one normal per point when `withNormals` (the faces' normals
    // about each point, weighted by their areas), and its triangles. Polygons that name a point the
    // mesh does not have, or whose counts run past the list, are left out. kDegenerate for a
    // tolerance that is negative or not finite.
    [[nodiscard]] static ZVModellerResult<Mesh> Weld(const Mesh& mesh, double tolerance, double angleDegrees,
                                                     bool withNormals);
    // Half the shortest edge of the mesh's polygons (0 without one): the distance within which
    // points count as one.
    static double HalfShortestEdge(const Mesh& mesh);
};
