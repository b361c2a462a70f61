#pragma once
// The wait of a loop in a program with Qt's event loop: a nested QEventLoop runs until something
// is posted to the frame's queue, so timers, menus, toolbars, views and dialogs stay alive while a
// command waits. A quit of the application ends every nested event loop, and so every wait.
#include "app/frame/ZVWaitSource.h"

#include <functional>
#include <vector>

class QEventLoop;

class ZVEventLoopWaitSource final : public ZVWaitSource {
public:
    Woken WaitForInput(ZVMainFrameCore& frame) override;
    // Qt delivers what is pending (input, paints, timers) and returns.
    Woken Poll(ZVMainFrameCore& frame) override;
    void Wake() override;
    int QuitCode() const override { return quitCode_; }
    // Called for a post while no loop waits: the window then drains the queue at the next turn of
    // its own event loop (ZVMainFrameCore::DrainQueue).
    void SetPostedOutsideWait(std::function<void()> handler) { outside_ = std::move(handler); }

private:
    struct Wait;
    std::vector<Wait*> waits_;  // innermost last
    int quitCode_ = 0;
    std::function<void()> outside_;
};
