/*
 * Pins down when the coordinate classes replace a tiny component by zero, and how they divide,
 * compare, index and repair themselves. The three classes differ on purpose: ZVCoord snaps on
 * construction and in its arithmetic, ZVCoord2D leaves in-place results alone, and ZVCoor4D does
 * not snap. Many inputs therefore lie just inside or just outside 2^-51, and rounding them would
 * empty the tests of meaning.
 */
#include "core/ZVCoord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/ZVCoor4D.h"
#include "core/ZVCoord2D.h"

namespace {
constexpr double kSnap = 4.440892098500626e-16;  // 2^-51
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
}  // namespace

TEST(ZVCoord, ValuesWithinTwoToMinus51OfZeroAreStoredAsZero) {
    const ZVCoord p(1e-16, -3e-16, 5);
    EXPECT_EQ(p.x(), 0.0);
    EXPECT_EQ(p.y(), 0.0);
    EXPECT_EQ(p.z(), 5.0);
    // The limit itself still counts as zero.
    EXPECT_EQ(ZVCoord(kSnap, -kSnap, 0).x(), 0.0);
    EXPECT_EQ(ZVCoord(5e-16, 0, 0).x(), 5e-16);  // just outside the tolerance
}

TEST(ZVCoord, SnappingHappensOnlyOnValuePaths) {
    ZVCoord p;
    p.x(1e-17);  // single-component setter
    EXPECT_EQ(p.x(), 1e-17);
    const ZVCoord copy = p;
    EXPECT_EQ(copy.x(), 1e-17);
    EXPECT_EQ(p.Dot(ZVCoord(1, 0, 0)), 1e-17);

    ZVCoord sum(1, 1, 1);
    // Doubles just below 1 are 2^-53 apart, so 1 - 2e-16 is stored as 1 - 2^-52. The difference is
    // 2^-52, half the tolerance.
    sum -= ZVCoord(1 - 2e-16, 1, 1);  // difference below the tolerance
    EXPECT_EQ(sum.x(), 0.0);
    // Here the constructor has already snapped 3e-16. In the next line both factors are kept and
    // it is the product that snaps.
    EXPECT_EQ((ZVCoord(3e-16, 0, 0) * 1.0).x(), 0.0);
    EXPECT_EQ((ZVCoord(1, 0, 0) * 3e-16).x(), 0.0);
}

TEST(ZVCoord, InPlaceDivisionSkipsNearZeroDivisorsButOperatorDivides) {
    for (double d : {0.0, 4e-16, -4e-16}) {
        SCOPED_TRACE(d);
        ZVCoord p(1, 2, 3);
        // 4e-16 is below 2^-51, about 4.44e-16, so the point stays as it was.
        p /= d;
        EXPECT_EQ(p, ZVCoord(1, 2, 3));
    }
    ZVCoord p(1, 2, 3);
    p /= kNaN;  // a NaN divisor is not "near zero": it divides
    EXPECT_TRUE(std::isnan(p.x()));

    const ZVCoord q = ZVCoord(1, -2, 3) / 0.0;
    EXPECT_EQ(q.x(), kInf);
    EXPECT_EQ(q.y(), -kInf);
}

TEST(ZVCoord, NormalizeGivesUnitLengthAndLeavesZeroVector) {
    ZVCoord v(3, 0, 4);
    v.Normalize();
    EXPECT_DOUBLE_EQ(v.Magnitude(), 1.0);
    // The length is 5, so x becomes 3 / 5.
    EXPECT_DOUBLE_EQ(v.x(), 0.6);
    ZVCoord zero;
    zero.Normalize();
    EXPECT_EQ(zero.x(), 0.0);
    EXPECT_FALSE(std::isnan(zero.Magnitude()));
}

TEST(ZVCoord, EqualityHasNoToleranceBeyondTwoToMinus51) {
    // Between 2 and 4 neighbouring doubles are 2^-51 apart, so one step still counts as equal and
    // two do not. From 4 upwards one step is already more than the tolerance.
    EXPECT_TRUE(ZVCoord(1, 2, 3) == ZVCoord(1, 2, 3.0000000000000004));  // 2^-51 apart
    EXPECT_FALSE(ZVCoord(1, 2, 3) == ZVCoord(1, 2, 3.000000000000001));  // 2^-50 apart
    EXPECT_TRUE(ZVCoord(1, 2, 3) != ZVCoord(1, 2, 3.000000000000001));
    EXPECT_FALSE(ZVCoord(kNaN, 0, 0) == ZVCoord(kNaN, 0, 0));
}

