#include "core/zv_ptr_base.h"

#include "core/zv_entity_resolver.h"
#include "platform/objstore/GAtom.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

namespace {

// Every resolution asks whether the target is a reference: the two types are kept beside the
// resolver so that the question is a walk up the target's type chain, without a virtual call.
const zv_entity_resolver* installedResolver = nullptr;
const g_type* entityType = nullptr;
const g_type* entRefType = nullptr;

}  // namespace

void zv_ptr_base::set_entity_resolver(const zv_entity_resolver* resolver) {
    installedResolver = resolver;
    entityType = resolver ? &resolver->entity_type() : nullptr;
    entRefType = resolver ? &resolver->ent_ref_type() : nullptr;
}

bool zv_ptr_base::is_entity(const GAtom* atom) { return atom && entityType && atom->type().is_a(*entityType); }
bool zv_ptr_base::is_ent_ref(const GAtom* atom) { return atom && entRefType && atom->type().is_a(*entRefType); }

void zv_ptr_base::Null() {
    ptr_.set(nullptr);
    ptr_.behaviors(base_);
}

zv_ptr_base& zv_ptr_base::operator=(int) {
    Null();
    return *this;
}

void zv_ptr_base::TakeRef(GAtom* ref) {
    ptr_.behaviors(base_ | kPtrOwns);
    ptr_.set(ref);
    if (ref && ptr_.owner() && installedResolver) installedResolver->held_by(*ref, *ptr_.owner());
}

zv_ptr_base& zv_ptr_base::operator=(GAtom* target) {
    if (is_ent_ref(target)) {
        if (ptr_.get_even_ghost() == target) return *this;
        Null();
        TakeRef(target);
        return *this;
    }
    if (ptr_.get_even_ghost() == target && ptr_.behaviors() == base_) return *this;
    Null();
    ptr_.set(target);
    return *this;
}

zv_ptr_base& zv_ptr_base::operator=(const g_ptr_base& p) { return *this = p.get_even_ghost(); }

void zv_ptr_base::ShareRef(GAtom* ref) {
    // The source keeps its reference: this pointer holds the same reference atom only while the
    // source does; a holder that needs its own copies the reference first.
    ptr_.set(ref);
    ptr_.behaviors(base_ | kPtrOwns);
    if (ref && ptr_.owner() && installedResolver) installedResolver->held_by(*ref, *ptr_.owner());
}

void zv_ptr_base::Set(GAtom* atom, GAtom* entity) {
    if (is_ent_ref(atom))
        *this = atom;
    else
        *this = entity;
}

GAtom* zv_ptr_base::GetEntRef() const {
    GAtom* t = ptr_.get();
    return is_ent_ref(t) ? t : nullptr;
}

GAtom* zv_ptr_base::CastToGAtom() const {
    GAtom* t = ptr_.get();
    if (!is_ent_ref(t)) return t;
    return installedResolver ? installedResolver->entity_of(*t) : nullptr;
}

bool zv_ptr_base::reaches_entity() const { return is_entity(CastToGAtom()); }

int zv_ptr_base::GetStatus() const {
    GAtom* r = GetEntRef();
    return r && installedResolver ? installedResolver->status_of(*r) : 0;
}

bool zv_ptr_base::operator==(const zv_ptr_base& o) const {
    GAtom* a = GetEntRef();
    GAtom* b = o.GetEntRef();
    if (a && b) return a == b || (installedResolver && installedResolver->same_entity(*a, *b));
    if (a || b) return false;
    return ptr_.same_target(o.ptr_);
}

bool zv_ptr_base::operator!=(const zv_ptr_base& o) const { return !(*this == o); }

bool zv_ptr_base::operator==(const GAtom* atom) const { return ptr_.get_even_ghost() == atom; }

int zv_ptr_base::compare(const zv_ptr_base& o) const {
    if (ptr_.same_target(o.ptr_)) return 0;
    GAtom* a = GetEntRef();
    GAtom* b = o.GetEntRef();
    if (a && b) return installedResolver ? installedResolver->compare(*a, *b) : (a->serial() < b->serial() ? -1 : 1);
    if (a) return 1;
    if (b) return -1;
    // As arbitrary as an address, but the same in every run.
    if (ptr_.target_serial() != o.ptr_.target_serial()) return ptr_.target_serial() < o.ptr_.target_serial() ? -1 : 1;
    if (ptr_.target_store() != o.ptr_.target_store()) return ptr_.target_store() < o.ptr_.target_store() ? -1 : 1;
    return 0;
}

void zv_ptr_base::stream(g_stream& s) { s << ptr_; }
