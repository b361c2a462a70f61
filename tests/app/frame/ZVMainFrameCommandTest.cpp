// Commands in the frame: routing order, the preambles with a command waiting in the loop, the
// stacks and the exception frame.
#include "app/frame/ZVCommandTextSource.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "entities/document/ZVController.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
constexpr unsigned kWaiting = 50001;  // a command whose prompt waits
constexpr unsigned kOther = 50002;    // the command the user picks meanwhile

// Two commands that together show what a preamble does: kWaiting sits in a message loop, and
// kOther is picked meanwhile under the preamble given by the test. The order of the log tells
// whether kOther ran inside the wait, after it or not at all.
class Commands : public ZVController {
public:
    Commands(ZVMainFrameCore& f, ZVPreamble otherPreamble, bool destructive = false) : f_(f) {
        OnCommand(kWaiting, [this](unsigned id) {
            f_.RunHandler(id, ZVPreamble::CancelRestart, [this] {
                log.push_back("wait");
                // The loop returns the code of the event that ended it: 12 is an accept and 15 a
                // cancel.
                waitResult = f_.MessageLoop(false, false, false, 0, false);
                log.push_back("waited " + std::to_string(waitResult));
            });
        });
        OnCommand(kOther, [this, otherPreamble, destructive](unsigned id) {
            // The body asks InMessageLoop when it runs, not when it is posted, so " nested"
            // appears only if the waiting command is still on the stack.
            f_.RunHandler(
                id, otherPreamble,
                [this] { log.push_back(std::string("other ran") + (f_.InMessageLoop() ? " nested" : "")); },
                ZVCommandFrame::Full, destructive);
        });
    }
    std::vector<std::string> log;
    int waitResult = -1;

private:
    ZVMainFrameCore& f_;
};

class ZVMainFrameCommand : public ZVHeadlessFixture {
protected:
    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    // The user starts the waiting command from a menu, then the script runs.
    void StartWaitingCommand() {
        // DrainQueue does not come back while the command waits, so whatever is to happen during
        // the wait must be given to WhenWaiting before this is called.
        core.PostCommand(kWaiting, 0);
        core.DrainQueue();
    }
};
}  // namespace

TEST_F(ZVMainFrameCommand, CancelRestartCancelsTheWaitingCommandAndRunsAfterIt) {
    Commands c(core, ZVPreamble::CancelRestart);
    core.AddController(&c);
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(kOther, 0); });
    StartWaitingCommand();
    // No script answers the prompt. The cancel comes from kOther's own preamble, which then lets
    // the command run once the first has unwound, hence without " nested".
    EXPECT_EQ(c.log, (std::vector<std::string>{"wait", "waited 15", "other ran"}));
    // The frame outlives `c`, so the pointer it holds has to be taken back before `c` goes.
    core.RemoveController(&c);
}

TEST_F(ZVMainFrameCommand, PatientRestartWaitsForTheWaitingCommand) {
    Commands c(core, ZVPreamble::PatientRestart);
    core.AddController(&c);
    // Both are posted in one script, the command first, so it is met while the prompt still waits
    // and has to be held back. The 12 shows that the prompt got its answer and was not cancelled.
    frame.WhenWaiting([](ZVMainFrameCore& f) {
        f.PostCommand(kOther, 0);
        f.PostEvent(EvAccept);  // the user then answers the prompt
    });
    StartWaitingCommand();
    EXPECT_EQ(c.log, (std::vector<std::string>{"wait", "waited 12", "other ran"}));
    core.RemoveController(&c);
}

TEST_F(ZVMainFrameCommand, LightCommandsRunInsideTheWaitingCommand) {
    for (ZVPreamble p : {ZVPreamble::Light, ZVPreamble::LockedLight, ZVPreamble::None}) {
        // Built anew for each preamble, with an empty log, and removed again before the next one
        // is added.
        Commands c(core, p);
        core.AddController(&c);
        // Two scripts, because a light command does not end the wait: after it has run, the prompt
        // waits again and only then gets its accept.
        frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(kOther, 0); });
        frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvAccept); });
        StartWaitingCommand();
        EXPECT_EQ(c.log, (std::vector<std::string>{"wait", "other ran nested", "waited 12"}));
        core.RemoveController(&c);
    }
}

