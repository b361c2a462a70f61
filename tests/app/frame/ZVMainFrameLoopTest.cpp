// The frame's input loop driven as a user would: events and commands queued as views, menus and
// the conversation bar queue them, a script standing in for what happens while a prompt waits.
#include "app/commands/ZVCommandChain.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "entities/document/ZVController.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "modeller/display/ZVHiddenLinePool.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
constexpr unsigned kLoopNested = 50000;  // a command whose prompt waits for any event

// A command that prompts once and, like every command frame, passes an escape or a close on to
// the loop outside it.
class NestingController : public ZVController {
public:
    explicit NestingController(ZVMainFrameCore& f) {
        OnCommand(kLoopNested, [this, &f](unsigned) {
            snapInside = f.GetSnapState();
            result = f.MessageLoop(false, false, false, 7, false);
            if (result == EvEscape || result == EvClose) f.PostEvent(result);
            snapAfter = f.GetSnapState();
        });
    }
    int result = -1;
    int snapInside = -1;
    int snapAfter = -1;
};

class ZVMainFrameLoop : public ZVHeadlessFixture {
protected:
    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
};
}  // namespace

TEST_F(ZVMainFrameLoop, KeysOnlyLoopTakesKeysDropsMouseAndEndsOnCancel) {
    core.PostEvent(EvKeyDown);
    EXPECT_EQ(core.MessageLoop(false, false, true, 0, false), EvKeyDown);
    core.PostEvent(EvMouseMove);
    core.PostEvent(EvToggle);
    core.PostEvent(EvCancel);
    EXPECT_EQ(core.MessageLoop(false, false, true, 0, false), EvCancel);
    EXPECT_TRUE(core.Queue().Empty());  // the mouse move and the toggle were dropped, not kept
}

TEST_F(ZVMainFrameLoop, EventsEndTheLoopByTheFlagsGiven) {
    struct Case {
        int code;
        bool mouse, toggle, keys;
        bool ends;
    };
    const Case cases[] = {{EvMenu1, false, false, false, true}, {EvDeactivate, false, false, false, true},
                          {18, false, false, false, true},      {EvMouseMove, true, false, false, true},
                          {EvClick, false, true, true, false},  {EvToggle, false, true, false, true},
                          {EvToggle, true, false, true, false}, {EvKeyPress, false, false, true, true},
                          {EvKeyUp, true, true, false, false},  {EvNotActive, true, true, true, false},
                          {1000, true, true, true, false},      {-3, true, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        core.PostEvent(c.code);
        core.PostEvent(EvAccept);  // ends the loop when the code did not
        EXPECT_EQ(core.MessageLoop(c.mouse, c.toggle, c.keys, 0, false), c.ends ? c.code : EvAccept);
        core.DrainQueue();
    }
}

TEST_F(ZVMainFrameLoop, ReturnWhenIdleReturnsZeroAfterOneIdleCallAndClosesNothing) {
    EXPECT_EQ(core.MessageLoop(true, true, true, 0, true), EvNone);
    EXPECT_EQ(frame.IdleCalls(), 1);
    EXPECT_EQ(frame.Closes(), 0);
    EXPECT_TRUE(core.Queue().Empty());
    EXPECT_FALSE(core.InMessageLoop());
}

TEST_F(ZVMainFrameLoop, CloseWhileTwoCommandsWaitClosesOnceAfterTheOutermostLoop) {
    NestingController nested(core);
    core.AddController(&nested);
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(kLoopNested); });
    int closesWhileNested = -1;
    frame.WhenWaiting([&](ZVMainFrameCore& f) {
        f.OnClose();  // the user closes the main window while two prompts wait
        closesWhileNested = frame.Closes();
    });
    EXPECT_EQ(core.MessageLoop(false, false, false, 0, false), EvClose);
    EXPECT_EQ(nested.result, EvClose);
    EXPECT_EQ(closesWhileNested, 0);
    EXPECT_EQ(frame.Closes(), 0);  // the outermost loop only queued the close
    core.DrainQueue();
    EXPECT_EQ(frame.Closes(), 1);
    core.RemoveController(&nested);
}

TEST_F(ZVMainFrameLoop, LoopFlagAndSnapStateFollowTheNesting) {
    NestingController nested(core);
    core.AddController(&nested);
    bool inLoopWhileWaiting = false;
    frame.WhenWaiting([&](ZVMainFrameCore& f) {
        inLoopWhileWaiting = f.InMessageLoop();
        f.PostCommand(kLoopNested);
    });
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvAccept); });  // ends the inner prompt
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvBackup); });  // ends the outer one
    EXPECT_EQ(core.MessageLoop(false, false, false, 3, false), EvBackup);
    EXPECT_TRUE(inLoopWhileWaiting);
    EXPECT_EQ(nested.snapInside, 3);  // the handler runs in the outer loop
    EXPECT_EQ(nested.result, EvAccept);
    EXPECT_EQ(nested.snapAfter, 3);  // the inner loop's 7 gave way to the outer's again
    EXPECT_FALSE(core.InMessageLoop());
    EXPECT_EQ(core.GetSnapState(), 0);
    core.RemoveController(&nested);
}

