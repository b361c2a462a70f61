/*
 * Computes a point tied to an arc: either the arc's world centre or the point on it at a stored
 * angle. Constructing without a point and changing the arc or the angle all lead to Update, which
 * asks the arc for the point and passes it to Computed, or calls Forget when there is no arc or no
 * point. Streaming, reference adoption and document registration each run the base class step
 * first and then deal with the arc.
 */
#include "entities/ZVRadialLoc.h"

#include "core/ZVMath.h"
#include "entities/ZVArc.h"
#include "entities/ZVEntity.h"
#include "platform/objstore/g_stream.h"

const ZVRadialLoc::GType ZVRadialLoc::Type;

std::unique_ptr<GAtom> ZVRadialLoc::GType::construct() const { return std::make_unique<ZVRadialLoc>(); }

ZVRadialLoc::ZVRadialLoc() = default;

ZVRadialLoc::ZVRadialLoc(const zv_ptr<ZVArc>& arc, bool centre, double angle, ZVDrawInst* instance, ZVBase* owner)
    : ZVLocation(instance, owner), centre_(centre), angle_(angle) {
    arc_ = arc;
    InitDrawInst(arc_.get());
    // This constructor is given no point, so it computes one from the arc at once; the two below
    // receive a point and keep it.
    Update(nullptr);
}

ZVRadialLoc::ZVRadialLoc(const ZVCoord& point, const zv_ptr<ZVArc>& arc, bool centre, double angle, ZVDrawInst* instance, ZVBase* owner)
    : ZVLocation(point, instance, owner), centre_(centre), angle_(angle) {
    arc_ = arc;
    InitDrawInst(arc_.get());
}

ZVRadialLoc::ZVRadialLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVArc>& arc, bool centre, double angle, ZVDrawInst* instance,
         ZVBase* owner)
    : ZVLocation(point, offset, instance, owner), centre_(centre), angle_(angle) {
    arc_ = arc;
    InitDrawInst(arc_.get());
}

ZVRadialLoc* ZVRadialLoc::downcast(GAtom* atom) { return zv_downcast<ZVRadialLoc>(atom); }
const ZVRadialLoc* ZVRadialLoc::downcast(const GAtom* atom) { return zv_downcast<ZVRadialLoc>(atom); }

std::unique_ptr<GAtom> ZVRadialLoc::copy() const { return std::make_unique<ZVRadialLoc>(*this); }

void ZVRadialLoc::stream(g_stream& s) {
    ZVLocation::stream(s);
    // Reading and writing share this statement, so the order of the fields is the stored format.
    s << arc_ << centre_ << angle_;
}

void ZVRadialLoc::initialize() {
    ZVLocation::initialize();
    AdoptReferences({&arc_});
}

void ZVRadialLoc::Update(const ZVBase* changed) {
    if (!BeginUpdate(changed, {&arc_})) return;
    const ZVArc* entity = arc_.get();
    if (!entity) {
        Forget();
        return;
    }
    ZVCoord p;
    bool ok = false;
    if (centre_) {
        p = entity->GetWorldCenter();
        ok = true;
    } else {
        int seg = 1;
        double t = 0.0;
        const int rc = entity->Polar(angle_, p, seg, t, nullptr);
        // Two of Polar's return codes count as having delivered p; any other one makes the
        // location forget its point.
        ok = rc == 0 || rc == 76;
    }
    if (!ok) {
        Forget();
        return;
    }
    Computed(p);
}

bool ZVRadialLoc::OnAddToDocument(ZVPartDoc* doc) {
    if (!ZVLocation::OnAddToDocument(doc)) return false;
    Register(arc_);
    return true;
}

ZVLocation::Result ZVRadialLoc::GetStatus() const { return KindStatus({&arc_}); }

void ZVRadialLoc::SetArc(const zv_ptr<ZVArc>& arc) {
    Retarget(arc_, arc);
    Update(nullptr);
}

void ZVRadialLoc::SetAngle(double angle) {
    backup();
    angle_ = ZVMath::Normalize(angle);
    Update(nullptr);
}