TEST_F(ZVMainFrameCommand, LockedLightDoesNothingWhileTheDatabaseIsLocked) {
    Commands c(core, ZVPreamble::LockedLight);
    core.AddController(&c);
    // The lock counts for the whole program, so it is released before the checks, whatever they
    // find.
    ZVWinApp::LockDB();
    core.PostCommand(kOther, 0);
    core.DrainQueue();
    ZVWinApp::UnlockDB();
    EXPECT_TRUE(c.log.empty());
    // An empty queue shows that the command was dropped; had it been put off, it would run after
    // the unlock.
    EXPECT_TRUE(core.Queue().Empty());
    core.RemoveController(&c);
}

TEST_F(ZVMainFrameCommand, RestartCommandsAreDroppedWhileAModalDialogRuns) {
    Commands c(core, ZVPreamble::CancelRestart);
    core.AddController(&c);
    // The frame is only told that a dialog is open. A restart command could not unwind it, so the
    // command is thrown away.
    frame.SetModalCount(1);
    core.PostCommand(kOther, 3);
    core.DrainQueue();
    EXPECT_TRUE(c.log.empty());
    core.RemoveController(&c);
}

// A destructive command (close all) that would run while another command still waits cancels
// that command first: what the waiting command holds is never destroyed under it.
TEST_F(ZVMainFrameCommand, DestructiveCommandCancelsTheWaitingCommandBeforeItRuns) {
    // PatientRestart alone would wait for the user's answer, as in the test above. Nobody answers
    // here, so the 15 comes from the destructive flag, which overrides that patience.
    Commands c(core, ZVPreamble::PatientRestart, true);
    core.AddController(&c);
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(kOther, 0); });
    StartWaitingCommand();
    EXPECT_EQ(c.log, (std::vector<std::string>{"wait", "waited 15", "other ran"}));
    core.RemoveController(&c);
}

TEST_F(ZVMainFrameCommand, ApplicationTargetIsAskedFirst) {
    struct Target : ZVController {
        Target(std::vector<std::string>& log, const char* name) {
            OnCommand(kOther, [&log, name](unsigned) { log.push_back(name); });
        }
    };
    std::vector<std::string> log;
    Target extension(log, "extension");
    core.AddController(&extension);
    // If the second call added another entry, one RemoveController would leave the extension
    // behind, and the last OnCommand below would still find a handler.
    core.AddController(&extension);  // no duplicates
    core.SetMainController(std::make_unique<Target>(log, "application"));
    EXPECT_TRUE(core.OnCommand(kOther, 0));
    core.RemoveController(&extension);
    EXPECT_TRUE(core.OnCommand(kOther, 0));
    core.SetMainController(nullptr);
    EXPECT_FALSE(core.OnCommand(kOther, 0));
    // The extension was registered for the first command too, but the application's controller
    // took it, and a handled command goes no further.
    EXPECT_EQ(log, (std::vector<std::string>{"application", "application"}));
}

namespace {
class Texts : public ZVCommandTextSource {
public:
    std::optional<std::string> ExtensionText(unsigned id) const override {
        // The prompt comes before the line end and the short name after it.
        if (id == 5) return "Draw a line\nLine";
        if (id == 6) return "Just one text";
        return std::nullopt;
    }
    std::optional<std::string> PaletteName(int) const override { return std::nullopt; }
    std::optional<std::string> PaletteButtonText(int, int) const override { return std::nullopt; }
    std::optional<std::string> PaletteItemText(int, int, int) const override { return std::nullopt; }
    std::optional<std::string> MacroText(unsigned) const override { return std::nullopt; }
};
}  // namespace

