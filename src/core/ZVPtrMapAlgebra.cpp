// Whole-map operations of ZVPtrMap: set algebra, streaming and the rebuilding that reading needs.
#include "core/ZVPtrMap.h"
#include "platform/objstore/g_avl.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

#include <vector>

namespace {

// Copies the pairs out in first-tree order, so a caller can change a map while going through the
// list, even when the list came from that same map.
std::vector<zv_ptr_pair> Pairs(const ZVPtrMap& m) {
    std::vector<zv_ptr_pair> out;
    for (auto it = m.begin(); it.valid(); ++it) out.push_back(*it);
    return out;
}

// Lets the AVL templates work on either tree of a map by supplying the root, the order and the
// rule for duplicates of the tree picked at compile time.
template <int Tree>
struct Head {
    ZVPtrMap* map;
    ZVPtrMapNode* root() const { return Tree == 0 ? map->first_tree_root() : map->second_tree_root(); }
    void set_root(ZVPtrMapNode* n) { Tree == 0 ? map->first_tree_root(n) : map->second_tree_root(n); }
    int compare(ZVPtrMapNode* a, ZVPtrMapNode* b) const {
        if (Tree == 1) return map->CompareSeconds(a, b);
        // (a, x) and (a, y) tie on the first, so x against y decides; only pairs equal in both
        // parts give 0.
        const int c = a->first().compare(b->first());
        return c != 0 ? c : a->second().compare(b->second());
    }
    bool allow_duplicates() const { return Tree == 0 ? map->allows_equal_pairs() : map->allows_shared_seconds(); }
};

}  // namespace

ZVPtrMap& ZVPtrMap::operator=(const ZVPtrMap& other) {
    // Without this, assigning a map to itself would take out every pair and insert it again.
    if (this == &other) return *this;
    // Copied before clear, so the list to insert no longer depends on either map.
    const auto pairs = Pairs(other);
    clear();
    for (const auto& p : pairs) insert(p);
    return *this;
}

void ZVPtrMap::copy_map(ZVPtrMap* target) const {
    if (!target || target == this) return;
    *target = *this;
}

ZVPtrMap& ZVPtrMap::operator+=(const ZVPtrMap& other) {
    // Unless equal pairs are allowed, a pair already present is passed over: {(a, x)} += {(a, x),
    // (b, y)} inserts only (b, y).
    for (const auto& p : Pairs(other))
        if (equalPairs_ || !contains(p)) insert(p);
    return *this;
}

ZVPtrMap& ZVPtrMap::operator-=(const ZVPtrMap& other) {
    if (empty() || other.empty()) return *this;
    // Nodes are gathered first and removed later, because a removal changes the links that the
    // search and the walk follow.
    std::vector<g_ptr<ZVPtrMapNode>> gone;
    for (const auto& p : Pairs(other)) {
        // With equal pairs allowed, one pair can match several nodes, and all of them go.
        auto [lo, hi] = Range<0>(p);
        for (ZVPtrMapNode* n = lo; n && n != hi; n = n->next_in_first_tree()) gone.emplace_back(n, 0);
    }
    // A node can be listed twice, when other repeats a pair, or be gone before its turn. Hence
    // each pointer is read again and the node must still belong to this map.
    for (auto& g : gone)
        if (ZVPtrMapNode* n = g.get(); n && n->map() == this) remove_node(n);
    return *this;
}

ZVPtrMap& ZVPtrMap::operator&=(const ZVPtrMap& other) {
    if (empty() || this == &other) return *this;
    // Nothing can be shared with an empty map, so clear does the work at once.
    if (other.empty()) {
        clear();
        return *this;
    }
    // Gathers the nodes whose pair other lacks: {(a, x), (b, y)} &= {(b, y), (c, z)} removes (a,
    // x) and keeps (b, y).
    std::vector<g_ptr<ZVPtrMapNode>> gone;
    for (auto it = begin(); it.valid(); ++it)
        if (!other.Search<0>(*it)) gone.emplace_back(it.node(), 0);
    for (auto& g : gone)
        if (ZVPtrMapNode* n = g.get(); n && n->map() == this) remove_node(n);
    return *this;
}

