/*
 * Moves a shape by a matrix and reads back the placement a shape carries. Apply converts the
 * matrix, runs the kernel's transform, hands the attributes over and only then replaces the
 * caller's shape, so a failure it reports before that leaves the shape as it was.
 */
#include "modeller/ZVModellerTransform.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <TopLoc_Location.hxx>

#include "modeller/ZVGeomConvert.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/ZVModellerAttributes.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

ZVModellerOutcome ZVModellerTransform::Apply(ZVModellerShape& shape, const ZVMatrix& m) {
    const char* operation = ZVModellerOperation::kApplyTransform;
    const TopoDS_Shape& kernelShape = ZVModellerShapeAccess::Shape(shape);
    if (kernelShape.IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation,
                                         "there is no shape to move");
    const ZVResult<gp_Trsf> trsf = ZVGeomConvert::ToTrsf(m);
    if (!trsf)
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kBadTransform, operation, trsf.error().message);
    // An identity succeeds without touching the shape, which therefore still holds the same kernel
    // shape.
    if (trsf->Form() == gp_Identity) return {};
    ZVModellerResult<ZVModellerShape> moved =
        ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerShape> {
            // Without a copy a rigid motion only changes the placement; a scale or mirror rebuilds the
            // geometry.
            BRepBuilderAPI_Transform transform(kernelShape, *trsf, false);
            if (!transform.IsDone()) return ZVModellerNotDone(operation);
            return ZVModellerShapeAccess::Wrap(transform.Shape());
        });
    if (!moved) return moved.outcome();
    // Must come before the assignment, while `shape` still holds the old value to carry from.
    ZVModellerAttributes::Carry(shape, *moved);  // a rebuilt shape still stands for the same entity
    shape = std::move(moved).value();
    return {};
}

// Reads the placement alone: a scale or mirror that Apply built into the geometry is not in it. A
// null or unplaced shape gives the default matrix.
ZVMatrix ZVModellerTransform::OwnerTransform(const ZVModellerShape& shape) {
    const TopoDS_Shape& kernelShape = ZVModellerShapeAccess::Shape(shape);
    if (kernelShape.IsNull()) return {};
    const gp_Trsf trsf = kernelShape.Location().Transformation();
    if (trsf.Form() == gp_Identity) return {};
    return ZVGeomConvert::ToMatrix(trsf);
}
