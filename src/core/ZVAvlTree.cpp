/*
 * Searches, changes and empties a balanced tree of entity pointers, and provides the iterator that
 * walks it. A search goes down from the root by key and leaves its result as the remembered node.
 * An insertion links and counts the new node before the callbacks hear of it; a removal calls them
 * once before the node leaves and once after. appendedLast_ is a shortcut for elements that arrive
 * in order, and setting the size or another root drops it. While undo records, clear() detaches
 * the root in begin_drain and lets the nodes leave one by one from drainFront_ until end_drain
 * resets the state.
 */
#include "core/ZVAvlTree.h"

#include "platform/objstore/g_avl.h"
#include "core/zv_ptr_container_base.h"
#include "platform/objstore/ZVStore.h"

#include <vector>

using g_avl::AvlFirst;
using g_avl::AvlLast;


// ---- iterator --------------------------------------------------------------------------------

ZVAvlTree::iterator::iterator(const ZVAvlTree* tree) {
    if (!tree) return;
    // An empty tree leaves both pointers null, so the iterator equals end().
    if (ZVAvlTreeNode* n = tree->first_in_sequence()) {
        tree_.set_raw(const_cast<ZVAvlTree*>(tree));
        node_.set_raw(n);
    }
}

ZVAvlTree::iterator::iterator(const ZVAvlTree* tree, const ZVAvlTreeNode* node, bool reverse, bool treeOrder)
    : reverse_(reverse), treeOrder_(treeOrder) {
    // A search that found nothing passes a null node and so yields the end, whatever the two flags
    // say, because equality compares just the nodes.
    if (tree && node) {
        tree_.set_raw(const_cast<ZVAvlTree*>(tree));
        node_.set_raw(const_cast<ZVAvlTreeNode*>(node));
    }
}

void ZVAvlTree::iterator::Move(bool forward) {
    ZVAvlTreeNode* n = node();
    if (!n) return;
    // A reverse iterator swaps the directions: its ++ (true against true) steps to the
    // predecessor, its -- to the successor.
    const bool next = forward != reverse_;
    ZVAvlTreeNode* m = treeOrder_ ? (next ? n->next_in_tree() : n->prev_in_tree())
                                  : (next ? n->next_in_sequence() : n->prev_in_sequence());
    node_.set_raw(m);
    // Stepping off either end drops the tree as well. From there Move returns at once, so -- on an
    // end iterator does not lead back to the last element.
    if (!m) tree_.set_raw(nullptr);
}

ZVAvlTree::iterator& ZVAvlTree::iterator::operator++() {
    Move(true);
    return *this;
}

ZVAvlTree::iterator& ZVAvlTree::iterator::operator--() {
    Move(false);
    return *this;
}

zv_ptr_base ZVAvlTree::iterator::operator*() const {
    ZVAvlTreeNode* n = node();
    return n ? zv_ptr_base(n->contents()) : zv_ptr_base(kPtrStandard);
}

// ---- tree ------------------------------------------------------------------------------------

ZVAvlTree::ZVAvlTree(std::uint8_t behaviors) : behaviors_(behaviors & ~kPtrDepends) {}

ZVAvlTree::~ZVAvlTree() = default;

std::unique_ptr<GAtom> ZVAvlTree::copy() const {
    std::unique_ptr<GAtom> clone = type().construct();
    static_cast<ZVAvlTree*>(clone.get())->behaviors_ = behaviors_;
    return clone;
}

ZVAvlTreeNode* ZVAvlTree::first_in_tree() const { return AvlFirst<ZVAvlTreeLinks>(root()); }
ZVAvlTreeNode* ZVAvlTree::last_in_tree() const { return AvlLast<ZVAvlTreeLinks>(root()); }

void ZVAvlTree::root(ZVAvlTreeNode* node) {
    // Setting the same root again needs no backup and leaves appendedLast_ alone, so code that
    // relinks nodes under an unchanged root relies on the size(n) call that follows.
    if (root_.get_even_ghost() == node) return;
    appendedLast_ = nullptr;
    backup();
    root_.set_raw(node);
}

void ZVAvlTree::size(std::uint32_t n) {
    // Dropped before the test, because a re-sort can end with the same count and the same root
    // while another node has become the rightmost.
    appendedLast_ = nullptr;
    if (n == size_) return;
    backup();
    size_ = n;
}

