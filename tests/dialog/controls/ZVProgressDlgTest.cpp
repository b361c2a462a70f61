// The progress and log dialog: how its bar follows the steps, the window it keeps up (or does not
// make), cancelling, ending, the log and its place on the screen.
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/framework/ZVMessageBox.h"
#include "dialog/controls/ZVProgressDlg.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Move = ZVProgressDlg::Stepper::Move;

// Gives a test a visible owner window, the message texts and a way to queue user actions. The
// dialog's logging calls and Done process events on the test's own thread, so a click has to be
// queued before the call that is to receive it.
class ProgressDlgTest : public ZVHeadlessFixture {
protected:
    ProgressDlgTest() {
        // The log takes some lines by number from this catalogue, such as 208. EXPECT is used
        // because ASSERT returns from the function, which a constructor does not allow.
        host.texts = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        owner.resize(600, 400);
        owner.show();
    }
    // Runs `action` once an event loop gets to it, `ms` milliseconds from now.
    static void Later(std::function<void()> action, int ms = 0) { QTimer::singleShot(ms, std::move(action)); }

    // Belongs to the fixture and so outlives the dialogs in the test bodies, which enable it again
    // when they go.
    QWidget owner;
};

TEST(ProgressStepper, TheBarMovesInAboutAHundredIncrementsHoweverLongTheRun) {
    struct Case {
        const char* what;
        int steps;
        std::vector<Move> firstMoves;
    };
    // The expected moves fit a granularity of the step count divided by 100 in whole numbers: 250
    // gives 2, a move at every second step; 150 gives 1, a single step each time; 40 gives 0, and
    // the position is set at each step.
    const Case cases[] = {
        {"250 steps: set at every second step",
         250,
         {Move::None, Move::SetPos, Move::None, Move::SetPos, Move::None, Move::SetPos}},
        {"150 steps: stepped once at every step",
         150,
         {Move::StepIt, Move::StepIt, Move::StepIt, Move::StepIt, Move::StepIt, Move::StepIt}},
        {"40 steps: set at every step",
         40,
         {Move::SetPos, Move::SetPos, Move::SetPos, Move::SetPos, Move::SetPos, Move::SetPos}},
        {"no steps: the bar never moves", 0, {Move::None, Move::None, Move::None}},
        {"a negative count is none", -5, {Move::None, Move::None}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVProgressDlg::Stepper stepper;
        stepper.SetNumSteps(c.steps);
        std::vector<Move> moves;
        // Advances as often as the case lists moves, so the lists may differ in length.
        for (std::size_t i = 0; i < c.firstMoves.size(); ++i) moves.push_back(stepper.Advance());
        EXPECT_EQ(moves, c.firstMoves);
    }

    // Over a whole run of 250 the bar is updated 125 times and ends at the last step.
    ZVProgressDlg::Stepper stepper;
    stepper.SetNumSteps(250);
    int updates = 0;
    // Each comparison adds 0 or 1. With a move at every second step, 250 steps give 125, and the
    // last one falls on step 250 itself.
    for (int i = 0; i < 250; ++i) updates += stepper.Advance() != Move::None;
    EXPECT_EQ(updates, 125);
    EXPECT_EQ(stepper.Position(), 250);
    // Restarting begins again at 0.
    stepper.SetNumSteps(10);
    // The same stepper is used again after a full run, so a position of 250 left over would show
    // here.
    EXPECT_EQ(stepper.Position(), 0);
    EXPECT_EQ(stepper.Granularity(), 0);
}

TEST_F(ProgressDlgTest, WithoutAWindowEveryCallDoesNothing) {
    struct Case {
        const char* what;
        bool show;
        bool suppress;
    };
    for (const Case& c :
         {Case{"the caller asked for none", false, false}, Case{"errors are suppressed", true, true}}) {
        SCOPED_TRACE(c.what);
        // Holds the suppression in the second case alone. Being declared before the dialog, it is
        // still in force when the dialog is destroyed.
        std::optional<ZVSuppressErrors> quiet;
        if (c.suppress) quiet.emplace();
        ZVProgressDlg progress("Run", 10, &owner, c.show);
        EXPECT_FALSE(progress.IsShown());
        EXPECT_EQ(progress.Window(), nullptr);
        // An owner disabled without a window to close would stay locked for the user.
        EXPECT_TRUE(owner.isEnabled());
        EXPECT_FALSE(progress.StartAction("a.dxf"));
        EXPECT_FALSE(progress.EndAction("done"));
        EXPECT_FALSE(progress.AddLine("line"));
        EXPECT_FALSE(progress.AddLine(208u));
        EXPECT_FALSE(progress.Step());
        EXPECT_FALSE(progress.Set(4));
        // Nothing is queued to press Close here, so a Done that waited for the user would hang the
        // test.
        EXPECT_EQ(progress.Done("finished"), 0) << "Done returns at once";
        EXPECT_EQ(progress.LogText(), "");
    }
}

TEST_F(ProgressDlgTest, TheRunLogsItsActionsAndDisablesTheOwnerUntilClose) {
    {
        ZVProgressDlg progress("Translate", 250, &owner);
        ASSERT_TRUE(progress.IsShown());
        EXPECT_TRUE(progress.Window()->isVisible());
        EXPECT_EQ(progress.Window()->windowTitle(), "Translate");
        EXPECT_FALSE(owner.isEnabled()) << "the owner waits while the run goes on";
        // Disabling a widget in Qt reaches its children too, so the dialog has to end up enabled
        // while its owner is not, or Cancel could not be pressed.
        EXPECT_TRUE(progress.Window()->isEnabled());
        EXPECT_TRUE(progress.CancelButton()->isEnabled());
        EXPECT_FALSE(progress.CloseButton()->isEnabled());
        EXPECT_FALSE(progress.SaveButton()->isEnabled());

        // False means not cancelled. A start and its end share one log line and count as one step
        // together, so two files bring the bar to 2.
        EXPECT_FALSE(progress.StartAction("a.dxf"));
        EXPECT_FALSE(progress.EndAction("a.zvd"));
        EXPECT_FALSE(progress.StartAction("b.dxf"));
        EXPECT_FALSE(progress.EndAction("b.zvd"));
        // Logs the catalogue's cancel text without cancelling anything: the return value stays
        // false, and the bar does not count the line as a step.
        EXPECT_FALSE(progress.AddLine(208u));
        EXPECT_EQ(progress.LogText(), "a.dxf -> a.zvd\nb.dxf -> b.zvd\nThe run was cancelled.\n");
        EXPECT_EQ(progress.LogEdit()->toPlainText().toStdString(), progress.LogText());
        EXPECT_EQ(progress.ProgressBar()->maximum(), 250);
        EXPECT_EQ(progress.ProgressBar()->value(), 2) << "set at the second step";
        EXPECT_FALSE(progress.Step());
        EXPECT_EQ(progress.ProgressBar()->value(), 2) << "the third step waits for the fourth";

        EXPECT_FALSE(progress.Set(7));
        EXPECT_EQ(progress.ProgressBar()->value(), 7);
        EXPECT_FALSE(progress.Set(7)) << "unchanged: nothing happens";
        // Enter would press a default button; the next Step shows that Cancel is not reached that
        // way during the run.
        QTest::keyClick(progress.Window(), Qt::Key_Return);
        EXPECT_FALSE(progress.Step()) << "Enter does not cancel the run";
        progress.Close();
        EXPECT_FALSE(progress.IsShown());
        EXPECT_TRUE(owner.isEnabled());
    }
    {
        // An object that goes without Done or Close gives its owner back too.
        ZVProgressDlg progress("Translate", 5, &owner);
        EXPECT_FALSE(owner.isEnabled());
    }
    EXPECT_TRUE(owner.isEnabled());
}

// The logging calls let pending events through: a Cancel pressed meanwhile is seen by the next call,
// and the run is not cut short by the dialog itself.
TEST_F(ProgressDlgTest, CancelIsSeenByTheNextCallAndDoneLogsIt) {
    ZVProgressDlg progress("Translate", 3, &owner);
    // Merely queued here. The click is delivered inside StartAction, which is why that very call
    // already returns true.
    Later([&] { QTest::mouseClick(progress.CancelButton(), Qt::LeftButton); });
    EXPECT_TRUE(progress.StartAction("a.dxf")) << "the click arrived while the call let events through";
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(progress.CancelButton()->isEnabled());
    EXPECT_TRUE(progress.EndAction("stopped")) << "every later call says so too";

    bool escapeKeptIt = false;
    // Queued before Done because Done returns only after the dialog is closed; all of this runs
    // inside it. The last key press is what lets the test go on.
    Later([&] {
        QTest::keyClick(progress.Window(), Qt::Key_Escape);
        // Lets the effects of the key press happen before the window is looked at; otherwise a
        // pending close would go unnoticed.
        QApplication::processEvents();
        escapeKeptIt = progress.Window() != nullptr && progress.Window()->isVisible();
        EXPECT_TRUE(progress.CloseButton()->isEnabled());
        EXPECT_FALSE(progress.CancelButton()->isEnabled());
        EXPECT_TRUE(progress.SaveButton()->isEnabled());
        EXPECT_FALSE(owner.isEnabled());
        progress.Window()->close();  // the window's own close acts as Cancel: nothing after Done
        QApplication::processEvents();
        EXPECT_TRUE(progress.Window()->isVisible());
        // Enter ends the dialog now that the run is over, unlike during the run, where it has no
        // effect.
        QTest::keyClick(progress.Window(), Qt::Key_Return);  // presses Close
    });
    EXPECT_EQ(progress.Done("1 file done, 0 failed"), 0);
    EXPECT_TRUE(escapeKeptIt) << "Escape after Done does not end the dialog";
    EXPECT_FALSE(progress.IsShown());
    EXPECT_TRUE(owner.isEnabled());
    // For a cancelled run Done puts an empty line and the cancel text before its own message, and
    // adds no line end after it. The log can still be read once the window is gone.
    EXPECT_EQ(progress.LogText(), "a.dxf -> stopped\n\nThe run was cancelled.\n1 file done, 0 failed");
}

TEST_F(ProgressDlgTest, AUsersSelectionStaysAndACaretAtTheEndFollows) {
    ZVProgressDlg progress("Run", 10, &owner);
    (void)progress.AddLine("first line");
    QPlainTextEdit* log = progress.LogEdit();
    QTextCursor caret = log->textCursor();
    // The character count includes the document's final separator, so the last caret position is
    // one less: "first line" and its line end give a count of 12 and a caret at 11.
    EXPECT_EQ(caret.position(), log->document()->characterCount() - 1) << "the caret followed the text";

    // The user selects "first" and the log grows.
    QTextCursor selection(log->document());
    selection.setPosition(0);
    selection.setPosition(5, QTextCursor::KeepAnchor);
    // textCursor() hands out a copy, so a changed cursor takes effect only when it is set back.
    log->setTextCursor(selection);
    (void)progress.AddLine("second line");
    EXPECT_EQ(log->textCursor().selectedText(), "first");

    // Back at the end, the caret follows again.
    caret.movePosition(QTextCursor::End);
    log->setTextCursor(caret);
    (void)progress.AddLine("third line");
    EXPECT_EQ(log->textCursor().position(), log->document()->characterCount() - 1);
    EXPECT_FALSE(log->textCursor().hasSelection());
}

TEST_F(ProgressDlgTest, TheLogSavesWholeAndAFailureIsReported) {
    ZVProgressDlg progress("Run", 10, &owner);
    (void)progress.StartAction("a.dxf");
    (void)progress.EndAction("a.zvd");
    const std::string path = dir / "run.log";
    ASSERT_TRUE(progress.SaveLog(path).ok());
    EXPECT_EQ(ZVScratchFolder::ReadFile(path), "a.dxf -> a.zvd\n");

    // The folder "missing" does not exist and SaveLog does not create it, so the write fails with
    // a message.
    const ZVStatus refused = progress.SaveLog(dir / "missing/run.log");
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error().message.empty());
    // Saving there reports it as an error and the window stays.
    progress.SaveToFile(dir / "missing/run.log");
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, refused.error().message);
    EXPECT_TRUE(progress.IsShown());
    // Emptied so that the later checks for no boxes see nothing from this step.
    boxes->Clear();
    {
        // While a batch run suppresses messages the user still sees it: the box comes up itself.
        ZVSuppressErrors quiet;
        std::string shown;
        // The box runs its own event loop inside SaveToFile, so the timer fires while it is open,
        // reads the text and closes it. If a different window is modal, shown stays empty and the
        // comparison below fails.
        Later(
            [&] {
                auto* box = dynamic_cast<ZVMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr) return;
                shown = box->Text();
                box->accept();
            },
            100);
        progress.SaveToFile(dir / "missing/run.log");
        EXPECT_EQ(shown, refused.error().message);
        EXPECT_TRUE(ZVSuppressErrors::TakeMessages().empty()) << "not swallowed by the suppression";
    }
    EXPECT_TRUE(boxes->Shown().empty());

    // Through the Save button after Done: the file dialog asks (its own folder key), the log goes there.
    std::string asked;
    const std::string chosen = dir / "chosen.log";
    // Three timers play the user while Done waits: Save at once, the file dialog answered after
    // 200 ms, Close after 400. The Save click does not return until the file dialog is accepted,
    // yet the later timers still fire inside that dialog's event loop.
    Later([&] { QTest::mouseClick(progress.SaveButton(), Qt::LeftButton); });
    Later(
        [&] {
            auto* dialog = dynamic_cast<ZVFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            asked = dialog->defaultSuffix().toStdString();
            dialog->FileNameEdit()->setText(QString::fromStdString(chosen));
            dialog->accept();
        },
        200);
    Later([&] { QTest::mouseClick(progress.CloseButton(), Qt::LeftButton); }, 400);
    (void)progress.Done("end");
    EXPECT_EQ(asked, "log");
    // The file holds the closing message as well, since Save is pressed after Done has logged it.
    // The run was not cancelled, so no cancel text comes before it.
    EXPECT_EQ(ZVScratchFolder::ReadFile(chosen), "a.dxf -> a.zvd\nend");
    EXPECT_TRUE(boxes->Shown().empty()) << "a file that could be written is not reported";
}

