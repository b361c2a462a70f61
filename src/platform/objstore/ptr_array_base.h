#pragma once
// The library's array of atom pointers: a sequence reached by index, in which an atom may stand
// several times. A forgotten atom leaves the array, so later indices move down by one; holders
// that index other data in parallel listen to the removed callbacks.
// Indexing walks the sequence from the nearest end or from the last place reached, so a loop
// over the indices costs one step each.
#include "platform/objstore/ptr_container_base.h"

#include <optional>

class ptr_array_base : public ptr_container_base {
public:
    explicit ptr_array_base(std::uint8_t behaviors = kPtrStandard)
        : ptr_container_base(array_family, behaviors, nullptr) {}
    ptr_array_base(const ptr_array_base& other) : ptr_container_base(other) {}
    ptr_array_base& operator=(const ptr_array_base& other) {
        ptr_container_base::operator=(other);
        return *this;
    }

    // Null beyond the end.
    GAtom* operator[](std::uint32_t index) const;
    std::optional<std::uint32_t> index_of(const GAtom* atom) const;  // the first place

    // False for a null or forgotten atom, or an index beyond the end (size() itself appends).
    bool append(GAtom* atom) { return insert(size(), atom); }
    bool insert(std::uint32_t index, GAtom* atom);
    // Reported as the old element's removal, then the new one's insertion at the same place.
    bool replace(std::uint32_t index, GAtom* atom);
    bool erase_at(std::uint32_t index);

private:
    g_ptr_set_node* NodeAt(std::uint32_t index) const;

    // The last place reached, while no container's shape has changed since.
    mutable std::uint64_t cursorShape_ = ~std::uint64_t{0};
    mutable std::uint32_t cursorIndex_ = 0;
    mutable g_ptr<g_ptr_set_node> cursor_{kPtrNone};
};

template <typename T>
class ptr_array : public ptr_array_base {
public:
    explicit ptr_array(std::uint8_t behaviors = kPtrStandard) : ptr_array_base(behaviors) {}
    T* operator[](std::uint32_t index) const { return static_cast<T*>(ptr_array_base::operator[](index)); }
    bool append(T* atom) { return ptr_array_base::append(atom); }
    bool insert(std::uint32_t index, T* atom) { return ptr_array_base::insert(index, atom); }
    bool replace(std::uint32_t index, T* atom) { return ptr_array_base::replace(index, atom); }
};
template <typename T>
using weak_ptr_array = ptr_array<T>;
template <typename T>
using smart_ptr_array = ptr_array<T>;
