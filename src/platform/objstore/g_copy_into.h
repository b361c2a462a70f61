#pragma once
// Deep copies into another store (a part's objects copied into another part). Kept apart from
// ZVStore.h: few callers need it.
#include "platform/objstore/ZVStore.h"

#include <vector>

// g_partial_deep_copy with every copy made in `into`: pointers among the copied atoms lead to the
// copies there, the others keep their targets in the originals' stores until the caller sets them
// (a copied entity's parent link, for one).
std::vector<GAtom*> g_partial_deep_copy_into(const std::vector<GAtom*>& atoms,
                                             const std::vector<GAtom*>& shared, ZVStore& into);

// While one lives on this thread, a copy's read (an undo-kind stream with an id map) takes the
// serials its map gives as serials of `target`, so that the pointers and links it maps lead there.
class g_copy_target_scope {
public:
    explicit g_copy_target_scope(ZVStore* target);
    ~g_copy_target_scope();
    g_copy_target_scope(const g_copy_target_scope&) = delete;
    g_copy_target_scope& operator=(const g_copy_target_scope&) = delete;
    static ZVStore* current();

private:
    ZVStore* previous_;
};
