// The Paths page on the options sheet: a folder typed into a named row and Cancel leave the stored
// value as it was; a new user-data folder shows the relative rows under it at once and a refused
// one puts the cell back; OK keeps the typed folders.
#include "dialog/controls/ZVListBrowseDirEdit.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/options/ZVPathsPage.h"
#include "dialog/trees/ZVPathsTree.h"

#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Gives each test a folder table with a user-data folder and one row, Macro, stored relative to
// it, and registers the page for as long as the test lives. Open and Type drive the sheet as a
// user would.
class ZVPathsPageTest : public ZVHeadlessFixture {
protected:
    ZVPathsPageTest() {
        // The table is handed a plain pointer to the settings, which stay owned by the host.
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), root);
        EXPECT_EQ(folders->SetSupportPath(root + "/support"), 0);
        EXPECT_EQ(folders->SetUserDataPath(root + "/data"), 0);
        // The relative "./Macro" resolves to the data folder's Macro, and moves along when the
        // user-data folder changes.
        EXPECT_EQ(folders->RegisterPath("Macro", ZVRegisteredPath::UserData, "Macros", "./Macro"), 0);
        host.folders = std::move(folders);
        // "moved" has to exist on disk to be accepted as the new folder; "nowhere" is deliberately
        // not created.
        std::filesystem::create_directories(root + "/moved");
        number = ZVPathsPage::Register();
    }
    ~ZVPathsPageTest() override { ZVToolsOptionsSheet::UnregisterPage(number); }

    ZVPathsPage* Open(ZVToolsOptionsSheet& sheet) {
        sheet.show();
        for (int i = 0; i < sheet.Pages()->count(); ++i)
            if (auto* page = dynamic_cast<ZVPathsPage*>(sheet.Pages()->widget(i))) {
                sheet.Pages()->setCurrentIndex(i);
                // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
                // that returns void.
                EXPECT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));
                return page;
            }
        return nullptr;
    }
    // Types `text` into row `row`'s folder and presses `key`.
    static void Type(ZVPathsTree& tree, int row, const QString& text, Qt::Key key) {
        tree.BeginEdit(row);
        // A failure here leaves only this helper; the calling test carries on.
        ASSERT_NE(tree.Editor(), nullptr);
        EXPECT_EQ(tree.Editor()->Edit()->selectedText(), tree.topLevelItem(row)->text(1)) << "all selected";
        tree.Editor()->SetText(text);
        // The key decides the outcome: Return keeps the text, Escape throws it away.
        QTest::keyClick(tree.Editor()->Edit(), key);
    }
    // The marker tells an entry that was never stored from one stored empty.
    static std::string Stored(const char* name) { return ZVWinApp::GetSetting("Paths", name, "<absent>"); }

    // Initialised before the constructor's body runs, which already builds its paths from it.
    const std::string root = dir.Path().string();
    int number = 0;
};

}  // namespace

TEST_F(ZVPathsPageTest, CancelAfterEditsLeavesTheStoredValues) {
    // Read before the sheet opens, as the value that Cancel has to bring back.
    const std::string userData = Stored("UserData");
    {
        ZVToolsOptionsSheet sheet;
        ZVPathsPage* page = Open(sheet);
        ASSERT_NE(page, nullptr);
        ZVPathsTree& tree = *page->Tree();
        // Row 1 is the user-data folder and row 2 is Macro; the calls to Type rely on these
        // positions.
        ASSERT_EQ(tree.topLevelItemCount(), 3);
        Type(tree, 2, "/elsewhere", Qt::Key_Escape);
        EXPECT_EQ(tree.topLevelItem(2)->text(1).toStdString(), root + "/data/Macro") << "Escape discards";
        Type(tree, 2, "/elsewhere", Qt::Key_Return);
        EXPECT_EQ(tree.topLevelItem(2)->text(1), "/elsewhere");

        Type(tree, 1, QString::fromStdString(root + "/moved"), Qt::Key_Return);
        EXPECT_EQ(ZVWinApp::GetUserDataPath(), root + "/moved") << "applied when the cell is left";
        // Blanks are refused, and the cell returns to the last accepted folder, not to the one the
        // sheet opened with.
        Type(tree, 1, "  ", Qt::Key_Return);
        EXPECT_EQ(tree.topLevelItem(1)->text(1).toStdString(), root + "/moved")
            << "refused: the cell goes back";
        // Empties the record of message boxes, so the count of one below belongs to the missing
        // folder alone.
        boxes->Clear();
        Type(tree, 1, QString::fromStdString(root + "/nowhere"), Qt::Key_Return);
        EXPECT_EQ(tree.topLevelItem(1)->text(1).toStdString(), root + "/moved") << "a missing folder goes back";
        EXPECT_EQ(ZVWinApp::GetUserDataPath(), root + "/moved");
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_NE(boxes->Shown()[0].text.find("does not exist"), std::string::npos) << boxes->Shown()[0].text;
        // The new user-data folder is already in force by now, so Cancel has to undo it and not
        // merely skip a write.
        sheet.reject();
    }
    EXPECT_EQ(Stored("UserData"), userData);
    EXPECT_EQ(Stored("Macro"), "<absent>");
    std::string folder;
    ASSERT_EQ(ZVWinApp::GetPath("Macro", folder), 0);
    // Macro resolves under the original data folder again, which shows that the folder table was
    // put back along with the stored value.
    EXPECT_EQ(folder, root + "/data/Macro");
}

TEST_F(ZVPathsPageTest, OKKeepsTheTypedFoldersAndANewUserDataFolderMovesTheRelativeRows) {
    {
        ZVToolsOptionsSheet sheet;
        ZVPathsPage* page = Open(sheet);
        ASSERT_NE(page, nullptr);
        ZVPathsTree& tree = *page->Tree();
        Type(tree, 1, QString::fromStdString(root + "/moved"), Qt::Key_Return);
        EXPECT_EQ(tree.topLevelItem(2)->text(1).toStdString(), root + "/moved/Macro") << "shown before OK";
        // The editor is left open with no key pressed, so accept has to take over its text itself.
        tree.BeginEdit(2);
        tree.Editor()->SetText("/opt/macros");
        sheet.accept();  // ends the edit, keeping it
        EXPECT_FALSE(sheet.isVisible());
    }
    EXPECT_EQ(ZVWinApp::GetUserDataPath(), root + "/moved");
    std::string folder;
    ASSERT_EQ(ZVWinApp::GetPath("Macro", folder), 0);
    // The typed absolute folder replaces the relative one, so it does not follow the user-data
    // folder to "moved".
    EXPECT_EQ(folder, "/opt/macros");
}
