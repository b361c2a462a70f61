// The Misc page on the options sheet: the sorted check list still writes each switch under its own
// key and default, a typed precision out of range is clamped, and asking silenced warnings again
// takes effect at once, even when the sheet is then cancelled.
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/options/ZVMiscPage.h"

#include "services/ZVLanguageCatalog.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
// Loads the text catalogue before each test, because the labels in the check list are compared
// with strings looked up through ZVWinApp::LoadString.
class ZVMiscPageTest : public ZVHeadlessFixture {
protected:
    void SetUp() override {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
    }
};
using M = ZVMiscOptions;

// Opens the sheet and waits for the page to set itself up. The page belongs to the sheet and is
// valid only as long as this object. It stays null when the front tab is another page, so a test
// must check it before use.
struct OpenSheet {
    ZVToolsOptionsSheet sheet;
    ZVMiscPage* page = nullptr;
    OpenSheet() {
        sheet.show();
        page = dynamic_cast<ZVMiscPage*>(sheet.Pages()->currentWidget());
        // The outcome of the wait is dropped, since a constructor cannot return it; a page that
        // never got ready shows up in the checks that follow.
        if (page) (void)ZVWaitFor([&] { return page->IsInitialised(); });
    }
};
}  // namespace

TEST_F(ZVMiscPageTest, TheSortedListWritesEachSwitchUnderItsOwnKey) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    const int number = ZVMiscPage::Register();
    ASSERT_NE(number, 0);
    {
        OpenSheet open;
        ASSERT_NE(open.page, nullptr);
        // Controls are found by object name, which is their numeric id written as text.
        auto* list = open.page->findChild<QListWidget*>(QString::number(M::kFlags));
        ASSERT_EQ(list->count(), 8);
        // Each item carries its row in Flags() as user data. Were the list unsorted, the first
        // item would carry row 0.
        EXPECT_NE(list->item(0)->data(Qt::UserRole).toInt(), 0) << "the list box sorted the texts";
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            // The position in the list says nothing about the switch; this row leads back to its
            // text, key and default.
            const int row = item->data(Qt::UserRole).toInt();
            EXPECT_EQ(item->text().toStdString(), ZVWinApp::LoadString(M::Flags()[row].text));
            EXPECT_EQ(item->checkState() == Qt::Checked, M::Flags()[row].def) << M::Flags()[row].key;
            if (std::string(M::Flags()[row].key) == "DisableShift") item->setCheckState(Qt::Unchecked);
            if (std::string(M::Flags()[row].key) == "SyncViewLists") item->setCheckState(Qt::Checked);
        }
        // Far above the limit: the value is brought down to 17 and the sheet still closes, instead
        // of staying open over a refused entry.
        open.page->findChild<QLineEdit*>(QString::number(M::kExportPrecision))->setText("1000");
        open.sheet.accept();
        EXPECT_FALSE(open.sheet.isVisible());
    }
    ZVToolsOptionsSheet::UnregisterPage(number);
    // The fallback of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(store.GetInt("Misc", "DisableShift", -1), 0);
    EXPECT_EQ(store.GetInt("Misc", "SyncViewLists", -1), 1);
    // The six switches left alone must leave no entry behind, so a mix-up of rows would show here
    // as a stray key.
    for (const char* untouched : {"DisableAlt", "DisableCtrl", "TranslateChars", "ClassicMode",
                                  "InvertPopupSelection", "MaintainMenuDefaults"})
        EXPECT_FALSE(store.Exists("Misc", untouched)) << untouched;
    EXPECT_EQ(store.GetInt("Misc", "ExportPrecision", -1), 17);
    // The running program's own copy has to follow the stored value, without a restart.
    EXPECT_EQ(ZVWinApp::s_nExportPrecision, 17);
}

TEST_F(ZVMiscPageTest, AskingSilencedWarningsAgainHoldsAfterCancel) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    // One silenced warning, so that the button has something to remove.
    store.PutInt("DontWarn", "OnDelete", 1, 0);
    const int number = ZVMiscPage::Register();
    {
        OpenSheet open;
        ASSERT_NE(open.page, nullptr);
        // The click changes the store directly, which is why the Cancel that follows has nothing
        // to hold back.
        open.page->findChild<QPushButton*>(QString::number(M::kResetWarnings))->click();
        open.sheet.reject();
    }
    ZVToolsOptionsSheet::UnregisterPage(number);
    EXPECT_FALSE(store.Exists("DontWarn", "OnDelete"));
}
