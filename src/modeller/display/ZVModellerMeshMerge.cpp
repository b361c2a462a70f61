/*
 * Welds a polygon mesh into an indexed triangle mesh through Open CASCADE's Poly_MergeNodesTool,
 * and measures half the shortest edge of a mesh. Both jobs read the flat face list, where a corner
 * count precedes the corner indices, through one shared walker, so they pass over the same
 * malformed polygons. Welding cuts the polygons into triangles, feeds their corner positions to
 * the tool, then rebuilds points, faces and, on request, normals from its result. The input mesh
 * is not changed.
 */
#include "modeller/display/ZVModellerMeshMerge.h"

#include <Poly_MergeNodesTool.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Calls `polygon` with the point indices of every sound polygon of the list.
template <typename F>
void ForEachPolygon(const ZVModellerMeshMerge::Mesh& mesh, F&& polygon) {
    const std::size_t n = mesh.points.size();
    std::vector<int> at;
    for (std::size_t i = 0; i < mesh.faces.size();) {
        const int count = mesh.faces[i];
        // A bad count ends the whole walk, since the start of the next polygon can no longer be
        // found.
        if (count < 0 || mesh.faces.size() - i - 1 < static_cast<std::size_t>(count)) return;
        at.assign(mesh.faces.begin() + static_cast<std::ptrdiff_t>(i + 1),
                  mesh.faces.begin() + static_cast<std::ptrdiff_t>(i + 1 + static_cast<std::size_t>(count)));
        // Stepping on before the index check lets a polygon with a bad index be skipped alone: a
        // triangle at 0 puts the next count at 4.
        i += 1 + static_cast<std::size_t>(count);
        if (std::all_of(at.begin(), at.end(), [n](int k) { return k >= 0 && static_cast<std::size_t>(k) < n; }))
            polygon(at);
    }
}

gp_XYZ ToXYZ(const ZVCoord& p) {
    return gp_XYZ(p.x(), p.y(), p.z());
}

}  // namespace

double ZVModellerMeshMerge::HalfShortestEdge(const Mesh& mesh) {
    double shortest = std::numeric_limits<double>::infinity();
    ForEachPolygon(mesh, [&](const std::vector<int>& at) {
        for (std::size_t k = 0; k < at.size(); ++k) {
            // The modulo closes the polygon, pairing the last corner with the first. Zero-length
            // edges are passed over below, so repeated points do not force the result to 0.
            const double d = (mesh.points[at[k]] - mesh.points[at[(k + 1) % at.size()]]).Magnitude();
            if (d > 0) shortest = std::min(shortest, d);
        }
    });
    // Still infinite when no edge had a length, as in an empty mesh.
    return std::isfinite(shortest) ? shortest / 2 : 0.0;
}

ZVModellerResult<ZVModellerMeshMerge::Mesh> ZVModellerMeshMerge::Weld(const Mesh& mesh, double tolerance,
                                                                      double angleDegrees, bool withNormals) {
    const char* operation = "optimize_shell";
    if (!std::isfinite(tolerance) || tolerance < 0 || !std::isfinite(angleDegrees))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                         "the welding distance or angle is not usable");
    try {
        int triangles = 0;
        ForEachPolygon(mesh, [&](const std::vector<int>& at) { triangles += std::max(0, int(at.size()) - 2); });
        // The tool takes its angle in radians.
        Poly_MergeNodesTool tool(angleDegrees * std::numbers::pi / 180.0, tolerance, std::max(triangles, 1));
        ForEachPolygon(mesh, [&](const std::vector<int>& at) {
            // A fan around the first corner: corners 0 1 2 3 give triangles 0 1 2 and 0 2 3, and
            // fewer than three corners give none.
            for (std::size_t k = 1; k + 1 < at.size(); ++k) {
                const gp_XYZ nodes[3] = {ToXYZ(mesh.points[at[0]]), ToXYZ(mesh.points[at[k]]),
                                         ToXYZ(mesh.points[at[k + 1]])};
                tool.AddTriangle(nodes);
            }
        });
        Mesh out;
        const Handle(Poly_Triangulation) result = tool.Result();
        if (result.IsNull()) return out;
        for (int i = 1; i <= result->NbNodes(); ++i) {
            const gp_Pnt p = result->Node(i);
            out.points.emplace_back(p.X(), p.Y(), p.Z());
        }
        std::vector<ZVCoord> normals(out.points.size(), ZVCoord(0, 0, 0));
        for (int t = 1; t <= result->NbTriangles(); ++t) {
            int a = 0, b = 0, c = 0;
            result->Triangle(t).Get(a, b, c);
            // Open CASCADE numbers nodes from 1, the mesh from 0: triangle 1 2 3 is stored as 3,
            // 0, 1, 2.
            out.faces.insert(out.faces.end(), {3, a - 1, b - 1, c - 1});
            // The cross product's length is twice the area: an area-weighted sum.
            const ZVCoord n = (out.points[b - 1] - out.points[a - 1]).Cross(out.points[c - 1] - out.points[a - 1]);
            for (int k : {a, b, c}) normals[k - 1] = normals[k - 1] + n;
        }
        if (withNormals) {
            for (ZVCoord& n : normals) {
                const double length = n.Magnitude();
                // A node whose sum cancels out or has only flat triangles gets +Z, which avoids
                // dividing by zero.
                n = length > 0 ? n * (1.0 / length) : ZVCoord(0, 0, 1);
            }
            out.normals = std::move(normals);
        }
        return out;
    } catch (const Standard_Failure& failure) {
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kKernelFailure, operation, failure.GetMessageString());
    }
}