// A window stored partly beyond the right edge of the screen reopens shifted left, 10 pixels inside
// it; the place is stored again when the window goes.
TEST_F(ProgressDlgTest, TheWindowReopensOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int width = 520, height = 300;
    // On a screen area 1920 wide starting at 0, left is 1819 and the stored right edge 2339. The
    // window should reopen with its right edge at 1910, which puts its left at 1390.
    const int left = area.right() - 100, top = area.top() + 20;
    ZVWinApp::PutSetting("Dialog", "ProgressX1", left, -1);
    ZVWinApp::PutSetting("Dialog", "ProgressY1", top, -1);
    ZVWinApp::PutSetting("Dialog", "ProgressX2", left + width, -1);
    ZVWinApp::PutSetting("Dialog", "ProgressY2", top + height, -1);
    {
        ZVProgressDlg progress("Run", 10, &owner);
        const QRect placed = progress.Window()->geometry();
        EXPECT_EQ(placed.size(), QSize(width, height));
        // QRect::right() is the last pixel inside, one less than left plus width, hence the 1
        // added on both sides.
        EXPECT_EQ(placed.right() + 1, area.right() + 1 - 10);
        EXPECT_EQ(placed.top(), top);
        // Moved and resized while open, so the values read after the scope can come only from the
        // store made when the dialog goes.
        progress.Window()->setGeometry(area.left() + 30, area.top() + 40, 540, 310);
    }
    EXPECT_EQ(ZVWinApp::GetSetting("Dialog", "ProgressX1", -1), area.left() + 30);
    EXPECT_EQ(ZVWinApp::GetSetting("Dialog", "ProgressY1", -1), area.top() + 40);
    // The second corner is stored as left plus width, not as QRect::right(). The default of -1
    // makes an entry that was never written fail the check.
    EXPECT_EQ(ZVWinApp::GetSetting("Dialog", "ProgressX2", -1), area.left() + 30 + 540);
    EXPECT_EQ(ZVWinApp::GetSetting("Dialog", "ProgressY2", -1), area.top() + 40 + 310);
}

}  // namespace
