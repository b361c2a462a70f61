#include "platform/objstore/ptr_list_base.h"

ptr_container_base::iterator ptr_list_base::Place(GAtom* atom, int kind, g_ptr_set_node* relative) {
    if (!atom || atom->is_ghost()) return end();
    // An iterator from another list names no place here; it is not the end of this one either.
    if (relative && relative->set() != set()) return end();
    return iterator(make_set().insert_at(atom, kind, relative), false, false);
}

void ptr_list_base::pop_front() {
    if (set()) set()->remove_node(set()->first());
}

void ptr_list_base::pop_back() {
    if (set()) set()->remove_node(set()->last());
}

std::uint32_t ptr_list_base::remove(const GAtom* atom) {
    std::uint32_t removed = 0;
    while (g_ptr_set_node* n = set() && atom ? set()->find(atom) : nullptr) {
        set()->remove_node(n);
        ++removed;
    }
    return removed;
}
