#pragma once
// A set of entity pointers embedded by value in an atom (or kept in a local variable, when its
// tree lives in the scratch store and goes with the container). It makes its tree atom
// (ZVAvlTree) on first need; the tree orders, stores and records undo, and this value adds the element checks
// (only pointers that reach an entity go in), its own element callbacks, whole-container set
// algebra, streaming as a collection, and the reaction when an element is deleted elsewhere.
// Behaviour bits: 0x01 elements owned (passed to the tree), 0x04 deleting the last element
// elsewhere deletes the holding atom (kept here, never passed to the tree).
#include "core/ZVAvlTree.h"
#include "platform/objstore/g_callback_group.h"
#include "platform/objstore/g_sub_atom.h"

#include <memory>

class zv_ptr_container_base : public g_sub_atom, public g_forget_listener, public g_element_callbacks {
public:
    using iterator = ZVAvlTree::iterator;

    explicit zv_ptr_container_base(std::uint8_t flags = kPtrOwning);
    // Copies the other's elements (no callbacks); the holder of this value binds it on adoption.
    zv_ptr_container_base(const zv_ptr_container_base& other, std::uint8_t flags = kPtrOwning);
    zv_ptr_container_base& operator=(const zv_ptr_container_base& other);
    virtual ~zv_ptr_container_base();

    virtual void stream(g_stream& s);
    void forget(const g_forget_event& event) override;
    void pre_forget(const g_forget_event& event, ZVAvlTreeNode* node);
    virtual ZVAvlTree* construct_container() const;
    void make_container() const;
    void forget_container() const;
    virtual void behaviors(std::uint8_t flags);
    std::uint8_t behaviors() const { return behaviors_; }
    ZVAvlTree* tree() const { return tree_.get(); }

    std::uint32_t size() const;
    bool empty() const { return size() == 0; }
    iterator begin() const;
    iterator rbegin() const;
    iterator end() const { return iterator(); }
    iterator rend() const { return iterator(nullptr, nullptr, true, false); }

    std::pair<iterator, bool> insert(const zv_ptr_base& e);
    void erase(const zv_ptr_base& e);
    void erase(iterator& it);
    void erase(iterator& first, iterator& last);
    bool contains(const zv_ptr_base& e) const;
    std::uint32_t count(const zv_ptr_base& e) const;
    iterator find(const zv_ptr_base& e) const;
    iterator lower_bound(const zv_ptr_base& e) const;
    iterator upper_bound(const zv_ptr_base& e) const;
    std::pair<iterator, iterator> equal_range(const zv_ptr_base& e) const;
    bool contains_all(const zv_ptr_container_base& other) const;
    bool contains_any(const zv_ptr_container_base& other) const;
    bool contains_none(const zv_ptr_container_base& other) const;
    bool operator==(const zv_ptr_container_base& other) const;
    bool operator!=(const zv_ptr_container_base& other) const { return !(*this == other); }
    virtual void clear();
    void swap_containers(zv_ptr_container_base& other);

    void call_element_added_callbacks(g_insertion_call_data* data);
    void call_element_pre_remove_callbacks(g_erasure_call_data* data);
    void call_element_removed_callbacks(g_erasure_call_data* data);

protected:
    void insert(iterator& where, bool& inserted, const zv_ptr_base& e);
    void find(iterator& out, const zv_ptr_base& e) const;
    // Set algebra for the typed containers' operators.
    void operator_plus(zv_ptr_container_base& result, const zv_ptr_container_base& other) const;
    void operator_plus_equals(const zv_ptr_container_base& other);
    void operator_minus(zv_ptr_container_base& result, const zv_ptr_container_base& other) const;
    void operator_minus_equals(const zv_ptr_container_base& other);
    void operator_and(zv_ptr_container_base& result, const zv_ptr_container_base& other) const;
    void operator_and_equals(const zv_ptr_container_base& other);

private:
    mutable g_ptr<ZVAvlTree> tree_{0x01};
    std::uint8_t behaviors_;
};

// The back end of the holders' list accessors: action 1 begin, 2 end, 3 rbegin, 4 rend,
// 5 find, 6 lower bound, 7 upper bound; anything else gives the end.
void zv_ptr_container_iterator(zv_ptr_container_base::iterator& out, const zv_ptr_container_base& c, int action,
                               const zv_ptr_base* element);
