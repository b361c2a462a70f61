#pragma once
// Solid bodies made from sizes: a box, an upright cylinder on an axis, and a prism swept from closed
// planar profiles along a vector (inner profiles become holes). Every body comes with its smooth edges
// marked. Bad sizes and profiles are refused with a result code, never an exception.
#include <vector>

#include "core/ZVCoord.h"
#include "modeller/bodies/ZVModellerHistory.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

namespace ZVModellerOperation {
inline constexpr const char* kMakeCuboid = "api_make_cuboid";
inline constexpr const char* kMakeFrustum = "api_make_frustum";
inline constexpr const char* kSweepProfile = "api_sweep_with_options";
inline constexpr const char* kSubtract = "api_subtract";
}  // namespace ZVModellerOperation

class ZVModellerPrimitives {
public:
    // A box with one corner at `corner` and its sizes along x, y and z. kDegenerate for a size of 0 or
    // less, kNotFinite for a size or coordinate that is not finite.
    [[nodiscard]] static ZVModellerResult<ZVModellerShape> Box(const ZVCoord& corner, double dx, double dy,
                                                               double dz);
    // A cylinder standing on the circle about `base` whose normal is `axis`. kDegenerate for a radius or
    // height of 0 or less or a zero axis, kNotFinite for values that are not finite.
    [[nodiscard]] static ZVModellerResult<ZVModellerShape> Cylinder(const ZVCoord& base, const ZVCoord& axis,
                                                                    double radius, double height);
    // A prism: the edges or wires of `profiles` joined into closed loops in one plane, the loop that
    // holds the others its outline and the others holes, swept along `vector`. kNoCurve without an edge,
    // kOpenProfile for a loop that does not close, kNotPlanar for a loop that is not flat,
    // kApartPlanes for loops in different planes, kSelfCrossing for loops that cross, kInPlane for a
    // vector in the profiles' plane, kDegenerate for a zero vector.
    [[nodiscard]] static ZVModellerResult<ZVModellerShape> Prism(const std::vector<ZVModellerShape>& profiles,
                                                                 const ZVCoord& vector);

    // The body less the tool, with what became of the body's faces and edges. "api_subtract".
    [[nodiscard]] static ZVModellerResult<ZVModellerChange> Subtract(const ZVModellerShape& body,
                                                                     const ZVModellerShape& tool);
};
