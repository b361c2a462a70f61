/*
 * Answers questions about a kernel shape and makes new values from it, reaching the kernel type
 * through ZVModellerShapeAccess. GetKind turns the kernel's shape type into the public kind, and
 * IsNull, IsBody and OwnerBody build on that answer.
 */
#include "modeller/ZVModellerShape.h"

#include <BRepBuilderAPI_Copy.hxx>

#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

ZVModellerShape::Kind ZVModellerShape::GetKind() const {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(*this);
    // Tested first because a null kernel shape has no type to ask for.
    if (shape.IsNull()) return Kind::kNull;
    switch (shape.ShapeType()) {
        case TopAbs_VERTEX:
            return Kind::kVertex;
        case TopAbs_EDGE:
            return Kind::kEdge;
        case TopAbs_WIRE:
            return Kind::kWire;
        case TopAbs_FACE:
            return Kind::kFace;
        case TopAbs_SHELL:
            return Kind::kShell;
        case TopAbs_SOLID:
            return Kind::kSolid;
        case TopAbs_COMPSOLID:
        case TopAbs_COMPOUND:
            return Kind::kCompound;
        case TopAbs_SHAPE:
            break;
    }
    return Kind::kNull;
}

// Lists each kind without a default case, so a compiler can warn when a new kind is not sorted
// here.
bool ZVModellerShape::IsBody() const {
    switch (GetKind()) {
        case Kind::kVertex:
        case Kind::kWire:
        case Kind::kShell:
        case Kind::kSolid:
        case Kind::kCompound:
            return true;
        case Kind::kNull:
        case Kind::kEdge:
        case Kind::kFace:
            return false;
    }
    return false;
}

ZVModellerShape ZVModellerShape::Reversed() const {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(*this);
    return shape.IsNull() ? *this : ZVModellerShapeAccess::Wrap(shape.Reversed());
}

ZVModellerResult<ZVModellerShape> ZVModellerShape::Copy() const {
    const std::string operation = ZVModellerOperation::kCopyEntity;
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(*this);
    if (shape.IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation,
                                         "there is no shape to copy");
    // The copier duplicates the geometry too, its default; what the kernel throws on the way comes
    // back as a failed outcome.
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerShape> {
        BRepBuilderAPI_Copy copier(shape);
        if (!copier.IsDone()) return ZVModellerNotDone(operation);
        return ZVModellerShapeAccess::Wrap(copier.Shape());
    });
}

bool ZVModellerShape::IsSame(const ZVModellerShape& other) const {
    // The kernel's IsEqual also compares orientation, which its own IsSame ignores. An edge and
    // its reversed twin therefore count as different here.
    return ZVModellerShapeAccess::Shape(*this).IsEqual(ZVModellerShapeAccess::Shape(other));
}

ZVModellerShape ZVModellerShape::OwnerBody() const {
    // The null test must come before the last step, since a default-made shape has no impl_ to
    // read the owner from. An edge or face without an owner gives a null shape.
    if (IsNull() || IsBody()) return *this;
    ZVModellerShape owner;
    owner.impl_ = impl_->owner;
    return owner;
}