TEST_F(ZVMainFrameLoop, AnExceptionLeavingTheLoopRestoresItsState) {
    frame.WhenWaiting([](ZVMainFrameCore&) { throw std::runtime_error("the view went away"); });
    EXPECT_THROW(core.MessageLoop(false, false, false, 5, false), std::runtime_error);
    EXPECT_FALSE(core.InMessageLoop());
    EXPECT_EQ(core.GetSnapState(), 0);
}

TEST_F(ZVMainFrameLoop, StrayEscapeReachesTheBarsEscapeAction) {
    core.PostEvent(EvEscape);
    core.PostEvent(EvAccept);  // any other stray event is dropped
    core.DrainQueue();
    EXPECT_EQ(frame.Bar().Escapes(), 1);
    // Inside a prompt the escape ends the wait instead.
    core.PostEvent(EvEscape);
    EXPECT_EQ(core.MessageLoop(false, false, false, 0, false), EvEscape);
    EXPECT_EQ(frame.Bar().Escapes(), 1);
}

TEST_F(ZVMainFrameLoop, QuitWhileLoopsAreNestedEndsEveryLoop) {
    NestingController nested(core);
    core.AddController(&nested);
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(kLoopNested); });
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostQuit(3); });
    // Both end as by a close, whatever the exit code: a code of 1 to 13 would read as a menu
    // button, an accept or a back-up, which a prompt answers by asking again.
    EXPECT_EQ(core.MessageLoop(false, false, false, 0, false), EvClose);
    EXPECT_EQ(nested.result, EvClose);
    EXPECT_TRUE(core.QuitRequested());
    EXPECT_EQ(core.ExitCode(), 3);
    EXPECT_FALSE(core.InMessageLoop());
    // A prompt started after the quit does not wait.
    EXPECT_EQ(core.MessageLoop(false, false, false, 0, false), EvClose);
    core.RemoveController(&nested);
}

// A prompt asks again at anything but an ending (a menu button, an accept, a back-up it cannot
// take): a quit, whatever its exit code, must still end it. The prompt gives up after a number of
// asks, so that a loop that never ends fails here instead of hanging the run.
TEST_F(ZVMainFrameLoop, AQuitEndsAPromptThatAsksAgainWhateverTheExitCode) {
    for (const int code : {0, 1, 3, 12, 13}) {
        SCOPED_TRACE(code);
        ZVHeadlessFrame quitting;  // a quit is for good: a frame of its own per code
        quitting.WhenWaiting([code](ZVMainFrameCore& f) { f.PostQuit(code); });
        int asks = 0;
        Events e = EvNone;
        while (asks < 100) {
            ++asks;
            e = quitting.Core().MessageLoop(true, false, false, 0, false);
            if (ZVCommandChain::Ends(e)) break;
        }
        EXPECT_EQ(e, EvClose);
        EXPECT_EQ(asks, 1);
        EXPECT_EQ(quitting.Core().ExitCode(), code);
    }
}

TEST_F(ZVMainFrameLoop, IdleResetsTheBarOnlyOutsideALoop) {
    core.SetPrompt("Pick a point");
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvAccept); });
    core.MessageLoop(false, false, false, 0, false);
    EXPECT_EQ(frame.Bar().State().prompt, "Pick a point");  // idle inside the prompt kept it
    core.OnIdle();
    EXPECT_EQ(frame.Bar().State().prompt, "");
}

// With a frame, a view in hidden-line rendering queues its job instead of computing on the spot; the
// frame's timer runs while the job does, and the idle processing takes the result in and stops the timer.
TEST_F(ZVMainFrameLoop, HiddenLineResultsComeInAtIdleWhileTheTimerRuns) {
    ZVPartDoc part;
    ZVLevel* level = AddLevel(part, 1, "Model");
    ASSERT_EQ(part.GetDatabase()->SetActiveLevel(level), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
    ASSERT_TRUE(box.ok());
    ASSERT_NE(part.InsertBody(*box), nullptr);
    auto* view = part.GetGDoc().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Front");
    ASSERT_TRUE(view->add_level(level));
    ASSERT_EQ(view->SetRendering(3), 0);

    ZVHiddenLineService& service = ZVHiddenLineService::Get();
    ASSERT_TRUE(service.IsAttached());
    service.Refresh(*view);
    EXPECT_TRUE(view->IsHiddenLinePending());
    EXPECT_EQ(view->hlr_list_size(), 0u) << "not computed on the spot";
    EXPECT_EQ(frame.Timers().count(ZVMainFrameCore::kHiddenLineTimer), 1u);

    ASSERT_TRUE(service.Pool().Wait(view->HiddenLineJobKey()));
    EXPECT_TRUE(view->IsHiddenLinePending()) << "taken in at idle only";
    part.NoteState(true);
    part.SetModifiedFlag(false);
    const std::size_t steps = part.GetGDoc().undo_count();
    core.OnIdle();
    EXPECT_FALSE(view->IsHiddenLinePending());
    EXPECT_NE(view->hlr_list_size(), 0u);
    // Lines taken in are no change of the part: the next note makes no undo step.
    part.NoteState(true);
    EXPECT_FALSE(part.IsModified());
    EXPECT_EQ(part.GetGDoc().undo_count(), steps);
    EXPECT_EQ(frame.Timers().count(ZVMainFrameCore::kHiddenLineTimer), 0u);
    EXPECT_EQ(core.IdleStatus(), "");
}
