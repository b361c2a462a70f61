// Whole-tree operations of ZVAvlTree: set algebra, streaming, and the rebuilding that reading
// needs (a balanced skeleton filled in tree order, then dropping what no longer resolves and
// re-sorting, because read atoms get new serials).
#include "core/ZVAvlTree.h"
#include "platform/objstore/g_avl.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

#include <algorithm>
#include <vector>

ZVAvlTree& ZVAvlTree::operator=(const ZVAvlTree& other) {
    // Without this test clear() would empty the source before it is read.
    if (this == &other) return *this;
    clear();
    // Inserting in the other's sequence order lets a derived tree take over that order, and each
    // element fires its callbacks.
    for (ZVAvlTreeNode* n = other.first_in_sequence(); n; n = n->next_in_sequence()) insert(n->contents());
    return *this;
}

ZVAvlTree& ZVAvlTree::operator+=(const ZVAvlTree& other) {
    if (this == &other) return *this;
    std::vector<zv_ptr_base> elements;
    // The elements are copied out first, so that callbacks fired by the insertions cannot disturb
    // the walk over the other tree.
    for (ZVAvlTreeNode* n = other.first_in_tree(); n; n = n->next_in_tree()) elements.push_back(n->contents());
    // The result is a union: even a tree that allows duplicates gets no second copy of an element
    // it holds.
    for (const zv_ptr_base& e : elements)
        if (!contains(e)) insert(e);
    return *this;
}

ZVAvlTree& ZVAvlTree::operator-=(const ZVAvlTree& other) {
    if (empty() || other.empty()) return *this;
    // Gather first: removing while walking the other tree would change it when it is this one.
    std::vector<g_ptr<ZVAvlTreeNode>> gone;
    // Each search yields one node, so taking 5 from a tree with 5, 5, 8 removes a single 5.
    // Subtracting a tree from itself gathers its nodes and empties it.
    for (ZVAvlTreeNode* n = other.first_in_tree(); n; n = n->next_in_tree())
        if (ZVAvlTreeNode* hit = Search(n->contents())) gone.emplace_back(hit, 0);
    // A callback of one removal may take out another gathered node, and a node can be gathered
    // twice, so each is tested again before it is removed.
    for (auto& g : gone)
        if (ZVAvlTreeNode* n = g.get(); n && n->tree() == this) remove_node(n);
    return *this;
}

ZVAvlTree& ZVAvlTree::operator&=(const ZVAvlTree& other) {
    if (empty() || this == &other) return *this;
    if (other.empty()) {
        clear();
        return *this;
    }
    std::vector<g_ptr<ZVAvlTreeNode>> gone;
    // Searching the other tree changes its remembered node, although it is const here.
    for (ZVAvlTreeNode* n = first_in_tree(); n; n = n->next_in_tree())
        if (!other.Search(n->contents())) gone.emplace_back(n, 0);
    for (auto& g : gone)
        if (ZVAvlTreeNode* n = g.get(); n && n->tree() == this) remove_node(n);
    return *this;
}

bool ZVAvlTree::operator==(const ZVAvlTree& other) const {
    if (this == &other) return true;
    if (size_ != other.size_) return false;
    ZVAvlTreeNode* a = first_in_tree();
    ZVAvlTreeNode* b = other.first_in_tree();
    // Both walks go in tree order, so two trees with the same elements are equal even if a derived
    // one holds them in another sequence.
    for (; a && b; a = a->next_in_tree(), b = b->next_in_tree())
        if (a->contents() != b->contents()) return false;
    return true;
}

bool ZVAvlTree::contains_all(const ZVAvlTree& other) const {
    // An empty other tree counts as contained. Repeats are not counted: 5, 8 contains all of 5, 5.
    for (ZVAvlTreeNode* n = other.first_in_tree(); n; n = n->next_in_tree())
        if (!Search(n->contents())) return false;
    return true;
}

bool ZVAvlTree::contains_any(const ZVAvlTree& other) const {
    for (ZVAvlTreeNode* n = other.first_in_tree(); n; n = n->next_in_tree())
        if (Search(n->contents())) return true;
    return false;
}

