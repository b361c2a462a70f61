// The placement arithmetic of drawing views: margins, scale rounding, turned borders, factors and
// alignment targets.
#include "entities/drawing/ZVDrawInstPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace P = ZVDrawInstPlacement;

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kPlacementNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

TEST(ZVDrawInstPlacement, MarginsGrowByTheLargerAndNothingStaysEmpty) {
    struct Case {
        double a, b, wantA, wantB;
    };
    // The margin is a twentieth of the larger size, added to both: 10 and 4 grow by 0.5 to 10.5
    // and 4.5. Two zeros, or a size that is not a number, give 1 and 1, so a border keeps an
    // extent.
    const Case cases[] = {{10, 4, 10.5, 4.5}, {0, 0, 1, 1}, {4, 10, 4.5, 10.5}, {kPlacementNaN, 2, 1, 1}};
    for (const Case& c : cases) {
        double a = c.a, b = c.b;
        P::AddMargin(a, b);
        EXPECT_DOUBLE_EQ(a, c.wantA) << c.a << " " << c.b;
        EXPECT_DOUBLE_EQ(b, c.wantB) << c.a << " " << c.b;
    }
}

TEST(ZVDrawInstPlacement, ScalesRoundToFourDigitsAndNoScaleIsNone) {
    // Four significant digits are kept, not four decimals: 0.123456 becomes 0.1235 and 12345.6
    // becomes 12350.
    EXPECT_EQ(P::RoundScale(0.123456), 0.1235);
    EXPECT_EQ(P::RoundScale(2.0), 2.0);
    EXPECT_EQ(P::RoundScale(12345.6), 12350.0);
    for (double bad : {0.0, -1.0, kPlacementNaN, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(P::RoundScale(bad), 0.0) << bad;
}

TEST(ZVDrawInstPlacement, AQuarterTurnSwapsTheHalfSizes) {
    double w = 3, h = 1;
    P::TurnedHalfSizes(w, h, kPi / 2);
    EXPECT_NEAR(w, 1, 1e-12);
    EXPECT_NEAR(h, 3, 1e-12);
    // The sizes are changed in place, so they are set again here. A square of half size 1 turned
    // 45 degrees needs cos 45 + sin 45 = 1.414 each way.
    w = 1, h = 1;
    P::TurnedHalfSizes(w, h, kPi / 4);
    EXPECT_NEAR(w, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(h, std::sqrt(2.0), 1e-12);
}

TEST(ZVDrawInstPlacement, FactorsBelowTheBoundAreRefused) {
    EXPECT_TRUE(P::IsFactor(1e-8));
    EXPECT_TRUE(P::IsFactor(2));
    EXPECT_FALSE(P::IsFactor(0));
    EXPECT_FALSE(P::IsFactor(9e-9));
    EXPECT_FALSE(P::IsFactor(kPlacementNaN));
    EXPECT_FALSE(P::IsFactor(std::numeric_limits<double>::infinity()));
}

TEST(ZVDrawInstPlacement, AlignedPointsLandOnTheLineThroughP) {
    const ZVCoord p(1, 2, 3), s(5, 7, 0);
    struct Case {
        const char* what;
        double angle;
        ZVCoord want;
    };
    // The line runs through p at the angle, and z comes from p. Horizontal takes x from s,
    // vertical takes y from s, and at 45 degrees x = 5 gives y = 2 + (5 - 1) = 6.
    const Case cases[] = {
        {"horizontal", 0, {5, 2, 3}},       {"half turn", kPi, {5, 2, 3}},
        {"vertical", kPi / 2, {1, 7, 3}},   {"vertical downwards", 3 * kPi / 2, {1, 7, 3}},
        {"45 degrees", kPi / 4, {5, 6, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVCoord t;
        ASSERT_TRUE(P::AlignTarget(p, s, c.angle, t));
        EXPECT_NEAR(t.x(), c.want.x(), 1e-12);
        EXPECT_NEAR(t.y(), c.want.y(), 1e-12);
        EXPECT_EQ(t.z(), c.want.z());
    }
    // The refused calls must leave this target alone, which the check of x against 9 shows.
    ZVCoord t(9, 9, 9);
    EXPECT_FALSE(P::AlignTarget(p, s, 1e20 * kPlacementNaN, t));
    EXPECT_FALSE(P::AlignTarget(p, ZVCoord(kPlacementNaN, 0, 0), 0.5, t));
    EXPECT_EQ(t.x(), 9);
    // A huge angle is still an angle: the target stays finite.
    ASSERT_TRUE(P::AlignTarget(p, s, 1e20 * kPi / 180, t));
    EXPECT_TRUE(std::isfinite(t.y()));
}
