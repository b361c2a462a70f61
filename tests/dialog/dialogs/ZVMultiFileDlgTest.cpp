// The multiple-file chooser: the wildcards of a filter, the expansion of folders, sub-folders and
// ";" lists into files, and the dialog with its file list's file dialog.
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/controls/ZVListBoxEditor.h"
#include "dialog/controls/ZVListBoxFileEditor.h"
#include "dialog/dialogs/ZVMultiFileDlg.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

TEST(MultiFilePatterns, EverySecondFieldOfTheFilterIsAWildcardAndStarDotStarIsDropped) {
    struct Case {
        const char* what;
        const char* filter;
        Strings want;
    };
    // A filter is a row of description and pattern pairs parted by "|". In the first case fields
    // two and four are "*.zvd" and "*.*", and dropping the latter leaves one pattern. A filter for
    // all files thus ends with no pattern, which makes Expand return folders instead of searching
    // them.
    const Case cases[] = {
        {"one type and all files", "Design files (*.zvd)|*.zvd|All files (*.*)|*.*||", {"*.zvd"}},
        {"all files only", "All files (*.*)|*.*||", {}},
        {"two types", "STEP (*.stp)|*.stp|IGES (*.igs)|*.igs||", {"*.stp", "*.igs"}},
        {"a type with two wildcards", "IGES files|*.igs;*.iges||", {"*.igs", "*.iges"}},
        {"a wildcard given twice counts once", "A|*.stp|B|*.stp||", {"*.stp"}},
        {"no filter", "", {}},
        {"a description without a pattern", "Design files", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVMultiFileDlg::FilterPatterns(c.filter), c.want);
    }
}

class MultiFileTest : public ZVHeadlessFixture {
protected:
    MultiFileTest() {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        // "B.STP" is there for matching without regard to case, "c.txt" as a file no pattern here
        // finds in a folder, and the nested folders for the search below the first level.
        for (const char* name : {"parts/a.stp", "parts/B.STP", "parts/c.txt", "parts/sub/d.stp",
                                 "parts/sub/e.igs", "parts/sub/deeper/f.igs", "other/g.stp"})
            ZVScratchFolder::WriteFile(dir / name, "x");
        // A link back up the tree: a search that followed it blindly would never end.
        fs::create_directory_symlink(dir.Path() / "parts", dir.Path() / "parts/sub/loop");
    }
    std::string P(const std::string& name) const { return dir / name; }
};