void ZVAvlTree::copy_tree(ZVAvlTree* target) const {
    if (!target || target == this) return;
    target->clear();
    // The target's clear() may fire callbacks, but these additions do not. Without duplicates the
    // elements arrive in ascending order, so each one is appended after a single comparison.
    for (ZVAvlTreeNode* n = first_in_tree(); n; n = n->next_in_tree()) target->add_without_callbacks(n->contents());
}

void ZVAvlTree::stream(g_stream& s) {
    if (s.is_reading()) appendedLast_ = nullptr;
    GAtom::stream(s);
    // The undo image holds just the tree's own fields; the nodes are atoms and are not written
    // through here.
    if (s.kind() == g_stream::undo) {
        s << behaviors_ << size_ << root_;
        if (s.is_reading()) copied_ = s.maps_ids();
        return;
    }
    // Local copies go to begin_collection, so a refused read leaves the members alone, and size_
    // still has the old count for high_level_stream to compare with the new one.
    std::uint8_t b = behaviors_;
    std::uint32_t count = size_;
    if (!s.begin_collection(b, count)) return;
    if (s.is_reading()) behaviors_ = b & ~0x04;
    high_level_stream(count, s);
    s.end_collection();
}

void ZVAvlTree::build_balanced_tree(std::uint32_t n) {
    backup();
    if (ZVAvlTreeNode* old = root()) {
        root(nullptr);
        g_forget(old);
    }
    auto make = [this]() { return new_tree_node(zv_ptr_base(2)); };
    int height = 0;
    // The skeleton is balanced by node count alone. Its nodes hold no entity yet, so no keys are
    // compared until the read has filled them.
    root(g_avl::AvlSkeleton<ZVAvlTreeLinks>(n, static_cast<ZVAvlTreeNode*>(nullptr), make, height));
    size(n);
}

void ZVAvlTree::read_into_empty(std::uint32_t count, g_stream& s) {
    std::vector<ZVAvlTreeNode*> nodes;
    nodes.reserve(count);
    const bool duplicates = allow_duplicates();
    bool sorted = true;
    for (std::uint32_t i = 0; i < count && s.ok(); ++i) {
        ZVAvlTreeNode* n = new_tree_node(zv_ptr_base(2));
        n->high_level_stream(s);
        if (!n->contents().reaches_entity()) {
            // An element that could not be read back takes no place; the rest keep their order.
            n->tree(nullptr);
            n->clear_contents();
            if (remembered_.get_even_ghost() == n) remember(nullptr);
            g_forget(n);
            continue;
        }
        if (sorted && !nodes.empty()) {
            // Comparing neighbours is enough: 10, 30, 20 fails at the last step. Equal neighbours
            // also count as unsorted where duplicates are not allowed, so that reorder() drops the
            // second.
            const int c = nodes.back()->contents().compare(n->contents());
            sorted = c < 0 || (c == 0 && duplicates);
        }
        nodes.push_back(n);
    }
    backup();
    int height = 0;
    // The nodes are linked in the order read, so the shape is balanced, but searches can rely on
    // it only if that order was sorted or reorder() follows.
    root(g_avl::AvlLinkSorted<ZVAvlTreeLinks>(nodes.data(), nodes.size(), static_cast<ZVAvlTreeNode*>(nullptr), height));
    size(static_cast<std::uint32_t>(nodes.size()));
    // This comes before reorder(), which may forget rejected nodes that the vector still lists.
    link_read_sequence(nodes.data(), nodes.size());
    if (!sorted && s.ok() && (s.mode() & g_stream::kRebind) && !(s.mode() & g_stream::kNoReorder)) reorder();
}

