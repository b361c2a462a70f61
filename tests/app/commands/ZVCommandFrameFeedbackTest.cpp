// What a failing command leaves on screen: the temporary geometry it drew goes with it, and the
// waiting command's drawing stays as it was.
#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVTempDisplay.h"
#include "entities/document/ZVController.h"
#include "tests/app/ZVFeedbackFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Registers two commands, one that draws and waits and one that draws and throws, and runs the
// second from inside the first one's wait. The text of the whole tree is taken before, during the
// wait, after the failure and at the end, so leftover or lost geometry shows up as a difference.
constexpr unsigned kOuter = 50201, kInner = 50202;

// Events outside EvAccept to EvDeactivate are dropped and the wait goes on; a quit request is
// tested first and comes back as EvClose.
Events Wait(ZVMainFrameCore& f) {
    for (;;) {
        const Events e = f.MessageLoop(false, false, false, 0, false);
        if (f.QuitRequested()) return EvClose;
        if (e >= EvAccept && e <= EvDeactivate) return e;
    }
}

class Commands : public ZVController {
public:
    Commands(ZVMainFrameCore& f, ZVPartDoc& doc) {
        OnCommand(kOuter, [&f, &doc](unsigned id) {
            ZVHandlerOptions o;
            o.doc = &doc;
            f.RunHandler(id, ZVPreamble::CancelRestart, o, [&f, &doc, id] {
                ZVTempLine line(&doc, ZVCoord(0, 0, 0), ZVCoord(2, 1, 0));
                ZVTempMarker marker(&doc, ZVCoord(2, 1, 0), 1);
                // The wait happens while line and marker are still in scope, so both stay
                // displayed until it ends.
                ZVCommandChain::Leave(f, id, Wait(f));
            });
        });
        OnCommand(kInner, [&f, &doc](unsigned id) {
            f.RunHandler(id, ZVPreamble::Light, [&doc] {
                ZVTempLine line(&doc, ZVCoord(-1, -1, 0), ZVCoord(1, -1, 0), true);
                ZVTempPolyline poly(&doc, {ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(1, 1, 0)});
                // Unwinding destroys poly, then line, before the exception gets out of this body.
                throw std::runtime_error("failed");
            });
        });
    }
};

class CommandFrameFeedback : public ZVFeedbackFixture {};
}  // namespace

TEST_F(CommandFrameFeedback, AFailingNestedCommandTakesItsTemporaryGeometryWithIt) {
    ZVMainFrameCore& core = frame.Core();
    Commands commands(core, doc);
    core.AddController(&commands);
    const std::string before = WholeTree();
    std::string waiting, afterFailure;
    // Both steps are set up before DrainQueue, which does the waiting: the first serves the outer
    // wait, the second the wait resumed after the failure.
    frame.WhenWaiting([&](ZVMainFrameCore& f) {
        waiting = WholeTree();
        f.PostCommand(kInner, 0);
    });
    frame.WhenWaiting([&](ZVMainFrameCore& f) {
        afterFailure = WholeTree();
        f.PostEvent(EvEscape);
    });
    core.PostCommand(kOuter, 0);
    core.DrainQueue();
    // The frame was given the address of a local, so it is taken out before commands is destroyed.
    core.RemoveController(&commands);

    EXPECT_NE(waiting, before);  // the outer command's line and marker are shown
    EXPECT_EQ(afterFailure, waiting);
    EXPECT_EQ(WholeTree(), before);
    EXPECT_EQ(boxes->Shown().size(), 1u);
}
