#pragma once
// The tree atom behind an ordered entity set: a ZVAvlTree whose nodes also form a doubly linked
// insertion sequence, so iterating the set walks the order in which elements were placed, not
// the sorted order. Insertion kinds: 0 append unless present, 1 at the end, 2 at the front, 3
// after the relative element, 4 before it; an element already present moves for 1 to 4.
#include "core/ZVAvlTree.h"
#include "core/ZVSetNode.h"

#include <memory>

class ZVPtrSet : public zv_stored<ZVPtrSet, ZVAvlTree> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPtrSet", "PS", 1};

    explicit ZVPtrSet(std::uint8_t behaviors = kPtrOwning);
    ZVPtrSet& operator=(const ZVPtrSet& other);  // clear, then the other's sequence with kind 1
    bool operator==(const ZVPtrSet& other) const;  // the same elements, in any order

    void stream(g_stream& s) override;

    using ZVAvlTree::insert;
    // (end, false) unless the value reaches an entity; see the kinds above.
    std::pair<iterator, bool> insert(const zv_ptr_base& value, int kind, const zv_ptr_base* relative);
    void insert(iterator& where, bool& inserted, const zv_ptr_base& value) override;
    void insert(iterator& where, bool& inserted, const zv_ptr_base& value, int kind, const zv_ptr_base* relative);
    // The plain insertion (kind 0) for a caller that needs no iterator: true when it was placed.
    bool add(const zv_ptr_base& value);
    // add() for each value in turn, in one pass: the elements new to the set are placed at the
    // end of the sequence in the order given (the first of equal values), the tree is linked from
    // them sorted by their keys (built balanced when the set was empty), and they are reported
    // added one by one with a single undo record. The number placed. `resolved`: the caller has
    // seen every value reach an entity directly (not through a reference), so that the values'
    // atoms need not be read to key them: a pass over many hits has read them long before, and
    // reading them again costs a cache miss each.
    std::size_t add_all(const zv_ptr_base* values, std::size_t count, bool resolved = false);
    using ZVAvlTree::erase;
    void erase(const zv_ptr_base& value) override;
    void clear() override;

    void copy_tree(ZVAvlTree* target) const override;
    void high_level_stream(std::uint32_t count, g_stream& s) override;
    void remove_node_without_callbacks(ZVAvlTreeNode* node) override;
    void reject_node(ZVAvlTreeNode* node) override;
    ZVAvlTreeNode* new_tree_node(const zv_ptr_base& value) override;
    ZVAvlTreeNode* first_in_sequence() const override { return first_.get(); }
    ZVAvlTreeNode* last_in_sequence() const override { return last_.get(); }

private:
    // The insertion itself: the node placed (null when none was), and in `held` the node of an
    // element that was there already and stays where it is.
    ZVSetNode* Place(const zv_ptr_base& value, int kind, const zv_ptr_base* relative, ZVSetNode*& held);
    ZVSetNode* First() const { return first_.get(); }
    ZVSetNode* Last() const { return last_.get(); }
    void First(ZVSetNode* n);
    void Last(ZVSetNode* n);
    void Unlink(ZVSetNode* n);
    int Link(ZVSetNode* n, int kind, ZVSetNode* relative);
    void sequence_nodes_in_tree_order();
    void link_read_sequence(ZVAvlTreeNode* const* nodes, std::size_t n) override;
    void drain_front(ZVAvlTreeNode* front) override;
    // A node just made joins the store, its element pointer bound.
    ZVSetNode* AdoptNode(std::unique_ptr<ZVSetNode> made);

    g_ptr<ZVSetNode> first_{kPtrNone, g_untracked};
    g_ptr<ZVSetNode> last_{kPtrNone, g_untracked};
};