void ZVAvlTree::high_level_stream(std::uint32_t count, g_stream& s) {
    if (s.is_reading() && size_ == 0 && !root()) {
        read_into_empty(count, s);
        return;
    }
    // With an equal count the existing nodes are filled again in place; otherwise a new skeleton
    // takes their place.
    if (s.is_reading() && count != size_) build_balanced_tree(count);
    std::uint32_t valid = 0;
    for (ZVAvlTreeNode* n = first_in_tree(); n && s.ok(); n = n->next_in_tree()) {
        n->high_level_stream(s);
        if (n->contents().reaches_entity()) ++valid;
    }
    if (!s.is_reading() || !s.ok()) return;
    // Elements that reach no entity go first, so that reorder() compares only those that do.
    if (valid != size_) remove_invalid_nodes();
    if ((s.mode() & g_stream::kRebind) && !(s.mode() & g_stream::kNoReorder)) reorder();
}

void ZVAvlTree::remove_invalid_nodes() {
    std::vector<ZVAvlTreeNode*> bad;
    // The nodes are gathered first, because a removal takes away the links this walk follows.
    for (ZVAvlTreeNode* n = first_in_sequence(); n; n = n->next_in_sequence())
        if (!n->contents().reaches_entity()) bad.push_back(n);
    for (ZVAvlTreeNode* n : bad) remove_node_without_callbacks(n);
}

void ZVAvlTree::initialize() {
    GAtom::initialize();
    if (!copied_) return;
    copied_ = false;
    // A draining tree has no root, so reorder() would find no nodes and set the size to 0.
    if (!draining_) reorder();
}

void ZVAvlTree::reorder() {
    std::vector<ZVAvlTreeNode*> nodes;
    nodes.reserve(size_);
    for (ZVAvlTreeNode* n = first_in_tree(); n; n = n->next_in_tree()) nodes.push_back(n);
    const bool duplicates = allow_duplicates();
    auto before = [](const ZVAvlTreeNode* a, const ZVAvlTreeNode* b) { return a->contents().compare(b->contents()) < 0; };
    // Read atoms keep the relative order of the serials they were written with, so a tree read
    // back is nearly always in order already: then its balanced shape stands as it is.
    bool sorted = true;
    for (std::size_t i = 1; i < nodes.size() && sorted; ++i) {
        const int c = nodes[i - 1]->contents().compare(nodes[i]->contents());
        sorted = c < 0 || (c == 0 && duplicates);
    }
    if (sorted) {
        size(static_cast<std::uint32_t>(nodes.size()));
        return;
    }
    // Otherwise sort, keeping the first of equal elements in the walk's order (a set holds each
    // once; a tree with duplicates keeps their order), and link the sorted nodes afresh.
    std::vector<ZVAvlTreeNode*> kept = nodes;
    std::stable_sort(kept.begin(), kept.end(), before);
    std::vector<ZVAvlTreeNode*> rejected;
    if (!duplicates) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // Comparing with the last one kept is enough after sorting. Walk order 20, 10a, 10b,
            // 30 sorts to 10a, 10b, 20, 30, keeps 10a, 20, 30 and rejects 10b; the stable sort
            // makes 10a the survivor.
            if (out > 0 && kept[i]->contents().compare(kept[out - 1]->contents()) == 0)
                rejected.push_back(kept[i]);
            else
                kept[out++] = kept[i];
        }
        kept.resize(out);
    }
    int height = 0;
    root(g_avl::AvlLinkSorted<ZVAvlTreeLinks>(kept.data(), kept.size(), static_cast<ZVAvlTreeNode*>(nullptr), height));
    // Rejections in the order the walk met them.
    if (!rejected.empty()) {
        // Sorting by address serves the binary search alone; the walk over nodes sets the order of
        // rejection.
        std::sort(rejected.begin(), rejected.end());
        for (ZVAvlTreeNode* n : nodes) {
            if (!std::binary_search(rejected.begin(), rejected.end(), n)) continue;
            // The relinking covered just the kept nodes, so a rejected one still has its old links
            // into the tree.
            n->left(nullptr);
            n->right(nullptr);
            n->parent(nullptr);
            n->balance_factor(0);
            // Called while the node still has its tree and element, which are cleared right after.
            reject_node(n);
            n->tree(nullptr);
            n->clear_contents();
            g_forget(n);
        }
    }
    size(static_cast<std::uint32_t>(kept.size()));
}
