/*
 * Keeps a plane in step with the two entities that define it. Create tries the definition first
 * and makes the object only if that works; the constructor then computes the matrix again for
 * itself. Later changes arrive through Update, which recomputes from the stored links and flags.
 * After reading, initialize ties the links to this plane, and OnAddToDocument registers them.
 */
#include "entities/planes/ZVPlane2Ent.h"

#include "base/ZVResultCode.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/detail/ZVAssocLinks.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

ZVPlane2Ent::ZVPlane2Ent() = default;

ZVPlane2Ent::ZVPlane2Ent(ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, double scale, bool flag1, bool flag2)
    : zv_stored(parent, attrib, scale), flag1_(flag1), flag2_(flag2) {
    e1_ = e1;
    e2_ = e2;
    ZVMatrix m;
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
}

int ZVPlane2Ent::Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, double scale, bool flag1, bool flag2, ZVPlane2Ent*& made) {
    made = nullptr;
    ZVMatrix m;
    // The trial comes first because the constructor has no way to report a failed definition.
    if (GeneratePlane(e1, e2, flag1, flag2, m) != 0) return kZVInvalid;
    made = store.create<ZVPlane2Ent>(parent, attrib, e1, e2, scale, flag1, flag2);

    return 0;
}

void ZVPlane2Ent::stream(g_stream& s) {
    ZVPlane::stream(s);
    // Reading and writing share this line, so its order is the stored layout.
    s << e1_ << e2_ << flag1_ << flag2_;
}

void ZVPlane2Ent::initialize() {
    ZVPlane::initialize();
    zv_assoc::Adopt(*this, e1_);
    zv_assoc::Adopt(*this, e2_);
}

int ZVPlane2Ent::Generate(ZVMatrix& m) const { return GeneratePlane(e1_, e2_, flag1_, flag2_, m); }

void ZVPlane2Ent::Update(const ZVBase*) {
    ZVMatrix m;
    // A failed result is dropped, yet UpdateAll still runs.
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
    UpdateAll();
}

bool ZVPlane2Ent::OnAddToDocument(ZVDocumentContext* doc) {
    // Nothing is registered when the base class declines the document.
    if (!ZVPlane::OnAddToDocument(doc)) return false;
    zv_assoc::Register(*this, e1_);
    zv_assoc::Register(*this, e2_);
    return true;
}
