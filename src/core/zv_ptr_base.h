#pragma once
// The persistent pointer to an entity: directly, or through an entity reference (ZVEntRef) that
// it then owns and that reaches an entity inside a referenced part. Every entity-pointer
// container holds these and orders, compares and resolves its elements through them.
//
// The entity classes live in the model above: this class knows them, and reaches a reference's
// answers, only through the resolver that the model installs (zv_entity_resolver.h).
#include "platform/objstore/g_ptr_base.h"

#include <cstdint>

class GAtom;
class g_stream;
class zv_entity_resolver;

class zv_ptr_base {
public:
    // Construction keeps `flags` without kPtrOwns as the base behaviour; the pointer owns only a
    // reference it takes in. The constructors and the copy are defined here, inline: containers
    // make and copy these by the hundred thousand in a bulk operation.
    explicit zv_ptr_base(std::uint8_t flags = kPtrStandard)
        : ptr_(static_cast<std::uint8_t>(Base(flags) | kPtrElement)), base_(Base(flags)) {}
    zv_ptr_base(GAtom* entity, std::uint8_t flags)  // direct (null allowed); a reference is owned
        : ptr_(Base(flags)), base_(Base(flags)) {
        if (is_ent_ref(entity)) ptr_.behaviors(base_ | kPtrOwns);
        ptr_.set_raw(entity);
    }
    zv_ptr_base(const g_ptr_base& p, std::uint8_t flags) : ptr_(Base(flags)), base_(Base(flags)) {
        ptr_.set_raw(p.get_even_ghost());
    }
    zv_ptr_base(const zv_ptr_base& other, std::uint8_t flags) : ptr_(Base(flags)), base_(Base(flags)) {
        GAtom* t = other.ptr_.get_even_ghost();
        if (is_ent_ref(t)) ptr_.behaviors(base_ | kPtrOwns);
        ptr_.set_raw(t);
    }
    zv_ptr_base(const zv_ptr_base& other) : ptr_(other.ptr_), base_(other.base_) {}

    zv_ptr_base& operator=(int);  // null
    zv_ptr_base& operator=(GAtom* target);  // an entity, or a reference (owned, reparented)
    zv_ptr_base& operator=(const g_ptr_base& p);
    zv_ptr_base& operator=(const zv_ptr_base& other) {
        if (this == &other) return *this;
        GAtom* t = other.ptr_.get_even_ghost();
        if (is_ent_ref(t)) {
            ShareRef(t);
        } else {
            ptr_.set(t);
            ptr_.behaviors(base_);
        }
        return *this;
    }
    void SetValue(GAtom* entity) { *this = entity; }
    void Set(GAtom* atom, GAtom* entity);  // the reference when `atom` is one, else `entity`
    void Null();

    GAtom* GetEntRef() const;  // the target when it is a reference
    bool IsLocal() const { return GetEntRef() == nullptr; }
    bool value_is_null() const { return ptr_.is_null(); }
    // The entity: through the reference when there is one (null when it does not resolve).
    GAtom* CastToGAtom() const;
    operator GAtom*() const { return CastToGAtom(); }  // NOLINT: the library's conversion
    // True when the pointer leads to a live atom of an entity class.
    bool reaches_entity() const;
    int GetStatus() const;  // the reference's status, else 0

    bool operator==(const zv_ptr_base& o) const;
    bool operator!=(const zv_ptr_base& o) const;
    bool operator==(const GAtom* atom) const;  // the stored target itself, unresolved
    bool operator!=(const GAtom* atom) const { return !(*this == atom); }
    // The order of every container: direct pointers by (serial, store number), references
    // after them in their own order. Defined for two non-null or two equal pointers.
    int compare(const zv_ptr_base& o) const;

    void stream(g_stream& s);
    g_ptr_base& library_ptr() { return ptr_; }
    const g_ptr_base& library_ptr() const { return ptr_; }
    std::uint8_t base_behavior() const { return base_; }
    void behaviors(std::uint8_t b) { ptr_.behaviors(b); }  // the library pointer's flags

    // The model's answers for every pointer of the program; null takes them away. The resolver
    // is kept, not owned, and must outlive every pointer.
    static void set_entity_resolver(const zv_entity_resolver* resolver);
    static bool is_entity(const GAtom* atom);
    static bool is_ent_ref(const GAtom* atom);

private:
    // The behaviour a pointer keeps for itself: ownership comes only with a reference it takes in.
    static constexpr std::uint8_t Base(std::uint8_t flags) { return static_cast<std::uint8_t>(flags & ~kPtrOwns); }
    void TakeRef(GAtom* ref);
    void ShareRef(GAtom* ref);  // the reference another pointer holds

    // The base behaviour sits in the library pointer's tail padding: 24 bytes, not 32.
    [[no_unique_address]] g_ptr_base ptr_;
    std::uint8_t base_;
};

// The typed form used in signatures; it adds nothing to the data.
template <typename T>
class zv_ptr : public zv_ptr_base {
public:
    using zv_ptr_base::zv_ptr_base;
    using zv_ptr_base::operator=;
    zv_ptr() : zv_ptr_base(kPtrStandard) {}
    zv_ptr(const zv_ptr_base& other) : zv_ptr_base(other) {}  // NOLINT: same data
    T* get() const { return dynamic_cast<T*>(CastToGAtom()); }
    T* operator->() const { return get(); }
};