bool ZVPtrMap::operator==(const ZVPtrMap& other) const {
    if (this == &other || (empty() && other.empty())) return true;
    if (empty() != other.empty()) return false;
    for (auto a = begin(), b = other.begin(); a.valid() && b.valid(); ++a, ++b)
        if (a.first() != b.first() || a.second() != b.second()) return false;
    return true;
}

bool ZVPtrMap::contains_all(const ZVPtrMap& other) const {
    // An empty other gives true, as no pair of it is missing; contains_any gives false for it.
    for (auto it = other.begin(); it.valid(); ++it)
        if (!Search<0>(*it)) return false;
    return true;
}

bool ZVPtrMap::contains_any(const ZVPtrMap& other) const {
    for (auto it = other.begin(); it.valid(); ++it)
        if (Search<0>(*it)) return true;
    return false;
}

bool ZVPtrMap::second_contains_all(const ZVPtrMap& other) const {
    // Only seconds are compared, so a map holding (a, x) contains all seconds of {(b, x)}.
    for (auto it = other.second_begin(); it.valid(); ++it)
        if (!Search<1>(it.second())) return false;
    return true;
}

bool ZVPtrMap::second_contains_any(const ZVPtrMap& other) const {
    for (auto it = other.second_begin(); it.valid(); ++it)
        if (Search<1>(it.second())) return true;
    return false;
}

// Unless result is a, its pairs are replaced by those of a before b is read, so result must not be
// b. The same holds for subtract and intersect.
void add(const ZVPtrMap* a, const ZVPtrMap* b, ZVPtrMap* result) {
    if (result != a) a->copy_map(result);
    *result += *b;
}

void subtract(const ZVPtrMap* a, const ZVPtrMap* b, ZVPtrMap* result) {
    if (result != a) a->copy_map(result);
    *result -= *b;
}

void intersect(const ZVPtrMap* a, const ZVPtrMap* b, ZVPtrMap* result) {
    if (result != a) a->copy_map(result);
    *result &= *b;
}

// ---- streaming and rebuilding ----------------------------------------------------------------

void ZVPtrMap::stream(g_stream& s) {
    GAtom::stream(s);
    std::uint8_t b1 = 2, b2 = 2;
    // The undo record holds only the map's own state; each node streams its values and links for
    // itself.
    if (s.kind() == g_stream::undo) {
        s << b1 << b2 << omega_ << size_ << roots_[0] << roots_[1];
        return;
    }
    // A local copy, so that on reading the incoming count can be compared with size_, which still
    // tells how many nodes exist.
    std::uint32_t count = size_;
    if (!s.begin_map(b1, b2, omega_, count)) return;
    high_level_stream(count, s);
    s.end_map();
}

void ZVPtrMap::build_balanced_tree(std::uint32_t n) {
    backup();
    ZVPtrMapNode* old = first_tree_root();
    // Both roots let go before the old root is forgotten, so the map does not refer to nodes on
    // their way out.
    first_tree_root(nullptr);
    second_tree_root(nullptr);
    if (old) g_forget(old);
    auto make = [this]() { return new_tree_node(); };
    int height = 0;
    ZVPtrMapNode* root =
        g_avl::AvlSkeleton<ZVPtrMapLinks<0>>(n, static_cast<ZVPtrMapNode*>(nullptr), make, height);
    // The second tree starts with the same shape.
    for (ZVPtrMapNode* x = g_avl::AvlFirst<ZVPtrMapLinks<0>>(root); x; x = x->next_in_first_tree()) {
        // The walk follows first-tree links only, so writing second-tree links on the way cannot
        // disturb it.
        x->child(1, -1, x->child(0, -1));
        x->child(1, 1, x->child(0, 1));
        x->parent(1, x->parent(0));
        x->balance(1, x->balance(0));
    }
    first_tree_root(root);
    second_tree_root(root);
    size(n);
}

