// The rendered-pictures options without their page: the level fields offered by the solid level
// choice, the typed level checked by its leading number (the previous text kept and the user told
// otherwise), and resolutions out of range refused with nothing stored.
#include "app/frame/ZVRenderedOptions.h"

#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

namespace {
using ZVRenderedOptionsTest = ZVHeadlessFixture;
using R = ZVRenderedOptions;
}  // namespace

TEST_F(ZVRenderedOptionsTest, TheSolidLevelChoiceOffersItsField) {
    R m;
    m.Load();
    EXPECT_EQ(m.solidLevel, 2);
    EXPECT_FALSE(m.IsEnabled(R::kOffsetLevel));
    EXPECT_FALSE(m.IsEnabled(R::kKeyinLevel));
    m.solidLevel = 1;
    EXPECT_TRUE(m.IsEnabled(R::kOffsetLevel));
    EXPECT_FALSE(m.IsEnabled(R::kKeyinLevel));
    m.solidLevel = 3;
    EXPECT_TRUE(m.IsEnabled(R::kKeyinLevel));
}

TEST_F(ZVRenderedOptionsTest, ATypedLevelIsCheckedByItsLeadingNumber) {
    struct Case {
        const char* text;
        bool taken;
    };
    for (const Case& c : {Case{" 3abc", true}, Case{"2.1", true}, Case{"7, 9", true}, Case{"abc", false},
                          Case{"", false}, Case{"   ", false}, Case{"-1", false}}) {
        SCOPED_TRACE(c.text);
        R m;
        m.Load();
        boxes->Clear();
        EXPECT_EQ(m.TakeKeyinLevel(c.text), c.taken);
        EXPECT_EQ(m.keyinLevel, c.taken ? std::string(c.text) : "1")
            << "a refused text leaves the previous one";
        EXPECT_EQ(boxes->Shown().size(), c.taken ? 0u : 1u);
    }
}

TEST_F(ZVRenderedOptionsTest, ResolutionsOutOfRangeAreRefused) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    struct Case {
        int curveSeg, polyVert;
        bool ok;
    };
    for (const Case& c : {Case{3, 3, false}, Case{10, 9, false}, Case{4, 8, true}}) {
        R m;
        m.Load();
        m.curveSeg = c.curveSeg;
        m.polyVert = c.polyVert;
        m.checks[1] = true;
        EXPECT_EQ(m.Apply(), c.ok) << c.curveSeg << " " << c.polyVert;
        EXPECT_EQ(store.Exists("GmShell", "MaskColor"), c.ok);
    }
    EXPECT_EQ(store.GetInt("GmShell", "CurveSeg", -1), 4);
    EXPECT_EQ(store.GetInt("GmShell", "PolyVert", -1), 8);
}
