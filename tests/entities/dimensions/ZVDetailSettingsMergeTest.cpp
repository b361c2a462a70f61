// Collecting the common settings of a selection: what all merged entities agree on keeps their
// value, what they differ on becomes mixed, and what none of them has stays not set.
#include "entities/settings/ZVDetailSettings.h"

#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/text/ZVLdrWit.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ZVDetailSettingsMergeTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        ZVWinApp::s_nDimAssociativity = 2;
    }
    void TearDown() override {
        ZVWinApp::s_nDimAssociativity = 0;
        ZVPartTestFixture::TearDown();
    }
    ZVLinearDim* Linear(const ZVDimAttrib& a, double length) {
        return Add(store().create<ZVLinearDim>(a, ZVMatrix(), zv_string(), 0, 1.0, ZVCoord(1, 1, 0),
                                               ZVRefLine({0, 0, 0}, {length, 0, 0})));
    }
};

TEST_F(ZVDetailSettingsMergeTest, AgreedSettingsKeepTheirValueAndOthersBecomeMixed) {
    ZVDimAttrib a;
    a.font = "DejaVu Sans";
    a.precision = 2;
    a.useDual = true;
    ZVDimAttrib b = a;
    b.font = "Mono";
    b.useDual = false;
    ZVLinearDim* first = Linear(a, 3);
    ZVLinearDim* second = Linear(b, 3);
    ZVDetailSettings collected;
    collected.UnInitialize();
    collected.MergeAttrib(first);
    EXPECT_EQ(collected.GetDimFontName(), "DejaVu Sans");
    EXPECT_EQ(collected.GetUseDualDimension(), TriYes);
    collected.MergeAttrib(second);
    EXPECT_EQ(collected.GetPrimaryLinearPrecision(), 2);
    EXPECT_EQ(collected.GetDimFontName(), ZVDetailSettings::kTextMixed);
    EXPECT_EQ(collected.GetUseDualDimension(), TriMixed);
    EXPECT_EQ(collected.GetActualValue(), 3.0);
    // A linear dimension says nothing about the angular settings.
    EXPECT_EQ(collected.GetPrimaryAngularPrecision(), ZVDetailSettings::kByteNotSet);

    // An angular dimension's precision goes to the angular group; a leader-witness line merges
    // only its component settings.
    ZVDimAttrib angular = a;
    angular.precision = 4;
    collected.MergeAttrib(Add(store().create<ZVAngularDim>(angular, ZVMatrix(), ZVCoord(3, 3, 0),
                                                           ZVRefLine({1, 0, 0}, {5, 0, 0}),
                                                           ZVRefLine({0, 1, 0}, {0, 5, 0}), true)));
    EXPECT_EQ(collected.GetPrimaryAngularPrecision(), 4);
    EXPECT_EQ(collected.GetPrimaryLinearPrecision(), 2);
    ZVTextAttrib t;
    t.arrowStyle = 5;
    ZVLeader leader(g_array<ZVCoord>{{0, 0, 0}, {4, 0, 0}}, ZVArrowhead());
    collected.MergeAttrib(Add(store().create<ZVLdrWit>(nullptr, t, ZVMatrix(), nullptr, leader, true)));
    EXPECT_EQ(collected.GetFirstArrowStyle(), ZVDetailSettings::kByteMixed);
    EXPECT_EQ(collected.GetPrimaryLinearPrecision(), 2);
}

TEST_F(ZVDetailSettingsMergeTest, ARadiusMergesWhetherItIsShortened) {
    ZVDimAttrib a;
    ZVDetailSettings collected;
    collected.UnInitialize();
    collected.MergeAttrib(Add(
        store().create<ZVCircularDim>(a, ZVMatrix(), 0, 1.0, ZVCoord(5, 0, 0), ZVRefArc({0, 0, 0}, 2, 0, 0),
                                      ZVCircularDim::kRadius, ZVCoord(), ZVCoord(), ZVCoord())));
    EXPECT_EQ(collected.GetShortRadial(), TriNo);
    EXPECT_EQ(collected.GetActualValue(), 2.0);
}

}  // namespace
