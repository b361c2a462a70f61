#pragma once
// A record that an atom hands to its store while a change is recorded, to act again when the undo
// step is undone or redone (a container fires its element callbacks again). The store calls the
// hooks in this order: undo = pre_undo (newest record first), restore of the atom images, undo,
// post_undo; redo = pre_redo (oldest first), restore, redo, post_redo. note_state runs when the
// step is closed.
class g_tentative_time_step {
public:
    virtual ~g_tentative_time_step() = default;
    virtual void on_initial_insert() {}
    virtual void note_state() {}
    virtual void pre_undo() {}
    virtual void undo() {}
    virtual void post_undo() {}
    virtual void pre_redo() {}
    virtual void redo() {}
    virtual void post_redo() {}
};
