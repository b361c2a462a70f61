#pragma once
// The kernel shape behind a ZVModellerShape, for the modeller layer's own sources only.
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <memory>
#include <mutex>
#include <vector>

#include "modeller/ZVModellerShape.h"

// The face and edge maps of a body at the identity placement: the keys of ZVModellerBodyKeys.
struct ZVModellerBodyMaps {
    TopTools_IndexedMapOfShape faces;
    TopTools_IndexedMapOfShape edges;
    // By edge key - 1; found on first need (Seams), as reading a body needs only the maps.
    mutable std::once_flag seamsFound;
    mutable std::vector<bool> seamOrDegenerate;
    // By edge key - 1, found on first need (ZVModellerBodyKeys::SmoothEdges).
    mutable std::once_flag smoothFound;
    mutable std::vector<bool> smooth;
};

struct ZVModellerShape::Impl {
    TopoDS_Shape shape;
    // Built on first use: a value never changes, so its maps never do.
    mutable std::once_flag mapsBuilt;
    mutable std::unique_ptr<ZVModellerBodyMaps> maps;
    // The body a face or edge was taken from; null for a body and for a shape made on its own.
    std::shared_ptr<const Impl> owner;
};

class ZVModellerShapeAccess {
public:
    static ZVModellerShape Wrap(const TopoDS_Shape& shape) {
        ZVModellerShape result;
        if (!shape.IsNull()) {
            auto impl = std::make_shared<ZVModellerShape::Impl>();
            impl->shape = shape;
            result.impl_ = std::move(impl);
        }
        return result;
    }
    // A face or edge of the body, which it remembers as its owner.
    static ZVModellerShape WrapOwned(const TopoDS_Shape& shape, const ZVModellerShape& body) {
        ZVModellerShape result;
        if (!shape.IsNull()) {
            auto impl = std::make_shared<ZVModellerShape::Impl>();
            impl->shape = shape;
            impl->owner = body.impl_;
            result.impl_ = std::move(impl);
        }
        return result;
    }
    // A null TopoDS_Shape for a null value.
    static const TopoDS_Shape& Shape(const ZVModellerShape& value) {
        static const TopoDS_Shape kNull;
        return value.impl_ ? value.impl_->shape : kNull;
    }
    // The body's maps (empty ones for a null value), built once per value.
    static const ZVModellerBodyMaps& Maps(const ZVModellerShape& value);
    // Whether each edge of the maps (by key - 1) is a seam (closed on one face) or degenerated.
    static const std::vector<bool>& Seams(const ZVModellerShape& value);
};