TEST(ZVCoord, CrossDotAngleAndIndexing) {
    EXPECT_EQ(ZVCoord(1, 0, 0).Cross(ZVCoord(0, 1, 0)), ZVCoord(0, 0, 1));
    EXPECT_EQ(ZVCoord(1, 2, 3).Dot(ZVCoord(4, 5, 6)), 32.0);
    // The angle is taken in XY, ignores z and runs from 0 up to a full turn: straight down is 1.5
    // pi, not -pi / 2.
    EXPECT_DOUBLE_EQ(ZVCoord(0, -1, 7).Angle(), 1.5 * M_PI);
    EXPECT_EQ(ZVCoord(0, 0, 7).Angle(), 0.0);

    ZVCoord p(1, 2, 3);
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[1], 2.0);
    EXPECT_EQ(p[2], 3.0);
    EXPECT_EQ(p[7], 1.0);  // any other index reads x
    p[2] = 9;
    EXPECT_EQ(p.z(), 9.0);
    // Three doubles and nothing else, so adding a member or a virtual method fails here.
    EXPECT_EQ(sizeof(ZVCoord), 24u);
}

TEST(ZVCoord, CleanRepairsNonFiniteAndAbsurdComponents) {
    std::string report;
    ZVCoord bad;
    bad.x(kNaN), bad.y(2e10), bad.z(-3e10);
    bad.OnCleanObject(report);
    EXPECT_EQ(bad.x(), 0.0);
    // A component beyond 1e10 is pulled back to 1e8 with its sign kept, not to the limit of 1e10.
    // The limit itself is still accepted, as the next point shows.
    EXPECT_EQ(bad.y(), 1e8);
    EXPECT_EQ(bad.z(), -1e8);

    ZVCoord edge(1e10, -1e10, 7);
    edge.OnCleanObject(report);
    EXPECT_EQ(edge, ZVCoord(1e10, -1e10, 7));

    ZVCoord inf;
    inf.x(kInf), inf.y(-kInf);
    inf.OnCleanObject(report);
    // Infinity is treated like NaN and becomes 0, not 1e8.
    EXPECT_EQ(inf, ZVCoord(0, 0, 0));
    // None of the three repairs writes to the report.
    EXPECT_TRUE(report.empty());
}

TEST(ZVCoord2D, SnapsOnlyOnConstructionAndNewValues) {
    const ZVCoord2D p(1e-16, 2);
    EXPECT_EQ(p.x(), 0.0);

    ZVCoord2D q(1, 1);
    q -= ZVCoord2D(1 - 2e-16, 1);  // in place: not snapped
    // The same subtraction gives exactly 0 for ZVCoord; here the 2^-52 stays.
    EXPECT_NE(q.x(), 0.0);
    EXPECT_EQ((ZVCoord2D(1, 1) - ZVCoord2D(1 - 2e-16, 1)).x(), 0.0);  // new value: snapped

    ZVCoord2D r(1, 2);
    r /= 0.0;
    EXPECT_EQ(r.x(), 1.0);
    EXPECT_EQ(r[1], 2.0);
    EXPECT_EQ(r[7], 1.0);
}

TEST(ZVCoord2D, EqualityAsThreeDimensionalPointsInXY) {
    EXPECT_TRUE(ZVCoord2D(1, 2) == ZVCoord2D(1, 2.0000000000000004));
    EXPECT_FALSE(ZVCoord2D(1, 2) == ZVCoord2D(1, 2.000000000000001));
}

TEST(ZVCoor4D, ArithmeticActsOnXYZAndKeepsTheWeight) {
    const ZVCoor4D def;
    EXPECT_EQ(def.w(), 1.0);
    EXPECT_EQ(def.x(), 0.0);

    const ZVCoor4D sum = ZVCoor4D(1, 2, 3, 4) + ZVCoor4D(10, 20, 30, 40);
    EXPECT_EQ(sum.x(), 11.0);
    EXPECT_EQ(sum.z(), 33.0);
    // The weight is that of the left operand, not the sum of 44.
    EXPECT_EQ(sum.w(), 4.0);

    const ZVCoor4D twice = ZVCoor4D(1, 2, 3, 4) * 2;
    EXPECT_EQ(twice.y(), 4.0);
    EXPECT_EQ(twice.w(), 4.0);

    ZVCoor4D p(1e-17, 2, 3, 4);  // never snapped
    EXPECT_EQ(p.x(), 1e-17);
    // The divisor is near zero and is skipped; dividing would turn y into 5e15.
    p /= 4e-16;
    EXPECT_EQ(p.y(), 2.0);
    EXPECT_EQ(p[3], 4.0);
    EXPECT_EQ(p[7], 1e-17);

    ZVCoord xyz;
    double w = 0;
    p.GetValues(xyz, w);
    EXPECT_EQ(xyz.x(), 1e-17);
    EXPECT_EQ(w, 4.0);
}
