#pragma once
// The modeller's part of cutting solids for a section view: the slab that starts on a segment's
// cutting plane and reaches behind it, and the common of a body with that slab, with every face of
// the result told apart: one of the body's own, on the cutting plane (hatched), on a joint between
// two segments, or on a break line of a partial view (neither of these two is drawn).
#include <vector>

#include "core/ZVCoord.h"
#include "modeller/bodies/ZVModellerHistory.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

namespace ZVModellerOperation {
inline constexpr const char* kMakeEdgeLine = "api_mk_ed_line";
inline constexpr const char* kCoverWires = "api_cover_wires";
inline constexpr const char* kIntersect = "api_intersect";
inline constexpr const char* kEntityBox = "api_get_entity_box";
}  // namespace ZVModellerOperation

class ZVModellerSection {
public:
    enum class Mark : unsigned char { kNone = 0, kCutFace = 1, kJoint = 2, kBreak = 3 };
    // Slabs reach at most this far behind their cutting plane.
    static constexpr double kMaxDepth = 50000.0;

    struct Slab {
        ZVModellerShape body;
        std::vector<Mark> faceMarks;  // by face key - 1
    };
    // The closed polygon `points` (edge i runs from point i to the next, the last back to the first,
    // and carries edgeMarks[i]) covered by a face and swept along `normal` times `depth`. The face and
    // its swept copy are cut faces; each side face takes the mark of the edge it was swept from.
    // `depth` is at most kMaxDepth, and a depth that is not a number sweeps kMaxDepth. kDegenerate for
    // fewer than three points, marks that do not match the points, two successive points that meet,
    // a zero normal or a depth of 0 or less; kNotFinite for a point or normal that is not finite;
    // kNotPlanar for points off one plane; kInPlane for a normal in the polygon's plane.
    [[nodiscard]] static ZVModellerResult<Slab> MakeSlab(const std::vector<ZVCoord>& points,
                                                         const std::vector<Mark>& edgeMarks,
                                                         const ZVCoord& normal, double depth);

    struct Cut {
        ZVModellerChange change;      // the result, with what became of the body's faces and edges
        std::vector<Mark> faceMarks;  // by result face key - 1; kNone for what came from the body
    };
    struct Box {
        ZVCoord low, high;
    };
    // The tight box of the bodies as seen in the frame with that origin and x and y directions (z is
    // x cross y), both corners in the frame's coordinates. Null bodies are passed over. kDegenerate
    // when nothing has an extent, kNotFinite or kDegenerate for a frame that is not finite or whose
    // directions are zero or parallel. "api_get_entity_box".
    [[nodiscard]] static ZVModellerResult<Box> BoxInFrame(const std::vector<ZVModellerShape>& bodies,
                                                          const ZVCoord& origin, const ZVCoord& xDir,
                                                          const ZVCoord& yDir);

    // What of `body` lies inside `slab` (the body and the slab are left as they are). A body wholly
    // outside gives an empty result. kWrongShape for a null body or slab. "api_intersect".
    [[nodiscard]] static ZVModellerResult<Cut> Intersect(const ZVModellerShape& body, const Slab& slab);
};
