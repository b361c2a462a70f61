/*
 * Follows the start or the end of one segment of an entity: the ZVLinkedLoc base calls Compute on
 * an accepted update, stores the point and tells the owner.
 */
#include "entities/locations/ZVEndEntLoc.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVEntity.h"

ZVEndEntLoc::ZVEndEntLoc() = default;

ZVEndEntLoc::ZVEndEntLoc(const zv_ptr<ZVEntity>& entity, bool first, int segment, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(entity, ZVCoord(0, 0, 0), ZVCoord(0, 0, 0), instance, owner), first_(first), segment_(segment) {
    // Compute reads first_ and segment_, which the initialiser list has already set.
    Update(nullptr);
}

ZVEndEntLoc::ZVEndEntLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, bool first, int segment, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(entity, point, ZVCoord(0, 0, 0), instance, owner), first_(first), segment_(segment) {}

ZVEndEntLoc::ZVEndEntLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVEntity>& entity, bool first, int segment, ZVDrawInst* instance,
         ZVBase* owner)
    : zv_stored(entity, point, offset, instance, owner), first_(first), segment_(segment) {}

void ZVEndEntLoc::stream(g_stream& s) {
    StreamLink(s);
    s << first_ << segment_;
}

bool ZVEndEntLoc::Compute(const ZVEntity& entity, ZVCoord& p) const {
    ZVCoord q;
    // Parameter 0.0 is the segment's start and 1.0 its end, so segment 2 with first_ false is
    // evaluated at 1.0 on segment 2. A nonzero code leaves p untouched and makes Update call
    // Forget.
    if (entity.Evaluate(false, false, segment_, first_ ? 0.0 : 1.0, nullptr, &q) != 0) return false;
    p = q;
    return true;
}

void ZVEndEntLoc::AddValueRows(ZVDoctorNode* node, int row) const {
    node->InsertItem("First", row, first_ ? 1 : 0);
    node->InsertItem("Segment", row, static_cast<int>(segment_));
}
