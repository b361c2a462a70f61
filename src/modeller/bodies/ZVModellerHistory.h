#pragma once
// What a body-changing operation did to the faces and edges of the body it changed: for every key of
// the old body (ZVModellerBodyKeys), the keys of its images in the new body, the largest (by area or
// length) first. One image: the face or edge lives on there. Several: it was split. None: it is gone.
// Tables keyed by the old body's keys are carried onto the new body through this.
#include <vector>

#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/ZVModellerShape.h"

class ZVModellerHistory {
public:
    // No history: every face and edge of the old body is gone (an operation that rebuilds them all).
    ZVModellerHistory() = default;
    // A body that changed only its placement, or not at all: each key is its own image.
    static ZVModellerHistory Unchanged(const ZVModellerShape& body);

    // The images of an old key, largest first; empty for a key that is gone or unknown.
    const std::vector<int>& Images(ZVSubShapeKind kind, int oldKey) const;
    // How many keys of each kind the old body had.
    int OldCount(ZVSubShapeKind kind) const;

private:
    friend class ZVModellerHistoryAccess;
    std::vector<std::vector<int>> faces_;  // by old key - 1
    std::vector<std::vector<int>> edges_;
};

// A body made by an operation, with what became of the faces and edges of the body it came from.
struct ZVModellerChange {
    ZVModellerShape body;
    ZVModellerHistory history;
};
