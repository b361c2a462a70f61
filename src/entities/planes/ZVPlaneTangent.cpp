/*
 * Places a plane across an entity from a stored segment number, parameter and offset. The
 * constructor and Update both evaluate the entity again through Generate, so the plane follows the
 * curve as it changes. Create runs the same calculation beforehand and makes nothing if it fails.
 * The link to the entity is adopted after a read and registered when the plane joins a document.
 */
#include "entities/planes/ZVPlaneTangent.h"

#include "base/ZVResultCode.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/detail/ZVAssocLinks.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

ZVPlaneTangent::ZVPlaneTangent() = default;

ZVPlaneTangent::ZVPlaneTangent(ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& entity, int segment, double parameter, double offset, double scale)
    : zv_stored(parent, attrib, scale), segment_(segment), parameter_(parameter), offset_(offset) {
    entity_ = entity;
    ZVMatrix m;
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
}

int ZVPlaneTangent::Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& entity, int segment, double parameter, double offset, double scale, ZVPlaneTangent*& made) {
    made = nullptr;
    ZVMatrix m;
    if (GeneratePlane(entity, segment, parameter, offset, m) != 0) return kZVInvalid;
    made = store.create<ZVPlaneTangent>(parent, attrib, entity, segment, parameter, offset, scale);

    return 0;
}

void ZVPlaneTangent::stream(g_stream& s) {
    ZVPlane::stream(s);
    // These follow the base's data in the stored layout, so their order must stay as it is for
    // stored planes to read back.
    s << entity_ << segment_ << parameter_ << offset_;
}

void ZVPlaneTangent::initialize() {
    ZVPlane::initialize();
    zv_assoc::Adopt(*this, entity_);
}

int ZVPlaneTangent::Generate(ZVMatrix& m) const { return GeneratePlane(entity_, segment_, parameter_, offset_, m); }

void ZVPlaneTangent::Update(const ZVBase*) {
    ZVMatrix m;
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
    // Dependents are told even when the old matrix was kept.
    UpdateAll();
}

bool ZVPlaneTangent::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVPlane::OnAddToDocument(doc)) return false;
    zv_assoc::Register(*this, entity_);
    return true;
}
