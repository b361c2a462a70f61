/*
 * Implements a location at the start or end of one segment of an entity. Update evaluates the
 * entity at that end and gives the point to the base class, or forgets it when the entity is
 * missing or cannot be evaluated. The segment number and the choice of end are set at construction
 * or read from the stream, while SetEntity changes only the entity.
 */
#include "entities/ZVEndEntLoc.h"

#include "core/ZVMath.h"
#include "entities/ZVArc.h"
#include "entities/ZVEntity.h"
#include "platform/objstore/g_stream.h"

const ZVEndEntLoc::GType ZVEndEntLoc::Type;

std::unique_ptr<GAtom> ZVEndEntLoc::GType::construct() const { return std::make_unique<ZVEndEntLoc>(); }

ZVEndEntLoc::ZVEndEntLoc() = default;

ZVEndEntLoc::ZVEndEntLoc(const zv_ptr<ZVEntity>& entity, bool first, int segment, ZVDrawInst* instance, ZVBase* owner)
    : ZVLocation(instance, owner), first_(first), segment_(segment) {
    entity_ = entity;
    InitDrawInst(entity_.get());
    Update(nullptr);
}

// Takes the point as given and leaves it until Update runs; the entity link, the end and the
// segment are already in place for that.
ZVEndEntLoc::ZVEndEntLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, bool first, int segment, ZVDrawInst* instance, ZVBase* owner)
    : ZVLocation(point, instance, owner), first_(first), segment_(segment) {
    entity_ = entity;
    InitDrawInst(entity_.get());
}

ZVEndEntLoc::ZVEndEntLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVEntity>& entity, bool first, int segment, ZVDrawInst* instance,
         ZVBase* owner)
    : ZVLocation(point, offset, instance, owner), first_(first), segment_(segment) {
    entity_ = entity;
    InitDrawInst(entity_.get());
}

ZVEndEntLoc* ZVEndEntLoc::downcast(GAtom* atom) { return zv_downcast<ZVEndEntLoc>(atom); }
const ZVEndEntLoc* ZVEndEntLoc::downcast(const GAtom* atom) { return zv_downcast<ZVEndEntLoc>(atom); }

std::unique_ptr<GAtom> ZVEndEntLoc::copy() const { return std::make_unique<ZVEndEntLoc>(*this); }

void ZVEndEntLoc::stream(g_stream& s) {
    ZVLocation::stream(s);
    s << entity_ << first_ << segment_;
}

void ZVEndEntLoc::initialize() {
    // The base class is initialized before the entity link is adopted.
    ZVLocation::initialize();
    AdoptReferences({&entity_});
}

void ZVEndEntLoc::Update(const ZVBase* changed) {
    if (!BeginUpdate(changed, {&entity_})) return;
    const ZVEntity* entity = entity_.get();
    if (!entity) {
        Forget();
        return;
    }
    ZVCoord p;
    bool ok = false;
    // The end is chosen by the parameter, 0.0 for the start and 1.0 for the end: with segment 2
    // and first_ false, the entity is evaluated on segment 2 at 1.0. Any result but 0 is a
    // failure, and p is then not used.
    const int rc = entity->Evaluate(false, false, segment_, first_ ? 0.0 : 1.0, nullptr, &p);
    ok = rc == 0;
    if (!ok) {
        Forget();
        return;
    }
    Computed(p);
}

bool ZVEndEntLoc::OnAddToDocument(ZVPartDoc* doc) {
    if (!ZVLocation::OnAddToDocument(doc)) return false;
    Register(entity_);
    return true;
}

ZVLocation::Result ZVEndEntLoc::GetStatus() const { return KindStatus({&entity_}); }

void ZVEndEntLoc::SetEntity(const zv_ptr<ZVEntity>& entity) {
    // The segment and end are kept, so they are applied to the new entity; if it has no such
    // point, Update forgets the old one.
    Retarget(entity_, entity);
    Update(nullptr);
}
