/*
 * Adds placement by kind and relative element to the base container, making the tree on first use
 * and leaving the ordering to it. set() casts the tree without a check, which holds because
 * construct_container makes a ZVPtrSet.
 */
#include "core/zv_ptr_set_base.h"

#include "platform/objstore/ZVStore.h"

ZVAvlTree* zv_ptr_set_base::construct_container() const {
    // Flags 0x05, for example, reach the tree as 0x01.
    return ZVStore::home_of(owner()).create<ZVPtrSet>(static_cast<std::uint8_t>(behaviors() & ~0x04));
}

std::pair<zv_ptr_set_base::iterator, bool> zv_ptr_set_base::insert(const zv_ptr_base& value, int kind,
                                                                   const zv_ptr_base* relative) {
    iterator where;
    bool inserted = false;
    insert(where, inserted, value, kind, relative);
    return {where, inserted};
}

void zv_ptr_set_base::insert(iterator& where, bool& inserted, const zv_ptr_base& value, int kind,
                             const zv_ptr_base* relative) {
    inserted = false;
    // Tested before make_container, so a refused value creates no tree.
    if (!value.reaches_entity()) return;
    make_container();
    set()->insert(where, inserted, value, kind, relative);
}

bool zv_ptr_set_base::add(const zv_ptr_base& value) {
    if (!value.reaches_entity()) return false;
    make_container();
    return set()->add(value);
}

std::size_t zv_ptr_set_base::add_all(const std::vector<zv_ptr_base>& values, bool resolved) {
    if (values.empty()) return 0;
    make_container();
    return set()->add_all(values.data(), values.size(), resolved);
}

void zv_copy_elements(zv_ptr_set_base& target, const std::vector<zv_ptr_base>& source) {
    // Null pointers are skipped here; insert still refuses those that reach no entity.
    for (const zv_ptr_base& p : source)
        if (!p.value_is_null()) target.insert(p, 0, nullptr);
}
