#pragma once
// The wait of a loop without a display: each wait runs the next step of a script, which stands in
// for the user (it posts events and commands as the views and the bar would, or runs a handler as
// a menu would). A wait with the script used up quits the application, so a script that ends too
// early ends every loop instead of hanging.
#include "app/frame/ZVWaitSource.h"

#include <deque>
#include <functional>

class ZVScriptedWaitSource final : public ZVWaitSource {
public:
    using Step = std::function<void(ZVMainFrameCore& frame)>;
    void Add(Step step) { steps_.push_back(std::move(step)); }
    std::size_t StepsLeft() const { return steps_.size(); }
    int Waits() const { return waits_; }

    Woken WaitForInput(ZVMainFrameCore& frame) override;
    // The next step when one is left, as a wait takes it; with none left nothing happens (a poll
    // is no wait, so it does not quit).
    Woken Poll(ZVMainFrameCore& frame) override { return steps_.empty() ? Woken::Posted : WaitForInput(frame); }
    void Wake() override {}

private:
    std::deque<Step> steps_;
    int waits_ = 0;
};
