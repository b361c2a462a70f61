#include "services/ZVSCoord.h"
#include "services/ZVSCoord2D.h"
#include "services/ZVSMatrix.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double kTol = 1e-15;

TEST(ZVSCoord, ComponentsWithinTheZeroToleranceBecomeZero) {
    ZVSCoord c;
    c.Set(1e-16, 2, -3e-16);
    EXPECT_EQ(c.x, 0.0);
    EXPECT_EQ(c.y, 2.0);
    EXPECT_EQ(c.z, 0.0);
    c.Set(5e-16, -5e-16, 0);  // just outside 2^-51 stays
    EXPECT_EQ(c.x, 5e-16);
    EXPECT_EQ(c.y, -5e-16);
}

TEST(ZVSCoord, DivisionAndNormalisationLeaveZeroDivisorsAlone) {
    struct Case {
        ZVSCoord in;
        ZVSCoord want;
    };
    const Case cases[] = {{{3, 4, 0}, {0.6, 0.8, 0}}, {{0, 0, 0}, {0, 0, 0}}, {{0, 0, -2}, {0, 0, -1}}};
    for (const Case& c : cases) {
        ZVSCoord v = c.in;
        v.Normalize();
        EXPECT_NEAR(v.x, c.want.x, kTol);
        EXPECT_NEAR(v.y, c.want.y, kTol);
        EXPECT_NEAR(v.z, c.want.z, kTol);
    }
    ZVSCoord v(1, 2, 3);
    v /= 1e-17;
    EXPECT_EQ(v.y, 2.0);
    const ZVSCoord cross = ZVSCoord(1, 0, 0).Cross(ZVSCoord(0, 1, 0));
    EXPECT_EQ(cross.z, 1.0);
    EXPECT_EQ(ZVSCoord(1, 2, 3).Dot(ZVSCoord(4, 5, 6)), 32.0);
}

TEST(ZVSCoord2D, AngleRunsOnceAroundFromTheXAxis) {
    EXPECT_NEAR(ZVSCoord2D(0, 1).Angle(), std::numbers::pi / 2, kTol);
    EXPECT_NEAR(ZVSCoord2D(0, -1).Angle(), 3 * std::numbers::pi / 2, kTol);
    EXPECT_EQ(ZVSCoord2D(1, 0).Angle(), 0.0);
}

TEST(ZVSMatrix, StandardViewsAreStoredAsTheirCode) {
    ZVSMatrix m;
    m.SetStandardView(1);
    EXPECT_TRUE(m.StoredValues().empty());
    EXPECT_EQ(m.GetStandardView(), 1);
    m.SetStandardView(7);
    EXPECT_EQ(m.GetStandardView(), 7);
    m.SetStandardView(9);  // not a standard view: nothing changes
    EXPECT_EQ(m.GetStandardView(), 7);
    const double full[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
    m = full;
    EXPECT_EQ(m.StoredValues().size(), 16u);
    EXPECT_EQ(m.StoredValues()[12], 5.0);
    EXPECT_EQ(m.GetStandardView(), -1);
    EXPECT_FALSE(m.SetStoredValues(std::vector<double>(17, 0.0)));
}

}  // namespace
