#pragma once
// The undo record of one live insertion or removal in a container's tree atom (a pointer set,
// an entity tree, a pair map). The store
// restores the shape from its images; this record only tells the listeners again: undoing an
// insertion reports a removal (pre-remove before the images are restored, removed after),
// redoing it reports the insertion again, and the other way round for a removal. A hook does
// nothing once the element no longer reaches an entity.
#include "platform/objstore/GAtom.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_block_pool.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/g_tentative_time_step.h"

// Atom: the tree atom, with call_element_{added,pre_remove,removed}_callbacks (Data*, int live).
// Data: its call data, with live, relative_reachable, clear_relative and reversed.
template <typename Atom, typename Data>
class g_replay_record : public g_tentative_time_step {
public:
    G_POOLED_ALLOCATION  // one for each insertion or removal of a step
    g_replay_record(Atom* atom, const Data& data, bool added) : data_(data), added_(added) {
        atom_.set_raw(atom);
        atom->increment_system_count();
        if (data.relative_location_id) relativeNode_.set_raw(atom->molecule()->atom(data.relative_location_id));
    }
    ~g_replay_record() override {
        if (Atom* a = Target()) a->decrement_system_count();
    }

    // A relative element whose node left in the same step no longer marks a place: kind 6.
    void note_state() override {
        if (!relativeNode_.get() && data_.relative_location_id && data_.relative_reachable()) {
            data_.clear_relative();
            data_.relative_location_id = 0;
            if (data_.kind == 3 || data_.kind == 4) data_.kind = 6;
        }
        relativeNode_.set_raw(nullptr);
    }
    void pre_undo() override {
        if (added_ && Ready()) Call(&Atom::call_element_pre_remove_callbacks, data_.reversed());
    }
    void post_undo() override {
        if (Ready())
            Call(added_ ? &Atom::call_element_removed_callbacks : &Atom::call_element_added_callbacks, data_.reversed());
    }
    void pre_redo() override {
        if (!added_ && Ready()) Call(&Atom::call_element_pre_remove_callbacks, data_);
    }
    void post_redo() override {
        if (Ready()) Call(added_ ? &Atom::call_element_added_callbacks : &Atom::call_element_removed_callbacks, data_);
    }
    // The container's images carry the change; this record only reports it.
    bool changes_state() const override { return false; }

private:
    Atom* Target() const { return static_cast<Atom*>(atom_.get_even_ghost()); }
    bool Ready() const { return Target() && data_.live(); }
    void Call(void (Atom::*fn)(Data*, int), Data data) { (Target()->*fn)(&data, 0); }

    g_ptr<GAtom> atom_{kPtrNone};
    g_ptr<GAtom> relativeNode_{0x12};
    Data data_;
    bool added_;
};

