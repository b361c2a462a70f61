// Element callbacks of ZVAvlTree and the undo records that fire them again on undo and redo.
#include "core/ZVAvlTree.h"
#include "core/ZVAvlTreeBulkRecord.h"
#include "platform/objstore/g_replay_record.h"
#include "core/zv_ptr_container_base.h"
#include "platform/objstore/ZVStore.h"

namespace {

using TreeUndoRecord = g_replay_record<ZVAvlTree, zv_ptr_call_data>;

// The removals of a tree emptied whole, from the front in sequence order: each by its node,
// which the tree let go as it was and which keeps its element and serial, so that the call data
// are made again from it when the record replays. It replays what the replay record of those
// removals would (the insertions again newest first on undo, the removals oldest first on redo)
// at a word for each element.
class DrainRecord : public g_tentative_time_step {
public:
    explicit DrainRecord(ZVAvlTree* tree) {
        tree_.set_raw(tree);
        tree->increment_system_count();
    }
    ~DrainRecord() override {
        if (ZVAvlTree* t = Target()) t->decrement_system_count();
    }

    static void record(ZVAvlTree* tree, ZVAvlTreeNode* node) {
        ZVStore* store = tree->molecule();
        auto* last = dynamic_cast<DrainRecord*>(store->last_time_step());
        if (!last || last->Target() != tree) {
            auto made = std::make_unique<DrainRecord>(tree);
            made->nodes_.reserve(tree->size() + 1);
            last = made.get();
            store->add_time_step(std::move(made));
            if (store->last_time_step() != last) return;  // nothing records
        }
        last->nodes_.push_back(node);
    }

    void post_undo() override {
        const std::size_t n = nodes_.size();
        for (std::size_t i = n; i-- > 0;) {
            if (i >= kAhead) __builtin_prefetch(nodes_[i - kAhead]);
            Tell(nodes_[i], &ZVAvlTree::call_element_added_callbacks);
        }
    }
    void pre_redo() override { Forward(&ZVAvlTree::call_element_pre_remove_callbacks); }
    void post_redo() override { Forward(&ZVAvlTree::call_element_removed_callbacks); }
    bool changes_state() const override { return false; }

private:
    // The nodes lie scattered through memory: each is fetched a few elements ahead.
    static constexpr std::size_t kAhead = 8;

    void Forward(void (ZVAvlTree::*fn)(zv_ptr_call_data*, int)) {
        const std::size_t n = nodes_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kAhead < n) __builtin_prefetch(nodes_[i + kAhead]);
            Tell(nodes_[i], fn);
        }
    }
    ZVAvlTree* Target() const { return static_cast<ZVAvlTree*>(tree_.get_even_ghost()); }
    void Tell(ZVAvlTreeNode* node, void (ZVAvlTree::*fn)(zv_ptr_call_data*, int)) {
        ZVAvlTree* t = Target();
        if (!t || !node->contents().reaches_entity()) return;
        zv_ptr_call_data data;
        data.kind = 2;
        data.element = node->contents();
        data.location_id = node->serial();
        (t->*fn)(&data, 0);
    }

    g_ptr<GAtom> tree_{kPtrNone};
    // The nodes stay in the store while the step that let them go names them.
    std::vector<ZVAvlTreeNode*> nodes_;
};

// The insertions of a bulk add, all at the end of the sequence, in the order made: one record
// for the whole run, holding each element and its node's serial (the nodes themselves may leave
// again in the same step). It replays what the replay record of those insertions would: on undo
// pre-remove then removed newest first, on redo added oldest first.
class BulkAddRecord : public g_tentative_time_step {
public:
    BulkAddRecord(ZVAvlTree* tree, std::size_t expected) {
        tree_.set_raw(tree);
        tree->increment_system_count();
        added_.reserve(expected);
    }
    ~BulkAddRecord() override {
        if (ZVAvlTree* t = Target()) t->decrement_system_count();
    }

    void note(const zv_ptr_call_data& data) { added_.push_back({data.element, data.location_id}); }
    // Made ahead of its insertion (g_open_bulk_add_record) and not told of any element yet.
    bool waits_for(const ZVAvlTree* tree, std::size_t count) const {
        return Target() == tree && added_.empty() && added_.capacity() >= count;
    }

    void pre_undo() override { Backward(&ZVAvlTree::call_element_pre_remove_callbacks); }
    void post_undo() override { Backward(&ZVAvlTree::call_element_removed_callbacks); }
    void post_redo() override {
        for (const Added& a : added_) Tell(a, &ZVAvlTree::call_element_added_callbacks);
    }
    bool changes_state() const override { return false; }

private:
    struct Added {
        zv_ptr_base element;
        std::uint64_t location;
    };
    void Backward(void (ZVAvlTree::*fn)(zv_ptr_call_data*, int)) {
        for (std::size_t i = added_.size(); i-- > 0;) Tell(added_[i], fn);
    }
    ZVAvlTree* Target() const { return static_cast<ZVAvlTree*>(tree_.get_even_ghost()); }
    void Tell(const Added& a, void (ZVAvlTree::*fn)(zv_ptr_call_data*, int)) {
        ZVAvlTree* t = Target();
        if (!t || !a.element.reaches_entity()) return;
        zv_ptr_call_data data;
        data.kind = 1;
        data.element = a.element;
        data.location_id = a.location;
        (t->*fn)(&data, 0);
    }

