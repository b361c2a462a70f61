// The hidden-line extraction's options page: the curve resolution follows the method choice, a
// resolution outside 10 to 80 keeps the sheet open and stores nothing, and what OK takes is what the
// next sheet starts from.
#include "dialog/framework/ZVStickySheet.h"
#include "dialog/options/CPHLOptionsPage.h"

#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
using CPHLOptionsPageTest = ZVHeadlessFixture;
using O = ZVExtractHLOptions;

// Controls are found by object name, which here is the control's id written as text. The result is
// null when no child has both that name and the type W, so callers must check it before use.
template <typename W>
W* Find(CPHLOptionsPage& page, const QString& name) {
    return page.findChild<W*>(name);
}
}  // namespace

TEST_F(CPHLOptionsPageTest, TheResolutionFollowsTheMethodAndIsCheckedOnOK) {
    ZVWinApp::PutSetting("Defaults", "ExtractHLRCurveRes", 200, 24);  // stored out of range: the default
    // Round 0 edits the page and applies it. Round 1 builds a new page and sheet, so the values it
    // shows can only come from what round 0 stored.
    for (int round = 0; round < 2; ++round) {
        auto* page = new CPHLOptionsPage;
        ZVStickySheet sheet("Extract", "");
        sheet.AddPage(page, "Options");
        sheet.show();
        // The page's initialisation may not be finished when show() returns, so the controls are
        // looked up and read only after this wait.
        ASSERT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));
        auto* res = Find<QLineEdit>(*page, QString::number(O::kCurveRes));
        auto* label = Find<QLabel>(*page, QString::number(O::kCurveResLabel));
        auto* exact = Find<QRadioButton>(*page, QString::number(O::kMethod));
        // This button's name has a suffix after the number, so it is looked up by a literal string
        // instead of an id constant.
        auto* older = Find<QRadioButton>(*page, QStringLiteral("5147.1"));
        auto* tangent = Find<QCheckBox>(*page, QString::number(O::kTangent));
        ASSERT_TRUE(res && label && exact && older && tangent);
        if (round == 1) {
            // The values the first sheet's OK took.
            EXPECT_EQ(res->text(), "80");
            EXPECT_TRUE(tangent->isChecked());
            EXPECT_TRUE(older->isChecked());
            break;
        }
        EXPECT_EQ(res->text(), "24");
        EXPECT_TRUE(older->isChecked());
        EXPECT_TRUE(res->isEnabled() && label->isEnabled());
        exact->click();
        EXPECT_FALSE(res->isEnabled() || label->isEnabled()) << "the exact method has no resolution";
        older->click();
        EXPECT_TRUE(res->isEnabled() && label->isEnabled());

        // Ticked before the refused attempts, so that a partial store would show: if any attempt
        // saved the other fields before rejecting the resolution, this setting would read true.
        tangent->click();
        // 9 and 81 lie just outside the two limits, and "x" is not a number at all.
        for (const char* refused : {"9", "81", "x"}) {
            res->setText(refused);
            EXPECT_FALSE(ZVPropertyPage::ApplyPages(*sheet.Pages())) << refused;
            EXPECT_FALSE(ZVWinApp::GetSetting("Defaults", "ExtractHLRTangent", false)) << "nothing stored";
        }
        // The upper limit itself is accepted. The -1 fallback in the read below cannot be mistaken
        // for a stored 80.
        res->setText("80");
        EXPECT_TRUE(ZVPropertyPage::ApplyPages(*sheet.Pages()));
        EXPECT_EQ(ZVWinApp::GetSetting("Defaults", "ExtractHLRCurveRes", -1), 80);
        EXPECT_TRUE(ZVWinApp::GetSetting("Defaults", "ExtractHLRTangent", false));
    }
}
