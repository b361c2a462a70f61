/*
 * Lets the core's entity pointers work with references without knowing the entity classes. One
 * stateless resolver casts the atoms it is given to ZVEntRef and passes the questions on to that
 * object's virtual methods, so the kind of reference decides the answer. The base class reports
 * Lost and no entity, while ZVEntRefMatrix hands out the entity it holds. Default ordering falls
 * to OrderOf.
 */
#include "entities/object/ZVEntRef.h"

#include "core/ZVMatrix.h"
#include "core/zv_entity_resolver.h"
#include "entities/object/ZVEntRefMatrix.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

namespace {

// The entity pointers of the core reach entities and references only through this.
class EntityResolver final : public zv_entity_resolver {
public:
    const g_type& entity_type() const override { return ZVEntity::Type; }
    const g_type& ent_ref_type() const override { return ZVEntRef::Type; }
    // Null comes back both for an atom that is not a reference and for a reference whose result is
    // not 0.
    GAtom* entity_of(GAtom& ref) const override {
        ZVEntRef* r = ZVEntRef::downcast(&ref);
        ZVEntity* e = nullptr;
        if (r && r->GetEntity(e) == 0) return e;
        return nullptr;
    }
    int status_of(GAtom& ref) const override {
        ZVEntRef* r = ZVEntRef::downcast(&ref);
        return r ? r->GetStatus() : ZVEntRef::Lost;
    }
    bool same_entity(GAtom& a, GAtom& b) const override {
        const ZVEntRef* ra = ZVEntRef::downcast(&a);
        const ZVEntRef* rb = ZVEntRef::downcast(&b);
        return ra && rb && *ra == *rb;
    }
    int compare(GAtom& a, GAtom& b) const override {
        const ZVEntRef* ra = ZVEntRef::downcast(&a);
        const ZVEntRef* rb = ZVEntRef::downcast(&b);
        return ra && rb ? ra->compare(rb) : 0;
    }
    void held_by(GAtom& ref, GAtom& holder) const override {
        ZVEntRef* r = ZVEntRef::downcast(&ref);
        ZVBase* h = ZVBase::downcast(&holder);
        // A reference already under this holder is left alone, which spares a needless Reparent.
        if (r && h && r->Parent() != h) r->Reparent(h);
    }
};


// Null sorts before any atom. Equal serials are settled by store number, with 0 for an atom in no
// store: serial 5 in store 1 precedes serial 5 in store 2.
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

const zv_entity_resolver& ZVEntRef::Resolver() {
    static const EntityResolver resolver;
    return resolver;
}

int ZVEntRef::GetEntity(const ZVEntity*& out) {
    // Cleared so that a caller who looks only at the pointer does not read a stale one.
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
    // Reading and writing share this sequence, so reordering it would misread references already
    // stored.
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
