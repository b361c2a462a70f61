#pragma once
// Whole-body operations of the solids: placing a body, baking a transform into its geometry, copying
// it, and the validity check every changed body passes before a solid takes it. Each change comes
// with its history, so that the solid's face and edge entities follow their faces and edges even
// where the kernel rebuilt every one of them. Nothing here throws.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "modeller/bodies/ZVModellerHistory.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

namespace ZVModellerOperation {
inline constexpr const char* kChangeBodyTransform = "api_change_body_trans";
inline constexpr const char* kSpaceWarp = "api_space_warp";
inline constexpr const char* kCopyBody = "api_copy_entity";
}  // namespace ZVModellerOperation

class ZVModellerSolidOps {
public:
    // An affine map of row vectors: p' = p * linear + translation.
    struct Affine {
        double linear[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        ZVCoord translation{0, 0, 0};

        // This map first, then `next`.
        Affine Then(const Affine& next) const;
        double Determinant() const;
        bool IsFinite() const;
        // A rotation (no mirror) with a translation, within 1e-9.
        bool IsProperRigid() const;
        // A rotation or mirror times one scale factor, within 1e-9 relative to the scale.
        bool IsSimilarity() const;
        // The map of a matrix: its 3x3 part and translation divided by element 15. None for a matrix
        // with values that are not finite, a zero element 15 or a projective column.
        static std::optional<Affine> Of(const ZVMatrix& m);
        // The map as a matrix in the 12-value form.
        ZVMatrix ToMatrix() const;
    };

    // The same body without its placement: its geometry as it lies in its own coordinates.
    static ZVModellerShape Unplaced(const ZVModellerShape& body);
    // The affine map of the body's placement (identity without one).
    static Affine Placement(const ZVModellerShape& body);

    // The body at a new placement (replacing the one it had), its geometry untouched: the keys of its
    // faces and edges stay. kBadTransform for a map that is not a rotation and translation.
    [[nodiscard]] static ZVModellerResult<ZVModellerShape> Place(const ZVModellerShape& body, const Affine& map);

    // The body's geometry where it lies (its placement applied first) mapped by `map` and built anew
    // without a placement. A similarity (a uniform scale, a mirror) keeps lines, circles and planes; any
    // other map turns curves and surfaces into splines. kBadTransform for a map that is not finite or is
    // singular; a result that fails the check is refused. Reported under `operation`.
    [[nodiscard]] static ZVModellerResult<ZVModellerChange> Warp(const ZVModellerShape& body, const Affine& map,
                                                                  const char* operation);

    // A copy sharing no geometry with the body, at the same placement, with each face and edge's copy
    // as its image. "api_copy_entity".
    [[nodiscard]] static ZVModellerResult<ZVModellerChange> CopyBody(const ZVModellerShape& body);

    // The kernel's check of a body: success, or kNotDone under `operation` naming how many faces, edges
    // or vertices it found faulty.
    [[nodiscard]] static ZVModellerOutcome Check(const ZVModellerShape& body, const char* operation);

