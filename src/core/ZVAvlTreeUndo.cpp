// Element callbacks of ZVAvlTree and the undo records that fire them again on undo and redo.
#include "core/ZVAvlTree.h"
#include "platform/objstore/g_replay_record.h"
#include "core/zv_ptr_container_base.h"
#include "platform/objstore/ZVStore.h"

namespace {

using TreeUndoRecord = g_replay_record<ZVAvlTree, zv_ptr_call_data>;

}  // namespace

void ZVAvlTree::CallbacksOf(g_callback_group::Kind kind, zv_ptr_call_data* data) {
    call_callbacks(kind, this, data);
    if (owningContainer_) {
        switch (kind) {
        case g_callback_group::added: owningContainer_->call_element_added_callbacks(data); break;
        case g_callback_group::pre_remove: owningContainer_->call_element_pre_remove_callbacks(data); break;
        case g_callback_group::removed: owningContainer_->call_element_removed_callbacks(data); break;
        }
    }
}

namespace {

bool RecordsFor(ZVAvlTree* tree) {
    ZVStore* store = tree->molecule();
    if (!store || !store->records()) return false;
    GAtom* owner = tree->owning_container() ? tree->owning_container()->owner() : tree;
    return owner && !owner->is_ghost();
}

}  // namespace

void ZVAvlTree::call_element_added_callbacks(g_insertion_call_data* data, int live) {
    if (live == 1 && RecordsFor(this)) TreeUndoRecord::record(this, *data, true);
    CallbacksOf(g_callback_group::added, data);
}

void ZVAvlTree::call_element_removed_callbacks(g_erasure_call_data* data, int live) {
    if (live == 1 && RecordsFor(this)) TreeUndoRecord::record(this, *data, false);
    CallbacksOf(g_callback_group::removed, data);
}

void ZVAvlTree::call_element_pre_remove_callbacks(g_erasure_call_data* data, int) {
    CallbacksOf(g_callback_group::pre_remove, data);
}
