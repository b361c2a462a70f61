#pragma once
// Telling the listeners of an atom's lists again on undo and redo. The lists of the database and
// of a level are plain sub-atoms that come back with their holder's image, so nobody would hear
// what a restored list gained or lost; each live change leaves this record, which reports it again
// in the order the store's containers use: undoing an addition reports a removal (pre-remove
// before the image comes back, removed after), redoing it the addition again, and the other way
// round for a removal.
#include "platform/objstore/GAtom.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_callback_group.h"
#include "platform/objstore/g_tentative_time_step.h"

#include <memory>

// Tells the holder's listeners of one list about one element.
using ZVListTeller = void (*)(GAtom* holder, int list, g_callback_group::Kind kind, GAtom* element);

class ZVListReplay : public g_tentative_time_step {
public:
    ZVListReplay(GAtom* holder, ZVListTeller tell, int list, GAtom* element, bool added)
        : tell_(tell), list_(list), added_(added) {
        holder_.set_raw(holder);
        element_.set_raw(element);
    }
    void pre_undo() override {
        if (added_) Tell(g_callback_group::pre_remove);
    }
    void post_undo() override { Tell(added_ ? g_callback_group::removed : g_callback_group::added); }
    void pre_redo() override {
        if (!added_) Tell(g_callback_group::pre_remove);
    }
    void post_redo() override { Tell(added_ ? g_callback_group::added : g_callback_group::removed); }

    // Tells the listeners of a live change now, and records it when the holder's store records.
    static void Changed(GAtom* holder, ZVListTeller tell, int list, g_callback_group::Kind kind,
                        GAtom* element) {
        ZVStore* store = holder->molecule();
        if (kind != g_callback_group::pre_remove && store && store->records() && !holder->is_ghost())
            store->add_time_step(
                std::make_unique<ZVListReplay>(holder, tell, list, element, kind == g_callback_group::added));
        tell(holder, list, kind, element);
    }

private:
    // Nothing to tell once the holder is gone or the element no longer exists at all; an element
    // that the step created is a ghost after its undo and is still reported by address.
    void Tell(g_callback_group::Kind kind) {
        GAtom* holder = holder_.get();
        GAtom* element = element_.get_even_ghost();
        if (holder && element) tell_(holder, list_, kind, element);
    }

    g_ptr<GAtom> holder_{kPtrNone};
    g_ptr<GAtom> element_{kPtrNone};
    ZVListTeller tell_;
    int list_;
    bool added_;
};
