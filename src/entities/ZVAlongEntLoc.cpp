/*
 * Implements a location that lies at a given distance along an entity, measured from either end
 * and given as a length or as a fraction of the whole. Update works out the point from the entity
 * and the three settings and hands it to the base class through Computed, or calls Forget when
 * there is no entity or no point. The constructor without a point, and SetEntity, run Update
 * themselves.
 */
#include "entities/ZVAlongEntLoc.h"

#include "core/ZVMath.h"
#include "entities/ZVArc.h"
#include "entities/ZVEntity.h"
#include "platform/objstore/g_stream.h"

const ZVAlongEntLoc::GType ZVAlongEntLoc::Type;

std::unique_ptr<GAtom> ZVAlongEntLoc::GType::construct() const { return std::make_unique<ZVAlongEntLoc>(); }

ZVAlongEntLoc::ZVAlongEntLoc() = default;

ZVAlongEntLoc::ZVAlongEntLoc(const zv_ptr<ZVEntity>& entity, double distance, bool first, bool absolute, ZVDrawInst* instance, ZVBase* owner)
    : ZVLocation(instance, owner), distance_(distance), first_(first), absolute_(absolute) {
    entity_ = entity;
    InitDrawInst(entity_.get());
    Update(nullptr);
}

// Unlike the constructor above, this one and the next do not call Update: the caller supplies the
// point, and the entity and settings are kept for later updates.
ZVAlongEntLoc::ZVAlongEntLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, double distance, bool first, bool absolute, ZVDrawInst* instance, ZVBase* owner)
    : ZVLocation(point, instance, owner), distance_(distance), first_(first), absolute_(absolute) {
    entity_ = entity;
    InitDrawInst(entity_.get());
}

ZVAlongEntLoc::ZVAlongEntLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVEntity>& entity, double distance, bool first, bool absolute, ZVDrawInst* instance,
         ZVBase* owner)
    : ZVLocation(point, offset, instance, owner), distance_(distance), first_(first), absolute_(absolute) {
    entity_ = entity;
    InitDrawInst(entity_.get());
}

ZVAlongEntLoc* ZVAlongEntLoc::downcast(GAtom* atom) { return zv_downcast<ZVAlongEntLoc>(atom); }
const ZVAlongEntLoc* ZVAlongEntLoc::downcast(const GAtom* atom) { return zv_downcast<ZVAlongEntLoc>(atom); }

std::unique_ptr<GAtom> ZVAlongEntLoc::copy() const { return std::make_unique<ZVAlongEntLoc>(*this); }

void ZVAlongEntLoc::stream(g_stream& s) {
    // The base part comes first and the fields follow in a fixed order, on which data already
    // written depends.
    ZVLocation::stream(s);
    s << entity_ << distance_ << first_ << absolute_;
}

void ZVAlongEntLoc::initialize() {
    ZVLocation::initialize();
    AdoptReferences({&entity_});
}

void ZVAlongEntLoc::Update(const ZVBase* changed) {
    if (!BeginUpdate(changed, {&entity_})) return;
    const ZVEntity* entity = entity_.get();
    if (!entity) {
        Forget();
        return;
    }
    ZVCoord p;
    bool ok = false;
    const double length = entity->Length();
    // A relative distance is a fraction of the length. On an entity 80 long, 0.25 gives 20 from
    // the start; with first_ false it is turned round to 80 - 20 = 60, since Along is always given
    // the distance from the start.
    double d = absolute_ ? distance_ : distance_ * length;
    if (!first_) d = length - d;
    int seg = 1;
    double t = 0.0;
    // Zero means success. The segment and parameter are not used afterwards; only the point is
    // kept.
    ok = entity->Along(d, p, seg, t, false, nullptr, 0.0) == 0;
    if (!ok) {
        Forget();
        return;
    }
    Computed(p);
}

bool ZVAlongEntLoc::OnAddToDocument(ZVPartDoc* doc) {
    if (!ZVLocation::OnAddToDocument(doc)) return false;
    Register(entity_);
    return true;
}

ZVLocation::Result ZVAlongEntLoc::GetStatus() const { return KindStatus({&entity_}); }

void ZVAlongEntLoc::SetEntity(const zv_ptr<ZVEntity>& entity) {
    Retarget(entity_, entity);
    Update(nullptr);
}
