/*
 * Implements a location at the centre of an arc, which follows the arc as it changes. The arc is
 * the only input of its own: Update reads the centre in world coordinates and passes it to the
 * base class, or forgets the point when the arc is gone. Loading and adding to a document are done
 * by the base class first, and then the arc link is adopted or registered.
 */
#include "entities/ZVCenterLoc.h"

#include "core/ZVMath.h"
#include "entities/ZVArc.h"
#include "entities/ZVEntity.h"
#include "platform/objstore/g_stream.h"

const ZVCenterLoc::GType ZVCenterLoc::Type;

std::unique_ptr<GAtom> ZVCenterLoc::GType::construct() const { return std::make_unique<ZVCenterLoc>(); }

ZVCenterLoc::ZVCenterLoc() = default;

ZVCenterLoc::ZVCenterLoc(const zv_ptr<ZVArc>& arc, ZVDrawInst* instance, ZVBase* owner)
    : ZVLocation(instance, owner) {
    arc_ = arc;
    InitDrawInst(arc_.get());
    Update(nullptr);
}

// The point comes from the caller and is not recomputed here, so it may differ from the arc's
// centre until Update runs.
ZVCenterLoc::ZVCenterLoc(const ZVCoord& point, const zv_ptr<ZVArc>& arc, ZVDrawInst* instance, ZVBase* owner)
    : ZVLocation(point, instance, owner) {
    arc_ = arc;
    InitDrawInst(arc_.get());
}

ZVCenterLoc::ZVCenterLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVArc>& arc, ZVDrawInst* instance,
         ZVBase* owner)
    : ZVLocation(point, offset, instance, owner) {
    arc_ = arc;
    InitDrawInst(arc_.get());
}

ZVCenterLoc* ZVCenterLoc::downcast(GAtom* atom) { return zv_downcast<ZVCenterLoc>(atom); }
const ZVCenterLoc* ZVCenterLoc::downcast(const GAtom* atom) { return zv_downcast<ZVCenterLoc>(atom); }

std::unique_ptr<GAtom> ZVCenterLoc::copy() const { return std::make_unique<ZVCenterLoc>(*this); }

void ZVCenterLoc::stream(g_stream& s) {
    ZVLocation::stream(s);
    s << arc_;
}

void ZVCenterLoc::initialize() {
    ZVLocation::initialize();
    AdoptReferences({&arc_});
}

void ZVCenterLoc::Update(const ZVBase* changed) {
    if (!BeginUpdate(changed, {&arc_})) return;
    const ZVArc* entity = arc_.get();
    if (!entity) {
        Forget();
        return;
    }
    ZVCoord p;
    bool ok = false;
    p = entity->GetWorldCenter();
    ok = true;
    if (!ok) {
        Forget();
        return;
    }
    Computed(p);
}

bool ZVCenterLoc::OnAddToDocument(ZVPartDoc* doc) {
    // If the base class refuses the document, the arc is not registered and the failure is
    // returned.
    if (!ZVLocation::OnAddToDocument(doc)) return false;
    Register(arc_);
    return true;
}

ZVLocation::Result ZVCenterLoc::GetStatus() const { return KindStatus({&arc_}); }

void ZVCenterLoc::SetArc(const zv_ptr<ZVArc>& arc) {
    // The link must be moved before Update, which reads the centre from arc_.
    Retarget(arc_, arc);
    Update(nullptr);
}
