/*
 * Builds a welding symbol in steps from a template: tip, bend if the arrow is bent, position, then
 * further leaders. OnWelding passes the template maker and Place to RunSymbol, and Dispatch
 * reaches it for kId after Install. Within Place one copy of the template lives through all steps,
 * so a back-up goes to an earlier prompt with the points already taken still set in the symbol.
 * Ask serves the two plain point prompts, while the position is asked by a drag of the symbol
 * itself.
 */
#include "create/symbols/ZVWeldingCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/commands/ZVTextAnim.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVSymbolLoop.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVTextAttrib.h"
#include "platform/objstore/ZVStore.h"

#include <memory>
#include <utility>

// Shared by all the prompts of this command; being static, a value stored here outlasts a single
// run.
int ZVWeldingCommand::s_method = 0;

namespace {

using zv_create::Command;
using zv_create::Drop;
using W = ZVWeldingCommand;

void Dispatch(ZVDBController& controller, unsigned) {
    (void)W::OnWelding(controller);
}

// Fixes the last argument in one place, so the first drag and the rebuild for further leaders
// treat the symbol alike.
void LeaderAttribs(ZVPartDoc& doc, ZVWeldingSymbol& symbol) {
    zv_create::LeaderAttribs(doc, symbol, false);
}

// One location prompt: the step's answer (a location taken, 13 or an ending).
Events Ask(ZVPartDoc& doc, unsigned prompt, g_ptr<ZVLocation>& at) {
    for (;;) {
        const Events r =
            zv_create::PositionAnswer(doc.GetPos(Command::Text(prompt).c_str(), W::s_method, at));
        // Back-up and endings are tested before the number is, so they get out whatever their
        // value; other answers above 9 are asked again.
        if (r == EvBackup || ZVCommandChain::Ends(r)) {
            Drop(at);
            return r;
        }
        if (r <= 9 && at.get()) return EvNone;
        Drop(at);
    }
}

// Works as a small state machine: each pass handles one step, and only an accepted point moves it
// on. Back-up goes from Position to Bend or Tip, from Bend to Tip, and from Tip out to the caller.
Events Place(Command& cmd, ZVWeldingSheetPort& sheet, const ZVWeldingSymbol& templ, bool& placed) {
    ZVPartDoc& doc = cmd.doc;
    zv_experiment change(&doc);
    auto* symbol = zv_create::Copy(doc, templ);
    const zv_ptr<ZVEntity> held = zv_create::Hold(symbol);
    const ZVMatrix cplane = zv_create::CPlane(doc);
    ZVTempMarkerArray markers(&doc);
    ZVDrawInst* tipInst = nullptr;
    double height = 0;
    enum Step { Tip, Bend, Position };
    Step step = Tip;
    for (;;) {
        // Tested at the top of each pass, before the raw symbol pointer is used again.
        if (!held.get()) return EvCancel;
        g_ptr<ZVLocation> at;
        if (step == Tip) {
            const Events r = Ask(doc, W::kTipPrompt, at);
            if (r != EvNone) return r;
            tipInst = at->GetDrawInst();
            ZVCoord p;
            (void)at->GetCoord(p);
            (void)symbol->SetNetMatrix(cplane, true);
            (void)symbol->SetFirstTip(at.get());
            // After a back-up to the tip the old marker is still there, so it goes before the new
            // one is pushed.
            markers.Clear();
            markers.Push(p, 1);
            // The marker took the point in world coordinates; only now is p turned into plane
            // coordinates, whose z is the height for the drag.
            doc.WorldToCPlane(p);
            height = p.z();
            step = symbol->IsBentArrow() ? Bend : Position;
            continue;
        }
        if (step == Bend) {
            const Events r = Ask(doc, W::kBendPrompt, at);
            if (r == EvBackup) {
                step = Tip;
                continue;
            }
            if (r != EvNone) return r;
            ZVCoord p;
            (void)at->GetCoord(p);
            (void)symbol->SetLeaderBreak(at.get());
            doc.WorldToCPlane(p);
            // The bend's height replaces the tip's: with the tip at z 5 and the bend at z 8 in the
            // plane, the symbol is dragged at 8.
            height = p.z();
            step = Position;
            continue;
        }
        // Attributes come before OnUpdate, so the symbol is brought up to date with them before it
        // is dragged.
        zv_create::ActiveAttribs(doc, *symbol);
        LeaderAttribs(doc, *symbol);
        symbol->OnUpdate();
        const Events r =
            zv_create::DragTo(doc, *symbol, W::kPositionPrompt, W::s_method, at, nullptr, height);
        if (r == EvBackup) {
            Drop(at);
            step = symbol->IsBentArrow() ? Bend : Tip;
            continue;
        }
        if (ZVCommandChain::Ends(r)) {
            Drop(at);
            return r;
        }
        if (r > 9 || !at.get()) {
            Drop(at);
            continue;
        }
        ZVCoord where;
        (void)at->GetCoord(where);
        ZVDrawInst* inst = at->GetDrawInst();
        symbol->MoveBase(cplane, where);
        (void)symbol->SetBaseLoc(at.get());
        // The draw instance of the position wins; the tip's serves when the position has none, and
        // both may be null.
        ZVDrawInst* tagged = inst ? inst : tipInst;
        // Without an owner the placement is given up as a back-up, and placed stays as it was.
        if (!zv_create::Own(cmd, sheet, *symbol, tagged)) return EvBackup;
        if (tagged) symbol->OnUpdate();
        symbol->SetDispView(zv_create::ActiveDispView());
        change.note_state();
        cmd.NoteState();
        // Set before the leader prompts, so the symbol counts as placed however those end.
        placed = true;
        markers.Clear();
        // Further leaders, each its own step; accept and back-up return to the sheet step.
        zv_create::MoreLeaders more{W::kMorePrompt, nullptr, EvBackup};
        more.endWhenGone = true;
        more.update = true;
        // The attributes follow BuildLeaders, so that they also reach leaders it has just made.
        more.rebuild = [&] {
            symbol->BuildLeaders();
            LeaderAttribs(doc, *symbol);
        };
        return zv_create::AddLeaders(cmd, *symbol, held, tagged, W::s_method, more);
    }
}

}  // namespace

void ZVWeldingCommand::SetSheetFactory(SheetFactory factory) {
    zv_create::Factory<ZVWeldingSymbol>() = std::move(factory);
}

bool ZVWeldingCommand::HasSheetFactory() {
    return static_cast<bool>(zv_create::Factory<ZVWeldingSymbol>());
}

void ZVWeldingCommand::Install() {
    zv_create::Provide({kId}, &Dispatch);
}

void ZVWeldingCommand::Uninstall() {
    zv_create::Withdraw({kId});
}

bool ZVWeldingCommand::OnWelding(ZVDBController& controller) {
    zv_create::Symbol<ZVWeldingSymbol> symbol{zv_create::SymbolMember::Welding, s_method};
    symbol.templ = [](ZVPartDoc& doc) {
        return ZVStore::scratch().create<ZVWeldingSymbol>(nullptr, zv_create::ActiveText(doc), ZVMatrix(),
                                                          0.0, 0.0, nullptr);
    };
    symbol.place = &Place;
    return zv_create::RunSymbol(controller, symbol);
}
