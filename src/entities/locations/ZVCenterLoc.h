#pragma once
// The centre of an arc.
// Recomputed whenever the arc changes (see ZVLocation for the shared rules).
#include "entities/locations/ZVLinkedLoc.h"

#include <cstdint>

class ZVArc;

class ZVCenterLoc : public zv_stored<ZVCenterLoc, ZVLinkedLoc<ZVArc>> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVCenterLoc", "CL", 1};

    ZVCenterLoc();
    // Computes the point at once.
    ZVCenterLoc(const zv_ptr<ZVArc>& arc, ZVDrawInst* instance, ZVBase* owner);
    // Keep the given point until the first update.
    ZVCenterLoc(const ZVCoord& point, const zv_ptr<ZVArc>& arc, ZVDrawInst* instance, ZVBase* owner);
    ZVCenterLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVArc>& arc, ZVDrawInst* instance,
        ZVBase* owner);
    ZVCenterLoc(const ZVCenterLoc& other) = default;
    ZVCenterLoc& operator=(const ZVCenterLoc& other) = default;

    void stream(g_stream& s) override;

    const zv_ptr<ZVArc>& GetArc() const { return link_; }
    zv_ptr<ZVArc>& GetArc() { return link_; }
    void SetArc(const zv_ptr<ZVArc>& arc) { SetLink(arc); }

private:
    bool Compute(const ZVArc& entity, ZVCoord& p) const override;

};