void ZVAvlTree::behaviors(std::uint8_t flags) {
    // The nodes get the flags as given, while the tree's own copy, used for later nodes, leaves
    // out kPtrDepends. They are set even when that copy stays the same, since the new flags may
    // differ in that bit alone.
    for (ZVAvlTreeNode* n = first_in_sequence(); n; n = n->next_in_sequence()) n->behaviors(flags);
    const std::uint8_t b = flags & ~kPtrDepends;
    if (b == behaviors_) return;
    backup();
    behaviors_ = b;
}

ZVAvlTree::iterator ZVAvlTree::begin() const {
    ZVAvlTreeNode* n = first_in_sequence();
    remember(n);
    return iterator(this, n, false, false);
}

ZVAvlTree::iterator ZVAvlTree::rbegin() const {
    ZVAvlTreeNode* n = last_in_sequence();
    remember(n);
    return iterator(this, n, true, false);
}

ZVAvlTree::iterator ZVAvlTree::rend() const { return iterator(nullptr, nullptr, true, false); }

// Elements mostly arrive in order (new entities have the highest serials): one comparison with
// the last element settles that such an element is not there, and places it without any other.
namespace {
// A positive compare_key means that e sorts after the node. An equal element gives 0 and so still
// goes through the full search. A tree without a root, as during a drain, counts every element as
// beyond.
bool Beyond(const ZVAvlTree* tree, const zv_ptr_base& e, bool viaRef) {
    ZVAvlTreeNode* last = tree->last_in_tree();
    return !last || last->compare_key(e, viaRef) > 0;
}
}  // namespace

ZVAvlTreeNode* ZVAvlTree::Search(const zv_ptr_base& e) const {
    const bool viaRef = e.GetEntRef() != nullptr;
    // In a perfectly balanced tree of keys 1 to 7, a search for 9 ends after one comparison with
    // 7, and one for 6 compares with 7, 4 and 6.
    ZVAvlTreeNode* n = Beyond(this, e, viaRef) ? nullptr : root();
    while (n) {
        const int c = n->compare_key(e, viaRef);
        if (c == 0) break;
        n = n->child(c < 0 ? -1 : 1);
    }
    // A miss is stored too, as null, so remembered() does not keep the hit of an earlier search.
    remember(n);
    return n;
}

ZVAvlTree::iterator ZVAvlTree::find(const zv_ptr_base& e) const {
    // A pointer that reaches no entity has no place in the order; it gives the end without a
    // search, and the remembered node stays as it was.
    if (!e.reaches_entity()) return end();
    return iterator(this, Search(e), false, false);
}

bool ZVAvlTree::contains(const zv_ptr_base& e) const { return e.reaches_entity() && Search(e) != nullptr; }

std::uint32_t ZVAvlTree::count(const zv_ptr_base& e) const {
    if (!e.reaches_entity()) return 0;
    ZVAvlTreeNode* hit = Search(e);
    if (!hit) return 0;
    // Equal elements (a tree that allows them) lie around the hit.
    std::uint32_t n = 1;
    // The search stops at the first equal node it meets, which may be in the middle of the run. In
    // 3, 5, 5, 5, 8 with the hit on the middle 5, one step back and one forward make 3.
    for (ZVAvlTreeNode* p = hit->prev_in_tree(); p && e.compare(p->contents()) == 0; p = p->prev_in_tree()) ++n;
    for (ZVAvlTreeNode* p = hit->next_in_tree(); p && e.compare(p->contents()) == 0; p = p->next_in_tree()) ++n;
    return n;
}

ZVAvlTree::iterator ZVAvlTree::lower_bound(const zv_ptr_base& e) const {
    ZVAvlTreeNode* n = e.reaches_entity() ? Search(e) : nullptr;
    // Unlike the standard containers, an absent element gives the end and not the next greater
    // one: in 3, 5, 8 the lower bound of 4 is end().
    if (!n) return end();
    for (ZVAvlTreeNode* p = n->prev_in_tree(); p && e.compare(p->contents()) == 0; p = p->prev_in_tree()) n = p;
    remember(n);
    // The iterator walks in tree order, where equal elements are neighbours; a derived tree's
    // sequence could put others between them.
    return iterator(this, n, false, true);
}

ZVAvlTree::iterator ZVAvlTree::upper_bound(const zv_ptr_base& e) const {
    ZVAvlTreeNode* n = e.reaches_entity() ? Search(e) : nullptr;
    if (!n) return end();
    while (n && e.compare(n->contents()) == 0) n = n->next_in_tree();
    // When the run reaches the rightmost node, n is null here, so null is remembered and the
    // result is the end.
    remember(n);
    return iterator(this, n, false, true);
}

