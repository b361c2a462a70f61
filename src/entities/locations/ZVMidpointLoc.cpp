/*
 * Places a location halfway along a linked entity, or along one numbered segment of it. The
 * constructor taking a segment updates at once, while the two taking a point store it as given.
 * Compute answers false when no midpoint can be found.
 */
#include "entities/locations/ZVMidpointLoc.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVEntity.h"

ZVMidpointLoc::ZVMidpointLoc() = default;

ZVMidpointLoc::ZVMidpointLoc(const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner, int segment)
    : zv_stored(entity, ZVCoord(0, 0, 0), ZVCoord(0, 0, 0), instance, owner), segment_(segment) {
    Update(nullptr);
}

ZVMidpointLoc::ZVMidpointLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(entity, point, ZVCoord(0, 0, 0), instance, owner) {}

ZVMidpointLoc::ZVMidpointLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance,
         ZVBase* owner)
    : zv_stored(entity, point, offset, instance, owner) {}

void ZVMidpointLoc::stream(g_stream& s) {
    StreamLink(s);
    s << segment_;
}

bool ZVMidpointLoc::Compute(const ZVEntity& entity, ZVCoord& p) const {
    const int count = entity.SegmentCount();
    // A single segment makes segment_ irrelevant, so a stored 3 still yields a point here.
    if (count == 1) {
        int seg = 1;
        double t = 0.5;
        return entity.MidPt(p, seg, t, nullptr) == 0;
    }
    // Segments count from 1: with count 4, segment 4 is evaluated, but 0 or 5 fails before
    // Evaluate runs.
    return segment_ >= 1 && segment_ <= count && entity.Evaluate(false, false, segment_, 0.5, nullptr, &p) == 0;
}

void ZVMidpointLoc::AddValueRows(ZVDoctorNode* node, int row) const {
    node->InsertItem("Segment", row, static_cast<int>(segment_));
}
