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

class ZVSolid : public ZVEntity {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVSolid", "SOL", &ZVEntity::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVSolid() = default;
    explicit ZVSolid(ZVBase* parent) : ZVEntity(parent) {}

    static ZVSolid* downcast(GAtom* atom);
    static const ZVSolid* downcast(const GAtom* atom);
    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override { return std::make_unique<ZVSolid>(*this); }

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
class ZVSolidFace : public ZVBase {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVSolidFace", "SOLF", &ZVBase::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVSolidFace() = default;
    explicit ZVSolidFace(ZVBase* parent) : ZVBase(parent) {}
    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override { return std::make_unique<ZVSolidFace>(*this); }
};