std::pair<ZVAvlTree::iterator, ZVAvlTree::iterator> ZVAvlTree::equal_range(const zv_ptr_base& e) const {
    // The braces evaluate from left to right, so for an element that is found, the node remembered
    // afterwards is the one upper_bound reached.
    return {lower_bound(e), upper_bound(e)};
}

ZVAvlTreeNode* ZVAvlTree::new_tree_node(const zv_ptr_base& e) {
    // The node is created in the tree's own store, so the tree must belong to one before it takes
    // an element.
    return molecule()->create<ZVAvlTreeNode>(this, e, behaviors_);
}

namespace {
// Links n in after `last`, the rightmost node (null in an empty tree), and rebalances from there
// upward: the shape an insertion from the root gives, without walking down to the end again.
// Only the nodes whose links or balance change are touched (and so backed up).
void AppendAfter(ZVAvlTree* tree, ZVAvlTreeNode* last, ZVAvlTreeNode* n) {
    using A = ZVAvlTreeLinks;
    A::set_child(n, -1, nullptr);
    A::set_child(n, 1, nullptr);
    A::set_balance(n, 0);
    A::set_parent(n, last);
    ZVAvlTreeHead head{tree};
    if (!last) {
        head.set_root(n);
        return;
    }
    A::set_child(last, 1, n);
    // The right subtree of p grew by one level.
    for (ZVAvlTreeNode* p = last; p; p = A::parent(p)) {
        // The balance is the right height minus the left. A left-heavy p becomes even and keeps
        // its height, so the nodes above need no change; an even p becomes right-heavy and one
        // level higher, so its parent comes next.
        const int b = A::balance(p);
        if (b < 0) {
            A::set_balance(p, 0);
            return;
        }
        if (b == 0) {
            A::set_balance(p, 1);
            continue;
        }
        // Two deeper on the right: its right child, itself grown on its right, takes its place.
        ZVAvlTreeNode* above = A::parent(p);
        // Appending 3 to a root 1 with right child 2 turns the balance of 2 to 1, then finds 1
        // already right-heavy: 2 takes its place, with 1 and 3 below it, both balances 0. One
        // rotation is enough because the growth runs along the right edge.
        ZVAvlTreeNode* top = g_avl::AvlRotate<A>(p, 1);
        A::set_balance(p, 0);
        A::set_balance(top, 0);
        if (above)
            A::set_child(above, 1, top);
        else
            head.set_root(top);
        // The rotated subtree is as high as it was before the append, so the walk upward ends
        // here.
        return;
    }
}
}  // namespace

ZVAvlTreeNode* ZVAvlTree::add_without_callbacks(const zv_ptr_base& e) {
    // Elements mostly arrive in order: one comparison with the last settles that such an element
    // is not there yet, and it is appended after it.
    ZVAvlTreeNode* last = appendedLast_ ? appendedLast_ : last_in_tree();
    const bool beyond = !last || last->compare_key(e, e.GetEntRef() != nullptr) > 0;
    if (beyond) {
        if (!allow_duplicates()) remember(nullptr);  // what the search would have left
    } else if (!allow_duplicates() && Search(e)) {
        // Nothing has been backed up or created yet, and the search has left the equal node
        // remembered.
        return nullptr;
    }
    backup();
    ZVAvlTreeNode* n = new_tree_node(e);
    bool linked = true;
    if (beyond) {
        AppendAfter(this, last, n);
    } else {
        ZVAvlTreeHead head{this};
        linked = g_avl::AvlInsert<ZVAvlTreeLinks>(head, n);
    }
    if (!linked) {
        // The new node hangs in no tree at this point, so it is forgotten and the size stays as it
        // was.
        g_forget(n);
        return nullptr;
    }
    size(size_ + 1);
    // This must come after size(), which drops appendedLast_.
    if (beyond) appendedLast_ = n;
    return n;
}

std::pair<ZVAvlTree::iterator, bool> ZVAvlTree::insert(const zv_ptr_base& e) {
    iterator where;
    bool inserted = false;
    // An element already there gives {end(), false}, not its position as std::set would.
    if (e.reaches_entity()) insert(where, inserted, e);
    return {where, inserted};
}

void ZVAvlTree::insert(iterator& where, bool& inserted, const zv_ptr_base& e) {
    inserted = false;
    if (!e.reaches_entity()) return;
    ZVAvlTreeNode* n = add_without_callbacks(e);
    // A refused element fires no callback and leaves where as the caller passed it.
    if (!n) return;
    g_insertion_call_data data;
    ZVAvlTreeNode* prev = n->prev_in_sequence();
    ZVAvlTreeNode* next = n->next_in_sequence();
    // Into 10, 20: 5 gives kind 2, 15 gives kind 3 with 10 as its relative, and 25 gives kind 1.
    // The first element of an empty tree gives 2.
    data.kind = !prev ? 2 : next ? 3 : 1;
    data.element = n->contents();
    data.location_id = n->serial();
    if (prev && next) {
        data.relative = prev->contents();
        data.relative_location_id = prev->serial();
    }
    call_element_added_callbacks(&data, 1);
    where = iterator(this, n, false, false);
    inserted = true;
}

