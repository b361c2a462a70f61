// Collecting the common settings of a selection: what all merged entities agree on keeps their
// value, what they differ on becomes mixed, and what none of them has stays not set.
#include "entities/settings/ZVDetailSettings.h"

#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVNote.h"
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

namespace {

// Heights that differ leave the mixed marker, however many agree afterwards; a text copies its note
// settings and component attributes and leaves every dimension setting not set; differing prefixes
// give the mixed entry.
TEST_F(ZVDetailSettingsMergeTest, TheMarkersOfDifferingHeightsTextsAndPrefixes) {
    ZVDimAttrib a;
    a.height = 0.125;
    ZVDimAttrib b = a;
    b.height = 0.25;
    ZVLinearDim* first = Linear(a, 1);
    ZVLinearDim* second = Linear(b, 1);
    ZVLinearDim* third = Linear(a, 1);
    (void)first->SetAffixes("|DIA", nullptr);
    ZVDetailSettings collected;
    collected.UnInitialize();
    for (ZVLinearDim* d : {first, second, third}) collected.MergeAttrib(d);
    EXPECT_EQ(collected.GetDimCharHeight(), ZVDetailSettings::kRealMixed);
    std::string prefix;
    collected.GetPrefix(prefix);
    EXPECT_EQ(prefix, ZVDetailSettings::kTextMixed);

    ZVNoteAttrib n;
    n.font = "Mono";
    n.height = 3;
    n.witness.colour = 12;
    ZVDetailSettings text;
    text.UnInitialize();
    auto* note = Add(store().create<ZVNote>(nullptr, n, ZVMatrix(), zv_string("x"), nullptr, nullptr));
    text.MergeAttrib(note);
    EXPECT_EQ(text.GetNoteFontName(), "Mono");
    EXPECT_EQ(text.GetNoteCharHeight(), 3.0);
    std::uint8_t pen = 0, colour = 0;
    text.GetWitnessAttributes(pen, colour);
    EXPECT_EQ(colour, 12);
    EXPECT_EQ(text.GetDimCharHeight(), ZVDetailSettings::kRealNotSet);
    EXPECT_EQ(text.GetPrimaryLinearPrecision(), ZVDetailSettings::kByteNotSet);
}

// A working record from one attribute set: its value format goes to the group asked for, the
// value type to the supplied-value and user-text flags; the note settings come from a text set.
TEST_F(ZVDetailSettingsMergeTest, AWorkingRecordFromOneAttributeSet) {
    ZVDimAttrib a;
    a.precision = 5;
    a.units = 1;
    a.valueType = 1;
    a.font = "Dim";
    ZVDetailSettings linear;
    linear.SetDimAttrib(a, true);
    EXPECT_EQ(linear.GetPrimaryLinearPrecision(), 5);
    EXPECT_EQ(linear.GetPrimaryUnits(), 1);
    EXPECT_EQ(linear.GetUserText(), TriYes);
    EXPECT_EQ(linear.GetEditValue(), TriNo);
    EXPECT_EQ(linear.GetDimFontName(), "Dim");
    ZVDetailSettings angular;
    const std::uint8_t before = angular.GetPrimaryLinearPrecision();
    a.units = 6;
    angular.SetDimAttrib(a, false);
    EXPECT_EQ(angular.GetPrimaryAngularPrecision(), 5);
    EXPECT_EQ(angular.GetAngularUnits(), 6);
    EXPECT_EQ(angular.GetPrimaryLinearPrecision(), before);
    ZVTextAttrib t;
    t.font = "Note";
    t.height = 0.75;
    angular.SetTextAttrib(t);
    EXPECT_EQ(angular.GetNoteFontName(), "Note");
    EXPECT_EQ(angular.GetNoteCharHeight(), 0.75);
    EXPECT_EQ(angular.GetDimFontName(), "Dim");
}

}  // namespace
