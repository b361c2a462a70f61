#pragma once
// The centre of an arc.
// Recomputed whenever the arc changes (see ZVLocation for the shared rules).
#include "entities/locations/ZVLinkedLoc.h"

#include <cstdint>

class ZVArc;

class ZVCenterLoc : public ZVLinkedLoc<ZVArc> {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVCenterLoc", "CL", &ZVLocation::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVCenterLoc();
    // Computes the point at once.
    ZVCenterLoc(const zv_ptr<ZVArc>& arc, ZVDrawInst* instance, ZVBase* owner);
    // Keep the given point until the first update.
    ZVCenterLoc(const ZVCoord& point, const zv_ptr<ZVArc>& arc, ZVDrawInst* instance, ZVBase* owner);
    ZVCenterLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVArc>& arc, ZVDrawInst* instance,
        ZVBase* owner);
    ZVCenterLoc(const ZVCenterLoc& other) = default;
    ZVCenterLoc& operator=(const ZVCenterLoc& other) = default;

    static ZVCenterLoc* downcast(GAtom* atom);
    static const ZVCenterLoc* downcast(const GAtom* atom);

    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override;
    void stream(g_stream& s) override;

    const zv_ptr<ZVArc>& GetArc() const { return link_; }
    zv_ptr<ZVArc>& GetArc() { return link_; }
    void SetArc(const zv_ptr<ZVArc>& arc) { SetLink(arc); }


private:
    bool Compute(const ZVArc& entity, ZVCoord& p) const override;


};
