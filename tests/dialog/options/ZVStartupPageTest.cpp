// The Startup page on the options sheet: with no language stored the first is shown, and OK with
// the second chosen stores it; a relative autoload entry keeps the sheet open. The keyboard map
// buttons load a map into use and save it through the file dialog; Cancel keeps the loaded map in
// use and the stored path.
#include "app/frame/ZVShortcutTable.h"
#include "app/frame/ZVWinKeys.h"
#include "dialog/controls/ZVListBoxFileEditor.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/options/ZVStartupPage.h"

#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Opens a real options sheet over a temporary support folder that holds two language folders and
// drives the Startup page through its child controls, found by their numeric ids. Each test
// registers the page before the sheet is built, picks it out of the tabs by type, and ends the
// sheet with accept or reject. File dialogs are answered by a queued helper, because the click
// that opens one does not return until it closes. Registration and the shortcut callbacks are set
// through static functions, so each test undoes what it set after the sheet's scope has closed.
class ZVStartupPageTest : public ZVHeadlessFixture {
protected:
    // The body can use root although it is declared further down, because members are initialised
    // before a constructor's body runs.
    ZVStartupPageTest() {
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), root);
        EXPECT_EQ(folders->SetSupportPath(root + "/support"), 0);
        EXPECT_EQ(folders->SetUserDataPath(root + "/data"), 0);
        // The relative default "./Lang" is taken from the support path, which is why the loop
        // below creates its folders under support/Lang.
        EXPECT_EQ(folders->RegisterPath("Languages", ZVRegisteredPath::Support, "Languages", "./Lang"), 0);
        host.folders = std::move(folders);
        for (const char* name : {"English", "Deutsch"})
            std::filesystem::create_directories(root + "/support/Lang/" + name);
    }
    const std::string root = dir.Path().string();
};

// Answers the program's file dialog, once it is up, with `path`; false when it did not come up.
void AnswerFileDialog(const std::string& path, bool& answered) {
    // The lambda runs inside the modal loop of the dialog, long after this function has returned.
    // So path is copied, while answered is a reference to a variable the caller must keep alive
    // until its click returns.
    QTimer::singleShot(0, [path, &answered] {
        const auto up = [] {
            auto* files = dynamic_cast<ZVFileDialog*>(QApplication::activeModalWidget());
            return files && files->isVisible() ? files : nullptr;
        };
        // Giving up here leaves answered false, which the caller's own expectation then reports.
        if (!ZVWaitFor([&] { return up() != nullptr; })) return;
        QTest::qWait(100);  // its own set-up, on first showing, is done
        ZVFileDialog* files = up();
        files->FileNameEdit()->setText(QString::fromStdString(path));
        files->accept();
        answered = true;
    });
}

}  // namespace

TEST_F(ZVStartupPageTest, TheChosenLanguageIsStoredAndARelativeModuleKeepsTheSheetOpen) {
    // Registration has to come before the sheet is built, and the number is what UnregisterPage
    // needs later.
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
        // Index 1 is English, as the last expectation shows, so Deutsch comes first in the list
        // although its folder was created second.
        language->setCurrentIndex(1);
        auto* autoload =
            page->findChild<ZVListBoxFileEditor*>(QString::number(ZVStartupPageOptions::kAutoload));
        autoload->SetEntries({"tool.zvx"});
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible()) << "a relative module is refused";
        EXPECT_EQ(boxes->Shown().size(), 1u);
        // With the refused entry gone, the second accept goes through, closes the sheet and stores
        // the language.
        autoload->SetEntries({});
        sheet.accept();
        EXPECT_FALSE(sheet.isVisible());
    }
    ZVToolsOptionsSheet::UnregisterPage(number);
    EXPECT_EQ(ZVWinApp::GetSetting("Startup", "Language", ""), "English");
}

TEST_F(ZVStartupPageTest, TheKeymapButtonsLoadAMapIntoUseAndSaveItAndCancelKeepsTheStoredPath) {
    ZVShortcutTable active;
    // This entry has a different key from the map file, so finding 0x09 with 0x46 later proves
    // that the file was loaded.
    active.Entries() = {{ZVWinKeys::kVirtKey, 0x1B, 43550}};
    int changes = 0;
    ZVStartupPageOptions::SetShortcuts([&] { return &active; }, [&] { ++changes; });
    const std::string map = root + "/mine.kbd", copy = root + "/copy.kbd";
    // The temporary stream is destroyed at the end of this statement, so the file is complete on
    // disk before the page reads it. Its first two numbers are the key Find looks up, the third
    // the command it returns.
    std::ofstream(map) << "0x09 0x0046 0xAA12 Ctrl+F find\n";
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
        auto* field = page->findChild<QLineEdit*>(QString::number(ZVStartupPageOptions::kKeymap));
        bool answered = false;
        AnswerFileDialog(map, answered);
        page->findChild<QPushButton*>(QString::number(ZVStartupPage::kLoadKeymap))->click();
        EXPECT_TRUE(answered);
        EXPECT_EQ(field->text().toStdString(), map);
        EXPECT_EQ(active.Find(0x09, 0x46), 0xAA12) << "in use at once";
        EXPECT_EQ(changes, 1);

        answered = false;
        AnswerFileDialog(copy, answered);
        page->findChild<QPushButton*>(QString::number(ZVStartupPage::kSaveKeymapAs))->click();
        EXPECT_TRUE(answered);
        EXPECT_EQ(field->text().toStdString(), copy);
        // A fresh table reads the saved file, so equal entries show that saving and loading lose
        // nothing.
        ZVShortcutTable reread;
        reread.SetFilename(copy);
        ASSERT_TRUE(reread.ReadKeymap());
        EXPECT_EQ(reread.Entries(), active.Entries());
        sheet.reject();
    }
    ZVToolsOptionsSheet::UnregisterPage(number);
    // The callbacks refer to active and changes, locals of this test, and must be gone before
    // those are.
    ZVStartupPageOptions::SetShortcuts(nullptr, nullptr);
    EXPECT_EQ(ZVWinApp::GetSetting("Startup", "Keymap", "<absent>"), "<absent>") << "Cancel stores no path";
    EXPECT_EQ(active.Find(0x09, 0x46), 0xAA12) << "the loaded map stays in use";
    EXPECT_TRUE(boxes->Shown().empty());
}
