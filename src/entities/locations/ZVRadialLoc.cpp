#include "entities/locations/ZVRadialLoc.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVEntity.h"

const ZVRadialLoc::GType ZVRadialLoc::Type;

std::unique_ptr<GAtom> ZVRadialLoc::GType::construct() const { return std::make_unique<ZVRadialLoc>(); }

ZVRadialLoc::ZVRadialLoc() = default;

ZVRadialLoc::ZVRadialLoc(const zv_ptr<ZVArc>& arc, bool centre, double angle, ZVDrawInst* instance, ZVBase* owner)
    : ZVLinkedLoc(arc, ZVCoord(0, 0, 0), ZVCoord(0, 0, 0), instance, owner), centre_(centre), angle_(angle) {
    Update(nullptr);
}

ZVRadialLoc::ZVRadialLoc(const ZVCoord& point, const zv_ptr<ZVArc>& arc, bool centre, double angle, ZVDrawInst* instance, ZVBase* owner)
    : ZVLinkedLoc(arc, point, ZVCoord(0, 0, 0), instance, owner), centre_(centre), angle_(angle) {}

ZVRadialLoc::ZVRadialLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVArc>& arc, bool centre, double angle, ZVDrawInst* instance,
         ZVBase* owner)
    : ZVLinkedLoc(arc, point, offset, instance, owner), centre_(centre), angle_(angle) {}

ZVRadialLoc* ZVRadialLoc::downcast(GAtom* atom) { return zv_downcast<ZVRadialLoc>(atom); }
const ZVRadialLoc* ZVRadialLoc::downcast(const GAtom* atom) { return zv_downcast<ZVRadialLoc>(atom); }

std::unique_ptr<GAtom> ZVRadialLoc::copy() const { return std::make_unique<ZVRadialLoc>(*this); }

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
    const int rc = entity.Polar(angle_, p, seg, t, nullptr);
    return rc == 0 || rc == 76;
}

void ZVRadialLoc::SetAngle(double angle) {
    backup();
    angle_ = ZVMath::Normalize(angle);
    Update(nullptr);
}

void ZVRadialLoc::AddValueRows(ZVDoctorNode* node, int row) const {
    node->InsertItem("Center", row, centre_ ? 1 : 0);
    node->InsertItem("Angle", row, angle_);
}
