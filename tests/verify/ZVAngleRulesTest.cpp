// The angle between picked lines, vectors and planes: orientation from the pick side, the angle to
// a plane, the construction-plane angle, and antiparallel directions whose cosine rounds past -1.
#include "verify/ZVAngleRules.h"

#include "core/ZVMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ZVAngleRules::Kind;
using ZVAngleRules::Pick;

constexpr double kDeg = 180.0 / 3.14159265358979323846;

Pick Line(ZVCoord p, ZVCoord q, double t, Kind kind = Kind::Line) {
    return Pick{kind, p, q, t};
}

TEST(ZVAngleRulesTest, TheSpaceAngleFollowsThePickedSides) {
    struct Case {
        const char* what;
        Pick a, b;
        double degrees;
    };
    // Two lines crossing at (0, 0, 0): one along x from -1 to 1, one along y from -1 to 1.
    const ZVCoord x0(-1, 0, 0), x1(1, 0, 0), y0(0, -1, 0), y1(0, 1, 0);
    const Case cases[] = {
        {"right angle, both on the positive sides", Line(x0, x1, 0.9), Line(y0, y1, 0.9), 90},
        {"right angle, one on the negative side", Line(x0, x1, 0.1), Line(y0, y1, 0.9), 90},
        // 45 degrees: a diagonal picked beyond the corner, the other line picked behind it.
        {"the diagonal's far side", Line(x0, x1, 0.9), Line({-1, -1, 0}, {1, 1, 0}, 0.9), 45},
        {"one line's near side", Line(x0, x1, 0.1), Line({-1, -1, 0}, {1, 1, 0}, 0.9), 135},
        {"lines meeting at an end", Line({0, 0, 0}, {2, 0, 0}, 1.0), Line({0, 0, 0}, {0, 0, 3}, 0.5), 90},
        // A vector and a line picked near its end: the line's direction is reversed.
        {"vector then line near its end", Line({0, 0, 0}, {1, 0, 0}, 0, Kind::Vector),
         Line({0, 0, 0}, {1, 1, 0}, 0.9), 135},
        {"vector then line near its start", Line({0, 0, 0}, {1, 0, 0}, 0, Kind::Vector),
         Line({0, 0, 0}, {1, 1, 0}, 0.1), 45},
        {"line near its end then vector", Line({0, 0, 0}, {1, 1, 0}, 0.9),
         Line({0, 0, 0}, {1, 0, 0}, 0, Kind::Vector), 135},
        // A plane's direction is its normal: a line lying in it is at 0, one along the normal at 90.
        {"line in a plane", Line({0, 0, 5}, {3, 4, 5}, 0.5), Line({0, 0, 5}, {0, 0, 6}, 0, Kind::Plane), 0},
        {"plane then line along its normal", Line({0, 0, 0}, {0, 0, 1}, 0, Kind::Plane),
         Line({1, 1, 1}, {1, 1, 4}, 0.5), 90},
        {"line at 30 to a plane", Line({0, 0, 0}, {std::sqrt(3.0), 0, 1}, 0.5),
         Line({0, 0, 0}, {0, 0, 1}, 0, Kind::Plane), 30},
        {"two planes", Line({0, 0, 0}, {0, 0, 1}, 0, Kind::Plane), Line({0, 0, 0}, {0, 1, 1}, 0, Kind::Plane),
         45},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ZVAngleRules::SpaceAngle(c.a, c.b) * kDeg, c.degrees, 1e-9) << c.what;
    }
}

TEST(ZVAngleRulesTest, AntiparallelDirectionsGiveAHalfTurnEvenWhenTheCosineRoundsPastMinusOne) {
    // c . d / (|c| |d|) evaluates to -1.0000000000000002 for these two.
    const ZVCoord c(-1.2, -0.1, -5.3);
    const ZVCoord d = c * -1.9;
    ASSERT_LT(c.Dot(d) / (c.Magnitude() * d.Magnitude()), -1.0) << "the case must round past -1";
    EXPECT_DOUBLE_EQ(ZVAngleRules::Between(c, d), ZVMath::PI);
    EXPECT_DOUBLE_EQ(ZVAngleRules::Between(c, c * 2.0), 0.0);
    const Pick a = Line({0, 0, 0}, c, 0.5, Kind::Vector), b = Line({0, 0, 0}, d, 0.5, Kind::Vector);
    EXPECT_NEAR(ZVAngleRules::SpaceAngle(a, b) * kDeg, 180.0, 1e-9);
    // Two parallel lines running opposite ways, picked anywhere: as drawn.
    EXPECT_NEAR(
        ZVAngleRules::SpaceAngle(Line({0, 0, 0}, {4, 0, 0}, 0.2), Line({4, 1, 0}, {0, 1, 0}, 0.7)) * kDeg,
        180.0, 1e-9);
}

TEST(ZVAngleRulesTest, TheConstructionPlaneAngleIsOfTheProjectionsAndVanishesAlongTheNormal) {
    const ZVMatrix top;  // the world XY plane
    // A line rising out of the plane is seen at its plan angle.
    const Pick flat = Line({0, 0, 0}, {1, 0, 0}, 0.9);
    const Pick rising = Line({0, 0, 0}, {1, 1, 5}, 0.9);
    const auto seen = ZVAngleRules::PlaneAngle(flat, rising, top);
    ASSERT_TRUE(seen.has_value());
    EXPECT_NEAR(*seen * kDeg, 45.0, 1e-9);
    EXPECT_NEAR(ZVAngleRules::SpaceAngle(flat, rising), std::acos(1 / std::sqrt(27.0)), 1e-12);
    // A line along the plane's normal has no direction in it.
    EXPECT_FALSE(ZVAngleRules::PlaneAngle(flat, Line({2, 2, 0}, {2, 2, 3}, 0.5), top).has_value());
}

}  // namespace