TEST_F(MultiFileTest, FoldersExpandToTheirMatchingFiles) {
    using R = ZVMultiFileDlg::Result;
    const Strings twoPatterns = {"*.stp", "*.igs"};
    struct Case {
        const char* what;
        Strings folders, files, patterns;
        bool subFolders;
        Strings wantFolders, wantFiles;
    };
    // Capitals sort before small letters, so "B.STP" precedes "a.stp", and a folder's own files
    // come before those of its sub-folders. The patterns apply to folders only: "c.txt" is kept
    // when it is named as a file. Files named directly are not looked up either, since "x.stp" is
    // listed although the fixture never creates it. In the whole-tree case the link back to
    // "parts" must add no second copy of a file.
    const Case cases[] = {
        {"the folder alone, case ignored",
         {P("parts")},
         {},
         {"*.stp"},
         false,
         {},
         {P("parts/B.STP"), P("parts/a.stp")}},
        {"two patterns with sub-folders: every match in the tree, once",
         {P("parts")},
         {},
         twoPatterns,
         true,
         {},
         {P("parts/B.STP"), P("parts/a.stp"), P("parts/sub/d.stp"), P("parts/sub/e.igs"),
          P("parts/sub/deeper/f.igs")}},
        {"no pattern: the folders come back as folders",
         {P("parts"), P("other/")},
         {},
         {},
         true,
         {P("parts"), P("other")},
         {}},
        {"a ';' list gives each of its files",
         {},
         {P("parts/a.stp") + ";" + P("other/g.stp") + ";" + P("x.stp") + ";"},
         twoPatterns,
         false,
         {},
         {P("parts/a.stp"), P("other/g.stp"), P("x.stp")}},
        {"relative entries lie below the start folder",
         {"other"},
         {"parts/c.txt"},
         {"*.stp"},
         false,
         {},
         {P("other/g.stp"), P("parts/c.txt")}},
        {"a file found twice is listed once",
         {P("other")},
         {P("other/g.stp")},
         {"*.stp", "g.*"},
         false,
         {},
         {P("other/g.stp")}},
        {"a missing folder and blank entries add nothing",
         {P("nowhere"), "", "  "},
         {"", ";;"},
         {"*.stp"},
         true,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last argument is the start folder, against which the relative entries "other" and
        // "parts/c.txt" are resolved.
        const R got =
            ZVMultiFileDlg::Expand(c.folders, c.files, c.patterns, c.subFolders, dir.Path().string());
        EXPECT_EQ(got.folders, c.wantFolders);
        EXPECT_EQ(got.files, c.wantFiles);
    }
}

TEST_F(MultiFileTest, TheDialogTakesTheFoldersAndFilesGivenAndLeavesTheWorkingDirectory) {
    const QString before = QDir::currentPath();
    ZVMultiFileDlg dialog(3, nullptr, 7, "Translate", "stp", "STEP files (*.stp)|*.stp|All files (*.*)|*.*||",
                          dir.Path().string());
    EXPECT_EQ(dialog.windowTitle(), "Translate");
    EXPECT_EQ(dialog.FolderEditor()->Title().toStdString(), host.texts->Text(ZVMultiFileDlg::kFolderTitle));
    EXPECT_EQ(dialog.FileEditor()->Title().toStdString(), host.texts->Text(ZVMultiFileDlg::kFileTitle));
    EXPECT_EQ(dialog.Value1(), 3);
    EXPECT_EQ(dialog.Value2(), 7);
    // DoModal does not return until the dialog closes, so the entries are filled in by a timer
    // that fires once its event loop is running.
    QTimer::singleShot(0, [&] {
        dialog.FolderEditor()->SetEntries({"parts", ""});
        dialog.FileEditor()->SetEntries({P("other/g.stp") + ";"});
        dialog.SubFolderBox()->setChecked(true);
        dialog.accept();
    });
    ASSERT_EQ(dialog.DoModal(), ZVMultiFileDlg::IDOK);
    // Files found in the folders come first, then those named directly. "e.igs" and "f.igs" are
    // left out because the filter's one remaining pattern is "*.stp".
    EXPECT_EQ(dialog.FileList(),
              (Strings{P("parts/B.STP"), P("parts/a.stp"), P("parts/sub/d.stp"), P("other/g.stp")}));
    // With a pattern in force folders are turned into files, so none is passed on as a folder.
    EXPECT_TRUE(dialog.FolderList().empty());
    EXPECT_EQ(dialog.subFolders, 1);
    // Relative entries were resolved without changing the process's working directory, which other
    // code shares.
    EXPECT_EQ(QDir::currentPath(), before);

    // The same object is run a second time, to be cancelled.
    QTimer::singleShot(0, [&] { dialog.reject(); });
    EXPECT_EQ(dialog.DoModal(), ZVMultiFileDlg::IDCANCEL);
}

// The file list's Browse opens the program's file dialog in the start folder, for several files,
// and puts every chosen path, each followed by ";", into the entry.
TEST_F(MultiFileTest, BrowseStartsInTheStartFolderAndTakesSeveralFiles) {
    const QString before = QDir::currentPath();
    ZVMultiFileDlg dialog(
        0, [](const std::string&) { return QImage(); }, 0, "Translate", "stp", "STEP files (*.stp)|*.stp||",
        P("parts"));
    dialog.show();
    ASSERT_TRUE(ZVWaitFor([&] { return dialog.isVisible(); }));
    std::string folder, title;
    bool several = false, preview = false;
    // Set up before the click, which blocks while the file dialog is open. The delay gives that
    // dialog time to appear, and the lambda's results go into the variables above to be checked
    // after the click.
    QTimer::singleShot(100, [&] {
        auto* chooser = dynamic_cast<ZVFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        folder = QDir(chooser->directory()).absolutePath().toStdString();
        title = chooser->windowTitle().toStdString();
        several = chooser->fileMode() == QFileDialog::ExistingFiles;
        preview = static_cast<bool>(chooser->previewFunction);
        // Several names are typed as quoted strings with spaces between them. They carry no
        // folder, so they refer to the one the dialog shows.
        chooser->FileNameEdit()->setText("\"a.stp\" \"B.STP\"");
        chooser->accept();
    });
    dialog.FileEditor()->BrowseButton()->click();
    EXPECT_EQ(folder, fs::canonical(P("parts")).string());
    EXPECT_EQ(title, "Translate");
    EXPECT_TRUE(several);
    EXPECT_TRUE(preview);
    const Strings entries = dialog.FileEditor()->Entries();
    // Both files go into a single entry, in the ";" form that Expand takes apart again.
    ASSERT_EQ(entries.size(), 1u);
    const std::string parts = QDir(QString::fromStdString(P("parts"))).absolutePath().toStdString();
    EXPECT_EQ(entries[0], parts + "/a.stp;" + parts + "/B.STP;");
    EXPECT_EQ(QDir::currentPath(), before);

    // Without a start folder the entry's first path is where the dialog starts.
    EXPECT_EQ(ZVListBoxFileEditor().StartPath(QString::fromStdString(entries[0])), parts + "/a.stp");
    dialog.reject();
}

}  // namespace