    g_ptr<GAtom> tree_{kPtrNone};
    std::vector<Added> added_;
};

// A move of an element within the sequence: the element stays in the set, so each replay
// reports it leaving one place (pre-remove) and taking the other (added), never removed.
class MoveRecord : public g_tentative_time_step {
public:
    MoveRecord(ZVAvlTree* tree, const zv_ptr_call_data& now, const zv_ptr_call_data& was) : now_(now), was_(was) {
        tree_.set_raw(tree);
        tree->increment_system_count();
    }
    ~MoveRecord() override {
        if (ZVAvlTree* t = Target()) t->decrement_system_count();
    }

    void pre_undo() override { Tell(now_.reversed(), &ZVAvlTree::call_element_pre_remove_callbacks); }
    void post_undo() override { Tell(was_, &ZVAvlTree::call_element_added_callbacks); }
    void pre_redo() override { Tell(was_.reversed(), &ZVAvlTree::call_element_pre_remove_callbacks); }
    void post_redo() override { Tell(now_, &ZVAvlTree::call_element_added_callbacks); }
    bool changes_state() const override { return false; }

private:
    ZVAvlTree* Target() const { return static_cast<ZVAvlTree*>(tree_.get_even_ghost()); }
    void Tell(zv_ptr_call_data data, void (ZVAvlTree::*fn)(zv_ptr_call_data*, int)) {
        ZVAvlTree* t = Target();
        if (!t || !data.live()) return;
        // A place named by an element that has gone since.
        if (data.relative_location_id && !data.relative_reachable()) {
            data.clear_relative();
            data.relative_location_id = 0;
            if (data.kind == 3 || data.kind == 4) data.kind = 6;
        }
        (t->*fn)(&data, 0);
    }

    g_ptr<GAtom> tree_{kPtrNone};
    zv_ptr_call_data now_;
    zv_ptr_call_data was_;
};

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

void ZVAvlTree::CallDrainedCallbacks(ZVAvlTreeNode* node, g_erasure_call_data* data) {
    if (RecordsFor(this)) DrainRecord::record(this, node);
    CallbacksOf(g_callback_group::removed, data);
}

void ZVAvlTree::call_element_pre_remove_callbacks(g_erasure_call_data* data, int) {
    CallbacksOf(g_callback_group::pre_remove, data);
}

void ZVAvlTree::call_bulk_added_callbacks(const std::vector<ZVAvlTreeNode*>& nodes) {
    const bool records = !nodes.empty() && RecordsFor(this);
    // Nobody to tell and nothing to record (a working set of a command): nothing to do.
    if (!records && element_added_callback_list_empty() &&
        (!owningContainer_ || owningContainer_->element_added_callback_list_empty()))
        return;
    BulkAddRecord* record = nullptr;
    if (records) {
        ZVStore* store = molecule();
        record = dynamic_cast<BulkAddRecord*>(store->last_time_step());
        if (!record || !record->waits_for(this, nodes.size())) {
            auto made = std::make_unique<BulkAddRecord>(this, nodes.size());
            record = made.get();
            store->add_time_step(std::move(made));
            if (store->last_time_step() != record) record = nullptr;  // nothing records
        }
    }
    for (ZVAvlTreeNode* n : nodes) {
        // A listener may have taken a later element out again: it is not reported as added.
        if (n->is_ghost() || n->tree() != this) continue;
        zv_ptr_call_data data;
        data.kind = 1;
        data.element = n->contents();
        data.location_id = n->serial();
        if (record) record->note(data);
        CallbacksOf(g_callback_group::added, &data);
    }
}

void ZVAvlTree::call_element_moved_callbacks(g_insertion_call_data* now, const g_insertion_call_data& was) {
    if (RecordsFor(this)) molecule()->add_time_step(std::make_unique<MoveRecord>(this, *now, was));
    CallbacksOf(g_callback_group::added, now);
}

void g_open_bulk_add_record(ZVAvlTree* tree, std::size_t count) {
    if (count == 0 || !RecordsFor(tree)) return;
    ZVStore* store = tree->molecule();
    auto* last = dynamic_cast<BulkAddRecord*>(store->last_time_step());
    if (last && last->waits_for(tree, count)) return;
    store->add_time_step(std::make_unique<BulkAddRecord>(tree, count));
}
