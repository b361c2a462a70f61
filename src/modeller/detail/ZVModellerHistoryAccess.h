#pragma once
// Building a ZVModellerHistory from the kernel's record of an operation, for the modeller layer's own
// sources only.
#include <BRepTools_History.hxx>

#include "modeller/ZVModellerHistory.h"

class ZVModellerHistoryAccess {
public:
    // The images in `newBody` of every face and edge of `oldBody` as `history` (which speaks of the
    // sub-shapes of `oldBody` as the operation was given them) records them. A face or edge that the
    // history neither modified nor removed is its own image when `newBody` still holds it. A null
    // history keeps only what `newBody` still holds.
    static ZVModellerHistory From(const ZVModellerShape& oldBody, const ZVModellerShape& newBody,
                                  const Handle(BRepTools_History) & history);
};
