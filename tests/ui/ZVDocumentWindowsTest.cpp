// The documents' side of the main window: its close offers changed design files for saving, and the
// prompts open the program's file dialog with their filters as its name filters.
#include "ZVFrameFixture.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "entities/document/ZVPartDoc.h"
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/dialogs/ZVPartRefDlgs.h"
#include "ui/ZVDocumentWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the prompts of the main window with nobody at the screen. Message boxes take answers queued
// in host.boxes before the call that raises them. Modal dialogs are answered by a zero-delay timer
// armed before the blocking call: it fires in the dialog's own event loop, copies what the dialog
// shows into locals of the test, and ends it. The checks then compare those locals with the call's
// result and outputs.
class ZVDocumentWindowsTest : public ZVFrameFixture {};

TEST_F(ZVDocumentWindowsTest, ClosingTheWindowOffersChangedFilesAndCancelKeepsItOpen) {
    auto frame = MakeFrame();
    ZVDFDocTemplate docs;
    frame->Core().SetDesignFiles(&docs);
    auto made = docs.OpenDesignFile({}, {}, true);
    ASSERT_TRUE(made.ok());
    (*made)->GetOpenParts()[0]->SetModifiedFlag(true);
    frame->show();

    // Queued first, because close() asks and takes its answer before it returns.
    host.boxes.QueueAnswer(ZVID::Cancel);
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_EQ(host.boxes.Shown()[0].text, "Save changes to Untitled?");

    host.boxes.QueueAnswer(ZVID::No);
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE((*made)->IsModified()) << "the changes were let go";
    // docs is declared after frame and so destroyed before it; detaching it here keeps the frame
    // from holding a pointer to a dead object.
    frame->Core().SetDesignFiles(nullptr);
}

TEST(ZVDocumentWindows, PromptFiltersBecomeTheDialogsNameFilters) {
    // The input is description|patterns pairs ended by "||". Patterns already in a description are
    // not doubled: the first pair gives one "(*.zvd *.zvt)", with spaces for semicolons, while the
    // bare "Design files" gains "(*.zvd)". The closing bars add no empty entry.
    EXPECT_EQ(ZVDocumentWindows::QtNameFilters("Design files and part templates (*.zvd;*.zvt)|*.zvd;*.zvt|"
                                               "Design files|*.zvd|All files (*.*)|*.*||"),
              "Design files and part templates (*.zvd *.zvt);;Design files (*.zvd);;All files (*.*)");
    EXPECT_EQ(ZVDocumentWindows::QtNameFilters(""), "");
}

TEST_F(ZVDocumentWindowsTest, FilePromptsOpenTheProgramsFileDialogWithPreviewsWhereDesignFilesOpen) {
    struct Seen {
        bool shown = false, preview = false;
        QString title, folder, name;
    };
    // Looks at the dialog the prompt shows, then cancels it.
    const auto prompt = [](const ZVFilePromptRequest& request) {
        Seen seen;
        // Capturing seen by reference holds because PromptWithDialog blocks until the dialog is
        // rejected. If no such dialog is active, shown stays false and the caller's ASSERT reports
        // it.
        QTimer::singleShot(0, [&seen] {
            auto* dlg = qobject_cast<ZVFileDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            seen = {true, bool(dlg->previewFunction), dlg->windowTitle(), dlg->directory().absolutePath(),
                    dlg->FileNameEdit()->text()};
            dlg->reject();
        });
        std::string chosen;
        EXPECT_FALSE(ZVDocumentWindows::PromptWithDialog(request, chosen));
        return seen;
    };
    ZVFilePromptRequest request;
    request.open = true;
    request.title = "Open";
    request.filter = "Design files (*.zvd)|*.zvd|All files (*.*)|*.*||";
    request.defaultExtension = ".zvd";
    request.folder = dir.Path().string();
    Seen seen = prompt(request);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.preview) << "design files being opened show their stored pictures";
    EXPECT_EQ(seen.title, "Open");
    EXPECT_EQ(seen.folder, QString::fromStdString(dir.Path().string()));

    // Filter and folder carry over from the first request, so they cannot account for the
    // preview's absence.
    request.open = false;
    request.fileName = "bracket.zvd";
    seen = prompt(request);
    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(seen.preview);
    EXPECT_EQ(seen.name, "bracket.zvd");
}

TEST_F(ZVDocumentWindowsTest, TheLoadFailedQuestionGivesTheNewPathOnlyWhenTheUserRetries) {
    struct Case {
        const char* button;  // pressed after typing the new path and ticking "keep relative"
        int answer;
        std::string newPath;
        bool relative;
    };
    const std::string given = dir.Path().string() + "/moved.zvd#P";
    // All three cases type the same path and tick the box, so only the button differs: "1" hands
    // both back, while "5" and "3" leave the caller's values alone.
    for (const Case& c : {Case{"1", ZVLoadFailedDlg::kRetry, given, true},
                          Case{"5", ZVLoadFailedDlg::kIgnore, "unchanged", false},
                          Case{"3", ZVLoadFailedDlg::kAbort, "unchanged", false}}) {
        SCOPED_TRACE(c.button);
        bool shown = false;
        QString offered;
        QTimer::singleShot(0, [&] {
            auto* dlg = dynamic_cast<ZVLoadFailedDlg*>(QApplication::activeModalWidget());
            if (!dlg) return;
            shown = true;
            offered = dlg->PathField()->text();
            dlg->PathField()->setText(QString::fromStdString(given));
            dlg->findChild<QCheckBox*>(QString::number(ZVLoadFailedDlg::kKeepRelativeId))->setChecked(true);
            dlg->findChild<QPushButton*>(c.button)->click();
        });
        // Differs from both the offered and the typed path, so an output that was never written
        // can be told apart.
        std::string newPath = "unchanged";
        bool relative = false;
        EXPECT_EQ(ZVDocumentWindows::AskLoadFailedWithDialog("gone/a.zvd#P", true, newPath, relative), c.answer);
        EXPECT_TRUE(shown);
        EXPECT_EQ(offered, "gone/a.zvd#P");
        EXPECT_EQ(newPath, c.newPath);
        EXPECT_EQ(relative, c.relative);
    }
}

}  // namespace
