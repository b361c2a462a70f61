/*
 * Turns a stored distance along a linked entity into a point, with Compute resolving the unit and
 * the end to measure from before the entity's own Along finds the place.
 */
#include "entities/locations/ZVAlongEntLoc.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVEntity.h"

ZVAlongEntLoc::ZVAlongEntLoc() = default;

ZVAlongEntLoc::ZVAlongEntLoc(const zv_ptr<ZVEntity>& entity, double distance, bool first, bool absolute, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(entity, ZVCoord(0, 0, 0), ZVCoord(0, 0, 0), instance, owner), distance_(distance), first_(first), absolute_(absolute) {
    // The base was given the origin as a placeholder point, so the real one has to be worked out
    // here.
    Update(nullptr);
}

ZVAlongEntLoc::ZVAlongEntLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, double distance, bool first, bool absolute, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(entity, point, ZVCoord(0, 0, 0), instance, owner), distance_(distance), first_(first), absolute_(absolute) {}

ZVAlongEntLoc::ZVAlongEntLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVEntity>& entity, double distance, bool first, bool absolute, ZVDrawInst* instance,
         ZVBase* owner)
    : zv_stored(entity, point, offset, instance, owner), distance_(distance), first_(first), absolute_(absolute) {}

void ZVAlongEntLoc::stream(g_stream& s) {
    // The link comes before the three values; this order is the stored layout and must not change.
    StreamLink(s);
    s << distance_ << first_ << absolute_;
}

bool ZVAlongEntLoc::Compute(const ZVEntity& entity, ZVCoord& p) const {
    const double length = entity.Length();
    double d = absolute_ ? distance_ : distance_ * length;
    // The fraction is resolved first, so a distance of 0.25 from the far end of a length of 10
    // becomes 2.5 and then 7.5.
    if (!first_) d = length - d;
    int seg = 1;
    double t = 0.0;
    return entity.Along(d, p, seg, t, false, nullptr, 0.0) == 0;
}

void ZVAlongEntLoc::AddValueRows(ZVDoctorNode* node, int row) const {
    node->InsertItem("Distance", row, distance_);
    node->InsertItem("First", row, first_ ? 1 : 0);
    node->InsertItem("Absolute", row, absolute_ ? 1 : 0);
}
