#pragma once
// One element of a library pointer container (g_ptr_set): the atom pointer, the node's links in
// the container's balanced index tree and in its insertion sequence, one word each (g_link). A
// private type: the container
// writes its elements and makes the nodes again when reading. A map's node adds its value
// (g_ptr_map_node).
#include "platform/objstore/g_link.h"
#include "platform/objstore/g_block_pool.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/zv_stored.h"

class g_ptr_set;

class g_ptr_set_node : public zv_stored<g_ptr_set_node, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"G", "g_ptr_set_node", "GPSN", 1, true};
    G_POOLED_ALLOCATION

    g_ptr_set_node() = default;
    // The element owns its target when the set's flags have kPtrOwns.
    g_ptr_set_node(g_ptr_set* set, GAtom* element, std::uint8_t behaviors);

    void stream(g_stream& s) override;
    bool is_owned_by(const GAtom* atom) const override;
    void forget(const g_forget_event& event) override;
    bool is_internal() const override { return set() != nullptr; }  // until it leaves its set

    GAtom* element() const { return element_.get(); }
    const g_ptr_base& element_ptr() const { return element_; }
    virtual GAtom* value() const { return nullptr; }
    // Empties the node as it leaves its container: an owned element (or value) is forgotten.
    virtual void clear_element();
    // Every change of any node's sequence links bumps this count (also undo restoring a node), so
    // a position cache knows when it may be stale.
    static std::uint64_t shape_changes() { return shapeChanges_; }
    g_ptr_set* set() const;  // null once the node is a ghost
    void set(g_ptr_set* s);

    g_ptr_set_node* child(int side) const { return (side < 0 ? left_ : right_).get(); }
    g_ptr_set_node* parent() const { return parent_.get(); }
    std::int8_t balance() const { return balance_; }
    g_ptr_set_node* prev() const { return prev_.get(); }
    g_ptr_set_node* next() const { return next_.get(); }
    // Each setter backs the node up and stores only a changed value.
    void child(int side, g_ptr_set_node* n) { Link(side < 0 ? left_ : right_, n); }
    void parent(g_ptr_set_node* n) { Link(parent_, n); }
    void balance(std::int8_t b);
    void prev(g_ptr_set_node* n) { Link(prev_, n); }
    void next(g_ptr_set_node* n) { Link(next_, n); }

protected:
    // The pointers whose forgotten target takes the node out of its container.
    virtual bool holds(const g_ptr_base* p) const { return p == &element_; }

private:
    template <typename L, typename T>
    void Link(L& link, T* n) {
        if (link.get() == n) return;
        backup();
        link.set_raw(n);
        ++shapeChanges_;
    }
    static inline std::uint64_t shapeChanges_ = 0;

    std::int8_t balance_ = 0;  // first: it fits in the atom's tail padding
    g_ptr_base element_{kPtrNone};
    g_link<g_ptr_set_node, kPtrOwns> left_;  // the index tree's children are owned by their parent
    g_link<g_ptr_set_node, kPtrOwns> right_;
    g_link<g_ptr_set_node> parent_;
    g_link<g_ptr_set_node> prev_;
    g_link<g_ptr_set_node> next_;
    g_link<GAtom> set_;
};

// The adapter of the tree steps (g_avl.h) for the index tree.
struct g_ptr_set_links {
    static g_ptr_set_node* child(g_ptr_set_node* n, int side) { return n->child(side); }
    static void set_child(g_ptr_set_node* n, int side, g_ptr_set_node* c) { n->child(side, c); }
    static g_ptr_set_node* parent(g_ptr_set_node* n) { return n->parent(); }
    static void set_parent(g_ptr_set_node* n, g_ptr_set_node* p) { n->parent(p); }
    static std::int8_t balance(g_ptr_set_node* n) { return n ? n->balance() : 0; }
    static void set_balance(g_ptr_set_node* n, std::int8_t b) { n->balance(b); }
};
