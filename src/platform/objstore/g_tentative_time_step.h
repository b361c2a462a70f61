#pragma once
// A record that an atom hands to its store while a change is recorded, to act again when the undo
// step is undone or redone (a container fires its element callbacks again). The store calls the
// hooks in this order: on_initial_insert when the record joins the open step; note_state when
// the step is closed; undo = pre_undo (newest record first), restore of the atom images, undo,
// post_undo; redo = pre_redo (oldest first), restore, redo, post_redo. A rejected transaction
// runs the undo hooks of the records made inside it and then drops them.
// A record made for an atom of the store it joins also hears of that atom: while a transaction
// is open, pre_operation and post_operation bracket each store operation that changes it (the
// backup before a change, its forgetting); forget when it is forgotten; forget_ghost when its
// ghost is dropped for good (destroyed, or the record discarded while the atom is a ghost).
// Hooks and constructor are defined in ZVStoreUndo.cpp.
#include "platform/objstore/g_ptr_base.h"

#include <string>

class GAtom;

class g_tentative_time_step {
public:
    // `atom` null: a record for the step as a whole, which hears of no atom.
    explicit g_tentative_time_step(GAtom* atom = nullptr);
    virtual ~g_tentative_time_step() = default;
    g_tentative_time_step(const g_tentative_time_step&) = delete;
    g_tentative_time_step& operator=(const g_tentative_time_step&) = delete;

    GAtom* atom() const { return atom_.get_even_ghost(); }  // also a ghost; null once destroyed

    virtual void on_initial_insert() {}
    virtual void note_state() {}
    virtual void pre_undo() {}
    virtual void undo() {}
    virtual void post_undo() {}
    virtual void pre_redo() {}
    virtual void redo() {}
    virtual void post_redo() {}
    virtual void pre_operation() {}
    virtual void post_operation() {}
    // The image the record stands for: by default its atom's undo image as it is now, empty
    // when it has no live atom.
    virtual std::string value() const;
    virtual void forget() {}
    virtual void forget_ghost() {}
    // Whether the record stands for a change of its own, beyond the images of the atoms the step
    // records: a step whose atoms all ended as they began is still a change while it holds one.
    // A record that only tells listeners again (a container's replay record) answers false.
    virtual bool changes_state() const { return true; }

private:
    g_ptr<GAtom> atom_{kPtrNone};
};
