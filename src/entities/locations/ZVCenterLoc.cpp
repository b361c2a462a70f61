#include "entities/locations/ZVCenterLoc.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVEntity.h"

const ZVCenterLoc::GType ZVCenterLoc::Type;

std::unique_ptr<GAtom> ZVCenterLoc::GType::construct() const { return std::make_unique<ZVCenterLoc>(); }

ZVCenterLoc::ZVCenterLoc() = default;

ZVCenterLoc::ZVCenterLoc(const zv_ptr<ZVArc>& arc, ZVDrawInst* instance, ZVBase* owner)
    : ZVLinkedLoc(arc, ZVCoord(0, 0, 0), ZVCoord(0, 0, 0), instance, owner) {
    Update(nullptr);
}

ZVCenterLoc::ZVCenterLoc(const ZVCoord& point, const zv_ptr<ZVArc>& arc, ZVDrawInst* instance, ZVBase* owner)
    : ZVLinkedLoc(arc, point, ZVCoord(0, 0, 0), instance, owner) {}

ZVCenterLoc::ZVCenterLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVArc>& arc, ZVDrawInst* instance,
         ZVBase* owner)
    : ZVLinkedLoc(arc, point, offset, instance, owner) {}

ZVCenterLoc* ZVCenterLoc::downcast(GAtom* atom) { return zv_downcast<ZVCenterLoc>(atom); }
const ZVCenterLoc* ZVCenterLoc::downcast(const GAtom* atom) { return zv_downcast<ZVCenterLoc>(atom); }

std::unique_ptr<GAtom> ZVCenterLoc::copy() const { return std::make_unique<ZVCenterLoc>(*this); }

void ZVCenterLoc::stream(g_stream& s) {
    StreamLink(s);
}

bool ZVCenterLoc::Compute(const ZVArc& entity, ZVCoord& p) const {
    p = entity.GetWorldCenter();
    return true;
}