g_erasure_call_data ZVAvlTree::RemovalData(ZVAvlTreeNode* node) const {
    g_erasure_call_data data;
    // The data must be taken while the node is still linked, as they name its predecessor. Of 10,
    // 20, 30, removing 20 gives kind 4 relative to 10, and removing 10 gives kind 2.
    data.element = node->contents();
    data.location_id = node->serial();
    if (ZVAvlTreeNode* p = node->prev_in_sequence()) {
        data.kind = 4;
        data.relative = p->contents();
        data.relative_location_id = p->serial();
    } else {
        data.kind = 2;
    }
    return data;
}

void ZVAvlTree::remove_node_without_callbacks(ZVAvlTreeNode* node) {
    backup();
    ZVAvlTreeHead head{this};
    g_avl::AvlRemove<ZVAvlTreeLinks>(head, node);
    size(size_ - 1);
    node->tree(nullptr);
    // Clearing lets go of what the node's pointer owns, so a caller that still needs the element
    // has to hold it beforehand, as remove_node does.
    node->clear_contents();
    if (remembered_.get_even_ghost() == node) remember(nullptr);
    g_forget(node);
}

void ZVAvlTree::remove_node(ZVAvlTreeNode* node) {
    if (!node || node->tree() != this) return;
    // A drain has detached the root and lets nodes go without rebalancing, so the normal removal
    // does not apply.
    if (draining_) {
        DrainNode(node, true);
        return;
    }
    // Node and element are held until the end of the method, because the data still refer to the
    // element when the removed callbacks run.
    g_life_preserver keepNode(node);
    g_life_preserver keepElement(node->contents().CastToGAtom());
    g_erasure_call_data data = RemovalData(node);
    call_element_pre_remove_callbacks(&data, 1);
    if (node->tree() != this) return;  // a callback took it out already
    remove_node_without_callbacks(node);
    call_element_removed_callbacks(&data, 1);
}

void ZVAvlTree::remove_range(iterator first, const iterator& last) {
    std::vector<g_life_preserver> keep;
    if (behaviors_ & kPtrOwns) {
        keep.reserve(4);
        // An owning tree lets go of its elements as they leave, so the whole range is held until
        // the last one is out.
        for (iterator it = first; it.valid() && it != last; ++it) keep.emplace_back((*it).CastToGAtom());
    }
    while (first.valid() && first != last) {
        ZVAvlTreeNode* n = first.node();
        // The iterator moves on first, since the removal takes away the links it would step along.
        ++first;
        remove_node(n);
    }
}

void ZVAvlTree::erase(const zv_ptr_base& e) {
    if (!e.reaches_entity()) return;
    if (allow_duplicates()) {
        auto [lo, hi] = equal_range(e);
        remove_range(lo, hi);
        return;
    }
    if (ZVAvlTreeNode* n = Search(e)) remove_node(n);
}

void ZVAvlTree::erase(iterator& it) {
    if (it.tree() == this) remove_node(it.node());
    // The iterator becomes the end even when it belonged to another tree and nothing was removed.
    it = iterator();
}

void ZVAvlTree::erase(iterator& first, iterator& last) {
    remove_range(first, last);
    first = last;
}

bool ZVAvlTree::begin_drain() {
    ZVStore* s = molecule();
    if (draining_ || !s || !s->records() || !root()) return false;
    // The front is read before root and draining_ change, since first_in_sequence() depends on
    // both.
    ZVAvlTreeNode* front = first_in_sequence();
    backup();  // the tree's one image: its root, size and sequence ends bring every node back
    remember(nullptr);
    // The nodes keep their links to one another, and the drain walks along these. size_ stays too
    // and goes down as each node leaves.
    root(nullptr);
    drainFront_ = front;
    draining_ = true;
    return true;
}

