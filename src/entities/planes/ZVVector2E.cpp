/*
 * Derives a vector's matrix from two linked entities and two flags, so the vector can be generated
 * again from its stored inputs. Creation, construction and Update share the same base-class
 * generation, where 0 means success. The links are adopted in initialize and registered on entry
 * to a document.
 */
#include "entities/planes/ZVVector2E.h"

#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

ZVVector2E::ZVVector2E() = default;

ZVVector2E::ZVVector2E(ZVBase* parent, const ZVEntityAttrib& attrib, double scale, const zv_ptr<ZVEntity>& e1,
                       const zv_ptr<ZVEntity>& e2, bool flag1, bool flag2)
    : zv_stored(parent, attrib, scale), flag1_(flag1), flag2_(flag2) {
    entity1_ = e1;
    entity2_ = e2;
    ZVMatrix m;
    // A constructor cannot return the code, so on failure the matrix is simply not set.
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
}

int ZVVector2E::Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, double scale,
                       const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1, bool flag2,
                       ZVVector2E*& made) {
    made = nullptr;
    ZVMatrix m;
    // A trial run with the same inputs: a failure returns before anything is created in the store,
    // and `made` stays null.
    if (const int rc = GenerateVector(e1, e2, flag1, flag2, m); rc != 0) return rc;
    made = store.create<ZVVector2E>(parent, attrib, scale, e1, e2, flag1, flag2);
    return 0;
}

void ZVVector2E::stream(g_stream& s) {
    ZVVector::stream(s);
    s << entity1_ << entity2_ << flag1_ << flag2_;
}

void ZVVector2E::initialize() {
    ZVVector::initialize();
    AdoptLink(entity1_);
    AdoptLink(entity2_);
}

int ZVVector2E::Generate(ZVMatrix& m) const { return GenerateVector(entity1_, entity2_, flag1_, flag2_, m); }

void ZVVector2E::Update(const ZVBase*) {
    ZVMatrix m;
    const int rc = Generate(m);
    Regenerated(rc, m);
}

bool ZVVector2E::OnAddToDocument(ZVDocumentContext* doc) {
    // Links are registered only once the base has accepted the vector.
    if (!ZVVector::OnAddToDocument(doc)) return false;
    RegisterLink(entity1_);
    RegisterLink(entity2_);
    return true;
}

int ZVVector2E::AddToTree(ZVDoctorNode* node, int item) const { return ZVVector::AddToTree(node, item); }
