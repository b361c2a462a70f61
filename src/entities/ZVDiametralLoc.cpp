/*
 * Implements a location on an arc's circle at a stored angle, or diametrically opposite it. Update
 * asks the arc for the point at that angle and hands it to the base class, or forgets the point if
 * the arc is missing or gives none. Changing the arc or the angle recomputes at once.
 */
#include "entities/ZVDiametralLoc.h"

#include "core/ZVMath.h"
#include "entities/ZVArc.h"
#include "entities/ZVEntity.h"
#include "platform/objstore/g_stream.h"

const ZVDiametralLoc::GType ZVDiametralLoc::Type;

std::unique_ptr<GAtom> ZVDiametralLoc::GType::construct() const { return std::make_unique<ZVDiametralLoc>(); }

ZVDiametralLoc::ZVDiametralLoc() = default;

ZVDiametralLoc::ZVDiametralLoc(const zv_ptr<ZVArc>& arc, bool first, double angle, ZVDrawInst* instance, ZVBase* owner)
    : ZVLocation(instance, owner), first_(first), angle_(angle) {
    arc_ = arc;
    InitDrawInst(arc_.get());
    Update(nullptr);
}

ZVDiametralLoc::ZVDiametralLoc(const ZVCoord& point, const zv_ptr<ZVArc>& arc, bool first, double angle, ZVDrawInst* instance, ZVBase* owner)
    : ZVLocation(point, instance, owner), first_(first), angle_(angle) {
    arc_ = arc;
    InitDrawInst(arc_.get());
}

ZVDiametralLoc::ZVDiametralLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVArc>& arc, bool first, double angle, ZVDrawInst* instance,
         ZVBase* owner)
    : ZVLocation(point, offset, instance, owner), first_(first), angle_(angle) {
    arc_ = arc;
    InitDrawInst(arc_.get());
}

ZVDiametralLoc* ZVDiametralLoc::downcast(GAtom* atom) { return zv_downcast<ZVDiametralLoc>(atom); }
const ZVDiametralLoc* ZVDiametralLoc::downcast(const GAtom* atom) { return zv_downcast<ZVDiametralLoc>(atom); }

std::unique_ptr<GAtom> ZVDiametralLoc::copy() const { return std::make_unique<ZVDiametralLoc>(*this); }

void ZVDiametralLoc::stream(g_stream& s) {
    ZVLocation::stream(s);
    // The arc, the side and the angle follow the base part in this order, which must match data
    // already written.
    s << arc_ << first_ << angle_;
}

void ZVDiametralLoc::initialize() {
    ZVLocation::initialize();
    AdoptReferences({&arc_});
}

void ZVDiametralLoc::Update(const ZVBase* changed) {
    if (!BeginUpdate(changed, {&arc_})) return;
    const ZVArc* entity = arc_.get();
    if (!entity) {
        Forget();
        return;
    }
    ZVCoord p;
    bool ok = false;
    int seg = 1;
    double t = 0.0;
    // Angles are in radians, so adding PI gives the opposite point: for a stored angle of PI/2 and
    // first_ false, Polar is asked for 3*PI/2. The stored angle itself is not altered.
    const int rc = entity->Polar(first_ ? angle_ : angle_ + ZVMath::PI, p, seg, t, nullptr);
    // Code 76 is accepted along with 0, and the point is used in both cases; any other code makes
    // the location forget its point.
    ok = rc == 0 || rc == 76;
    if (!ok) {
        Forget();
        return;
    }
    Computed(p);
}

bool ZVDiametralLoc::OnAddToDocument(ZVPartDoc* doc) {
    if (!ZVLocation::OnAddToDocument(doc)) return false;
    Register(arc_);
    return true;
}

ZVLocation::Result ZVDiametralLoc::GetStatus() const { return KindStatus({&arc_}); }

void ZVDiametralLoc::SetArc(const zv_ptr<ZVArc>& arc) {
    Retarget(arc_, arc);
    Update(nullptr);
}

void ZVDiametralLoc::SetAngle(double angle) {
    // The state is backed up before the angle changes. An angle of 5*PI/2 is stored as PI/2, the
    // same place on the circle.
    backup();
    angle_ = ZVMath::Normalize(angle);
    Update(nullptr);
}
