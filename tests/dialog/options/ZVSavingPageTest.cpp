// The Saving page on the options sheet: OK writes the options and the derived values even when
// nothing was changed on it, a time out of range keeps the sheet open, and the fields follow the
// checks and radios.
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/options/ZVSavingPage.h"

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
using ZVSavingPageTest = ZVHeadlessFixture;
using S = ZVSavingOptions;
}  // namespace

TEST_F(ZVSavingPageTest, OKWritesTheDerivedValuesAndATimeOutOfRangeKeepsTheSheetOpen) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    store.PutInt("Saving", "AutoSaveTimer", 15, 0);  // left by an earlier run
    store.PutInt("Saving", "AutoSaveTime", 30, 10);
    const int number = ZVSavingPage::Register();
    ASSERT_NE(number, 0);
    {
        ZVToolsOptionsSheet sheet;
        sheet.show();
        auto* page = dynamic_cast<ZVSavingPage*>(sheet.Pages()->currentWidget());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));
        auto* time = page->findChild<QLineEdit*>(QString::number(S::kAutoSaveTime));
        auto* count = page->findChild<QLineEdit*>(QString::number(S::kAutoSaveCount));
        EXPECT_EQ(time->text(), "30");
        EXPECT_FALSE(time->isEnabled()) << "auto-save is off";
        page->findChild<QCheckBox*>(QString::number(S::kAutoSave))->click();
        EXPECT_TRUE(time->isEnabled());
        EXPECT_FALSE(count->isEnabled()) << "keep one";
        page->findChild<QRadioButton*>(QString::number(S::kAutoSaveCountTyped))->click();
        EXPECT_TRUE(count->isEnabled());

        time->setText("61");
        boxes->Clear();
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_FALSE(boxes->Shown().empty()) << "the range is told";
        EXPECT_EQ(store.GetInt("Saving", "AutoSaveTimer", -1), 15) << "nothing written yet";

        time->setText("30");
        page->findChild<QCheckBox*>(QString::number(S::kAutoSave))->click();  // off again
        sheet.accept();
        EXPECT_FALSE(sheet.isVisible());
    }
    ZVToolsOptionsSheet::UnregisterPage(number);
    EXPECT_FALSE(store.Exists("Saving", "AutoSaveTimer")) << "auto-save off: the timer value is removed";
    EXPECT_EQ(store.GetInt("Saving", "AutoSaveTime", -1), 30) << "the typed time stays";
    EXPECT_EQ(store.GetInt("Saving", "AutoSaveCountOpt", -1), 1);
}
