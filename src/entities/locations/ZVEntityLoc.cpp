/*
 * Ties a fixed point to an entity. No point is computed here, so the code only keeps entity_
 * streamed, adopted after a read, registered once in a document and exchangeable.
 */
#include "entities/locations/ZVEntityLoc.h"

#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVEntity.h"
#include "platform/objstore/g_stream.h"

ZVEntityLoc::ZVEntityLoc() = default;

ZVEntityLoc::ZVEntityLoc(const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(instance, owner) {
    entity_ = entity;
    // Takes the entity's drawing instance only when none was passed in.
    InitDrawInst(entity_.get());
}

ZVEntityLoc::ZVEntityLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner)
    : zv_stored(point, instance, owner) {
    entity_ = entity;
    InitDrawInst(entity_.get());
}

void ZVEntityLoc::stream(g_stream& s) {
    ZVLocation::stream(s);
    s << entity_;
}

void ZVEntityLoc::initialize() {
    ZVLocation::initialize();
    AdoptReferences({&entity_});
}

bool ZVEntityLoc::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVLocation::OnAddToDocument(doc)) return false;
    Register(entity_);
    return true;
}

ZVLocation::Result ZVEntityLoc::GetStatus() const { return KindStatus({&entity_}); }

void ZVEntityLoc::SetEntity(const zv_ptr<ZVEntity>& entity) {
    Retarget(entity_, entity);
    // Point and offset stay as they were; this call lets the owner know that the entity was set.
    Update(nullptr);
}

void ZVEntityLoc::ReplaceEntities(const zv_ptr_map_base& map) {
    zv_ptr_base to;
    // A null entity_, or one missing from the map, leaves the location unchanged and sends no
    // update.
    if (Replacement(map, entity_, to)) SetEntity(zv_ptr<ZVEntity>(to));
}

void ZVEntityLoc::AddKindRows(ZVDoctorNode* node, int row) const {
    node->InsertItem("Entity", row, ZVDoctorNode::TreeText(entity_.CastToGAtom()).c_str());
}
