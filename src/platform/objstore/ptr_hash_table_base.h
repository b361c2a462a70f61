#pragma once
// The library's hash table of atom pointers: each atom at most once, found by identity. It keeps
// its index as a balanced tree by serial rather than by hash, so lookups cost a few steps more but
// iteration follows insertion order, the same in every run and in every file.
#include "platform/objstore/ptr_container_base.h"

class ptr_hash_table_base : public ptr_container_base {
public:
    explicit ptr_hash_table_base(std::uint8_t behaviors = kPtrStandard)
        : ptr_container_base(hash_family, behaviors, nullptr) {}

    // False for a null or forgotten atom and for a member.
    bool insert(GAtom* atom) {
        return atom && !atom->is_ghost() && make_set().insert_at(atom, 0, nullptr) != nullptr;
    }
};

template <typename T>
class ptr_hash_table : public ptr_hash_table_base {
public:
    explicit ptr_hash_table(std::uint8_t behaviors = kPtrStandard) : ptr_hash_table_base(behaviors) {}
    bool insert(T* atom) { return ptr_hash_table_base::insert(atom); }
};
template <typename T>
using weak_ptr_hash_table = ptr_hash_table<T>;
template <typename T>
using smart_ptr_hash_table = ptr_hash_table<T>;
