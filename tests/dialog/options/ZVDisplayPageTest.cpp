// The Display page on the options sheet: the checks and radios enable their fields, a marker size
// out of range is told and keeps the sheet open, and switching the screen size back to the
// screen's own removes the stored physical size.
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/options/ZVDisplayPage.h"

#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
using ZVDisplayPageTest = ZVHeadlessFixture;
using DispOpts = ZVDisplayOptions;
}  // namespace

TEST_F(ZVDisplayPageTest, FieldsFollowTheirSwitchesAndTheScreensOwnSizeRemovesTheTypedOne) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    // Starts with the typed screen size in force: option 1, where the default is 0, together with
    // both stored forms of the size.
    store.PutInt("Misc", "ScreenSizeOpt", 1, 0);
    store.PutString("Misc", "ScreenSizeCM", "physical size=(30.000000, 20.000000)", "", false);
    store.PutDouble("Misc", "ScreenSize", 0.012, 1.0 / 72.0);
    const int number = ZVDisplayPage::Register();
    ASSERT_NE(number, 0);
    {
        ZVToolsOptionsSheet sheet;
        sheet.show();
        auto* page = dynamic_cast<ZVDisplayPage*>(sheet.Pages()->currentWidget());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));
        // Fields are found by their control number as object name. A wrong number gives null,
        // which the checks below would dereference.
        const auto edit = [&](int id) { return page->findChild<QLineEdit*>(QString::number(id)); };
        EXPECT_TRUE(edit(DispOpts::kScreenWidth)->isEnabled());
        EXPECT_FALSE(edit(DispOpts::kCursorSize)->isEnabled());
        page->findChild<QCheckBox*>(QString::number(DispOpts::kCustomCursor))->click();
        EXPECT_TRUE(edit(DispOpts::kCursorSize)->isEnabled());
        // This changes only the controls. The three stored screen size keys must survive until an
        // OK succeeds.
        page->findChild<QRadioButton*>(QString::number(DispOpts::kScreenSizeDefault))->click();
        EXPECT_FALSE(edit(DispOpts::kScreenWidth)->isEnabled());

        edit(DispOpts::kMarkerSize)->setText("1e11");
        // Emptied first, so that the count below holds just the messages raised by this OK.
        boxes->Clear();
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(boxes->Shown().size(), 1u) << "the range is told";
        // The refused marker size holds back the whole page: the screen size switch, valid in
        // itself, is not written either.
        EXPECT_TRUE(store.Exists("Misc", "ScreenSizeCM")) << "nothing written yet";
        // A value within the range lets the same sheet close on the second OK, with the earlier
        // clicks still in place.
        edit(DispOpts::kMarkerSize)->setText("0.06");
        sheet.accept();
        EXPECT_FALSE(sheet.isVisible());
    }
    ZVToolsOptionsSheet::UnregisterPage(number);
    // Going back to the screen's own size clears both stored sizes, and the option itself returns
    // to its default of 0, so its key goes as well.
    EXPECT_FALSE(store.Exists("Misc", "ScreenSizeCM"));
    EXPECT_FALSE(store.Exists("Misc", "ScreenSize"));
    EXPECT_FALSE(store.Exists("Misc", "ScreenSizeOpt"));
    // The fallback of -1 is a value the page would not store, so a missing key cannot pass for a
    // written one.
    EXPECT_EQ(store.GetInt("Misc", "CustomCursor", -1), 1);
    EXPECT_DOUBLE_EQ(store.GetDouble("Misc", "MarkerSize", 0.0), 0.06);
}
