// The Macro page on the options sheet: the lists show what is stored, and OK stores them without
// the empty lines typed between entries.
#include "dialog/controls/ZVListBoxFileEditor.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/options/ZVMacroPage.h"

#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
using ZVMacroPageTest = ZVHeadlessFixture;
}  // namespace

TEST_F(ZVMacroPageTest, OKStoresTheListsWithoutEmptyLines) {
    // Stored before the sheet exists, so that the page has an entry to show when it sets itself
    // up. PutSetting answers 1 on success.
    ASSERT_EQ(ZVWinApp::PutSetting("Macros", "Startup", std::vector<std::string>{"first.zml"}), 1);
    const int number = ZVMacroPage::Register(nullptr);
    {
        ZVToolsOptionsSheet sheet;
        sheet.show();
        ZVMacroPage* page = nullptr;
        // Looks for the page by type, so the test does not depend on which tab it is.
        for (int i = 0; i < sheet.Pages()->count(); ++i)
            if ((page = dynamic_cast<ZVMacroPage*>(sheet.Pages()->widget(i)))) {
                // The page must be brought to the front first: the wait below is for its set-up,
                // which follows its being shown.
                sheet.Pages()->setCurrentIndex(i);
                break;
            }
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));
        ZVListBoxFileEditor* startup = page->List(ZVMacroOptions::kStartupList);
        EXPECT_EQ(startup->Entries(), std::vector<std::string>{"first.zml"});
        // One list has its empty line in the middle and the other at the start, so dropping them
        // must work at both places and keep the order of the rest.
        startup->SetEntries({"first.zml", "", "second.zml"});
        page->List(ZVMacroOptions::kRootList)->SetEntries({"", "root.zml"});
        sheet.accept();
        EXPECT_FALSE(sheet.isVisible());
    }
    // Runs after the block has destroyed the sheet, so no page is alive when its registration
    // goes.
    ZVToolsOptionsSheet::UnregisterPage(number);
    std::vector<std::string> startup, root;
    ASSERT_EQ(ZVWinApp::GetSetting("Macros", "Startup", startup), 1);
    EXPECT_EQ(startup, (std::vector<std::string>{"first.zml", "second.zml"}));
    ASSERT_EQ(ZVWinApp::GetSetting("Macros", "Root", root), 1);
    EXPECT_EQ(root, std::vector<std::string>{"root.zml"});
}
