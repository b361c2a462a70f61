/*
 * Stores each key with its value in one node, so changing a value means replacing the node.
 */
#include "platform/objstore/ptr_map_base.h"

bool ptr_map_base::insert(GAtom* key, GAtom* value) {
    if (!key || key->is_ghost() || (value && value->is_ghost())) return false;
    if (g_ptr_set_node* present = set() ? set()->find(key) : nullptr) {
        // The same pair returns early, so no removal or insertion is reported.
        if (present->value() == value) return false;
        set()->remove_node(present);
    }
    return make_set().insert_at(key, 1, nullptr, value) != nullptr;
}

GAtom* ptr_map_base::value(const GAtom* key) const {
    g_ptr_set_node* node = set() && key ? set()->find(key) : nullptr;
    return node ? node->value() : nullptr;
}
