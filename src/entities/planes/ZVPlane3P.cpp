/*
 * Keeps a plane in step with three locations that it owns as children. Create tests that they
 * define a plane, makes the object and then moves the locations under it. The plane has no direct
 * entity links, so joining a document consists of passing the call on to the base and to each
 * location in turn. Update recomputes the matrix from whatever the locations now give.
 */
#include "entities/planes/ZVPlane3P.h"

#include "base/ZVResultCode.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/detail/ZVAssocLinks.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

ZVPlane3P::ZVPlane3P() = default;

ZVPlane3P::ZVPlane3P(ZVBase* parent, const ZVEntityAttrib& attrib, ZVLocation* l1, ZVLocation* l2, ZVLocation* l3, double scale)
    : zv_stored(parent, attrib, scale) {
    l1_ = l1;
    l2_ = l2;
    l3_ = l3;
    ZVMatrix m;
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
}

int ZVPlane3P::Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, ZVLocation* l1, ZVLocation* l2, ZVLocation* l3, double scale, ZVPlane3P*& made) {
    made = nullptr;
    ZVMatrix m;
    // On failure all three locations keep their parents, because they are moved only after the
    // plane exists.
    if (GeneratePlane(l1, l2, l3, m) != 0) return kZVInvalid;
    made = store.create<ZVPlane3P>(parent, attrib, l1, l2, l3, scale);
    (void)l1->Reparent(made);
    (void)l2->Reparent(made);
    (void)l3->Reparent(made);
    return 0;
}

void ZVPlane3P::stream(g_stream& s) {
    ZVPlane::stream(s);
    // The order carries meaning: the first location is the origin and the second gives the X
    // direction, so swapping them would turn the plane.
    s << l1_ << l2_ << l3_;
}

void ZVPlane3P::initialize() {
    ZVPlane::initialize();
    // A location that was read without this plane as its parent is attached here; null ones are
    // skipped.
    if (ZVLocation* loc = l1_.get(); loc && loc->Parent() != this) (void)loc->Reparent(this);
    if (ZVLocation* loc = l2_.get(); loc && loc->Parent() != this) (void)loc->Reparent(this);
    if (ZVLocation* loc = l3_.get(); loc && loc->Parent() != this) (void)loc->Reparent(this);
}

int ZVPlane3P::Generate(ZVMatrix& m) const { return GeneratePlane(l1_.get(), l2_.get(), l3_.get(), m); }

void ZVPlane3P::Update(const ZVBase*) {
    ZVMatrix m;
    // If the locations no longer define a plane, for example when they fall on one line, the last
    // good matrix stays.
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
    UpdateAll();
}

bool ZVPlane3P::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVPlane::OnAddToDocument(doc)) return false;
    // The ghost test follows each location and not just the last, so that no further location is
    // added for a plane already gone.
    if (ZVLocation* loc = l1_.get()) loc->OnAddToDocument(doc);
    if (is_ghost()) return false;  // the location found its entity gone and took the plane along
    if (ZVLocation* loc = l2_.get()) loc->OnAddToDocument(doc);
    if (is_ghost()) return false;  // the location found its entity gone and took the plane along
    if (ZVLocation* loc = l3_.get()) loc->OnAddToDocument(doc);
    if (is_ghost()) return false;  // the location found its entity gone and took the plane along
    return true;
}
