#pragma once
// The kernel shape behind a ZVModellerShape, for the modeller layer's own sources only.
#include <TopoDS_Shape.hxx>

#include "modeller/ZVModellerShape.h"

struct ZVModellerShape::Impl {
    TopoDS_Shape shape;
};

class ZVModellerShapeAccess {
public:
    static ZVModellerShape Wrap(const TopoDS_Shape& shape) {
        ZVModellerShape result;
        if (!shape.IsNull())
            result.impl_ = std::make_shared<const ZVModellerShape::Impl>(ZVModellerShape::Impl{shape});
        return result;
    }
    // A null TopoDS_Shape for a null value.
    static const TopoDS_Shape& Shape(const ZVModellerShape& value) {
        static const TopoDS_Shape kNull;
        return value.impl_ ? value.impl_->shape : kNull;
    }
};
