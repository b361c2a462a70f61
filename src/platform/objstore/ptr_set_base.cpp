/*
 * Inserts a live atom, overriding kind and relative when the set is sorted.
 */
#include "platform/objstore/ptr_set_base.h"

bool ptr_set_base::insert(GAtom* atom, int kind, GAtom* relative) {
    if (!atom || atom->is_ghost()) return false;
    return make_set().insert(atom, sorted() ? 1 : kind, sorted() ? nullptr : relative) != nullptr;
}
