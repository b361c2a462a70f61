#pragma once
// The frame the symbol placing commands share (inside src/create only): their sheet, then Edit or
// Move of placed symbols of the same kind, then the member's own position steps, round again until
// the user leaves. The members differ in when the sheet comes back after a placement (the show
// rule, one table) and in their position steps (a hook). RunSymbol runs a whole command from what
// it states of itself (its sheet, its template and its position steps); the placing helpers below
// are the steps the members have in common.
#include "app/frame/ZVInputEvent.h"
#include "core/ZVMatrix.h"
#include "create/symbols/ZVSymbolSheetPort.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/object/ZVS.h"
#include "platform/objstore/GAtom.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ZVDispView;
class ZVDrawInst;
class ZVEntity;
class ZVLevel;
class ZVLocation;
class ZVText;
struct ZVTextAttrib;

namespace zv_create {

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

// A symbol command's sheet factory. It gets the run's template, which the sheet's pages change.
template <typename Entity, typename Port = ZVSymbolSheetPort>
using SheetFactory = std::function<std::unique_ptr<Port>(ZVPartDoc&, Entity&)>;

// The sheet factory kept for the symbol `Entity`: set by the dialog layer, tests set their own.
template <typename Entity, typename Port = ZVSymbolSheetPort>
SheetFactory<Entity, Port>& Factory() {
    static SheetFactory<Entity, Port> factory;
    return factory;
}

// What a symbol placing command states of itself; RunSymbol does the rest.
template <typename Entity, typename Port = ZVSymbolSheetPort>
struct Symbol {
    SymbolMember member;
    // The position method of its prompts, reset as the command starts.
    int& method;
    // Its template, made from the part's active settings outside the part's store (so that it
    // never joins the part nor its undo steps); forgotten as the command ends.
    std::function<Entity*(ZVPartDoc&)> templ = nullptr;
    // The position steps of one symbol (SymbolHooks::place).
    std::function<Events(Command&, Port&, Entity&, bool& placed)> place = nullptr;
    // Its Move of a placed symbol, when not MoveSelect.
    std::function<Events(Command&, ZVMaskTypes, unsigned)> move = nullptr;
    // What it keeps for the whole run, around `run`.
    std::function<void(const std::function<void()>& run)> around = nullptr;
};

// Runs the symbol command: the command's frame, the template, the sheet made on it (none: the
// command leaves as after Cancel) and the loop. True when the command ran.
template <typename Entity, typename Port>
bool RunSymbol(ZVDBController& controller, const Symbol<Entity, Port>& symbol) {
    return Run(controller, Row(symbol.member).id, [&symbol](Command& cmd) {
        ResetPositionMethod(symbol.method);
        const auto run = [&] {
            Entity* templ = symbol.templ(cmd.doc);
            struct Forget {
                Entity* templ;
                ~Forget() { g_forget(templ); }
            } forget{templ};
            const SheetFactory<Entity, Port>& factory = Factory<Entity, Port>();
            std::unique_ptr<Port> sheet = factory ? factory(cmd.doc, *templ) : nullptr;
            if (!sheet) return;
            SymbolHooks hooks;
            hooks.sheet = [&] { return sheet->Show(); };
            hooks.repeat = [&] { return sheet->Repeat(); };
            hooks.place = [&](bool& placed) { return symbol.place(cmd, *sheet, *templ, placed); };
            if (symbol.move)
                hooks.move = [&](ZVMaskTypes type, unsigned prompt) {
                    return symbol.move(cmd, type, prompt);
                };
            RunSymbolLoop(cmd, symbol.member, hooks);
        };
        if (symbol.around)
            symbol.around(run);
        else
            run();
    });
}

// The placing helpers.

// The part's active text attributes, which most templates start from.
ZVTextAttrib ActiveText(ZVPartDoc& doc);
// A copy of the template in the part's store, to be placed.
template <typename T>
T* Copy(ZVPartDoc& doc, const T& templ) {
    return static_cast<T*>(doc.GetGDoc().adopt(std::make_unique<T>(templ)));
}
// A hold on a symbol being placed, null once it is gone.
zv_ptr<ZVEntity> Hold(ZVEntity* symbol);
// Forgets a location the prompts made and nothing took.
void Drop(g_ptr<ZVLocation>& loc);
// The active construction plane (the identity when there is none).
ZVMatrix CPlane(ZVPartDoc& doc);
// Completes an entity's own attributes from the active ones.
void ActiveAttribs(ZVPartDoc& doc, ZVEntity& entity);
// The part's leader and arrow attributes, after its witness attributes when `witness`.
void LeaderAttribs(ZVPartDoc& doc, ZVText& symbol, bool witness);
// Puts a placed symbol into the drawing instance `inst` when there is one, else on the sheet's
// level (asked for only then), else the active level; false when there is none to be had.
bool Own(Command& cmd, ZVSymbolSheetPort& sheet, ZVEntity& symbol, ZVDrawInst* inst);
// The same with the sheet's level asked for already.
bool Own(Command& cmd, ZVLevel* sheetLevel, ZVEntity& symbol, ZVDrawInst* inst);
// The display view of the active view, which a placed symbol is shown in (null without one).
ZVDispView* ActiveDispView();
// The symbol's position, the symbol dragged with the cursor (at `height` above the construction
// plane when given): the prompt's answer as PositionAnswer takes it.
Events DragTo(ZVPartDoc& doc, ZVText& symbol, unsigned prompt, int& method, g_ptr<ZVLocation>& at,
              const char* name = nullptr, std::optional<double> height = std::nullopt);

// A placed symbol's further leaders, each its own undo step, until accept (0) or back-up: each
// point is added as a leader, the leaders are built again, and the first drawing instance a point
// lies in takes the symbol when none has yet. What the members differ in:
struct MoreLeaders {
    unsigned prompt = 0;
    const char* name = nullptr;               // the prompt's recorded name
    Events backup = EvNone;                   // what a back-up ends them with
    bool tagFirst = false;                    // the instance takes the symbol before the leader is added
    bool endWhenGone = false;                 // a symbol gone meanwhile ends the command; else asked again
    bool update = false;                      // the symbol updated after each leader
    std::string record = {};                  // written for each leader
    std::function<void()> rebuild = nullptr;  // builds the leaders again, gives them their attributes
};
Events AddLeaders(Command& cmd, ZVText& symbol, const zv_ptr<ZVEntity>& held, ZVDrawInst*& tagged,
                  int& method, const MoreLeaders& more);

}  // namespace zv_create
