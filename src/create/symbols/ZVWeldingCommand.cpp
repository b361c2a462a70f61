#include "create/symbols/ZVWeldingCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/commands/ZVTextAnim.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVSymbolLoop.h"
#include "display/ZVBasicAttrib.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVTextAttrib.h"
#include "platform/objstore/ZVStore.h"

#include <memory>
#include <utility>

int ZVWeldingCommand::s_method = 0;

namespace {

using zv_create::Command;
using W = ZVWeldingCommand;

W::SheetFactory& Factory() {
    static W::SheetFactory factory;
    return factory;
}

void Dispatch(ZVDBController& controller, unsigned) {
    (void)W::OnWelding(controller);
}

void Drop(g_ptr<ZVLocation>& loc) {
    if (ZVLocation* l = loc.get(); l && !l->Parent()) g_forget(l);
    loc.set_null();
}

void LeaderAttribs(ZVPartDoc& doc, ZVWeldingSymbol& symbol) {
    ZVBasicAttrib a;
    doc.GetLeaderAttrib(a);
    symbol.SetLeaderAttrib(a);
    a = ZVBasicAttrib();
    doc.GetArrowAttrib(a);
    symbol.SetArrowAttrib(a);
}

// One location prompt: the step's answer (a location taken, 13 or an ending).
Events Ask(ZVPartDoc& doc, unsigned prompt, g_ptr<ZVLocation>& at, unsigned long mask = 0) {
    for (;;) {
        const Events r = zv_create::PositionAnswer(doc.GetPos(Command::Text(prompt).c_str(), W::s_method, at,
                                                              nullptr, nullptr, 0, nullptr, 0, nullptr, mask));
        if (r == EvBackup || ZVCommandChain::Ends(r) || (mask != 0 && r == 11)) {
            Drop(at);
            return r;
        }
        if (r <= 9 && at.get()) return EvNone;
        Drop(at);
    }
}

Events Place(Command& cmd, ZVWeldingSheetPort& sheet, const ZVWeldingSymbol& templ, bool& placed) {
    ZVPartDoc& doc = cmd.doc;
    zv_experiment change(&doc);
    auto* symbol = static_cast<ZVWeldingSymbol*>(doc.GetGDoc().adopt(std::make_unique<ZVWeldingSymbol>(templ)));
    const zv_ptr<ZVEntity> held(zv_ptr_base(symbol, 6));
    ZVMatrix cplane;
    if (doc.GetActiveCPlaneMatrix(cplane) != 0) cplane = ZVMatrix();
    ZVTempMarkerArray markers(&doc);
    ZVDrawInst* tipInst = nullptr;
    double height = 0;
    enum Step { Tip, Bend, Position };
    Step step = Tip;
    for (;;) {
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
            markers.Clear();
            markers.Push(p, 1);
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
            height = p.z();
            step = Position;
            continue;
        }
        ZVEntity& entity = *symbol;
        ZVEntityAttrib own;
        entity.GetAttrib(own);
        const ZVEntityAttrib given = own;
        doc.HandleAttrib(own, &given, true);
        entity.SetAttrib(own);
        LeaderAttribs(doc, *symbol);
        symbol->OnUpdate();
        Events r;
        {
            ZVTextAnim anim(symbol, 0, false, true);
            anim.SetHeight(height);
            r = zv_create::PositionAnswer(
                doc.GetPos(Command::Text(W::kPositionPrompt).c_str(), W::s_method, at, nullptr, &anim));
            anim.SetData(nullptr, 0);
        }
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
        ZVDrawInst* tagged = inst ? inst : tipInst;
        if (tagged) {
            tagged->Tag(symbol);
            symbol->OnUpdate();
        } else {
            ZVLevel* level = sheet.Level();
            if (!level) level = cmd.Level();
            if (!level) return EvBackup;
            level->add_entity(symbol);
        }
        ZVPartView* view = ZVDBController::GetActiveChildView();
        symbol->SetDispView(view ? view->GetDispView() : nullptr);
        change.note_state();
        cmd.NoteState();
        placed = true;
        markers.Clear();
        // Further leaders, each its own step; accept and back-up return to the sheet step.
        for (;;) {
            zv_experiment more(&doc);
            g_ptr<ZVLocation> tip;
            const Events m = Ask(doc, W::kMorePrompt, tip, 12799);
            if (m == EvBackup) return EvBackup;
            if (m != EvNone) return m == 11 ? EvNone : m;
            if (!held.get()) return EvCancel;
            ZVDrawInst* nextInst = tip->GetDrawInst();
            symbol->AppendLocation(tip.get());
            symbol->BuildLeaders();
            LeaderAttribs(doc, *symbol);
            if (!tagged && nextInst) {
                tagged = nextInst;
                tagged->Tag(symbol);
            }
            symbol->OnUpdate();
            more.note_state();
            cmd.NoteState();
        }
    }
}

}  // namespace

void ZVWeldingCommand::SetSheetFactory(SheetFactory factory) {
    Factory() = std::move(factory);
}

bool ZVWeldingCommand::HasSheetFactory() {
    return static_cast<bool>(Factory());
}

void ZVWeldingCommand::Install() {
    zv_create::Provide({kId}, &Dispatch);
}

void ZVWeldingCommand::Uninstall() {
    zv_create::Withdraw({kId});
}

bool ZVWeldingCommand::OnWelding(ZVDBController& controller) {
    return zv_create::Run(controller, kId, [](Command& cmd) {
        zv_create::ResetPositionMethod(s_method);
        ZVPartDoc& doc = cmd.doc;
        ZVTextAttrib text;
        doc.HandleTextAttrib(text, nullptr, true);
        auto* templ = ZVStore::scratch().create<ZVWeldingSymbol>(nullptr, text, ZVMatrix(), 0.0, 0.0, nullptr);
        struct Forget {
            ZVWeldingSymbol* templ;
            ~Forget() { g_forget(templ); }
        } forget{templ};
        std::unique_ptr<ZVWeldingSheetPort> sheet = Factory() ? Factory()(doc, *templ) : nullptr;
        if (!sheet) return;
        zv_create::SymbolHooks hooks;
        hooks.sheet = [&] { return sheet->Show(); };
        hooks.repeat = [&] { return sheet->Repeat(); };
        hooks.place = [&](bool& placed) { return Place(cmd, *sheet, *templ, placed); };
        zv_create::RunSymbolLoop(cmd, zv_create::SymbolMember::Welding, hooks);
    });
}
