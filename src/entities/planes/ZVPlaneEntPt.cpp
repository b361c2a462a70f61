/*
 * Keeps a plane in step with one entity and a location that it passes through. The entity is a
 * dependency, while the location becomes a child of the plane. Create tries the definition before
 * making the object, and Update recomputes the matrix from the same stored inputs. Joining a
 * document handles the location before the entity.
 */
#include "entities/planes/ZVPlaneEntPt.h"

#include "base/ZVResultCode.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/detail/ZVAssocLinks.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

ZVPlaneEntPt::ZVPlaneEntPt() = default;

ZVPlaneEntPt::ZVPlaneEntPt(ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& entity, bool flag, ZVLocation* point, double scale)
    : zv_stored(parent, attrib, scale), flag_(flag) {
    entity_ = entity;
    point_ = point;
    ZVMatrix m;
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
}

int ZVPlaneEntPt::Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& entity, bool flag, ZVLocation* point, double scale, ZVPlaneEntPt*& made) {
    made = nullptr;
    ZVMatrix m;
    // A failure returns before the location changes parent, with made still null.
    if (GeneratePlane(entity, flag, point, m) != 0) return kZVInvalid;
    made = store.create<ZVPlaneEntPt>(parent, attrib, entity, flag, point, scale);
    (void)point->Reparent(made);
    return 0;
}

void ZVPlaneEntPt::stream(g_stream& s) {
    ZVPlane::stream(s);
    // The flag is stored between the two links; reading relies on the same order.
    s << entity_ << flag_ << point_;
}

void ZVPlaneEntPt::initialize() {
    ZVPlane::initialize();
    zv_assoc::Adopt(*this, entity_);
    // The entity is linked but not reparented, unlike the location, which must end up under this
    // plane.
    if (ZVLocation* loc = point_.get(); loc && loc->Parent() != this) (void)loc->Reparent(this);
}

int ZVPlaneEntPt::Generate(ZVMatrix& m) const { return GeneratePlane(entity_, flag_, point_.get(), m); }

void ZVPlaneEntPt::Update(const ZVBase*) {
    ZVMatrix m;
    // An unusable result leaves the matrix alone, and UpdateAll follows either way.
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
    UpdateAll();
}

bool ZVPlaneEntPt::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVPlane::OnAddToDocument(doc)) return false;
    if (ZVLocation* loc = point_.get()) loc->OnAddToDocument(doc);
    if (is_ghost()) return false;  // the location found its entity gone and took the plane along
    // Reached only while the plane is still alive, so no ghost is registered with the entity.
    zv_assoc::Register(*this, entity_);
    return true;
}
