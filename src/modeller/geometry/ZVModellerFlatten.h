#pragma once
// Flattening for drawings: an edge laid onto the plane z = 0 along z, exactly (a line stays a line, a
// circle seen at a slant becomes an ellipse, any other curve a spline through the same plan view).
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

#include "core/ZVCoord.h"

#include <vector>

namespace ZVModellerOperation {
inline constexpr const char* kProjectOnPlane = "api_project_curve_to_plane";
inline constexpr const char* kClipByPlanes = "api_boolean";
}  // namespace ZVModellerOperation

class ZVModellerFlatten {
public:
    // The edge's plan: the same points with z = 0, in the edge's own sense, in world coordinates (its
    // placement applied). kWrongShape for a shape that is no edge with a curve; kDegenerate for an edge
    // whose plan is a point (a line along z, a circle seen edge on is a line).
    [[nodiscard]] static ZVModellerResult<ZVModellerShape> OntoXY(const ZVModellerShape& edge);

    // A plane through `point` whose `normal` points to the side that is kept.
    struct Side {
        ZVCoord point;
        ZVCoord normal;
    };
    // The edges of what lies of an edge or a wire body on the kept side of every plane: the half-space
    // beyond each plane is subtracted in turn. None when nothing is left. kWrongShape for a shape that
    // is neither an edge nor holds edges; kDegenerate for a plane without a normal.
    [[nodiscard]] static ZVModellerResult<std::vector<ZVModellerShape>> KeepInside(const ZVModellerShape& shape,
                                                                                  const std::vector<Side>& sides);
};