void ZVPtrMap::remove_null_entries() {
    // Collected first, since removing a node during the walk would change the links the iterator
    // steps along.
    std::vector<ZVPtrMapNode*> bad;
    for (auto it = begin(); it.valid(); ++it)
        if (!it.node()->first().reaches_entity() || !it.node()->second().reaches_entity()) bad.push_back(it.node());
    for (ZVPtrMapNode* n : bad) remove_node_without_callbacks(n);
}

namespace {

// Re-sorts one tree; a node that tree refuses (an equal entry it does not allow) leaves the map.
template <int Tree>
std::vector<ZVPtrMapNode*> Reorder(ZVPtrMap* map) {
    using L = ZVPtrMapLinks<Tree>;
    Head<Tree> head{map};
    std::vector<ZVPtrMapNode*> nodes;
    // The list has to be complete before the root is dropped and the links are reset, because
    // stepping needs them.
    for (ZVPtrMapNode* n = g_avl::AvlFirst<L>(head.root()); n; n = g_avl::AvlStep<L>(n, 1)) nodes.push_back(n);
    head.set_root(nullptr);
    std::vector<ZVPtrMapNode*> refused;
    for (ZVPtrMapNode* n : nodes) {
        // Each node goes in bare; links left from the old shape would tie it to nodes not yet
        // inserted.
        n->child(Tree, -1, nullptr);
        n->child(Tree, 1, nullptr);
        n->parent(Tree, nullptr);
        n->balance(Tree, 0);
        // A refused node is now in the other tree only, and the caller must take it out there.
        if (!g_avl::AvlInsert<L>(head, n)) refused.push_back(n);
    }
    return refused;
}

}  // namespace

// A refused node has already left the second tree, so only the first tree and the count need
// mending. For example, if seconds may not be shared and two nodes hold x, the later one in the
// walk leaves.
void ZVPtrMap::reorder_second_tree() {
    for (ZVPtrMapNode* n : Reorder<1>(this)) {
        Head<0> h{this};
        g_avl::AvlRemove<ZVPtrMapLinks<0>>(h, n);
        size(size_ - 1);
        // Without a map the node is no longer internal or owned by the map, and its pointers are
        // emptied before it is forgotten.
        n->map(nullptr);
        n->clear_values();
        g_forget(n);
    }
}

void ZVPtrMap::reorder_first_tree() {
    for (ZVPtrMapNode* n : Reorder<0>(this)) {
        Head<1> h{this};
        g_avl::AvlRemove<ZVPtrMapLinks<1>>(h, n);
        n->map(nullptr);
        n->clear_values();
        g_forget(n);
    }
    // Counted afresh from the re-sorted tree, which holds just the nodes that were accepted.
    std::uint32_t kept = 0;
    for (auto it = begin(); it.valid(); ++it) ++kept;
    size(kept);
}

void ZVPtrMap::high_level_stream(std::uint32_t count, g_stream& s) {
    // Reading 5 pairs into a map of 3 builds 5 blank nodes; with equal counts the present nodes
    // are filled again.
    if (s.is_reading() && count != size_) build_balanced_tree(count);
    // Writing and reading share this loop: each node passes its own pair through the stream, in
    // first-tree order.
    for (auto it = begin(); it.valid() && s.ok(); ++it) it.node()->high_level_stream(s);
    if (!s.is_reading() || !s.ok()) return;
    // Pairs whose entity could not be read back leave without callbacks.
    remove_null_entries();
    // Runs after the null entries are gone, so the re-sort compares only pairs that reach their
    // entities.
    if ((s.mode() & g_stream::kRebind) && !(s.mode() & g_stream::kNoReorder)) {
        reorder_second_tree();
        reorder_first_tree();
    }
}
