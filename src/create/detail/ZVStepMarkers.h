#pragma once
// The markers of the positions a command's steps took, each with the step that took it: a step
// entered again by back-up first takes away the markers of itself and of the steps after it, so
// that the markers always show the positions still in force. Inside src/create only.
//
// A marker taken away keeps its segment, out of view, for the next position to show: a command
// that runs step after step (a dimension after another) moves the same few markers instead of
// drawing and erasing one for every position.
#include "app/commands/ZVTempDisplay.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace zv_create {

class StepMarkers {
public:
    explicit StepMarkers(const ZVPartDoc* doc) : doc_(doc) {}
    void Push(const ZVCoord& p, int step) {
        if (steps_.size() == markers_.size()) markers_.push_back(std::make_unique<ZVTempMarker>(doc_, 1));
        markers_[steps_.size()]->MoveTo(p);
        steps_.push_back(step);
    }
    void PopFrom(int step) {
        while (!steps_.empty() && steps_.back() >= step) {
            steps_.pop_back();
            markers_[steps_.size()]->Hide();
        }
    }
    void Clear() {
        while (!steps_.empty()) {
            steps_.pop_back();
            markers_[steps_.size()]->Hide();
        }
    }
    int Count() const { return static_cast<int>(steps_.size()); }

private:
    const ZVPartDoc* doc_;
    // The markers made so far, the first Count() of them shown.
    std::vector<std::unique_ptr<ZVTempMarker>> markers_;
    std::vector<int> steps_;
};

}  // namespace zv_create
