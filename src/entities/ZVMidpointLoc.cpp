/*
 * Keeps a location at the middle of an entity or of one of its segments. The constructor without a
 * point and SetEntity compute it at once through Update(nullptr), while the constructors given a
 * point leave that point in place. Once BeginUpdate lets it go on, Update ends either in Computed
 * with a new point or in Forget.
 */
#include "entities/ZVMidpointLoc.h"

#include "core/ZVMath.h"
#include "entities/ZVArc.h"
#include "entities/ZVEntity.h"
#include "platform/objstore/g_stream.h"

const ZVMidpointLoc::GType ZVMidpointLoc::Type;

std::unique_ptr<GAtom> ZVMidpointLoc::GType::construct() const { return std::make_unique<ZVMidpointLoc>(); }

ZVMidpointLoc::ZVMidpointLoc() = default;

ZVMidpointLoc::ZVMidpointLoc(const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner, int segment)
    : ZVLocation(instance, owner), segment_(segment) {
    // entity_ has to be set before the next two calls, as both work from it.
    entity_ = entity;
    InitDrawInst(entity_.get());
    Update(nullptr);
}

ZVMidpointLoc::ZVMidpointLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner)
    : ZVLocation(point, instance, owner) {
    entity_ = entity;
    InitDrawInst(entity_.get());
}

ZVMidpointLoc::ZVMidpointLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance,
         ZVBase* owner)
    : ZVLocation(point, offset, instance, owner) {
    entity_ = entity;
    InitDrawInst(entity_.get());
}

ZVMidpointLoc* ZVMidpointLoc::downcast(GAtom* atom) { return zv_downcast<ZVMidpointLoc>(atom); }
const ZVMidpointLoc* ZVMidpointLoc::downcast(const GAtom* atom) { return zv_downcast<ZVMidpointLoc>(atom); }

std::unique_ptr<GAtom> ZVMidpointLoc::copy() const { return std::make_unique<ZVMidpointLoc>(*this); }

void ZVMidpointLoc::stream(g_stream& s) {
    ZVLocation::stream(s);
    // The order is part of the stored form: the base record, then the entity, then the segment.
    s << entity_ << segment_;
}

void ZVMidpointLoc::initialize() {
    ZVLocation::initialize();
    AdoptReferences({&entity_});
}

void ZVMidpointLoc::Update(const ZVBase* changed) {
    if (!BeginUpdate(changed, {&entity_})) return;
    const ZVEntity* entity = entity_.get();
    if (!entity) {
        Forget();
        return;
    }
    ZVCoord p;
    bool ok = false;
    const int count = entity->SegmentCount();
    // An entity of one segment answers through MidPt whatever segment_ holds. With 4 segments,
    // segment_ 3 gives the point at parameter 0.5 of the third, while 0 or 5 names none and the
    // point is forgotten.
    if (count == 1) {
        int seg = 1;
        double t = 0.5;
        ok = entity->MidPt(p, seg, t, nullptr) == 0;
    } else if (segment_ >= 1 && segment_ <= count) {
        ok = entity->Evaluate(false, false, segment_, 0.5, nullptr, &p) == 0;
    }
    if (!ok) {
        Forget();
        return;
    }
    Computed(p);
}

bool ZVMidpointLoc::OnAddToDocument(ZVPartDoc* doc) {
    if (!ZVLocation::OnAddToDocument(doc)) return false;
    // Reached only when the base class has accepted the document.
    Register(entity_);
    return true;
}

ZVLocation::Result ZVMidpointLoc::GetStatus() const { return KindStatus({&entity_}); }

void ZVMidpointLoc::SetEntity(const zv_ptr<ZVEntity>& entity) {
    Retarget(entity_, entity);
    Update(nullptr);
}
