#pragma once
// The ordered entity set that entities and commands embed by value (selection sets, border
// entities, gathered lists): a container whose tree atom is a ZVPtrSet, so it iterates in the
// order elements were placed and can place an element at the front, the end, or next to another.
#include "core/ZVPtrSet.h"
#include "core/zv_ptr_container_base.h"

#include <vector>

class zv_ptr_set_base : public zv_ptr_container_base {
public:
    explicit zv_ptr_set_base(std::uint8_t behaviors = kPtrStandard) : zv_ptr_container_base(behaviors) {}
    zv_ptr_set_base(const zv_ptr_set_base& source, std::uint8_t behaviors = kPtrStandard)
        : zv_ptr_container_base(source, behaviors) {}
    zv_ptr_set_base& operator=(const zv_ptr_set_base& other) {
        zv_ptr_container_base::operator=(other);
        return *this;
    }

    void stream(g_stream& s) override { zv_ptr_container_base::stream(s); }
    ZVAvlTree* construct_container() const override;
    ZVPtrSet* set() const { return static_cast<ZVPtrSet*>(tree()); }

    using zv_ptr_container_base::insert;
    std::pair<iterator, bool> insert(const zv_ptr_base& value, int kind, const zv_ptr_base* relative);
    // insert(value) for a caller that needs no iterator: true when the value was placed.
    bool add(const zv_ptr_base& value);
    // add(value) for every value, in one pass (ZVPtrSet::add_all): the number placed. `resolved`:
    // the caller has seen each value reach an entity directly (not through a reference).
    std::size_t add_all(const std::vector<zv_ptr_base>& values, bool resolved = false);
    // Calls `visit` with every element in sequence order, walking the nodes themselves: a pass
    // over a large set without an iterator's bookkeeping (each step of one resolves its node
    // through the store and copies the element). `visit` must leave the set as it is.
    template <typename Visit>
    void for_each_element(Visit&& visit) const {
        const ZVPtrSet* s = set();
        for (const ZVAvlTreeNode* n = s ? s->first_in_sequence() : nullptr; n; n = n->next_in_sequence())
            visit(n->contents());
    }

protected:
    void insert(iterator& where, bool& inserted, const zv_ptr_base& value, int kind, const zv_ptr_base* relative);
};

// Inserts each non-null pointer of `source` in index order with kind 0; the target keeps what it
// held.
void zv_copy_elements(zv_ptr_set_base& target, const std::vector<zv_ptr_base>& source);
