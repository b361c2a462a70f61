/*
 * Runs a symbol command as a small step machine: RunSymbolLoop passes from the sheet through Edit
 * and Move to the member's position steps and back. ShowState carries what one round leaves for
 * the next, and ShowSheet weighs it against the member's row to decide whether the sheet comes up
 * again. The helpers after the loop serve a member's place hook: a symbol is dragged to its
 * position, put into a drawing instance or onto a level, and may then take further leaders.
 */
#include "create/detail/ZVSymbolLoop.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVTextAnim.h"
#include "create/symbols/ZVEditMoveSelect.h"
#include "create/detail/ZVCreateFrame.h"
#include "display/ZVBasicAttrib.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/text/ZVText.h"

#include <array>
#include <cstddef>

namespace zv_create {

namespace {

// The rows hold mask numbers as plain ints, which an enum does not take without a cast; constexpr
// keeps the table a compile-time constant.
constexpr ZVMaskTypes Mask(int type) {
    return static_cast<ZVMaskTypes>(type);
}

// In the order of SymbolMember.
constexpr std::array<SymbolRow, 8> kRows{{
    {41417, Mask(18), 10534, 10535, ShowRule::UnlessPlaced},       // balloon
    {41360, Mask(17), 10870, 10871, ShowRule::Always},             // coordinate dimension
    {41397, Mask(20), 10540, 10541, ShowRule::WhileShowFlag},      // datum
    {41399, Mask(21), 10647, 10648, ShowRule::UnlessPlacedAhead},  // datum target
    {41396, Mask(29), 10545, 10546, ShowRule::UnlessPlaced},       // point target
    {41394, Mask(23), 10543, 10544, ShowRule::UnlessPlacedAhead},  // feature control frame
    {41395, Mask(28), 490, 491, ShowRule::UnlessPlaced},           // surface texture
    {41398, Mask(31), 10549, 10550, ShowRule::UnlessPlacedAhead},  // welding symbol
}};

// The sheet's answers as the loop tests them. An answer that is none of the four passes Edit and
// Move and reaches the position steps as OK does, but without the accepted hook.
constexpr int kOk = 1, kCancel = 2, kEdit = 1023, kMove = 1024;

}  // namespace

// The enum value is the index: Datum is 2 and gets the third row. A new member needs its row at
// the same place and a larger array, as operator[] does not check the range.
const SymbolRow& Row(SymbolMember member) {
    return kRows[static_cast<std::size_t>(member)];
}

// Example: a symbol was placed, repeat is off and the last answer was 13. The balloon's rule gives
// false, so its sheet stays away; the datum target's gives true.
bool ShowSheet(SymbolMember member, const ShowState& s) {
    switch (Row(member).rule) {
        case ShowRule::Always:
            return true;
        case ShowRule::WhileShowFlag:
            return s.showFlag;
        case ShowRule::UnlessPlaced:
            return !s.placed || s.repeat;
        case ShowRule::UnlessPlacedAhead:
            return !s.placed || s.repeat || s.lastPrompt == 13;
    }
    // Reached only by a value outside the enumerators, as each case above returns.
    return true;
}

// Steps: 0 leaves, 1 is the sheet, 2 Edit, 3 Move, and 4 the position steps. After OK a round goes
// 1, 2, 3, 4 and back to 1. A back-up from placing walks 3, 2, 1, since Edit and Move pass it on
// when the sheet did not ask for them.
void RunSymbolLoop(Command& cmd, SymbolMember member, const SymbolHooks& hooks) {
    const SymbolRow& row = Row(member);
    // The welding symbol's first pass always shows its sheet; the others' too, as nothing is placed.
    int result = member == SymbolMember::Welding ? 0 : kOk;
    int step = 1;
    // Each way into step 0 sets `last` first, so the command does not leave with this value.
    Events last = EvEscape;
    ShowState state;
    const auto repeat = [&] { return hooks.repeat ? hooks.repeat() : false; };
    // A hook that is not set falls back to the shared select function. RunSymbol sets at most the
    // Move hook, so its commands edit through EditSelect.
    const auto edit = [&](bool editing) {
        const auto& run = editing ? hooks.edit : hooks.move;
        const unsigned prompt = editing ? row.editPrompt : row.movePrompt;
        const Events r = run       ? run(row.mask, prompt)
                         : editing ? EditSelect(cmd.doc, row.mask, prompt)
                                   : MoveSelect(cmd.doc, row.mask, prompt);
        // No input to be had ends the command quietly, as a cancel does.
        return r > EvDeactivate ? EvCancel : r;
    };
    for (;;) {
        switch (step) {
            case 0:
                // The sheet's Cancel arrives here as a back-up; Leave is called only for an answer
                // that Ends accepts.
                if (ZVCommandChain::Ends(last)) ZVCommandChain::Leave(cmd.frame, cmd.id, last);
                return;
            case 1:
                // Read anew in each round, as the user may have changed the option in the sheet
                // since.
                state.repeat = repeat();
                // When the sheet is not shown, `result` keeps its last answer. After an OK and a
                // placement the accepted hook therefore runs again, and the next symbol is placed
                // without the sheet.
                if (ShowSheet(member, state)) result = hooks.sheet ? hooks.sheet() : kCancel;
                if (result == kCancel) {
                    last = EvBackup;
                    step = 0;
                    break;
                }
                // Read after the sheet has closed, so its new setting decides about the next
                // round, not this one.
                if (member == SymbolMember::Datum) state.showFlag = repeat();
                // Cleared only after ShowSheet has looked at them. A 13 left in lastPrompt would
                // make step 2 turn back to the sheet step instead of going on to placing.
                state.placed = false;
                state.lastPrompt = 0;
                if (result == kOk && hooks.accepted) hooks.accepted();
                step = 2;
                break;
            case 2:
                if (result != kEdit) {
                    // This step is crossed both ways: a 13 means that the user is backing up, so
                    // the way leads to the sheet, else onward to Move.
                    step = state.lastPrompt == 13 ? 1 : 3;
                    break;
                }
                last = edit(true);
                state.lastPrompt = last;
                step = ZVCommandChain::Ends(last) ? 0 : 1;
                break;
            case 3:
                if (result != kMove) {
                    step = state.lastPrompt == 13 ? 2 : 4;
                    break;
                }
                last = edit(false);
                state.lastPrompt = last;
                // Step 2 sorts out what follows a Move: after an answer of 0 it comes straight
                // back here for the next symbol, after a 13 it goes on to the sheet step.
                step = ZVCommandChain::Ends(last) ? 0 : 2;
                break;
            default: {
                bool placed = false;
                last = hooks.place ? hooks.place(placed) : EvBackup;
                if (last > EvDeactivate) last = EvCancel;
                state.lastPrompt = last;
                // Only ever set here, since the hook may place a symbol and still answer with a
                // back-up; the sheet step clears it.
                if (placed) state.placed = true;
                if (last == 13)
                    step = 3;
                else if (ZVCommandChain::Ends(last))
                    step = 0;
                else
                    step = 1;
                break;
            }
        }
    }
}

ZVTextAttrib ActiveText(ZVPartDoc& doc) {
    ZVTextAttrib text;
    doc.HandleTextAttrib(text, nullptr, true);
    return text;
}

zv_ptr<ZVEntity> Hold(ZVEntity* symbol) {
    return zv_ptr<ZVEntity>(zv_ptr_base(symbol, 6));
}

// A location with a parent has been taken in by something, so it stays and only the reference is
// cleared.
void Drop(g_ptr<ZVLocation>& loc) {
    if (ZVLocation* l = loc.get(); l && !l->Parent()) g_forget(l);
    loc.set_null();
}

ZVMatrix CPlane(ZVPartDoc& doc) {
    ZVMatrix cplane;
    if (doc.GetActiveCPlaneMatrix(cplane) != 0) cplane = ZVMatrix();
    return cplane;
}

// `given` keeps the entity's attributes as they were while HandleAttrib works on `own`; one object
// in both places would change while being read.
void ActiveAttribs(ZVPartDoc& doc, ZVEntity& entity) {
    ZVEntityAttrib own;
    entity.GetAttrib(own);
    const ZVEntityAttrib given = own;
    doc.HandleAttrib(own, &given, true);
    entity.SetAttrib(own);
}

void LeaderAttribs(ZVPartDoc& doc, ZVText& symbol, bool witness) {
    ZVBasicAttrib a;
    if (witness) {
        doc.GetWitnessAttrib(a);
        symbol.SetWitnessAttrib(a);
        // Emptied between the reads, so that nothing of the witness attributes carries over into
        // the leader's; the same is done before the arrow's.
        a = ZVBasicAttrib();
    }
    doc.GetLeaderAttrib(a);
    symbol.SetLeaderAttrib(a);
    a = ZVBasicAttrib();
    doc.GetArrowAttrib(a);
    symbol.SetArrowAttrib(a);
}

// The instance goes before any level. On false the symbol has been put nowhere, and the caller has
// to deal with it.
bool Own(Command& cmd, ZVLevel* sheetLevel, ZVEntity& symbol, ZVDrawInst* inst) {
    if (inst) {
        inst->Tag(&symbol);
        return true;
    }
    ZVLevel* level = sheetLevel ? sheetLevel : cmd.Level();
    if (!level) return false;
    level->add_entity(&symbol);
    return true;
}

bool Own(Command& cmd, ZVSymbolSheetPort& sheet, ZVEntity& symbol, ZVDrawInst* inst) {
    return Own(cmd, inst ? nullptr : sheet.Level(), symbol, inst);
}

ZVDispView* ActiveDispView() {
    ZVPartView* view = ZVDBController::GetActiveChildView();
    return view ? view->GetDispView() : nullptr;
}

// The animation is given the symbol for the length of the prompt and lets go of it before
// returning, whatever the answer was.
Events DragTo(ZVPartDoc& doc, ZVText& symbol, unsigned prompt, int& method, g_ptr<ZVLocation>& at,
              const char* name, std::optional<double> height) {
    ZVTextAnim anim(&symbol, 0, false, true);
    if (height) anim.SetHeight(*height);
    const Events r = PositionAnswer(doc.GetPos(Command::Text(prompt).c_str(), method, at, name, &anim));
    anim.SetData(nullptr, 0);
    return r;
}

// Each round asks for one tip, appends it and rebuilds the leaders. `tagged` belongs to the
// caller: an instance already in it keeps later tips from tagging the symbol again.
Events AddLeaders(Command& cmd, ZVText& symbol, const zv_ptr<ZVEntity>& held, ZVDrawInst*& tagged,
                  int& method, const MoreLeaders& more) {
    ZVPartDoc& doc = cmd.doc;
    const auto tag = [&](ZVDrawInst* inst) {
        if (tagged || !inst) return;
        tagged = inst;
        tagged->Tag(&symbol);
    };
    for (;;) {
        // Made anew in each round; only a round that added a leader reaches note_state.
        zv_experiment change(&doc);
        g_ptr<ZVLocation> tip;
        const Events m = PositionAnswer(doc.GetPos(Command::Text(more.prompt).c_str(), method, tip, more.name,
                                                   nullptr, 0, nullptr, 0, nullptr, 12799));
        // 11 ends the leaders normally. It has to be tested before the check for answers above 9,
        // which would ask again.
        if (m == EvBackup || m == 11) {
            Drop(tip);
            return m == EvBackup ? more.backup : EvNone;
        }
        if (ZVCommandChain::Ends(m)) {
            Drop(tip);
            return m;
        }
        if (m > 9 || !tip.get()) {
            Drop(tip);
            continue;
        }
        // The symbol may have gone during the prompt, so this comes before any use of `symbol`,
        // which would then refer to nothing.
        if (!held.get()) {
            if (more.endWhenGone) return EvCancel;
            Drop(tip);
            continue;
        }
        ZVDrawInst* tipInst = tip->GetDrawInst();
        if (more.tagFirst) tag(tipInst);
        // The rebuild must follow the append, as it builds the leaders from the locations the
        // symbol has by then.
        symbol.AppendLocation(tip.get());
        more.rebuild();
        if (!more.tagFirst) tag(tipInst);
        if (more.update) symbol.OnUpdate();
        if (!more.record.empty()) cmd.Write(more.record);
        change.note_state();
        cmd.NoteState();
    }
}

}  // namespace zv_create
