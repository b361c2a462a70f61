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
#include <new>

// Atom: the tree atom, with call_element_{added,pre_remove,removed}_callbacks (Data*, int live).
// Data: its call data, with live, relative_reachable, clear_relative, reversed and
// relative_location_id.
//
// One record may stand for a run of changes of the same kind that follow one another in the open
// step with no other record between them (record() makes such runs), to the same atom or to
// several atoms of the store (entities added to many levels in turn): a large addition or
// deletion keeps one record instead of one for each element, and replays the run exactly as the
// single records would, newest first on undo and oldest first on redo. Each change holds its
// atom as its own record would.
template <typename Atom, typename Data>
class g_replay_record : public g_tentative_time_step {
public:
    G_POOLED_ALLOCATION  // one for each run of insertions or removals of a step
    g_replay_record(Atom* atom, const Data& data, bool added) : first_{data, 0}, added_(added) {
        atom_.set_raw(atom);
        atom->increment_system_count();
        NoteRelative(first_);
    }
    // Lets go of the atoms newest first, as the single records would have been dropped.
    ~g_replay_record() override {
        while (Run* run = newest_) {
            for (std::size_t i = run->count; i-- > 0;) {
                Entry& e = run->entries()[i];
                if (e.atom != 0)
                    if (Atom* a = TargetOf(e)) a->decrement_system_count();
                e.~Entry();
            }
            newest_ = run->older;
            run->~Run();
            g_block_pool::release(run, sizeof(Run));
        }
        if (Atom* a = Target()) a->decrement_system_count();
    }
    g_replay_record(const g_replay_record&) = delete;
    g_replay_record& operator=(const g_replay_record&) = delete;

    // Records one live change of the atom: joins the newest record of the open step when that
    // one stands for changes of the same kind, else adds a record.
    static void record(Atom* atom, const Data& data, bool added) {
        ZVStore* store = atom->molecule();
        if (auto* last = dynamic_cast<g_replay_record*>(store->last_time_step()); last && last->added_ == added) {
            last->Append(atom, data);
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
            if (Ready(e)) Call(e, &Atom::call_element_pre_remove_callbacks, e.data.reversed());
        });
    }
    void post_undo() override {
        ForEachBackward([this](Entry& e) {
            if (Ready(e))
                Call(e, added_ ? &Atom::call_element_removed_callbacks : &Atom::call_element_added_callbacks,
                     e.data.reversed());
        });
    }
    void pre_redo() override {
        if (added_) return;
        ForEach([this](Entry& e) {
            if (Ready(e)) Call(e, &Atom::call_element_pre_remove_callbacks, e.data);
        });
    }
    void post_redo() override {
        ForEach([this](Entry& e) {
            if (Ready(e))
                Call(e, added_ ? &Atom::call_element_added_callbacks : &Atom::call_element_removed_callbacks,
                     e.data);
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
        // The serial of the changed atom when it is not the record's own (0 for that one).
        std::uint64_t atom = 0;
    };

    // The first entry is the record's own (most records stand for one change and allocate
    // nothing more); the later ones go in runs of a few entries that never move once made (the
    // call data need not be cheap to move), each run a block of the pool that node atoms and
    // records come from, so that a large run draws on memory the program already holds. The
    // runs are linked both ways: undo replays them newest first, redo oldest first.
    struct Run {
        Run* older = nullptr;
        Run* newer = nullptr;
        std::size_t count = 0;
        static constexpr std::size_t kHeader = 32;
        static constexpr std::size_t kCapacity =
            sizeof(Entry) + kHeader >= g_block_pool::kLargestBlock
                ? 1
                : (g_block_pool::kLargestBlock - kHeader) / sizeof(Entry);
        alignas(Entry) unsigned char storage[kCapacity * sizeof(Entry)];
        Entry* entries() { return std::launder(reinterpret_cast<Entry*>(storage)); }
    };

    void Append(Atom* atom, const Data& data) {
        Run* run = newest_;
        if (!run || run->count == Run::kCapacity) {
            run = new (g_block_pool::allocate(sizeof(Run))) Run;
            run->older = newest_;
            if (newest_)
                newest_->newer = run;
            else
                oldest_ = run;
            newest_ = run;
        }
        const std::uint64_t serial = atom->serial() == atom_.target_serial() ? 0 : atom->serial();
        Entry* e = new (run->entries() + run->count) Entry{data, 0, serial};
        ++run->count;
        if (serial != 0) atom->increment_system_count();
        NoteRelative(*e);
    }
    void NoteRelative(Entry& e) {
        if (e.data.relative_location_id && TargetOf(e)->molecule()->atom(e.data.relative_location_id))
            e.relativeNode = e.data.relative_location_id;
    }
    template <typename Fn>
    void ForEach(Fn fn) {
        fn(first_);
        for (Run* run = oldest_; run; run = run->newer)
            for (std::size_t i = 0; i < run->count; ++i) fn(run->entries()[i]);
    }
    template <typename Fn>
    void ForEachBackward(Fn fn) {
        for (Run* run = newest_; run; run = run->older)
            for (std::size_t i = run->count; i-- > 0;) fn(run->entries()[i]);
        fn(first_);
    }
    bool RelativeNodeLive(const Entry& e) const {
        if (e.relativeNode == 0) return false;
        const Atom* a = TargetOf(e);
        return a && a->molecule() && a->molecule()->live_atom(e.relativeNode) != nullptr;
    }
    Atom* Target() const { return static_cast<Atom*>(atom_.get_even_ghost()); }
    // The atom an entry changed (also a ghost; null once destroyed).
    Atom* TargetOf(const Entry& e) const {
        if (e.atom == 0) return Target();
        const ZVStore* store = ZVStore::from_number(atom_.target_store());
        return store ? static_cast<Atom*>(store->atom(e.atom)) : nullptr;
    }
    bool Ready(const Entry& e) const { return TargetOf(e) && e.data.live(); }
    void Call(const Entry& e, void (Atom::*fn)(Data*, int), Data data) { (TargetOf(e)->*fn)(&data, 0); }

    g_ptr<GAtom> atom_{kPtrNone};
    Entry first_;
    Run* oldest_ = nullptr;
    Run* newest_ = nullptr;
    bool added_;
};
