// The rendered-pictures page on the options sheet: the solid level radios enable their fields and
// move the focus there, leaving the typed level field with a text that names no level tells the
// user and puts the previous text back, and a resolution out of range keeps the sheet open.
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/options/GmShellPage.h"

#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
using GmShellPageTest = ZVHeadlessFixture;
using R = ZVRenderedOptions;
}  // namespace

TEST_F(GmShellPageTest, TheLevelFieldsFollowTheChoiceAndABadLevelTextReturnsThePrevious) {
    const int number = GmShellPage::Register();
    ASSERT_NE(number, 0);
    {
        ZVToolsOptionsSheet sheet;
        sheet.show();
        auto* page = dynamic_cast<GmShellPage*>(sheet.Pages()->currentWidget());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));
        const auto edit = [&](int id) { return page->findChild<QLineEdit*>(QString::number(id)); };
        EXPECT_FALSE(edit(R::kOffsetLevel)->isEnabled());
        EXPECT_FALSE(edit(R::kKeyinLevel)->isEnabled());
        page->findChild<QRadioButton*>(QStringLiteral("5256"))->click();
        EXPECT_TRUE(edit(R::kKeyinLevel)->isEnabled());
        EXPECT_FALSE(edit(R::kOffsetLevel)->isEnabled());

        edit(R::kKeyinLevel)->setText("abc");
        EXPECT_FALSE(page->CheckKeyinLevel());
        EXPECT_EQ(edit(R::kKeyinLevel)->text(), "1") << "the previous text returns";
        EXPECT_EQ(boxes->Shown().size(), 1u);
        edit(R::kKeyinLevel)->setText("");
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible()) << "OK straight from the field checks it too";
        EXPECT_EQ(boxes->Shown().size(), 2u);
        EXPECT_EQ(edit(R::kKeyinLevel)->text(), "1");
        edit(R::kKeyinLevel)->setText(" 3abc");
        EXPECT_TRUE(page->CheckKeyinLevel());
        EXPECT_EQ(edit(R::kKeyinLevel)->text(), " 3abc") << "kept as typed";

        edit(R::kPolyVert)->setText("9");
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible()) << "9 vertices are refused";
        edit(R::kPolyVert)->setText("8");
        sheet.accept();
        EXPECT_FALSE(sheet.isVisible());
    }
    ZVToolsOptionsSheet::UnregisterPage(number);
    ZVSettingsStore& store = *ZVWinApp::Settings();
    EXPECT_EQ(store.GetInt("GmShell", "GMSolidLevel", -1), 3);
    EXPECT_EQ(store.GetString("GmShell", "GMKeyinLevel", ""), " 3abc");
    EXPECT_EQ(store.GetInt("GmShell", "PolyVert", -1), 8);
}
