#pragma once
// Questions about the faces and edges of a body that the solid picks ask: the faces or edges a body
// is made of, the faces that meet at an edge, the faces that border a face, what a ray meets, the
// plane of a planar face, and a face's triangles for display. Every kernel failure comes back as a
// failed outcome named after the operation the user sees in the error report.
#include <array>
#include <optional>
#include <vector>

#include "core/ZVCoord.h"
#include "modeller/bodies/ZVModellerEntityList.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

// The names under which these queries report a failure.
namespace ZVModellerOperation {
inline constexpr const char* kPlanarFaceProperties = "api_planar_face_pr";
inline constexpr const char* kFaceIsolines = "api_face_nu_nv_isolines";
inline constexpr const char* kRayTest = "api_ray_test_ents";
inline constexpr const char* kGetEntities = "api_get_ents";
inline constexpr const char* kGetFaces = "api_get_faces";
inline constexpr const char* kGetCoedges = "api_get_coedges";
inline constexpr const char* kGetEdges = "api_get_edges";
inline constexpr const char* kFacetEntity = "api_facet_entity";
}  // namespace ZVModellerOperation

class ZVModellerFaces {
public:
    // The faces of a shape, each once, in the kernel's order (empty for a null shape or one without
    // faces). "api_get_faces".
    [[nodiscard]] static ZVModellerResult<ZVModellerEntityList> Faces(const ZVModellerShape& shape);
    // The edges of a shape, each once. "api_get_edges".
    [[nodiscard]] static ZVModellerResult<ZVModellerEntityList> Edges(const ZVModellerShape& shape);

    // The faces of `body` that meet at `edge` (an edge of that body; none when it is not one).
    // "api_get_faces"; kWrongShape when `edge` is not an edge.
    [[nodiscard]] static ZVModellerResult<ZVModellerEntityList> EdgeFaces(const ZVModellerShape& body,
                                                                          const ZVModellerShape& edge);
    // The faces of `body` that share an edge with `face`, never the face itself. "api_get_coedges";
    // kWrongShape when `face` is not a face.
    [[nodiscard]] static ZVModellerResult<ZVModellerEntityList> NeighborFaces(const ZVModellerShape& body,
                                                                              const ZVModellerShape& face);

    // Where a ray from `start` along `direction` first meets the faces of `entity` (within `radius`
    // of the ray), as the parameter t of start + t * direction (direction need not be unit length);
    // nothing when it misses or the entity has no faces. "api_ray_test_ents"; kDegenerate for a
    // direction of no length.
    [[nodiscard]] static ZVModellerResult<std::optional<double>> RayTest(const ZVModellerShape& entity,
                                                                         const ZVCoord& start,
                                                                         const ZVCoord& direction,
                                                                         double radius);
    // The faces of `body` that a ray from `start` along `direction` meets within `radius`, nearest
    // first, each once. "api_get_ents"; kDegenerate for a direction of no length.
    [[nodiscard]] static ZVModellerResult<ZVModellerEntityList> RayFaces(const ZVModellerShape& body,
                                                                         const ZVCoord& start,
                                                                         const ZVCoord& direction,
                                                                         double radius);

    // Whether the face lies on a plane; false for anything that is not a face or cannot be read.
    static bool IsPlanar(const ZVModellerShape& face);
    // An end of a face's parameter range where the surface shrinks to one point (a cone's apex, a
    // sphere's poles): the parameter (0 u, 1 v), its value there and the point.
    struct Pole {
        int parameter = 0;
        double value = 0;
        ZVCoord point;
    };
    static std::vector<Pole> Poles(const ZVModellerShape& face);
    // A face's parameter ranges (0 u, 1 v) and whether its surface is periodic in each.
    struct ParameterRange {
        double low[2] = {0, 0}, high[2] = {0, 0};
        bool periodic[2] = {false, false};
    };
    static std::optional<ParameterRange> Parameters(const ZVModellerShape& face);
    // How fast the face's surface runs along u and along v at (u, v): the lengths of its two first
    // derivatives there. Nothing for a shape that is not a face or a surface that cannot be evaluated.
    static std::optional<std::array<double, 2>> ParameterSpeeds(const ZVModellerShape& face, double u, double v);

    // The plane of a planar face: its centroid, its outward normal (the surface's normal, turned
    // round when the face runs against its surface) and an x axis along the surface's u isoline
    // through the middle of the face's u range ((1, 0, 0) when that isoline has no length). Nothing
    // (a success) for a face that is not planar. Failures: kWrongShape for a shape that is not a
    // face; "api_planar_face_pr" when the properties cannot be measured; "api_face_nu_nv_isolines"
    // when the isoline cannot be made.
    struct PlaneFrame {
        ZVCoord centroid;
        ZVCoord normal;
        ZVCoord xAxis;
    };
    [[nodiscard]] static ZVModellerResult<std::optional<PlaneFrame>> PlanarFaceFrame(
        const ZVModellerShape& face);

    // The face's triangles for display: points and, per triangle, three indices into them, turning
    // counter-clockwise seen from outside the face. `deflection` is the largest distance of a
    // triangle from the surface. "api_facet_entity".
    struct Triangles {
        std::vector<ZVCoord> points;
        std::vector<int> indices;
    };
    [[nodiscard]] static ZVModellerResult<Triangles> Facets(const ZVModellerShape& face, double deflection);

    // Points along an edge, start to end, in place (its placement applied), no further than `deflection`
    // from the curve; a vertex gives its one point. "api_facet_entity"; kWrongShape for other shapes.
    [[nodiscard]] static ZVModellerResult<std::vector<ZVCoord>> EdgePoints(const ZVModellerShape& edge,
                                                                          double deflection);
};
