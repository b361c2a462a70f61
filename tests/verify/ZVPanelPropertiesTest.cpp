// Panel and length properties of profiles: the panel plan for a width, area, centroid and second
// moments of rectangles and circles against their closed forms, an open profile, and a profile of
// more curves than a fixed map of 15,600 could hold.
#include "verify/ZVPanelProperties.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "platform/objstore/ZVStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using ZVPanelRules::Plan;
using ZVPanelRules::WidthCheck;

TEST(ZVPanelRulesTest, TheWidthGivesWholePanelsAcrossTheProfile) {
    struct Case {
        double profile, entered;
        WidthCheck check;
        int count;
        double width;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {10, 3, WidthCheck::Ok, 4, (10 - 1e-8) / 4},
        {10, 10, WidthCheck::Ok, 2, (10 - 1e-8) / 2},  // the profile's own width: two panels
        {10, 0.5, WidthCheck::Ok, 21, (10 - 1e-8) / 21},
        {1e-9, 1e-8 / 2, WidthCheck::TooSmall, 0, 0},
        {10, 10.5, WidthCheck::TooWide, 0, 0},
        {0, 1, WidthCheck::TooWide, 0, 0},  // a selection without a box: any width is too wide
        {10, nan, WidthCheck::TooSmall, 0, 0},
        {10, -2, WidthCheck::TooSmall, 0, 0},
    };
    for (const Case& c : cases) {
        Plan plan;
        EXPECT_EQ(ZVPanelRules::PlanPanels(c.profile, c.entered, plan), c.check)
            << c.profile << " " << c.entered;
        if (c.check != WidthCheck::Ok) continue;
        EXPECT_EQ(plan.count, c.count);
        EXPECT_DOUBLE_EQ(plan.width, c.width);
    }
}

class ZVPanelPropertiesTest : public ::testing::Test {
protected:
    ZVEntity* Line(ZVCoord a, ZVCoord b) { return store.create<ZVLine>(nullptr, ZVEntityAttrib(), a, b); }
    std::vector<ZVEntity*> Rectangle(ZVCoord low, double w, double h) {
        const ZVCoord a = low, b(low.x() + w, low.y(), 0), c(low.x() + w, low.y() + h, 0),
                      d(low.x(), low.y() + h, 0);
        return {Line(a, b), Line(b, c), Line(c, d), Line(d, a)};
    }
    // The record for `entered` over a profile box (view = world, the top view).
    static ZVPanelProperties Record(ZVCoord low, ZVCoord high, double entered, bool second,
                                    ZVCoord ref = {}) {
        Plan plan;
        EXPECT_EQ(ZVPanelRules::PlanPanels(high.x() - low.x(), entered, plan), WidthCheck::Ok);
        return ZVPanelProperties(low, high, ZVMatrix(), plan.width, ref, second);
    }
    ZVStore store;
};

TEST_F(ZVPanelPropertiesTest, ARectangleHasItsAreaCentroidAndSecondMoments) {
    const std::vector<ZVEntity*> profile = Rectangle({2, 1, 0}, 10, 4);
    const double w = 10 - 1e-8;  // the strips leave 1e-8 of the width out
    ZVPanelProperties first = Record({2, 1, 0}, {12, 5, 0}, 3, false);
    EXPECT_EQ(ZVPanelRules::ComputePanels(profile, first, nullptr), 4);
    EXPECT_NEAR(first.area, 4 * w, 1e-12);
    EXPECT_NEAR(first.sx, 2 + w / 2, 1e-12);
    EXPECT_NEAR(first.sy, 3, 1e-12);

    // About the rectangle's corner (2, 1): Ix = w h³ / 3, Iy = h w³ / 3.
    ZVPanelProperties second = Record({2, 1, 0}, {12, 5, 0}, 3, true, {2, 1, 0});
    EXPECT_EQ(ZVPanelRules::ComputePanels(profile, second, nullptr), 4);
    EXPECT_NEAR(second.ix, w * 64 / 3, 1e-9);
    EXPECT_NEAR(second.iy, 4 * w * w * w / 3, 1e-9);
    EXPECT_NEAR(second.polar, second.ix + second.iy, 1e-9);
    EXPECT_EQ(second.area, 0.0);
}

TEST_F(ZVPanelPropertiesTest, ACircleConvergesAndAnOpenProfileGivesNothing) {
    ZVMatrix at;
    at.Translate(ZVCoord(3, -2, 0));
    std::vector<ZVEntity*> circle = {
        store.create<ZVArc>(nullptr, ZVEntityAttrib(), at, 5.0, 0.0, 2 * ZVMath::PI)};
    ZVPanelProperties r = Record({-2, -7, 0}, {8, 3, 0}, 0.01, false);
    EXPECT_GT(ZVPanelRules::ComputePanels(circle, r, nullptr), 900);
    EXPECT_NEAR(r.area, ZVMath::PI * 25, ZVMath::PI * 25 * 1e-3);
    EXPECT_NEAR(r.sx, 3, 1e-6);
    EXPECT_NEAR(r.sy, -2, 1e-6);

    std::vector<ZVEntity*> open = Rectangle({0, 0, 0}, 10, 4);
    open.erase(open.begin() + 2);  // the top is missing: each strip crosses the profile once
    ZVPanelProperties o = Record({0, 0, 0}, {10, 4, 0}, 3, false);
    EXPECT_EQ(ZVPanelRules::ComputePanels(open, o, nullptr), 0);
}

TEST_F(ZVPanelPropertiesTest, AProfileOfTwentyThousandCurvesIsMeasuredWhole) {
    // A regular polygon of 20,000 sides about the origin, radius 10.
    const int n = 20000;
    std::vector<ZVEntity*> polygon;
    const auto corner = [](int i) {
        const double a = 2 * ZVMath::PI * (i % n) / n;
        return ZVCoord(10 * std::cos(a), 10 * std::sin(a), 0);
    };
    for (int i = 0; i < n; ++i) polygon.push_back(Line(corner(i), corner(i + 1)));
    ZVPanelProperties r = Record({-10, -10, 0}, {10, 10, 0}, 1.0, false);
    EXPECT_EQ(ZVPanelRules::ComputePanels(polygon, r, nullptr), 21);
    // Midpoint strips of a circle: within a few per cent of its area.
    EXPECT_NEAR(r.area, ZVMath::PI * 100, ZVMath::PI * 100 * 0.03);
    EXPECT_NEAR(r.sx, 0, 1e-6);
}

TEST_F(ZVPanelPropertiesTest, CurveLengthsInThePlaneAndInSpaceSkipEntitiesWithoutSegments) {
    std::vector<ZVEntity*> curves = {
        Line({0, 0, 0}, {3, 4, 12}), Line({1, 1, 0}, {1, 3, 0}),
        store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), std::vector<ZVCoord>{{5, 5, 5}}, false, false)};
    ASSERT_EQ(curves[2]->SegmentCount(), 0);
    const ZVMatrix top;
    double plane = -1, space = -1;
    ZVPanelRules::SumCurveLengths(curves, plane, space, &top);
    EXPECT_NEAR(space, 13 + 2, 1e-9);
    EXPECT_NEAR(plane, 5 + 2, 1e-9);
}

}  // namespace