TEST_F(ZVMainFrameCommand, StatusTextStackKeepsItsBottomEmptyString) {
    Texts texts;
    core.SetCommandTextSource(&texts);
    EXPECT_EQ(core.StatusText(), "");
    // The bar shows the part after the line end. A text without one is shown whole, and an id
    // without a text pushes an empty string, so each push still has its pop.
    core.PushStatusBar(5);
    EXPECT_EQ(core.StatusText(), "Line");
    core.PushStatusBar(6);
    EXPECT_EQ(core.StatusText(), "Just one text");
    core.PushStatusBar(7);
    EXPECT_EQ(core.StatusText(), "");
    // Three pushes and five pops: the two too many must leave the bottom entry in place.
    for (int i = 0; i < 5; ++i) core.PopStatusBar();
    EXPECT_EQ(core.StatusDepth(), 1u);
    EXPECT_EQ(core.StatusText(), "");
    core.SetCommandTextSource(nullptr);
}

TEST_F(ZVMainFrameCommand, HistoryBarKeepsSixteenDistinctCommandsNewestLast) {
    for (unsigned id = 1; id <= 3; ++id) core.PushHistoryBar(id);
    core.PushHistoryBar(3);  // already the newest: unchanged
    EXPECT_EQ(core.HistoryBar(), (std::vector<unsigned>{1, 2, 3}));
    // A command already on the bar is moved, not added a second time.
    core.PushHistoryBar(2);  // from the middle to the end
    EXPECT_EQ(core.HistoryBar(), (std::vector<unsigned>{1, 3, 2}));
    core.PushHistoryBar(43552);  // a toolbar picker never goes on the bar
    // Adds 14 ids, 10 to 23, to the three there, 17 in all. One has to go, and 1 is the oldest
    // since 2 was moved to the end; 3 is then in front.
    for (unsigned id = 10; id < 24; ++id) core.PushHistoryBar(id);
    EXPECT_EQ(core.HistoryBar().size(), 16u);
    EXPECT_EQ(core.HistoryBar().front(), 3u);  // the 17th distinct command dropped the oldest
    EXPECT_EQ(core.HistoryBar().back(), 23u);
}

TEST_F(ZVMainFrameCommand, NoHistoryBarWhenItsLengthIsZeroAndTheDefaultWhenNegative) {
    // The setting is changed before a new frame is built; the fixture's own frame already exists
    // and is not used here.
    ZVWinApp::PutSetting("Misc", "HistoryBarLen", 0, 16);
    ZVHeadlessFrame without;
    without.Core().PushHistoryBar(7);
    EXPECT_FALSE(without.Core().HasHistoryBar());
    EXPECT_TRUE(without.Core().HistoryBar().empty());
    // A negative length is taken as damaged and gives the default, while 0 is a valid wish for no
    // bar.
    ZVWinApp::PutSetting("Misc", "HistoryBarLen", -4, 16);
    ZVHeadlessFrame damaged;
    EXPECT_TRUE(damaged.Core().HasHistoryBar());
}

TEST_F(ZVMainFrameCommand, PopStateRestoresWhatTheNestedCommandChanged) {
    core.SetPrompt("Outer prompt");
    core.SetMenuText("One|Two", 0x803);
    core.SetEditPrompts("X", "", "Z");
    // A full copy of the state, so the comparison after PopState covers every part of it and not
    // just those changed below.
    const ZVMenuState before = frame.Bar().State();
    core.PushState();
    // Touches the prompt, the buttons and an edit field, which a nested command would leave
    // altered if the state were not restored.
    core.SetPrompt("Inner prompt");
    core.ShowButtons(0x7FF | 0x1000);
    core.SetEditValue("12");
    core.PopState();
    EXPECT_EQ(frame.Bar().State(), before);
    core.PopState();  // an empty stack leaves the bar as it is
    EXPECT_EQ(frame.Bar().State(), before);
}

