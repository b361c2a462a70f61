/*
 * Keeps a point at the world centre of an arc, with Update in the ZVLinkedLoc base calling Compute
 * here and storing the point it returns.
 */
#include "entities/locations/ZVCenterLoc.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVEntity.h"

ZVCenterLoc::ZVCenterLoc() = default;

ZVCenterLoc::ZVCenterLoc(const zv_ptr<ZVArc>& arc, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(arc, ZVCoord(0, 0, 0), ZVCoord(0, 0, 0), instance, owner) {
    // Called from this body and not from a base constructor, because Update needs this class's
    // override of the virtual Compute.
    Update(nullptr);
}

ZVCenterLoc::ZVCenterLoc(const ZVCoord& point, const zv_ptr<ZVArc>& arc, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(arc, point, ZVCoord(0, 0, 0), instance, owner) {}

ZVCenterLoc::ZVCenterLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVArc>& arc, ZVDrawInst* instance,
         ZVBase* owner)
    : zv_stored(arc, point, offset, instance, owner) {}

void ZVCenterLoc::stream(g_stream& s) {
    StreamLink(s);
}

bool ZVCenterLoc::Compute(const ZVArc& entity, ZVCoord& p) const {
    p = entity.GetWorldCenter();
    return true;
}
