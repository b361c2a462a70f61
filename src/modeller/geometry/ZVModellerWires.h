#pragma once
// Wire bodies for the modeller's hidden-line and export work: a body through points, and one wire body
// per edge of a list.
#include <vector>

#include "core/ZVCoord.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

class ZVModellerWires {
public:
    // A wire body through the points in order: one point gives a body of that single point, more give a
    // polyline (a point within the kernel's confusion distance of the one before is passed over).
    // kDegenerate for no points or points that are all one, kNotFinite for non-finite coordinates.
    [[nodiscard]] static ZVModellerResult<ZVModellerShape> Make(const std::vector<ZVCoord>& points);

    // Appends one wire body per edge to `wires`, in the order of `edges`. Shapes that are not edges are
    // passed over. Returns the first failure (the wires made before it stay appended) or success.
    [[nodiscard]] static ZVModellerOutcome FromEdges(const std::vector<ZVModellerShape>& edges,
                                                     std::vector<ZVModellerShape>& wires);
};
