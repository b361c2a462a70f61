#pragma once
// A shape of the solid modeller (an edge, a wire body, a one-point body ...) as an opaque value, so that
// entity code holds and passes modeller shapes without seeing a kernel header. Copies share the same
// kernel shape, which is never changed in place: operations give new values. Build shapes with
// ZVModellerEdgeMaker and ZVModellerWires, read edges with ZVModellerEdgeQuery.
#include <memory>

#include "modeller/ZVModellerOutcome.h"

class ZVModellerShape {
public:
    enum class Kind { kNull, kVertex, kEdge, kWire, kFace, kShell, kSolid, kCompound };

    ZVModellerShape() = default;  // null: no shape

    Kind GetKind() const;
    bool IsNull() const { return GetKind() == Kind::kNull; }
    bool IsEdge() const { return GetKind() == Kind::kEdge; }
    // A body: a shape that stands on its own in a list of bodies (a wire body, a body of one point, a
    // solid, a compound of them); not an edge or a face, which belong to a body.
    bool IsBody() const;

    // The same shape running the other way (for an edge: from its end to its start over the same curve).
    // A null shape stays null.
    ZVModellerShape Reversed() const;
    // A copy with its own geometry, sharing nothing with this one. Fails (kWrongShape) for a null shape.
    [[nodiscard]] ZVModellerResult<ZVModellerShape> Copy() const;

    // The body the shape belongs to: itself for a body, the body a face or edge was taken from
    // (ZVModellerBodyKeys::Get); null for a null shape and for a face or edge made on its own.
    ZVModellerShape OwnerBody() const;
    // True when both hold the same kernel shape (the same geometry, placement and sense).
    bool IsSame(const ZVModellerShape& other) const;

private:
    friend class ZVModellerShapeAccess;
    struct Impl;
    std::shared_ptr<const Impl> impl_;
};
