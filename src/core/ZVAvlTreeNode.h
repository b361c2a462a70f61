#pragma once
// One element of a ZVAvlTree: the entity pointer and the node's links in the balanced tree.
// Nodes are atoms, so every link change is backed up and undo restores the tree's shape exactly;
// the links are plain addresses (g_link), one word each and followed in one load.
// A node belongs to the tree that holds it; it is a private type, never a record of its own in
// a file (the tree writes its elements and rebuilds nodes when reading).
#include "core/zv_ptr_base.h"
#include "platform/objstore/g_block_pool.h"
#include "platform/objstore/g_link.h"
#include "platform/objstore/zv_stored.h"

class ZVAvlTree;

class ZVAvlTreeNode : public zv_stored<ZVAvlTreeNode, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVAvlTreeNode", "AvlNode", 1, true};
    G_POOLED_ALLOCATION  // a node of every entity container: made and dropped by the million

    ZVAvlTreeNode();
    // The element is a copy of `element` with the tree's flags (without kPtrDepends) and kPtrElement.
    ZVAvlTreeNode(ZVAvlTree* tree, const zv_ptr_base& element, std::uint8_t behaviors);
    // The same for an element whose answer to GetEntRef is known (`viaRef`): the element's atom is
    // not read, for a bulk insertion that has read it already.
    ZVAvlTreeNode(ZVAvlTree* tree, const zv_ptr_base& element, std::uint8_t behaviors, bool viaRef);
    ZVAvlTreeNode(const ZVAvlTreeNode& other);  // the element only: no links, no tree
    ZVAvlTreeNode& operator=(const ZVAvlTreeNode& other);

    void stream(g_stream& s) override;
    bool is_owned_by(const GAtom* atom) const override;
    // The element too while the node's tree owns its elements: the element pointer does not carry
    // the ownership (the node moves elements between pointers), the tree's behaviour does.
    bool owns_target_of(const g_ptr_base& pointer) const override;
    void forget(const g_forget_event& event) override;
    bool is_internal() const override;  // while its tree holds it

    const zv_ptr_base& contents() const { return contents_; }
    // The probe against this node's element (as probe.compare(contents())), read from the node's
    // own key: two direct elements compare by the
    // serial and store number their pointers hold, without resolving either; an element through
    // a reference takes the full comparison (zv_ptr_base::compare). `viaRef` is the probe's own
    // answer to the same question (zv_ptr_base::GetEntRef), asked once per search.
    int compare_key(const zv_ptr_base& probe, bool viaRef) const {
        return compare_keys(probe, viaRef, contents_, viaRef_);
    }
    // The same order for two elements whose answers are known.
    static int compare_keys(const zv_ptr_base& a, bool aViaRef, const zv_ptr_base& b, bool bViaRef) {
        if (aViaRef || bViaRef) return a.compare(b);
        const g_ptr_base& pa = a.library_ptr();
        const g_ptr_base& pb = b.library_ptr();
        if (pa.target_serial() != pb.target_serial()) return pa.target_serial() < pb.target_serial() ? -1 : 1;
        if (pa.target_store() != pb.target_store()) return pa.target_store() < pb.target_store() ? -1 : 1;
        return 0;
    }
    // This node's element against the other's, in the same order.
    int compare_key(const ZVAvlTreeNode& other) const { return other.compare_key(contents_, viaRef_); }
    bool via_ref() const { return viaRef_; }
    // Binds the element pointer to the node: the one pointer a node holds (its links are plain
    // addresses), for a node handed to its store already bound (ZVStore::adopt_bound).
    void bind_element() { contents_.library_ptr().bind(this); }
    void contents(const zv_ptr_base& element);
    void clear_contents();
    virtual void behaviors(std::uint8_t flags);  // the element pointer's library flags

    ZVAvlTreeNode* left() const { return left_.get(); }
    ZVAvlTreeNode* right() const { return right_.get(); }
    ZVAvlTreeNode* parent() const { return parent_.get(); }
    ZVAvlTreeNode* child(int side) const { return side < 0 ? left() : right(); }
    std::int8_t balance_factor() const { return balance_; }
    ZVAvlTree* tree() const;  // null once the node is a ghost
    // Each setter backs the node up and stores only a changed value.
    void left(ZVAvlTreeNode* n);
    void right(ZVAvlTreeNode* n);
    void parent(ZVAvlTreeNode* n);
    void child(int side, ZVAvlTreeNode* n) { side < 0 ? left(n) : right(n); }
    void balance_factor(std::int8_t b);
    void tree(ZVAvlTree* t);

    ZVAvlTreeNode* prev_in_tree() const;
    ZVAvlTreeNode* next_in_tree() const;
    // The order a plain tree walks: its sorted order (an ordered set overrides them).
    virtual ZVAvlTreeNode* prev_in_sequence() const { return prev_in_tree(); }
    virtual ZVAvlTreeNode* next_in_sequence() const { return next_in_tree(); }
    virtual void high_level_stream(g_stream& s);  // the element as one collection element

protected:
    template <typename Link, typename T>
    void SetLink(Link& link, T* n) {
        if (link.get() == n) return;
        backup();
        link.set_raw(n);
    }

private:
    void NoteKey();

    std::int8_t balance_ = 0;  // first: it fits in the atom's tail padding
    // Whether the element is held through a reference: with the element's serial and store
    // number, the node's sort key. Kept with every change of the element.
    bool viaRef_ = false;
    zv_ptr_base contents_;
    g_link<ZVAvlTreeNode, kPtrOwns> left_;  // the children are owned: forgetting the tree takes them
    g_link<ZVAvlTreeNode, kPtrOwns> right_;
    g_link<ZVAvlTreeNode> parent_;
    g_link<GAtom> tree_;
};
