// On a real display: the progress log over its disabled owner takes a click on Cancel, and the
// three batch dialogs leave screenshots of how they look.
#include "dialog/dialogs/ZVBatchTranslateDlg.h"
#include "dialog/controls/ZVListBoxEditor.h"
#include "dialog/controls/ZVListBoxFileEditor.h"
#include "dialog/dialogs/ZVMultiFileDlg.h"
#include "dialog/controls/ZVProgressDlg.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the progress log and the batch dialogs on a real display and saves a picture of each. The
// progress test runs three files through the log, cancels with the mouse and checks that the owner
// window is locked until the log is closed. The other test fills the file chooser and the format
// choice with sample entries, without running either as a modal dialog.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_batch_window_tests"));

QString Shots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

class BatchDialogsWindowTest : public ZVHeadlessFixture {
protected:
    BatchDialogsWindowTest() {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
    }
};

TEST_F(BatchDialogsWindowTest, TheProgressLogTakesTheUsersCancelOverItsDisabledOwner) {
    // Declared before the progress log so that it outlives it.
    QMainWindow owner;
    owner.resize(800, 600);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    ZVProgressDlg progress("Batch Translation", 150, &owner);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(progress.Window()));
    for (const char* file : {"/parts/bracket", "/parts/flange", "/parts/housing"}) {
        // A false result means that no cancel is pending. Each file makes one start and one end
        // call, and the bar advances once per pair: three files give 3, not 6.
        ASSERT_FALSE(progress.StartAction(std::string(file) + ".dxf"));
        ASSERT_FALSE(progress.EndAction(std::string(file) + ".zvd"));
    }
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_EQ(progress.ProgressBar()->value(), 3);
    QTest::qWait(100);
    EXPECT_TRUE(progress.Window()->grab().save(Shots() + "/progress-log.png"));

    // The click only leaves a mark; the caller learns of it from the next StartAction, which
    // returns true. The owner stays disabled until Close.
    QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(progress.StartAction("/parts/last.dxf"));
    progress.Close();
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(BatchDialogsWindowTest, TheChooserAndTheFormatChoiceShowTheirControls) {
    ZVMultiFileDlg chooser(0, nullptr, 0, "Translate Files", "dxf",
                           "DXF files (*.dxf)|*.dxf|All files (*.*)|*.*||", dir.Path().string());
    chooser.FolderEditor()->SetEntries({"/parts/2024", "/parts/customers"});
    // One history entry can hold several files, each ended by a semicolon.
    chooser.FileEditor()->SetEntries({"/archive/old.dxf;/archive/older.dxf;"});
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    QTest::qWait(100);
    EXPECT_TRUE(chooser.grab().save(Shots() + "/multi-file-chooser.png"));
    chooser.reject();

    ZVBatchTranslateDlg translate;
    // Called by hand because the dialog is shown with show() here; the combos are set only after
    // it.
    ASSERT_TRUE(translate.OnInitDialog());
    translate.ImportCombo()->setCurrentIndex(4);
    translate.ExportCombo()->setCurrentIndex(5);
    translate.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&translate));
    QTest::qWait(100);
    EXPECT_TRUE(translate.OKButton()->isEnabled());
    EXPECT_TRUE(translate.grab().save(Shots() + "/batch-translate.png"));
    translate.reject();
}

}  // namespace
