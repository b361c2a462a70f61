#pragma once
// The library's list of atom pointers: a sequence in which an atom may stand several times,
// placed at either end or beside an element's place (an iterator). A forgotten atom leaves every
// place it stood in.
#include "platform/objstore/ptr_container_base.h"

class ptr_list_base : public ptr_container_base {
public:
    explicit ptr_list_base(std::uint8_t behaviors = kPtrStandard)
        : ptr_container_base(list_family, behaviors, nullptr) {}

    // Each answers the new place, or the end for a null or forgotten atom (or a place that is
    // not in this list).
    iterator push_back(GAtom* atom) { return Place(atom, 1, nullptr); }
    iterator push_front(GAtom* atom) { return Place(atom, 2, nullptr); }
    iterator insert_after(const iterator& where, GAtom* atom) { return Place(atom, 3, where.node()); }
    iterator insert_before(const iterator& where, GAtom* atom) { return Place(atom, 4, where.node()); }

    GAtom* front() const { return set() && set()->first() ? set()->first()->element() : nullptr; }
    GAtom* back() const { return set() && set()->last() ? set()->last()->element() : nullptr; }
    void pop_front();
    void pop_back();
    // Removes every place of the atom; answers how many there were.
    std::uint32_t remove(const GAtom* atom);

private:
    iterator Place(GAtom* atom, int kind, g_ptr_set_node* relative);
};

template <typename T>
class ptr_list : public ptr_list_base {
public:
    explicit ptr_list(std::uint8_t behaviors = kPtrStandard) : ptr_list_base(behaviors) {}
    iterator push_back(T* atom) { return ptr_list_base::push_back(atom); }
    iterator push_front(T* atom) { return ptr_list_base::push_front(atom); }
    iterator insert_after(const iterator& where, T* atom) { return ptr_list_base::insert_after(where, atom); }
    iterator insert_before(const iterator& where, T* atom) {
        return ptr_list_base::insert_before(where, atom);
    }
    T* front() const { return static_cast<T*>(ptr_list_base::front()); }
    T* back() const { return static_cast<T*>(ptr_list_base::back()); }
};
template <typename T>
using weak_ptr_list = ptr_list<T>;
template <typename T>
using smart_ptr_list = ptr_list<T>;
