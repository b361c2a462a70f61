/*
 * Takes each step off the queue before running it, so a wait nested inside gets the next one.
 */
#include "app/frame/ZVScriptedWaitSource.h"

#include "app/frame/ZVMainFrameCore.h"

ZVWaitSource::Woken ZVScriptedWaitSource::WaitForInput(ZVMainFrameCore& frame) {
    ++waits_;
    if (steps_.empty()) return Woken::Quit;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(frame);
    return Woken::Posted;
}