// The callback data are those of a removal from the front (or, for an element that leaves ahead
// of its turn, after the nearest element still there), so listeners and replays hear the same.
void ZVAvlTree::DrainNode(ZVAvlTreeNode* node, bool tell) {
    if (node->is_ghost() || node->tree() != this) return;
    g_life_preserver keepNode(node);
    g_life_preserver keepElement(node->contents().CastToGAtom());
    g_erasure_call_data data;
    data.element = node->contents();
    data.location_id = node->serial();
    ZVAvlTreeNode* p = nullptr;
    // Nothing live stands before the front. For a node that leaves early, the walk back passes
    // those already gone: of 10, 20, 30, 40 with 30 gone, removing 40 names 20.
    if (node != drainFront_)
        for (p = node->prev_in_sequence(); p && p->is_ghost(); p = p->prev_in_sequence()) {}
    if (p) {
        data.kind = 4;
        data.relative = p->contents();
        data.relative_location_id = p->serial();
    } else {
        data.kind = 2;
    }
    if (tell) call_element_pre_remove_callbacks(&data, 1);
    // Tested again, because a pre-remove callback may have taken the node out itself.
    if (!node->is_ghost() && node->tree() == this) {
        size(size_ - 1);
        molecule()->retire(node);
        // What removing the element from its node would let go: an entity reference it owns.
        const g_ptr_base& element = node->contents().library_ptr();
        if (element.owns_target())
            if (GAtom* owned = element.get()) g_forget(owned);
        // The front moves on before the removed callbacks, so a listener that walks the sequence
        // starts at an element still there.
        SkipDrained();
        if (tell) {
            if (p)
                call_element_removed_callbacks(&data, 1);
            else
                CallDrainedCallbacks(node, &data);
        }
    }
    // Callbacks may have taken out further nodes, so the front is brought up to date once more.
    SkipDrained();
}

void ZVAvlTree::SkipDrained() {
    ZVAvlTreeNode* f = drainFront_;
    while (f && f->is_ghost()) f = f->next_in_sequence();
    if (f == drainFront_) return;
    drainFront_ = f;
    drain_front(f);
}

void ZVAvlTree::end_drain(bool tell) {
    if (!draining_) return;
    // The destructor resets the drain on each way out, a rethrown exception included.
    struct Done {
        ZVAvlTree* tree;
        ~Done() {
            tree->draining_ = false;
            tree->drainFront_ = nullptr;
            tree->root(nullptr);
            tree->size(0);
            tree->drain_front(nullptr);
            tree->remember(nullptr);
        }
    } done{this};
    try {
        DrainAll(tell);
    } catch (...) {
        // The second pass goes on from drainFront_: a node whose pre-remove callback threw is
        // still there and now leaves silently.
        DrainAll(false);
        throw;
    }
}

void ZVAvlTree::DrainAll(bool tell) {
    for (;;) {
        while (ZVAvlTreeNode* n = drainFront_) {
            DrainNode(n, tell);
            // A node that leaves moves drainFront_ on. An unchanged front means that DrainNode did
            // not take the node, and another round would never end.
            if (drainFront_ != n) continue;
            // The tree itself is gone (a callback forgot it): its nodes go with it.
            for (ZVAvlTreeNode* m = n; m; m = m->next_in_sequence())
                if (!m->is_ghost()) molecule()->retire(m);
            drainFront_ = nullptr;
            return;
        }
        // Elements that a callback added while the tree drained (a search finds only them) go too.
        if (!root() || is_ghost()) return;
        // The front is taken before the root is dropped, as first_in_tree() starts from the root.
        // The rounds go on until one ends with no new elements.
        drainFront_ = first_in_tree();
        drain_front(drainFront_);
        root(nullptr);
    }
}

void ZVAvlTree::clear() {
    if (begin_drain()) {
        end_drain();
        return;
    }
    iterator b = begin(), e = end();
    erase(b, e);
    remember(nullptr);
}

bool ZVAvlTree::is_owned_by(const GAtom* atom) const {
    if (owningContainer_) {
        // A tree inside a container is owned by whatever owns the container, directly or further
        // up; without an owner the answer is no, and the base class is not asked.
        GAtom* holder = owningContainer_->owner();
        return holder && (holder == atom || holder->is_owned_by(atom));
    }
    return GAtom::is_owned_by(atom);
}

void ZVAvlTree::pre_forget(const g_forget_event& event, ZVAvlTreeNode* node) {
    if (owningContainer_) {
        owningContainer_->pre_forget(event, node);
        return;
    }
    // The node is passed on as the source, which is how forget() finds the one to remove.
    forget(g_forget_event{event.forgotten, event.pointer, node, nullptr});
}

void ZVAvlTree::forget(const g_forget_event& event) {
    ZVAvlTreeNode* node = dynamic_cast<ZVAvlTreeNode*>(event.source);
    if (node && node->tree() == this) {
        remove_node(node);
        return;
    }
    GAtom::forget(event);
}
