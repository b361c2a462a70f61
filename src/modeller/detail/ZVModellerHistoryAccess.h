#pragma once
// Building a ZVModellerHistory from the kernel's record of an operation, for the modeller layer's own
// sources only.
#include <BRepTools_History.hxx>

#include "modeller/bodies/ZVModellerHistory.h"

class ZVModellerHistoryAccess {
public:
    // The images in `newBody` of every face and edge of `oldBody` as `history` (which speaks of the
    // sub-shapes of `oldBody` as the operation was given them) records them. A face or edge that the
    // history neither modified nor removed is its own image when `newBody` still holds it. A null
    // history keeps only what `newBody` still holds.
    static ZVModellerHistory From(const ZVModellerShape& oldBody, const ZVModellerShape& newBody,
                                  const Handle(BRepTools_History) & history);
    // Gives an old key that has no image one (for an operation whose kernel record leaves out faces
    // it rebuilt where they were).
    static void AddImage(ZVModellerHistory& history, ZVSubShapeKind kind, int oldKey, int newKey) {
        auto& side = kind == ZVSubShapeKind::kFace ? history.faces_ : history.edges_;
        if (oldKey >= 1 && oldKey <= static_cast<int>(side.size()) && side[oldKey - 1].empty())
            side[oldKey - 1].push_back(newKey);
    }
};
