/*
 * Places a point on an arc's circle at a stored angle or half a turn from it; the ZVLinkedLoc base
 * calls Compute on an accepted update, and SetAngle asks for one.
 */
#include "entities/locations/ZVDiametralLoc.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVEntity.h"

ZVDiametralLoc::ZVDiametralLoc() = default;

ZVDiametralLoc::ZVDiametralLoc(const zv_ptr<ZVArc>& arc, bool first, double angle, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(arc, ZVCoord(0, 0, 0), ZVCoord(0, 0, 0), instance, owner), first_(first), angle_(angle) {
    Update(nullptr);
}

ZVDiametralLoc::ZVDiametralLoc(const ZVCoord& point, const zv_ptr<ZVArc>& arc, bool first, double angle, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(arc, point, ZVCoord(0, 0, 0), instance, owner), first_(first), angle_(angle) {}

ZVDiametralLoc::ZVDiametralLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVArc>& arc, bool first, double angle, ZVDrawInst* instance,
         ZVBase* owner)
    : zv_stored(arc, point, offset, instance, owner), first_(first), angle_(angle) {}

void ZVDiametralLoc::stream(g_stream& s) {
    StreamLink(s);
    s << first_ << angle_;
}

bool ZVDiametralLoc::Compute(const ZVArc& entity, ZVCoord& p) const {
    int seg = 1;
    double t = 0.0;
    // With first_ false, an angle of 0.5 is evaluated at 0.5 + PI, about 3.64. Only p is used
    // afterwards; seg and t are dropped.
    const int rc = entity.Polar(first_ ? angle_ : angle_ + ZVMath::PI, p, seg, t, nullptr);
    // Codes 0 and 76 both count as success; any other makes Update call Forget.
    return rc == 0 || rc == 76;
}

void ZVDiametralLoc::SetAngle(double angle) {
    // Records the old angle for undo, so it has to precede the assignment.
    backup();
    angle_ = ZVMath::Normalize(angle);
    Update(nullptr);
}

void ZVDiametralLoc::AddValueRows(ZVDoctorNode* node, int row) const {
    node->InsertItem("First", row, first_ ? 1 : 0);
    node->InsertItem("Angle", row, angle_);
}
