#include "create/detail/ZVSymbolLoop.h"

#include "app/commands/ZVCommandChain.h"
#include "create/symbols/ZVEditMoveSelect.h"
#include "create/detail/ZVCreateFrame.h"

#include <array>
#include <cstddef>

namespace zv_create {

namespace {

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

constexpr int kOk = 1, kCancel = 2, kEdit = 1023, kMove = 1024;

}  // namespace

const SymbolRow& Row(SymbolMember member) {
    return kRows[static_cast<std::size_t>(member)];
}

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
    return true;
}

void RunSymbolLoop(Command& cmd, SymbolMember member, const SymbolHooks& hooks) {
    const SymbolRow& row = Row(member);
    // The welding symbol's first pass always shows its sheet; the others' too, as nothing is placed.
    int result = member == SymbolMember::Welding ? 0 : kOk;
    int step = 1;
    Events last = EvEscape;
    ShowState state;
    const auto repeat = [&] { return hooks.repeat ? hooks.repeat() : false; };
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
                if (ZVCommandChain::Ends(last)) ZVCommandChain::Leave(cmd.frame, cmd.id, last);
                return;
            case 1:
                state.repeat = repeat();
                if (ShowSheet(member, state)) result = hooks.sheet ? hooks.sheet() : kCancel;
                if (result == kCancel) {
                    last = EvBackup;
                    step = 0;
                    break;
                }
                if (member == SymbolMember::Datum) state.showFlag = repeat();
                state.placed = false;
                state.lastPrompt = 0;
                if (result == kOk && hooks.accepted) hooks.accepted();
                step = 2;
                break;
            case 2:
                if (result != kEdit) {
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
                step = ZVCommandChain::Ends(last) ? 0 : 2;
                break;
            default: {
                bool placed = false;
                last = hooks.place ? hooks.place(placed) : EvBackup;
                if (last > EvDeactivate) last = EvCancel;
                state.lastPrompt = last;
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

}  // namespace zv_create
