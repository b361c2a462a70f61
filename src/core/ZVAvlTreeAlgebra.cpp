// Whole-tree operations of ZVAvlTree: set algebra, streaming, and the rebuilding that reading
// needs (a balanced skeleton filled in tree order, then dropping what no longer resolves and
// re-sorting, because read atoms get new serials).
#include "core/ZVAvlTree.h"
#include "platform/objstore/g_avl.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

#include <vector>

ZVAvlTree& ZVAvlTree::operator=(const ZVAvlTree& other) {
    if (this == &other) return *this;
    clear();
    for (ZVAvlTreeNode* n = other.first_in_sequence(); n; n = n->next_in_sequence()) insert(n->contents());
    return *this;
}

ZVAvlTree& ZVAvlTree::operator+=(const ZVAvlTree& other) {
    if (this == &other) return *this;
    std::vector<zv_ptr_base> elements;
    for (ZVAvlTreeNode* n = other.first_in_tree(); n; n = n->next_in_tree()) elements.push_back(n->contents());
    for (const zv_ptr_base& e : elements)
        if (!contains(e)) insert(e);
    return *this;
}

ZVAvlTree& ZVAvlTree::operator-=(const ZVAvlTree& other) {
    if (empty() || other.empty()) return *this;
    // Gather first: removing while walking the other tree would change it when it is this one.
    std::vector<g_ptr<ZVAvlTreeNode>> gone;
    for (ZVAvlTreeNode* n = other.first_in_tree(); n; n = n->next_in_tree())
        if (ZVAvlTreeNode* hit = Search(n->contents())) gone.emplace_back(hit, 0);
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
    for (; a && b; a = a->next_in_tree(), b = b->next_in_tree())
        if (a->contents() != b->contents()) return false;
    return true;
}

bool ZVAvlTree::contains_all(const ZVAvlTree& other) const {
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
    for (ZVAvlTreeNode* n = first_in_tree(); n; n = n->next_in_tree()) target->add_without_callbacks(n->contents());
}

void ZVAvlTree::stream(g_stream& s) {
    GAtom::stream(s);
    if (s.kind() == g_stream::undo) {
        s << behaviors_ << size_ << root_;
        return;
    }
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
    root(g_avl::AvlSkeleton<ZVAvlTreeLinks>(n, static_cast<ZVAvlTreeNode*>(nullptr), make, height));
    size(n);
}

void ZVAvlTree::high_level_stream(std::uint32_t count, g_stream& s) {
    if (s.is_reading() && count != size_) build_balanced_tree(count);
    std::uint32_t valid = 0;
    for (ZVAvlTreeNode* n = first_in_tree(); n && s.ok(); n = n->next_in_tree()) {
        n->high_level_stream(s);
        if (n->contents().reaches_entity()) ++valid;
    }
    if (!s.is_reading() || !s.ok()) return;
    if (valid != size_) remove_invalid_nodes();
    if ((s.mode() & g_stream::kRebind) && !(s.mode() & g_stream::kNoReorder)) reorder();
}

void ZVAvlTree::remove_invalid_nodes() {
    std::vector<ZVAvlTreeNode*> bad;
    for (ZVAvlTreeNode* n = first_in_sequence(); n; n = n->next_in_sequence())
        if (!n->contents().reaches_entity()) bad.push_back(n);
    for (ZVAvlTreeNode* n : bad) remove_node_without_callbacks(n);
}

void ZVAvlTree::reorder() {
    std::vector<ZVAvlTreeNode*> nodes;
    for (ZVAvlTreeNode* n = first_in_tree(); n; n = n->next_in_tree()) nodes.push_back(n);
    root(nullptr);
    std::uint32_t kept = 0;
    ZVAvlTreeHead head{this};
    for (ZVAvlTreeNode* n : nodes) {
        // Stale links of the old shape must not survive: the children links own their nodes.
        n->left(nullptr);
        n->right(nullptr);
        n->parent(nullptr);
        n->balance_factor(0);
        if (g_avl::AvlInsert<ZVAvlTreeLinks>(head, n)) {
            ++kept;
        } else {
            reject_node(n);
            n->tree(nullptr);
            n->clear_contents();
            g_forget(n);
        }
    }
    size(kept);
}
