#pragma once
// Places modeller shapes by our matrices: edges are made in an entity's local frame and moved into the
// world by the entity's net matrix. The matrix goes through ZVGeomConvert::ToTrsf, so the modeller gets
// a similarity (rotation, translation, uniform scale, mirror as a negative scale); stretch and shear are
// not carried.
#include "core/ZVMatrix.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

class ZVModellerTransform {
public:
    // Moves `shape` by m. On failure (kBadTransform for a matrix the modeller cannot hold, kWrongShape for
    // a null shape, or a kernel failure) the shape is left as it was, untransformed.
    [[nodiscard]] static ZVModellerOutcome Apply(ZVModellerShape& shape, const ZVMatrix& m);

    // The placement the shape carries on top of its own geometry (identity for a null shape or one whose
    // geometry was moved itself, as a scale or a mirror does).
    static ZVMatrix OwnerTransform(const ZVModellerShape& shape);
};
