/*
 * Reaches elements by position over a linked sequence of nodes. The subscript, insert, replace and
 * erase_at resolve their index through NodeAt, which remembers the place it reached as a cursor.
 * index_of scans from the front instead and leaves the cursor alone.
 */
#include "platform/objstore/ptr_array_base.h"

g_ptr_set_node* ptr_array_base::NodeAt(std::uint32_t index) const {
    const std::uint32_t n = size();
    if (index >= n) return nullptr;
    // Start from whichever known place is nearest: the first, the last, or the cursor.
    g_ptr_set_node* node = set()->first();
    std::int64_t at = 0;
    // With 10 elements and index 7, the last place is 2 steps away and the first is 7, so the walk
    // starts at 9.
    if (n - 1 - index < index) {
        node = set()->last();
        at = n - 1;
    }
    // The raw cursor is read only while the shape stamp still matches, since a changed shape may
    // have removed its node.
    g_ptr_set_node* cursor = cursorShape_ == g_ptr_set_node::shape_changes() ? cursor_.get() : nullptr;
    if (cursor && cursor->set() == set()) {
        const std::int64_t fromCursor = static_cast<std::int64_t>(index) - cursorIndex_;
        if ((fromCursor < 0 ? -fromCursor : fromCursor) < (index > at ? index - at : at - index)) {
            node = cursor;
            at = cursorIndex_;
        }
    }
    for (; at < index; ++at) node = node->next();
    for (; at > index; --at) node = node->prev();
    cursor_.set_raw(node);
    cursorIndex_ = index;
    cursorShape_ = g_ptr_set_node::shape_changes();
    return node;
}

GAtom* ptr_array_base::operator[](std::uint32_t index) const {
    g_ptr_set_node* node = NodeAt(index);
    return node ? node->element() : nullptr;
}

std::optional<std::uint32_t> ptr_array_base::index_of(const GAtom* atom) const {
    if (!atom || !set()) return std::nullopt;
    std::uint32_t i = 0;
    for (g_ptr_set_node* n = set()->first(); n; n = n->next(), ++i)
        if (n->element() == atom) return i;
    return std::nullopt;
}

bool ptr_array_base::insert(std::uint32_t index, GAtom* atom) {
    if (!atom || atom->is_ghost() || index > size()) return false;
    // Before the element now at `index`, or at the end.
    g_ptr_set_node* at = NodeAt(index);
    // NodeAt gives null here only for index == size(), where kind 1 appends; otherwise kind 4
    // inserts before the node.
    return make_set().insert_at(atom, at ? 4 : 1, at) != nullptr;
}

bool ptr_array_base::replace(std::uint32_t index, GAtom* atom) {
    g_ptr_set_node* old = NodeAt(index);
    if (!old || !atom || atom->is_ghost()) return false;
    if (old->element() == atom) return true;
    // Read before the removal unlinks old; null means old stood first, so the new atom goes to the
    // front.
    g_ptr_set_node* before = old->prev();
    set()->remove_node(old);
    return set()->insert_at(atom, before ? 3 : 2, before) != nullptr;
}

bool ptr_array_base::erase_at(std::uint32_t index) {
    g_ptr_set_node* node = NodeAt(index);
    if (!node) return false;
    set()->remove_node(node);
    return true;
}
