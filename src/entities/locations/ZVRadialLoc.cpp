/*
 * Places a location at an arc's world centre, or at the point the arc gives for a stored angle.
 * Compute picks between the two by centre_, and stream keeps both values after the link.
 */
#include "entities/locations/ZVRadialLoc.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVEntity.h"

ZVRadialLoc::ZVRadialLoc() = default;

ZVRadialLoc::ZVRadialLoc(const zv_ptr<ZVArc>& arc, bool centre, double angle, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(arc, ZVCoord(0, 0, 0), ZVCoord(0, 0, 0), instance, owner), centre_(centre), angle_(angle) {
    Update(nullptr);
}

ZVRadialLoc::ZVRadialLoc(const ZVCoord& point, const zv_ptr<ZVArc>& arc, bool centre, double angle, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(arc, point, ZVCoord(0, 0, 0), instance, owner), centre_(centre), angle_(angle) {}

ZVRadialLoc::ZVRadialLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVArc>& arc, bool centre, double angle, ZVDrawInst* instance,
         ZVBase* owner)
    : zv_stored(arc, point, offset, instance, owner), centre_(centre), angle_(angle) {}

void ZVRadialLoc::stream(g_stream& s) {
    StreamLink(s);
    s << centre_ << angle_;
}

bool ZVRadialLoc::Compute(const ZVArc& entity, ZVCoord& p) const {
    if (centre_) {
        p = entity.GetWorldCenter();
        return true;
    }
    int seg = 1;
    double t = 0.0;
    // Codes 0 and 76 both count as success; seg and t are required by the call and then dropped.
    const int rc = entity.Polar(angle_, p, seg, t, nullptr);
    return rc == 0 || rc == 76;
}

// The backup must precede the assignment so that undo gets the old angle. With centre_ set, the
// new angle is stored but does not move the point.
void ZVRadialLoc::SetAngle(double angle) {
    backup();
    angle_ = ZVMath::Normalize(angle);
    Update(nullptr);
}

void ZVRadialLoc::AddValueRows(ZVDoctorNode* node, int row) const {
    node->InsertItem("Center", row, centre_ ? 1 : 0);
    node->InsertItem("Angle", row, angle_);
}
