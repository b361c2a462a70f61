// Element callbacks of ZVAvlTree and the undo records that fire them again on undo and redo.
// The store restores the tree's shape from its images; these records only tell the listeners:
// undoing an insertion reports a removal (pre-remove before the images are restored, removed
// after), redoing it reports the insertion again, and the other way round for a removal.
#include "core/ZVAvlTree.h"
#include "core/zv_ptr_container_base.h"
#include "platform/objstore/ZVStore.h"

namespace {

class TreeUndoRecord : public g_tentative_time_step {
public:
    TreeUndoRecord(ZVAvlTree* tree, const zv_ptr_call_data& data, bool added)
        : data_(data), added_(added) {
        tree_.set_raw(tree);
        tree->increment_system_count();
        relativeNode_.set_raw(data.relative_location_id ? tree->molecule()->atom(data.relative_location_id) : nullptr);
    }
    ~TreeUndoRecord() override {
        if (ZVAvlTree* t = Tree()) t->decrement_system_count();
    }

    void note_state() override {
        GAtom* rel = relativeNode_.get();
        if (!rel && data_.relative_location_id && data_.relative.reaches_entity()) {
            data_.relative = zv_ptr_base(2);
            data_.relative_location_id = 0;
            if (data_.kind == 3 || data_.kind == 4) data_.kind = 6;
        }
        relativeNode_.set_raw(nullptr);
    }
    void pre_undo() override {
        if (added_ && Live()) Call(&ZVAvlTree::call_element_pre_remove_callbacks, data_.reversed());
    }
    void post_undo() override {
        if (!Live()) return;
        if (added_)
            Call(&ZVAvlTree::call_element_removed_callbacks, data_.reversed());
        else
            Call(&ZVAvlTree::call_element_added_callbacks, data_.reversed());
    }
    void pre_redo() override {
        if (!added_ && Live()) Call(&ZVAvlTree::call_element_pre_remove_callbacks, data_);
    }
    void post_redo() override {
        if (!Live()) return;
        if (added_)
            Call(&ZVAvlTree::call_element_added_callbacks, data_);
        else
            Call(&ZVAvlTree::call_element_removed_callbacks, data_);
    }

private:
    ZVAvlTree* Tree() const {
        GAtom* t = tree_.get_even_ghost();
        return t ? static_cast<ZVAvlTree*>(t) : nullptr;
    }
    bool Live() const { return Tree() && data_.element.reaches_entity(); }
    void Call(void (ZVAvlTree::*fn)(zv_ptr_call_data*, int), zv_ptr_call_data data) {
        (Tree()->*fn)(&data, 0);
    }

    g_ptr<ZVAvlTree> tree_{0};
    g_ptr<GAtom> relativeNode_{0x12};
    zv_ptr_call_data data_;
    bool added_;
};

}  // namespace

void ZVAvlTree::CallbacksOf(g_callback_group::Kind kind, zv_ptr_call_data* data) {
    if (callbacks_) callbacks_->call(kind, this, data);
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
    if (live == 1 && RecordsFor(this)) molecule()->add_time_step(std::make_unique<TreeUndoRecord>(this, *data, true));
    CallbacksOf(g_callback_group::added, data);
}

void ZVAvlTree::call_element_removed_callbacks(g_erasure_call_data* data, int live) {
    if (live == 1 && RecordsFor(this)) molecule()->add_time_step(std::make_unique<TreeUndoRecord>(this, *data, false));
    CallbacksOf(g_callback_group::removed, data);
}

void ZVAvlTree::call_element_pre_remove_callbacks(g_erasure_call_data* data, int) {
    CallbacksOf(g_callback_group::pre_remove, data);
}

void ZVAvlTree::add_element_added_callback(g_element_callback fn, void* context, GAtom* owner) {
    Group().add(g_callback_group::added, fn, context, owner);
}
void ZVAvlTree::add_element_pre_remove_callback(g_element_callback fn, void* context, GAtom* owner) {
    Group().add(g_callback_group::pre_remove, fn, context, owner);
}
void ZVAvlTree::add_element_removed_callback(g_element_callback fn, void* context, GAtom* owner) {
    Group().add(g_callback_group::removed, fn, context, owner);
}
void ZVAvlTree::remove_element_added_callback(g_element_callback fn, void* context) {
    if (callbacks_) callbacks_->remove(g_callback_group::added, fn, context);
}
void ZVAvlTree::remove_element_pre_remove_callback(g_element_callback fn, void* context) {
    if (callbacks_) callbacks_->remove(g_callback_group::pre_remove, fn, context);
}
void ZVAvlTree::remove_element_removed_callback(g_element_callback fn, void* context) {
    if (callbacks_) callbacks_->remove(g_callback_group::removed, fn, context);
}
std::size_t ZVAvlTree::num_element_added_callbacks_requested() const {
    return callbacks_ ? callbacks_->count(g_callback_group::added) : 0;
}
std::size_t ZVAvlTree::num_element_pre_remove_callbacks_requested() const {
    return callbacks_ ? callbacks_->count(g_callback_group::pre_remove) : 0;
}
std::size_t ZVAvlTree::num_element_removed_callbacks_requested() const {
    return callbacks_ ? callbacks_->count(g_callback_group::removed) : 0;
}
void ZVAvlTree::null_owner() {
    if (callbacks_) callbacks_->null_owner();
}
