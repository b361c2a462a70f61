#pragma once
// STAND-IN for the solid-model issue: the smallest solid that the solid-edge curves need, a body shape
// and the modeller edge behind each of its edge curves. Not stored. The solid-model issue replaces this
// class (and ZVSolidFace) with the real one.
#include "entities/object/ZVEntity.h"
#include "modeller/ZVModellerShape.h"

#include <utility>
#include <vector>

// While set, edge curves answer the mask types of edge selection.
extern bool g_bSelectingEdges;

class ZVSolid : public zv_stored<ZVSolid, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVSolid", "SOL", 1};

    ZVSolid() = default;
    explicit ZVSolid(ZVBase* parent) : zv_stored(parent) {}

    void SetBody(ZVModellerShape body) { body_ = std::move(body); }
    const ZVModellerShape& GetBody() const { return body_; }
    // The modeller edge shown by an edge curve of this solid; null when the curve has none.
    void SetEdge(const ZVEntity* curve, ZVModellerShape edge);
    const ZVModellerShape* GetEdge(const ZVEntity* curve) const;

private:
    ZVModellerShape body_;
    std::vector<std::pair<const ZVEntity*, ZVModellerShape>> edges_;
};

// STAND-IN for the solid-model issue: a face of a solid, pointed at by edge curves for hidden-line work.
class ZVSolidFace : public zv_stored<ZVSolidFace, ZVBase> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVSolidFace", "SOLF", 1};

    ZVSolidFace() = default;
    explicit ZVSolidFace(ZVBase* parent) : zv_stored(parent) {}
};
