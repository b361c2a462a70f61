// The Startup page on the options sheet: with no language stored the first is shown, and OK with
// the second chosen stores it; a relative autoload entry keeps the sheet open.
#include "dialog/controls/ZVListBoxFileEditor.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/options/ZVStartupPage.h"

#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QComboBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ZVStartupPageTest : public ZVHeadlessFixture {
protected:
    ZVStartupPageTest() {
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), root);
        EXPECT_EQ(folders->SetSupportPath(root + "/support"), 0);
        EXPECT_EQ(folders->SetUserDataPath(root + "/data"), 0);
        EXPECT_EQ(folders->RegisterPath("Languages", ZVRegisteredPath::Support, "Languages", "./Lang"), 0);
        host.folders = std::move(folders);
        for (const char* name : {"English", "Deutsch"})
            std::filesystem::create_directories(root + "/support/Lang/" + name);
    }
    const std::string root = dir.Path().string();
};

}  // namespace

TEST_F(ZVStartupPageTest, TheChosenLanguageIsStoredAndARelativeModuleKeepsTheSheetOpen) {
    const int number = ZVStartupPage::Register();
    {
        ZVToolsOptionsSheet sheet;
        sheet.show();
        ZVStartupPage* page = nullptr;
        for (int i = 0; i < sheet.Pages()->count() && !page; ++i)
            if ((page = dynamic_cast<ZVStartupPage*>(sheet.Pages()->widget(i))))
                sheet.Pages()->setCurrentIndex(i);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));
        auto* language = page->findChild<QComboBox*>(QString::number(ZVStartupPageOptions::kLanguage));
        ASSERT_EQ(language->count(), 2);
        EXPECT_EQ(language->currentIndex(), 0);
        language->setCurrentIndex(1);
        auto* autoload =
            page->findChild<ZVListBoxFileEditor*>(QString::number(ZVStartupPageOptions::kAutoload));
        autoload->SetEntries({"tool.zvx"});
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible()) << "a relative module is refused";
        EXPECT_EQ(boxes->Shown().size(), 1u);
        autoload->SetEntries({});
        sheet.accept();
        EXPECT_FALSE(sheet.isVisible());
    }
    ZVToolsOptionsSheet::UnregisterPage(number);
    EXPECT_EQ(ZVWinApp::GetSetting("Startup", "Language", ""), "English");
}
