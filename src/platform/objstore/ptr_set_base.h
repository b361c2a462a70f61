#pragma once
// The library's set of atom pointers that an atom embeds by value (the program's owning and weak
// lists): each atom at most once, iterated in insertion order (or, for a sorted set, in the order
// of its comparator). What every container family shares lives in ptr_container_base.
#include "platform/objstore/ptr_container_base.h"

class ptr_set_base : public ptr_container_base {
public:
    // `order` (cloned) makes a sorted set; null keeps insertion order.
    explicit ptr_set_base(std::uint8_t behaviors = kPtrStandard, const g_atom_comparator* order = nullptr)
        : ptr_container_base(set_family, behaviors, order) {}

    // Kinds as the ordered entity set (0 appends a new element, 1-4 place or move); false when
    // nothing changed (a null or forgotten atom, a missing relative element, kind 0 on a member).
    // A sorted set places by its order whatever the kind.
    bool insert(GAtom* atom, int kind = 0, GAtom* relative = nullptr);
};

// The typed forms that holders declare. A smart set holds its elements like a weak one here:
// atoms are deleted by g_forget, and any set drops an element that is forgotten.
template <typename T>
class ptr_set : public ptr_set_base {
public:
    explicit ptr_set(std::uint8_t behaviors = kPtrStandard) : ptr_set_base(behaviors) {}
    bool insert(T* atom, int kind = 0, T* relative = nullptr) { return ptr_set_base::insert(atom, kind, relative); }
};
template <typename T>
using weak_ptr_set = ptr_set<T>;
template <typename T>
using smart_ptr_set = ptr_set<T>;

template <typename T>
class sorted_ptr_set : public ptr_set_base {
public:
    explicit sorted_ptr_set(const g_atom_comparator& order = g_ptr_comparator(), std::uint8_t behaviors = kPtrStandard)
        : ptr_set_base(behaviors, &order) {}
    bool insert(T* atom) { return ptr_set_base::insert(atom, 0, nullptr); }
};
template <typename T>
using sorted_smart_ptr_set = sorted_ptr_set<T>;
