#pragma once
// What a waiting input loop does while the frame's queue is empty. In the window a nested event
// loop keeps menus, toolbars, views and dialogs alive until something is posted
// (ZVEventLoopWaitSource); headless a script stands in for the user (ZVScriptedWaitSource).
class ZVMainFrameCore;

class ZVWaitSource {
public:
    enum class Woken {
        Posted,  // something was posted to the queue (or may have been: the loop looks again)
        Quit,    // the application is quitting: every loop ends
    };
    virtual ~ZVWaitSource() = default;
    // Blocks until something was posted to `frame`'s queue or the application quits. Called only
    // with the queue empty and the idle processing done. Waits nest: a handler run during a wait
    // may start a loop of its own that waits again.
    virtual Woken WaitForInput(ZVMainFrameCore& frame) = 0;
    // Takes in the input that is there without waiting for more: a loop that returns when idle
    // (a spinning view) asks before it returns, so that the user's next action still arrives.
    // Sources that stand in for the user take one step, as a wait would.
    virtual Woken Poll(ZVMainFrameCore& frame) {
        (void)frame;
        return Woken::Posted;
    }
    // The frame posted something: a sleeping wait returns. Called after every post, also from
    // handlers that run inside a wait and when nothing waits.
    virtual void Wake() = 0;
    // After Woken::Quit: the application's exit code.
    virtual int QuitCode() const { return 0; }
};
