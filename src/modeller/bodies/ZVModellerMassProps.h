#pragma once
// The volume and surface properties of a body: its box, whether it is closed, and its volume, centroid,
// inertia tensor, principal moments and axes and surface area, each with the relative accuracy the
// integration reached. The tensor is per unit density and about the world origin, with the products
// taken positive (Jxy = +integral of x*y dV), which is what the mass-properties record works from.
#include <array>

#include "core/ZVCoord.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

namespace ZVModellerOperation {
inline constexpr const char* kBodyBox = "api_get_body_box";
inline constexpr const char* kBodyMassProperties = "api_body_mass_pr";
inline constexpr const char* kEntityArea = "api_ent_area";
}  // namespace ZVModellerOperation

class ZVModellerMassProps {
public:
    // The accuracy that the mass-properties command asks for.
    static constexpr double kRequestedAccuracy = 0.005;

    struct Box {
        ZVCoord low, high;
    };
    struct Volume {
        double volume = 0.0;
        ZVCoord centroid{0, 0, 0};
        // xx, yy, zz, xy, yz, xz about the world origin, per unit density.
        std::array<double, 6> moments{};
        ZVCoord principalMoments{0, 0, 0};
        std::array<ZVCoord, 3> principalAxes{};
        double accuracy = 0.0;
    };
    struct Area {
        double area = 0.0;
        double accuracy = 0.0;
    };

    // The body's tight box (its faces' own surfaces, not their control points). kWrongShape for a null
    // shape, kDegenerate for a shape with no extent at all.
    [[nodiscard]] static ZVModellerResult<Box> BodyBox(const ZVModellerShape& body);
    // True when the body holds at least one shell and every shell of it is closed (each edge bounds two
    // faces); wires, points and open sheets are not.
    static bool IsClosed(const ZVModellerShape& body);
    // The axis the volume integration projects along, from the box's extents: z, unless x is strictly
    // smaller than z, and then y when y is strictly smaller than the one chosen so far.
    static ZVCoord ProjectionNormal(const Box& box);
    // The volume properties of a closed body, integrated through the plane at `root` normal to
    // `normal`, at the requested relative accuracy. kWrongShape for a null shape or one without a
    // solid, kNotDone when the integration fails.
    [[nodiscard]] static ZVModellerResult<Volume> VolumeProperties(const ZVModellerShape& body,
                                                                   const ZVCoord& root, const ZVCoord& normal,
                                                                   double accuracy = kRequestedAccuracy);
    // The surface area of the body's faces.
    [[nodiscard]] static ZVModellerResult<Area> SurfaceArea(const ZVModellerShape& body,
                                                            double accuracy = kRequestedAccuracy);
};
