#pragma once
// The balanced tree of entity pointers behind every entity-pointer container, ordered by
// zv_ptr_base::compare. The tree and its nodes are atoms: each link, balance, count and root
// change is backed up first, and each live insertion and removal also records a time step that
// fires the element callbacks again when it is undone or redone. The ordered set (ZVPtrSet)
// derives from it and adds an insertion sequence; here the sequence is the sorted order.
// Implemented in ZVAvlTree.cpp (changes and searches), ZVAvlTreeAlgebra.cpp (set algebra,
// streaming, rebuilding) and ZVAvlTreeUndo.cpp (callbacks and their undo records).
#include "core/ZVAvlTreeNode.h"
#include "core/zv_ptr_call_data.h"
#include "platform/objstore/g_callback_group.h"
#include "platform/objstore/zv_stored.h"

#include <cstddef>
#include <utility>
#include <vector>

class zv_ptr_container_base;

class ZVAvlTree : public zv_stored<ZVAvlTree, GAtom>, public g_element_callbacks {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVAvlTree", "Avl", 1};

    // The one iterator of all entity-pointer containers: forward or backward, in sequence or in
    // tree order. Without a node it is the end.
    class iterator {
    public:
        iterator() = default;
        explicit iterator(const ZVAvlTree* tree);  // at the first node in sequence
        iterator(const ZVAvlTree* tree, const ZVAvlTreeNode* node, bool reverse, bool treeOrder);
        iterator& operator++();
        void operator++(int) { ++*this; }
        iterator& operator--();
        void operator--(int) { --*this; }
        zv_ptr_base operator*() const;  // a copy of the element; null (kPtrStandard) at the end
        bool operator==(const iterator& o) const { return node_.same_target(o.node_); }
        bool operator!=(const iterator& o) const { return !(*this == o); }
        bool valid() const { return node() != nullptr; }
        std::uint64_t location_id() const { return node_.target_serial(); }
        ZVAvlTreeNode* node() const { return node_.get(); }
        ZVAvlTree* tree() const { return tree_.get(); }

    private:
        void Move(bool forward);
        g_ptr<ZVAvlTree> tree_{kPtrNone};
        g_ptr<ZVAvlTreeNode> node_{kPtrStandard};
        bool reverse_ = false;
        bool treeOrder_ = false;
    };

    explicit ZVAvlTree(std::uint8_t behaviors = kPtrOwning);
    ZVAvlTree(const ZVAvlTree&) = delete;
    ZVAvlTree& operator=(const ZVAvlTree& other);  // clear, then every element of other in order
    ~ZVAvlTree() override;

    void stream(g_stream& s) override;
    // A deep copy's tree orders its nodes again: elements copied with it took new serials, which
    // may sort otherwise against the elements it shares with the original.
    void initialize() override;
    bool is_owned_by(const GAtom* atom) const override;
    void forget(const g_forget_event& event) override;
    bool streams_inside_holder() const override { return owningContainer_ != nullptr; }
    bool is_internal() const override { return owningContainer_ != nullptr; }
    // The library's clone: an empty tree of the same kind and flags. Nodes are atoms of one tree
    // only; a container that is copied copies its elements into a tree of its own.
    std::unique_ptr<GAtom> copy() const override;

    iterator begin() const;
    iterator end() const { return iterator(); }
    iterator rbegin() const;
    iterator rend() const;
    iterator find(const zv_ptr_base& e) const;
    iterator lower_bound(const zv_ptr_base& e) const;  // the run of equal elements, or end
    iterator upper_bound(const zv_ptr_base& e) const;
    std::pair<iterator, iterator> equal_range(const zv_ptr_base& e) const;
    bool empty() const { return size_ == 0; }
    std::uint32_t size() const { return size_; }
    std::uint8_t behaviors() const { return behaviors_; }
    virtual void behaviors(std::uint8_t flags);

    std::pair<iterator, bool> insert(const zv_ptr_base& e);
    virtual void insert(iterator& where, bool& inserted, const zv_ptr_base& e);
    bool contains(const zv_ptr_base& e) const;
    std::uint32_t count(const zv_ptr_base& e) const;
    virtual void erase(const zv_ptr_base& e);
    virtual void erase(iterator& it);
    virtual void erase(iterator& first, iterator& last);
    virtual void clear();
    // Empties the tree as one change while undo records: the tree lets all its nodes go at once,
    // each kept as it is (no rebalancing, no link changes, no image of its own), and undo takes
    // them back in one step. Between begin_drain and end_drain each element leaves in sequence
    // order when its removal comes (an element forgotten, or end_drain for those left), and its
    // callbacks fire then as for any removal; the tree shows only the elements still to leave
    // in sequence (size, iteration), none to a search. False (and nothing done) when nothing
    // records: the caller removes them one by one.
    bool begin_drain();
    // `tell` false (unwinding after a throw): the elements left go without callbacks.
    void end_drain(bool tell = true);
    bool draining() const { return draining_; }
    bool contains_all(const ZVAvlTree& other) const;
    bool contains_any(const ZVAvlTree& other) const;
    bool contains_none(const ZVAvlTree& other) const { return !contains_any(other); }
    ZVAvlTree& operator+=(const ZVAvlTree& other);
    ZVAvlTree& operator-=(const ZVAvlTree& other);
    ZVAvlTree& operator&=(const ZVAvlTree& other);
    bool operator==(const ZVAvlTree& other) const;
    bool operator!=(const ZVAvlTree& other) const { return !(*this == other); }

    zv_ptr_container_base* owning_container() const { return owningContainer_; }
    void owning_container(zv_ptr_container_base* c) { owningContainer_ = c; }

