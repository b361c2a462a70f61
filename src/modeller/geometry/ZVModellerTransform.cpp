/*
 * Moves a shape by a matrix and reads back the placement that a shape carries. The matrix is first
 * turned into a kernel transformation, and one that cannot be turned is refused before the shape
 * is touched. The move yields a new shape, to which the attributes of the old one are carried, and
 * only then is the caller's shape replaced. A rigid move therefore shows up in the placement read
 * back, while rebuilt geometry does not.
 */
#include "modeller/geometry/ZVModellerTransform.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "modeller/ZVGeomConvert.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/bodies/ZVModellerAttributes.h"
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
    // An identity succeeds without any work, and the shape stays the very same one.
    if (trsf->Form() == gp_Identity) return {};
    ZVModellerResult<ZVModellerShape> moved =
        ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerShape> {
            // Without a copy a rigid motion only changes the placement; a scale or mirror rebuilds the
            // geometry.
            BRepBuilderAPI_Transform transform(kernelShape, *trsf, false);
            if (!transform.IsDone()) return ZVModellerNotDone(operation);
            const TopoDS_Shape& result = transform.Shape();
            // Partners share their underlying geometry and differ at most in placement, so there
            // are no new faces or edges to carry attributes to.
            if (!result.IsPartner(kernelShape)) {
                // Rebuilt: its faces and edges still stand for what the old ones stood for.
                for (const TopAbs_ShapeEnum kind : {TopAbs_FACE, TopAbs_EDGE}) {
                    TopTools_IndexedMapOfShape subs;
                    TopExp::MapShapes(kernelShape, kind, subs);
                    for (int i = 1; i <= subs.Extent(); ++i) {
                        // A piece the kernel cannot trace loses its attributes, not the move.
                        try {
                            const TopoDS_Shape& image = transform.ModifiedShape(subs(i));
                            // An image that is the same as its source needs no carrying.
                            if (!image.IsNull() && !image.IsSame(subs(i)))
                                ZVModellerAttributes::Carry(ZVModellerShapeAccess::Wrap(subs(i)),
                                                            ZVModellerShapeAccess::Wrap(image));
                        } catch (const Standard_Failure&) {
                        }
                    }
                }
            }
            return ZVModellerShapeAccess::Wrap(result);
        });
    // `shape` has not been assigned yet, so a failure leaves it as it was.
    if (!moved) return moved.outcome();
    // This must come before the assignment below, which overwrites the shape the attributes are
    // read from.
    ZVModellerAttributes::Carry(shape, *moved);  // a rebuilt shape still stands for the same entity
    shape = std::move(moved).value();
    return {};
}

ZVMatrix ZVModellerTransform::OwnerTransform(const ZVModellerShape& shape) {
    const TopoDS_Shape& kernelShape = ZVModellerShapeAccess::Shape(shape);
    if (kernelShape.IsNull()) return {};
    // Only the placement is read, so a scale or mirror built into the geometry does not appear
    // here.
    const gp_Trsf trsf = kernelShape.Location().Transformation();
    if (trsf.Form() == gp_Identity) return {};
    return ZVGeomConvert::ToMatrix(trsf);
}