TEST_F(ZVMainFrameCommand, ThrowingHandlersAreReportedAndTheProgramGoesOn) {
    int aborts = 0;
    core.SetSolidsAbort([&](bool) { ++aborts; });
    struct Case {
        const char* what;
        std::function<void()> body;
        std::string text;
    };
    // Only the program's own error type shows its message to the user. Other exceptions, even a
    // thrown int, give the general text 388, so "boom" never appears.
    const Case cases[] = {
        {"ours", [] { throw ZVReportableError("The face could not be offset."); },
         "The face could not be offset."},
        {"anything else", [] { throw std::runtime_error("boom"); }, ZVWinApp::LoadString(388)},
        {"not even an exception", [] { throw 42; }, ZVWinApp::LoadString(388)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each row, so that the count of 1 below means one box for this error.
        boxes->Clear();
        // The exception ends inside RunHandler, which still reports the command as handled. The
        // preamble None lets the body run at once, with no waiting command to consider.
        EXPECT_TRUE(core.RunHandler(kOther, ZVPreamble::None, c.body));
        ++n;
        EXPECT_EQ(aborts, n);
        // The frame is enabled again once for each failure, in case the handler had left it
        // disabled.
        EXPECT_EQ(frame.Enables(), n);
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_EQ(boxes->Shown()[0].text, c.text);
        EXPECT_EQ(core.StatusDepth(), 1u);  // what the handler pushed was popped on the way out
        EXPECT_EQ(frame.Bar().SavedStates(), 0u);
    }
    bool ran = false;
    // After three failures a normal handler must still run, so no state from them blocks the next
    // command.
    EXPECT_TRUE(core.RunHandler(kOther, ZVPreamble::None, [&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST_F(ZVMainFrameCommand, UpdateHandlersDecideMenuItemsAndUnhandledOnesAreDisabled) {
    struct Target : ZVController {
        Target() {
            // kOther has a handler but no update handler, and kWaiting the reverse, so each way to
            // an enabled item is tested on its own.
            OnCommand(kOther, [](unsigned) {});
            OnUpdate(kWaiting, [](ZVCmdUI& ui) { ui.SetCheck(1); });
        }
    } target;
    core.AddController(&target);
    EXPECT_TRUE(core.UpdateCommand(kOther).enabled);  // a handler and no update handler: enabled
    const ZVCmdUI checked = core.UpdateCommand(kWaiting);
    EXPECT_TRUE(checked.enabled);
    EXPECT_EQ(checked.check, 1);
    // Nothing handles or updates this id, so its item is greyed.
    EXPECT_FALSE(core.UpdateCommand(50003).enabled);
    EXPECT_TRUE(core.UpdateCommand(43548).enabled);  // the frame's own bar commands
    core.RemoveController(&target);
}

// A prompt that does not honour a cancel must not keep a destructive command re-posting forever,
// nor let it run under itself: the command gives up.
TEST_F(ZVMainFrameCommand, DestructiveCommandGivesUpOnACommandThatWillNotEnd) {
    Commands c(core, ZVPreamble::CancelRestart, true);
    core.AddController(&c);
    int cancels = 0;
    struct Stubborn : ZVController {
        Stubborn(ZVMainFrameCore& f, int& cancels) {
            // Takes each cancel as a reason to wait again, and ends only when some other event
            // arrives.
            OnCommand(50004, [&f, &cancels](unsigned) {
                while (f.MessageLoop(false, false, false, 0, false) == EvCancel) ++cancels;
            });
        }
    } stubborn(core, cancels);
    core.AddController(&stubborn);
    // In the first wait kOther cancels the prompt again and again without effect until it gives
    // up. The stubborn command then waits once more, and the second script's accept lets it end.
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(kOther, 0); });
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvAccept); });
    core.PostCommand(50004, 0);
    core.DrainQueue();
    // Only a lower bound, so the exact number of tries may change; what counts is that it tries
    // repeatedly and still comes to an end.
    EXPECT_GT(cancels, 20);
    // The command neither ran under the waiting one nor left itself in the queue to run
    // afterwards.
    EXPECT_TRUE(c.log.empty());
    EXPECT_TRUE(core.Queue().Empty());
    core.RemoveController(&stubborn);
    core.RemoveController(&c);
}
