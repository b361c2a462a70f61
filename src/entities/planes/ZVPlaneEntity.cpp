/*
 * Keeps a plane's matrix in step with the entity it was derived from. Construction and Update both
 * run Generate and set the net matrix only when it succeeds. Create tries the input on a scratch
 * matrix first, so the constructor repeats a calculation that has just worked. After a read,
 * initialize adopts the link, and joining a document registers it.
 */
#include "entities/planes/ZVPlaneEntity.h"

#include "base/ZVResultCode.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/detail/ZVAssocLinks.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

ZVPlaneEntity::ZVPlaneEntity() = default;

ZVPlaneEntity::ZVPlaneEntity(ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& entity, double scale, double offset)
    : zv_stored(parent, attrib, scale), offset_(offset) {
    // Assigned in the body so that the member's own kPtrDependency initializer still runs; an
    // entry in the initializer list would replace it.
    entity_ = entity;
    ZVMatrix m;
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
}

int ZVPlaneEntity::Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& entity, double scale, double offset, ZVPlaneEntity*& made) {
    made = nullptr;
    ZVMatrix m;
    if (GeneratePlane(entity, offset, m) != 0) return kZVInvalid;
    made = store.create<ZVPlaneEntity>(parent, attrib, entity, scale, offset);

    return 0;
}

void ZVPlaneEntity::stream(g_stream& s) {
    ZVPlane::stream(s);
    s << entity_ << offset_;
}

void ZVPlaneEntity::initialize() {
    ZVPlane::initialize();
    zv_assoc::Adopt(*this, entity_);
}

int ZVPlaneEntity::Generate(ZVMatrix& m) const { return GeneratePlane(entity_, offset_, m); }

void ZVPlaneEntity::Update(const ZVBase*) {
    ZVMatrix m;
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
    UpdateAll();
}

bool ZVPlaneEntity::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVPlane::OnAddToDocument(doc)) return false;
    zv_assoc::Register(*this, entity_);
    return true;
}
