#pragma once
// Message boxes without a display: every box is kept (for tests and the start-up log) and answered
// with its default button, or with the next scripted answer when a test queued one.
#include "services/ZVMessageBoxes.h"

#include <deque>
#include <vector>

class ZVHeadlessMessageBoxes : public ZVMessageBoxes {
public:
    int Show(const ZVMessageBoxRequest& request) override;

    // The next box answers `answer` (give ZVMB::DontAskAgain | ZVID::No for a ticked "No").
    void QueueAnswer(int answer) { scripted_.push_back(answer); }
    const std::vector<ZVMessageBoxRequest>& Shown() const { return shown_; }
    void Clear() {
        shown_.clear();
        scripted_.clear();
    }
    // Also print each box on standard error (the headless program's log).
    void SetEcho(bool echo) { echo_ = echo; }

private:
    std::vector<ZVMessageBoxRequest> shown_;
    std::deque<int> scripted_;
    bool echo_ = false;
};