    // live 1: a change made now (recorded for undo); live 0: undo or redo replaying it.
    virtual void call_element_added_callbacks(g_insertion_call_data* data, int live);
    virtual void call_element_removed_callbacks(g_erasure_call_data* data, int live);
    virtual void call_element_pre_remove_callbacks(g_erasure_call_data* data, int live);
    virtual void reject_node(ZVAvlTreeNode*) {}
    // The added callbacks of nodes placed together at the end of the sequence (kind 1), each in
    // turn, recorded for undo as one change: undo reports them removed newest first, redo added
    // again oldest first, as the single insertions' records would.
    void call_bulk_added_callbacks(const std::vector<ZVAvlTreeNode*>& nodes);
    // The callbacks of an element moved within the sequence: reported added at its new place
    // (`now`), and recorded so that undo or a rejection reports it pre-removed there and added
    // back at its old place (`was`), redo the other way round. It never leaves the set.
    void call_element_moved_callbacks(g_insertion_call_data* now, const g_insertion_call_data& was);
    virtual void copy_tree(ZVAvlTree* target) const;
    virtual void high_level_stream(std::uint32_t count, g_stream& s);
    virtual void pre_forget(const g_forget_event& event, ZVAvlTreeNode* node);
    ZVAvlTreeNode* add_without_callbacks(const zv_ptr_base& e);
    virtual void remove_node_without_callbacks(ZVAvlTreeNode* node);
    void remove_node(ZVAvlTreeNode* node);
    void remove_range(iterator first, const iterator& last);
    virtual ZVAvlTreeNode* new_tree_node(const zv_ptr_base& e);
    virtual ZVAvlTreeNode* first_in_sequence() const { return draining_ ? drainFront_ : first_in_tree(); }
    virtual ZVAvlTreeNode* last_in_sequence() const { return last_in_tree(); }
    ZVAvlTreeNode* first_in_tree() const;
    ZVAvlTreeNode* last_in_tree() const;
    virtual bool allow_duplicates() const { return false; }
    // The node the last begin, rbegin, find, contains or bound reached (null when none).
    ZVAvlTreeNode* remembered() const { return remembered_.get(); }

    ZVAvlTreeNode* root() const { return root_.get(); }

protected:
    void build_balanced_tree(std::uint32_t n);
    // Reading into an empty tree: a node for each element as it is read, then those that reach
    // an entity linked into a balanced tree in one pass, without a rotation, in the order read
    // (re-sorted only when the elements were not in order).
    void read_into_empty(std::uint32_t count, g_stream& s);
    // The nodes a read made, in the order read: an ordered set links its sequence through them.
    virtual void link_read_sequence(ZVAvlTreeNode* const*, std::size_t) {}
    void remove_invalid_nodes();
    void reorder();
    void root(ZVAvlTreeNode* node);
    void size(std::uint32_t n);
    void remember(const ZVAvlTreeNode* node) const { remembered_.set_raw(const_cast<ZVAvlTreeNode*>(node)); }
    ZVAvlTreeNode* Search(const zv_ptr_base& e) const;
    // Builds the callback data of a removal reported against the node's sequence predecessor.
    g_erasure_call_data RemovalData(ZVAvlTreeNode* node) const;
    friend struct ZVAvlTreeHead;
    // While draining: the first element still to leave (null when none is left).
    virtual void drain_front(ZVAvlTreeNode*) {}

private:
    void CallbacksOf(g_callback_group::Kind kind, zv_ptr_call_data* data);
    void DrainNode(ZVAvlTreeNode* node, bool tell);
    // The removed callbacks of a node that left from the front while draining, and its record.
    void CallDrainedCallbacks(ZVAvlTreeNode* node, g_erasure_call_data* data);
    void SkipDrained();
    void DrainAll(bool tell);

    zv_ptr_container_base* owningContainer_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint8_t behaviors_;
    g_ptr<ZVAvlTreeNode> root_{kPtrOwns, g_untracked};
    mutable g_ptr<ZVAvlTreeNode> remembered_{kPtrNone, g_untracked};
    ZVAvlTreeNode* drainFront_ = nullptr;  // not stored: only between begin_drain and end_drain
    bool draining_ = false;
    bool copied_ = false;  // read as a deep copy: initialize orders the nodes (not stored)
    // The rightmost node as the last append left it, so that elements added in order need not
    // walk down to the end each time. Every other change of the shape (a change of the size or
    // root, a read, an undo or redo) drops it.
    ZVAvlTreeNode* appendedLast_ = nullptr;
};

// Head adapter of the tree algorithms (platform/objstore/g_avl.h) for a ZVAvlTree.
struct ZVAvlTreeLinks {
    static ZVAvlTreeNode* child(ZVAvlTreeNode* n, int side) { return n->child(side); }
    static void set_child(ZVAvlTreeNode* n, int side, ZVAvlTreeNode* c) { n->child(side, c); }
    static ZVAvlTreeNode* parent(ZVAvlTreeNode* n) { return n->parent(); }
    static void set_parent(ZVAvlTreeNode* n, ZVAvlTreeNode* p) { n->parent(p); }
    static std::int8_t balance(ZVAvlTreeNode* n) { return n ? n->balance_factor() : 0; }
    static void set_balance(ZVAvlTreeNode* n, std::int8_t b) { n->balance_factor(b); }
};

struct ZVAvlTreeHead {
    ZVAvlTree* tree;
    ZVAvlTreeNode* root() const { return tree->root(); }
    void set_root(ZVAvlTreeNode* n) { tree->root(n); }
    int compare(ZVAvlTreeNode* a, ZVAvlTreeNode* b) const { return a->compare_key(*b); }
    bool allow_duplicates() const { return tree->allow_duplicates(); }
};
