#include "entities/object/ZVEntRef.h"

#include "core/ZVMatrix.h"
#include "core/zv_ptr_base.h"
#include "entities/object/ZVEntRefMatrix.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

namespace {
// The entity pointers of core reach references only through these operations.
GAtom* OpEntity(GAtom* ref) {
    ZVEntRef* r = ZVEntRef::downcast(ref);
    ZVEntity* e = nullptr;
    if (r && r->GetEntity(e) == 0) return e;
    return nullptr;
}
int OpStatus(GAtom* ref) {
    ZVEntRef* r = ZVEntRef::downcast(ref);
    return r ? r->GetStatus() : ZVEntRef::Lost;
}
bool OpEqual(GAtom* a, GAtom* b) {
    const ZVEntRef* ra = ZVEntRef::downcast(a);
    const ZVEntRef* rb = ZVEntRef::downcast(b);
    return ra && rb && *ra == *rb;
}
int OpCompare(GAtom* a, GAtom* b) {
    const ZVEntRef* ra = ZVEntRef::downcast(a);
    const ZVEntRef* rb = ZVEntRef::downcast(b);
    return ra && rb ? ra->compare(rb) : 0;
}
void OpReparent(GAtom* ref, GAtom* holder) {
    ZVEntRef* r = ZVEntRef::downcast(ref);
    ZVBase* h = ZVBase::downcast(holder);
    if (r && h && r->Parent() != h) r->Reparent(h);
}

const bool kOpsInstalled = [] {
    zv_ent_ref_ops ops;
    ops.get_entity = &OpEntity;
    ops.get_status = &OpStatus;
    ops.equal = &OpEqual;
    ops.compare = &OpCompare;
    ops.reparent = &OpReparent;
    zv_ptr_base::set_ent_ref_ops(ops);
    return true;
}();

int OrderOf(const GAtom* a, const GAtom* b) {
    if (a == b) return 0;
    if (!a || !b) return a ? 1 : -1;
    if (a->serial() != b->serial()) return a->serial() < b->serial() ? -1 : 1;
    const std::uint32_t sa = a->molecule() ? a->molecule()->number() : 0;
    const std::uint32_t sb = b->molecule() ? b->molecule()->number() : 0;
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}
}  // namespace

// ---- ZVEntRef

std::unique_ptr<GAtom> ZVEntRef::copy() const {
    (void)kOpsInstalled;
    return std::make_unique<ZVEntRef>(*this);
}

int ZVEntRef::GetEntity(const ZVEntity*& out) {
    out = nullptr;
    return Lost;
}

int ZVEntRef::GetEntity(ZVEntity*& out) {
    out = nullptr;
    return Lost;
}

int ZVEntRef::compare(const ZVEntRef* other) const { return OrderOf(this, other); }

// ---- ZVEntRefMatrix

ZVEntRefMatrix::ZVEntRefMatrix(ZVEntity* entity, const ZVMatrix& m) : matrix_(m) { entity_.set_raw(entity); }

ZVEntRefMatrix::ZVEntRefMatrix(const ZVEntRefMatrix& other) : zv_stored(other), matrix_(other.matrix_) {
    entity_.set_raw(other.entity_.get_even_ghost());
}

void ZVEntRefMatrix::stream(g_stream& s) {
    ZVEntRef::stream(s);
    s << entity_;
    s << matrix_;
}

int ZVEntRefMatrix::GetEntity(const ZVEntity*& out) {
    out = entity_.get();
    return Reached;
}

int ZVEntRefMatrix::GetEntity(ZVEntity*& out) {
    out = entity_.get();
    return Reached;
}
