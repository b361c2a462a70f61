/*
 * Keeps a plane in step with two entities and a location that it passes through. The entities are
 * linked as dependencies, while the location becomes a child of the plane. Create tests the
 * definition before it makes anything, and Update recomputes the matrix from the stored links.
 * When the plane joins a document its location goes first, since that step can remove the plane
 * itself.
 */
#include "entities/planes/ZVPlane2LinePt.h"

#include "base/ZVResultCode.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/detail/ZVAssocLinks.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

ZVPlane2LinePt::ZVPlane2LinePt() = default;

ZVPlane2LinePt::ZVPlane2LinePt(ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1, bool flag2, ZVLocation* point, double scale)
    : zv_stored(parent, attrib, scale), flag1_(flag1), flag2_(flag2) {
    e1_ = e1;
    e2_ = e2;
    point_ = point;
    ZVMatrix m;
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
}

int ZVPlane2LinePt::Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1, bool flag2, ZVLocation* point, double scale, ZVPlane2LinePt*& made) {
    made = nullptr;
    ZVMatrix m;
    // Returning here leaves the location with its old parent, so the caller still has it to deal
    // with after a failure.
    if (GeneratePlane(e1, e2, flag1, flag2, point, m) != 0) return kZVInvalid;
    made = store.create<ZVPlane2LinePt>(parent, attrib, e1, e2, flag1, flag2, point, scale);
    (void)point->Reparent(made);
    return 0;
}

void ZVPlane2LinePt::stream(g_stream& s) {
    ZVPlane::stream(s);
    s << e1_ << e2_ << flag1_ << flag2_ << point_;
}

void ZVPlane2LinePt::initialize() {
    ZVPlane::initialize();
    zv_assoc::Adopt(*this, e1_);
    zv_assoc::Adopt(*this, e2_);
    // Sets the parent link again after reading, and skips a location that already has it.
    if (ZVLocation* loc = point_.get(); loc && loc->Parent() != this) (void)loc->Reparent(this);
}

int ZVPlane2LinePt::Generate(ZVMatrix& m) const { return GeneratePlane(e1_, e2_, flag1_, flag2_, point_.get(), m); }

void ZVPlane2LinePt::Update(const ZVBase*) {
    ZVMatrix m;
    // The matrix is replaced only by a valid one; UpdateAll runs in both cases.
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
    UpdateAll();
}

bool ZVPlane2LinePt::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVPlane::OnAddToDocument(doc)) return false;
    // This has to come before the entities are registered, or a plane that has just become a ghost
    // would be registered with them.
    if (ZVLocation* loc = point_.get()) loc->OnAddToDocument(doc);
    if (is_ghost()) return false;  // the location found its entity gone and took the plane along
    zv_assoc::Register(*this, e1_);
    zv_assoc::Register(*this, e2_);
    return true;
}
