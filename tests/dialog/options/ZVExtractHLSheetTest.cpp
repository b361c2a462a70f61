// The hidden-line extraction's sheet: the visible-only command offers no hidden groups, the other all
// five; the hidden pages start with line style 1 set unless a choice is stored; OK with a refused
// resolution stays open, and the options and attributes read back are what the pages hold.
#include "dialog/dialogs/ZVAttrPage.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "dialog/options/CPHLOptionsPage.h"
#include "dialog/options/ZVExtractHLSheet.h"

#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
using ZVExtractHLSheetTest = ZVHeadlessFixture;
using E = ZVHiddenLineExtraction;
}  // namespace

TEST_F(ZVExtractHLSheetTest, TheVisibleOnlySheetHasNoHiddenGroups) {
    struct Case {
        bool hidden;
        int tabs;
    };
    for (const Case c : {Case{false, 4}, Case{true, 6}}) {
        SCOPED_TRACE(c.hidden);
        ZVExtractHLSheet sheet(c.hidden, nullptr);
        EXPECT_EQ(sheet.Pages()->count(), c.tabs);
        EXPECT_EQ(sheet.Page(E::kHidden) != nullptr, c.hidden);
        EXPECT_EQ(sheet.Page(E::kHiddenTangent) != nullptr, c.hidden);
        for (E::Group g : {E::kVisible, E::kExterior, E::kVisibleTangent}) {
            ASSERT_NE(sheet.Page(g), nullptr);
            EXPECT_FALSE(sheet.Page(g)->Values().setStyle);
            EXPECT_FALSE(sheet.Page(g)->Values().fillShown);
        }
        ZVLevel* none = nullptr;
        const auto targets = sheet.Targets(none);
        EXPECT_EQ(targets[E::kVisible].attrib.style, ZVBasicAttrib::kUnset);
        if (c.hidden) {
            EXPECT_EQ(targets[E::kHidden].attrib.style, 2) << "hidden lines start dotted, in line style 2";
            EXPECT_EQ(targets[E::kHiddenTangent].attrib.style, 2);
        }
        EXPECT_EQ(sheet.ExtractionOptions().hidden, c.hidden);
    }
}

TEST_F(ZVExtractHLSheetTest, OKTakesTheOptionsAndARefusedResolutionKeepsTheSheetOpen) {
    ZVExtractHLSheet sheet(true, nullptr);
    sheet.show();
    auto& page = sheet.OptionsPage();
    ASSERT_TRUE(ZVWaitFor([&] { return page.IsInitialised(); }));
    page.findChild<QCheckBox*>(QString::number(ZVExtractHLOptions::kTangent))->click();
    auto* res = page.findChild<QLineEdit*>(QString::number(ZVExtractHLOptions::kCurveRes));
    res->setText("5");
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible());
    res->setText("40");
    sheet.Page(E::kHidden)->Values().setStyle = false;  // the user's choice: the edges' own style
    sheet.accept();
    EXPECT_FALSE(sheet.isVisible());
    const E::Options o = sheet.ExtractionOptions();
    EXPECT_TRUE(o.tangent && o.hidden && o.flatten && !o.precise);
    EXPECT_EQ(o.curveResolution, 40);
    EXPECT_EQ(ZVWinApp::GetSetting("Defaults", "ExtractHLRCurveRes", -1), 40);
    ZVExtractHLSheet again(true, nullptr);
    EXPECT_FALSE(again.Page(E::kHidden)->Values().setStyle) << "the stored choice wins over the default";
    EXPECT_TRUE(again.Page(E::kHiddenTangent)->Values().setStyle);
}
