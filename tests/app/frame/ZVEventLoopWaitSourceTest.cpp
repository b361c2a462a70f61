// The frame's wait inside Qt's event loop: timers and posted work run while a prompt waits, a post
// to the frame's queue ends the wait, and a quit of the application ends every nested loop.
#include "app/frame/ZVEventLoopWaitSource.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "entities/document/ZVController.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
constexpr unsigned kNested = 50000;

class ZVEventLoopWait : public ZVHeadlessFixture {
protected:
    int argc = 1;
    char name[16] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    ZVEventLoopWaitSource wait;
    ZVHeadlessFrame frame{&wait};
    ZVMainFrameCore& core = frame.Core();
};
}  // namespace

TEST_F(ZVEventLoopWait, APostFromAQtTimerEndsTheWait) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Other traffic goes on while the prompt waits; the third tick is the user's key.
        if (++ticks == 3) core.PostEvent(EvKeyDown);
    });
    timer.start(1);
    EXPECT_EQ(core.MessageLoop(false, false, true, 0, false), EvKeyDown);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(core.InMessageLoop());
}

TEST_F(ZVEventLoopWait, PostsOutsideAnyWaitAreDrainedAtTheNextTurnOfQtsLoop) {
    int drains = 0;
    wait.SetPostedOutsideWait([&] {
        QMetaObject::invokeMethod(
            &app,
            [&] {
                ++drains;
                core.DrainQueue();
            },
            Qt::QueuedConnection);
    });
    core.PostEvent(EvEscape);  // a stray escape, as the bar posts it with no prompt waiting
    EXPECT_EQ(frame.Bar().Escapes(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(drains, 1);
    EXPECT_EQ(frame.Bar().Escapes(), 1);
    wait.SetPostedOutsideWait(nullptr);
}

TEST_F(ZVEventLoopWait, QuitWhileLoopsAreNestedEndsEveryLoopAndTheOuterPump) {
    struct Nested : ZVController {
        explicit Nested(ZVMainFrameCore& f) {
            OnCommand(kNested,
                      [this, &f](unsigned) { inner = f.MessageLoop(false, false, false, 0, false); });
        }
        int inner = -1;
    } nested(core);
    core.AddController(&nested);
    QTimer::singleShot(0, [&] { core.PostCommand(kNested); });
    QTimer::singleShot(5, [] { QCoreApplication::exit(4); });
    const int outer = core.MessageLoop(false, false, false, 0, false);
    EXPECT_EQ(nested.inner, EvClose);  // both ended by the quit, as by a close
    EXPECT_EQ(outer, EvClose);
    EXPECT_TRUE(core.QuitRequested());
    EXPECT_EQ(core.ExitCode(), 4);
    // The application's own pump does not start again either.
    EXPECT_EQ(core.MessageLoop(false, false, false, 0, false), EvClose);
    core.RemoveController(&nested);
}
