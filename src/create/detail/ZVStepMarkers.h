#pragma once
// The markers of the positions a command's steps took, each with the step that took it: a step
// entered again by back-up first takes away the markers of itself and of the steps after it, so
// that the markers always show the positions still in force. Inside src/create only.
#include "app/commands/ZVTempDisplay.h"

#include <vector>

namespace zv_create {

class StepMarkers {
public:
    explicit StepMarkers(const ZVPartDoc* doc) : markers_(doc) {}
    void Push(const ZVCoord& p, int step) {
        markers_.Push(p, 1);
        steps_.push_back(step);
    }
    void PopFrom(int step) {
        while (!steps_.empty() && steps_.back() >= step) {
            (void)markers_.Pop();
            steps_.pop_back();
        }
    }
    void Clear() {
        markers_.Clear();
        steps_.clear();
    }
    int Count() const { return markers_.Count(); }

private:
    ZVTempMarkerArray markers_;
    std::vector<int> steps_;
};

}  // namespace zv_create
