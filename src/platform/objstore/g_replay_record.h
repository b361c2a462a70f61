#pragma once
// The undo record of live insertions or removals in a container's tree atom (a pointer set, an
// entity tree, a pair map). The store
// restores the shape from its images; this record only tells the listeners again: undoing an
// insertion reports a removal (pre-remove before the images are restored, removed after),
// redoing it reports the insertion again, and the other way round for a removal. A hook does
// nothing once the element no longer reaches an entity.
#include "platform/objstore/GAtom.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_block_pool.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/g_tentative_time_step.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// Atom: the tree atom, with call_element_{added,pre_remove,removed}_callbacks (Data*, int live).
// Data: its call data, with live, relative_reachable, clear_relative, reversed and
// relative_location_id.
//
// One record may stand for a run of changes of the same kind to the same atom that follow one
// another in the open step with nothing recorded between them (record() makes such runs): a
// large deletion keeps one record instead of one for each element, and replays the run exactly
// as the single records would, newest first on undo and oldest first on redo.
template <typename Atom, typename Data>
class g_replay_record : public g_tentative_time_step {
public:
    G_POOLED_ALLOCATION  // one for each run of insertions or removals of a step
    g_replay_record(Atom* atom, const Data& data, bool added) : first_{data, 0}, added_(added) {
        atom_.set_raw(atom);
        atom->increment_system_count();
        NoteRelative(first_);
    }
    ~g_replay_record() override {
        if (Atom* a = Target()) a->decrement_system_count();
    }

    // Records one live change of the atom: joins the newest record of the open step when that
    // one stands for changes of the same kind to the same atom, else adds a record.
    static void record(Atom* atom, const Data& data, bool added) {
        ZVStore* store = atom->molecule();
        if (auto* last = dynamic_cast<g_replay_record*>(store->last_time_step());
            last && last->added_ == added && last->atom_.get_even_ghost() == atom) {
            last->Append(data);
            return;
        }
        store->add_time_step(std::make_unique<g_replay_record>(atom, data, added));
    }

    // A relative element whose node left in the same step no longer marks a place: kind 6.
    void note_state() override {
        ForEach([this](Entry& e) {
            if (!RelativeNodeLive(e) && e.data.relative_location_id && e.data.relative_reachable()) {
                e.data.clear_relative();
                e.data.relative_location_id = 0;
                if (e.data.kind == 3 || e.data.kind == 4) e.data.kind = 6;
            }
            e.relativeNode = 0;
        });
    }
    void pre_undo() override {
        if (!added_) return;
        ForEachBackward([this](Entry& e) {
            if (Ready(e)) Call(&Atom::call_element_pre_remove_callbacks, e.data.reversed());
        });
    }
    void post_undo() override {
        ForEachBackward([this](Entry& e) {
            if (Ready(e))
                Call(added_ ? &Atom::call_element_removed_callbacks : &Atom::call_element_added_callbacks,
                     e.data.reversed());
        });
    }
    void pre_redo() override {
        if (added_) return;
        ForEach([this](Entry& e) {
            if (Ready(e)) Call(&Atom::call_element_pre_remove_callbacks, e.data);
        });
    }
    void post_redo() override {
        ForEach([this](Entry& e) {
            if (Ready(e))
                Call(added_ ? &Atom::call_element_added_callbacks : &Atom::call_element_removed_callbacks, e.data);
        });
    }
    // The container's images carry the change; this record only reports it.
    bool changes_state() const override { return false; }

private:
    struct Entry {
        Data data;
        // The serial of the relative element's node in the atom's store while it may still
        // leave in the same step (0 when there is none, and once the step is closed).
        std::uint64_t relativeNode = 0;
    };

    // The first entry is the record's own (most records stand for one change and allocate
    // nothing more); the later ones go in runs that never move once made (the call data need
    // not be cheap to move), each run twice as long as the last, up to kMaxRun.
    static constexpr std::size_t kMaxRun = 4096;
    using Run = std::vector<Entry>;

    void Append(const Data& data) {
        if (runs_.empty() || runs_.back().size() == runs_.back().capacity()) {
            const std::size_t capacity = runs_.empty() ? 4 : std::min(2 * runs_.back().capacity(), kMaxRun);
            runs_.emplace_back().reserve(capacity);
        }
        NoteRelative(runs_.back().emplace_back(Entry{data, 0}));
    }
    void NoteRelative(Entry& e) {
        if (e.data.relative_location_id && Target()->molecule()->atom(e.data.relative_location_id))
            e.relativeNode = e.data.relative_location_id;
    }
    template <typename Fn>
    void ForEach(Fn fn) {
        fn(first_);
        for (Run& run : runs_)
            for (Entry& e : run) fn(e);
    }
    template <typename Fn>
    void ForEachBackward(Fn fn) {
        for (auto run = runs_.rbegin(); run != runs_.rend(); ++run)
            for (auto e = run->rbegin(); e != run->rend(); ++e) fn(*e);
        fn(first_);
    }
    bool RelativeNodeLive(const Entry& e) const {
        if (e.relativeNode == 0) return false;
        const Atom* a = Target();
        return a && a->molecule() && a->molecule()->live_atom(e.relativeNode) != nullptr;
    }
    Atom* Target() const { return static_cast<Atom*>(atom_.get_even_ghost()); }
    bool Ready(const Entry& e) const { return Target() && e.data.live(); }
    void Call(void (Atom::*fn)(Data*, int), Data data) { (Target()->*fn)(&data, 0); }

    g_ptr<GAtom> atom_{kPtrNone};
    Entry first_;
    std::vector<Run> runs_;
    bool added_;
};
