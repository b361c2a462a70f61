#pragma once
// The colour picker's set-from-entity loop: the picker runs; its set-from-entity button ends it
// with that button's id, and the user picks an entity of the part instead: a picked entity gives
// its net colour (OK), a back-up opens the picker again, escape, close and a change of the active
// part are handed back to the main window, anything else cancels. How the picker is shown, how the
// entity is picked and where the events go are the caller's (the picker window, the part's entity
// prompt and the main frame in the program; plain functions in tests).
#include "core/zv_ptr_base.h"
#include "entities/object/ZVS.h"

#include <functional>

class ZVEntity;

struct ZVColourPickSteps {
    std::function<int()> show;                      // the picker's result: 1 OK, 2 cancel, or 1303
    std::function<int()> shownColour;               // the picker's colour (after OK or 1303)
    std::function<Events(zv_ptr<ZVEntity>&)> pick;  // null: no part, no entity to pick
    std::function<void(Events)> repost;             // escape, close, part changed
};

// 1 (OK) with `colour` set, or 2 (cancel) with `colour` as it was.
int ZVRunColourPicker(const ZVColourPickSteps& steps, int& colour);