    // The body split by the plane through `origin` across `normal`: every piece with what became of
    // the body's faces and edges in it, in the kernel's order. kDegenerate for a zero normal;
    // kNotDone ("the cut misses the body") when the plane leaves the body whole. "api_slice".
    [[nodiscard]] static ZVModellerResult<std::vector<ZVModellerChange>> SplitByPlane(const ZVModellerShape& body,
                                                                                   const ZVCoord& origin,
                                                                                   const ZVCoord& normal);
    // A prism of the closed polygon (world points; a last point equal to the first adds no edge)
    // swept both ways along `direction`, long enough to pass through `through` wherever the polygon
    // lies. kDegenerate for fewer than three distinct points, points in one line or a zero
    // direction; kNotPlanar for points not in one plane; kSelfCrossing for a polygon that crosses
    // itself; kInPlane for a direction in the polygon's plane. "api_mk_ed_line".
    [[nodiscard]] static ZVModellerResult<ZVModellerShape> PolygonPrism(const std::vector<ZVCoord>& polygon,
                                                                        const ZVCoord& direction,
                                                                        const ZVModellerShape& through);
    // The body with the faces of `faceKeys` moved by `vector`: a planar face by the move's part along
    // its outward normal; a face the move leaves on its own surface (a cylinder or an extrusion along
    // the move) stays where it is; the faces around follow. kWrongShape for a caught face of any other
    // kind, kDegenerate without a face or for a move that is not finite; a result that fails the check
    // (turned inside out) is refused. "api_move_faces".
    [[nodiscard]] static ZVModellerResult<ZVModellerChange> MoveFaces(const ZVModellerShape& body,
                                                                      const std::vector<int>& faceKeys,
                                                                      const ZVCoord& vector);
    // Each face of the map (by key) moved along its own normal by its distance, outwards from the
    // material for a positive one: a positive distance on a hole's face moves it towards the axis. The
    // faces around follow. kWrongShape for a key the body does not have, kDegenerate for no face or a
    // distance that is not finite; a result that fails the check is refused. "api_offset_faces".
    [[nodiscard]] static ZVModellerResult<ZVModellerChange> OffsetFaces(
        const ZVModellerShape& body, const std::map<int, double>& distances);
    // The body without the faces, the gap closed by their neighbours grown over it, with its history.
    // kWrongShape for a key the body does not have, kDegenerate for no face; a result that fails the
    // check is refused. "api_remove_faces".
    [[nodiscard]] static ZVModellerResult<ZVModellerChange> RemoveFaces(const ZVModellerShape& body,
                                                                        const std::vector<int>& faceKeys);
    // The faces that meet a face of the selection along any of its edges and are not selected
    // themselves, each once, in the order met: the faces that grow over the gap when the selection is
    // removed.
    static std::vector<int> BorderFaces(const ZVModellerShape& body, const std::vector<int>& faceKeys);
    // Whether every face of the keys lies in one shell of the body (false for a key it does not have).
    static bool InOneShell(const ZVModellerShape& body, const std::vector<int>& faceKeys);
    // The feature the faces bound, as a body of its own: the body less the body without the faces for
    // a boss, the other way round for a pocket. kWrongShape for faces of more than one shell,
    // kDegenerate for a selection without border faces (a whole shell: nothing would close the gap).
    // "api_remove_faces", then "api_subtract".
    [[nodiscard]] static ZVModellerResult<ZVModellerShape> PruneFeature(const ZVModellerShape& body,
                                                                        const std::vector<int>& faceKeys);
    // The faces of a hollowed body's inner wall: from the first open face with exactly two loops,
    // the face across the first edge of its hole loop and every face reached from it without
    // crossing an open face. Empty when no open face has two loops.
    static std::vector<int> InnerWall(const ZVModellerShape& body, const std::vector<int>& openKeys);
    // The wall's thickness as it is: from the middle of each inner-wall face (InnerWall) straight
    // into the material to the next face of the body, the shortest; 1e6 without an inner wall.
    static double WallThickness(const ZVModellerShape& body, const std::vector<int>& openKeys);
    // A hollowed body given a new wall thickness: the inner wall removed (the hollow filled), then
    // the body hollowed again through the open faces with walls `thickness` thick. kDegenerate for
    // no inner wall or a thickness that is not above 0; a result that fails the check is refused.
    // "api_remove_faces", then "api_hollow_body".
    [[nodiscard]] static ZVModellerResult<ZVModellerChange> ReShell(const ZVModellerShape& body,
                                                                    const std::vector<int>& openKeys,
                                                                    double thickness);
    // A blend face given a new radius, where it runs between exactly two faces it meets tangentially:
    // the blend removed, then the edge left between the two faces blended with `radius` (nothing more
    // for a radius of 0 or less). The blend's key follows the new blend face. kWrongShape for a face
    // that is no such blend; a result that fails the check is refused. "api_blend_edges".
    [[nodiscard]] static ZVModellerResult<ZVModellerChange> ReBlend(const ZVModellerShape& body, int blendKey,
                                                                    double radius);
    // A chain of blends given a new radius: the chain of the first face (its faces of the same radius
    // reached through edges) with the other faces given, and every smaller blend that runs into it (a
    // tangent neighbour of a smaller constant radius, with its own chain), are removed together. The
    // sharp edges the removal leaves between two of the chain's neighbours are blended with `radius`
    // (nothing for 0 or less); then the sharp new edges between two of a smaller blend's supports (its
    // tangent neighbours as they are now, or the faces the first blending made) are blended again with
    // that blend's own radius. With one face given, its key follows the first new blend face.
    // kWrongShape when the first face keeps no radius; a result that fails the check is refused.
    // "api_remove_faces", then "api_blend_edges".
    [[nodiscard]] static ZVModellerResult<ZVModellerChange> ReBlendChain(const ZVModellerShape& body,
                                                                         const std::vector<int>& faceKeys,
                                                                         double radius);
    // The body split by the edge swept both ways along `direction` through the body's box; as
    // SplitByPlane otherwise (kDegenerate also for a null edge).
    [[nodiscard]] static ZVModellerResult<std::vector<ZVModellerChange>> SplitBySweptEdge(
        const ZVModellerShape& body, const ZVModellerShape& edge, const ZVCoord& direction);
    // How far the body lies from the line through `point` along `direction` (0 where the line meets
    // it), and in `along` where along the line its nearest point is; infinity for a null body.
    static double DistanceFromLine(const ZVModellerShape& body, const ZVCoord& point, const ZVCoord& direction,
                                   double* along = nullptr);
    // The centre of the body's volume (of its faces' area for a body without volume).
    static ZVCoord Centre(const ZVModellerShape& body);
    // Whether the point lies inside the body or on its boundary.
    static bool Contains(const ZVModellerShape& body, const ZVCoord& point);

    // The kernel's check of a body as lines of text: one line for every vertex, edge, wire, face,
    // shell or solid with a fault, naming it (by its key for a face or edge) and its faults; none for a
    // sound body. Built in memory.
    static std::vector<std::string> CheckReport(const ZVModellerShape& body);
    // The largest tolerance of the body's edges and vertices (0 without any).
    static double LargestTolerance(const ZVModellerShape& body);

    // The volume enclosed by the body's faces (0 for a body without faces).
    static double Volume(const ZVModellerShape& body);
};
