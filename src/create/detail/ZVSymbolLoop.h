#pragma once
// The loop the symbol placing commands share (inside src/create only): their sheet, then Edit or
// Move of placed symbols of the same kind, then the member's own position steps, round again until
// the user leaves. The members differ in when the sheet comes back after a placement (the show
// rule, one table) and in their position steps (a hook).
#include "app/frame/ZVInputEvent.h"
#include "entities/object/ZVS.h"

#include <functional>

namespace zv_create {

struct Command;

enum class SymbolMember {
    Balloon,
    CoordinateDim,
    Datum,
    DatumTarget,
    PointTarget,
    GeoTol,
    SurfaceTexture,
    Welding
};

// When a member's sheet is shown again at the sheet step.
enum class ShowRule {
    Always,             // every time
    WhileShowFlag,      // while the show flag holds (it takes the repeat option after each pass)
    UnlessPlaced,       // unless a symbol was placed since and the repeat option is off
    UnlessPlacedAhead,  // the same, but always after a back-up (13) from a position step
};

struct SymbolRow {
    unsigned id;
    ZVMaskTypes mask;
    unsigned editPrompt, movePrompt;
    ShowRule rule;
};
const SymbolRow& Row(SymbolMember member);

// What the show rule looks at.
struct ShowState {
    bool placed = false;   // a symbol placed since the sheet step was last passed
    bool repeat = false;   // the sheet's repeat option
    int lastPrompt = 0;    // the last prompt's answer (13 a back-up)
    bool showFlag = true;  // the datum's flag
};
bool ShowSheet(SymbolMember member, const ShowState& state);

// The member's parts of the loop.
struct SymbolHooks {
    // Shows the sheet: 1 OK, 2 Cancel, 1023 Edit, 1024 Move.
    std::function<int()> sheet;
    // The sheet's repeat option (none: off).
    std::function<bool()> repeat;
    // After OK: make the symbol under construction from the sheet.
    std::function<void()> accepted;
    // The position steps: 13 backs up to the sheet, 14 to 17 end, anything else after a placement
    // (with `placed` set) returns to the sheet step.
    std::function<Events(bool& placed)> place;
    // Edit and Move of placed symbols (EditSelect and MoveSelect unless a test says otherwise).
    std::function<Events(ZVMaskTypes, unsigned)> edit, move;
};

// Runs the loop in a running command; ends as the frame ends commands (Cancel quietly).
void RunSymbolLoop(Command& cmd, SymbolMember member, const SymbolHooks& hooks);

}  // namespace zv_create
