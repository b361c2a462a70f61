#include "create/symbols/ZVTargetCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVSymbolLoop.h"
#include "entities/annotations/ZVTarget.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVTextAttrib.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVEntityAnim.h"

#include <memory>
#include <utility>

int ZVTargetCommand::s_method = 0;

namespace {

using zv_create::Command;
using T = ZVTargetCommand;

T::SheetFactory& Factory() {
    static T::SheetFactory factory;
    return factory;
}

void Dispatch(ZVDBController& controller, unsigned) {
    (void)T::OnPointTarget(controller);
}

void Drop(g_ptr<ZVLocation>& loc) {
    if (ZVLocation* l = loc.get(); l && !l->Parent()) g_forget(l);
    loc.set_null();
}

// The position step: one target placed (0), or the prompt's back-up or ending.
Events Place(Command& cmd, ZVTargetSheetPort& sheet, const ZVTarget& templ, bool& placed) {
    ZVPartDoc& doc = cmd.doc;
    const std::string prompt = Command::Text(T::kPositionPrompt);
    for (;;) {
        zv_experiment change(&doc);
        auto* target = static_cast<ZVTarget*>(doc.GetGDoc().adopt(std::make_unique<ZVTarget>(templ)));
        const zv_ptr<ZVEntity> held(zv_ptr_base(target, 6));
        ZVEntity& entity = *target;
        ZVEntityAttrib own;
        entity.GetAttrib(own);
        const ZVEntityAttrib given = own;
        doc.HandleAttrib(own, &given, true);
        entity.SetAttrib(own);
        ZVMatrix cplane;
        if (doc.GetActiveCPlaneMatrix(cplane) != 0) cplane = ZVMatrix();
        (void)target->SetNetMatrix(cplane, true);
        target->OnUpdate();
        g_ptr<ZVLocation> at;
        Events r;
        {
            ZVEntityAnim anim(target);
            r = zv_create::PositionAnswer(doc.GetPos(prompt.c_str(), T::s_method, at, "loc", &anim));
        }
        target->RemoveFromHDB(false);
        if (r == EvBackup || ZVCommandChain::Ends(r)) {
            Drop(at);
            return r;
        }
        if (r > 9 || !at.get() || !held.get()) {
            Drop(at);
            continue;
        }
        ZVDrawInst* inst = at->GetDrawInst();
        target->SetBaseLoc(at.get());
        if (inst) {
            inst->Tag(target);
        } else {
            ZVLevel* level = sheet.Level();
            if (!level) level = cmd.Level();
            if (!level) continue;  // nothing to add it to: asked again
            level->add_entity(target);
        }
        ZVPartView* view = ZVDBController::GetActiveChildView();
        target->SetDispView(view ? view->GetDispView() : nullptr);
        change.note_state();
        cmd.NoteState();
        placed = true;
        return EvNone;
    }
}

}  // namespace

void ZVTargetCommand::SetSheetFactory(SheetFactory factory) {
    Factory() = std::move(factory);
}

bool ZVTargetCommand::HasSheetFactory() {
    return static_cast<bool>(Factory());
}

void ZVTargetCommand::Install() {
    zv_create::Provide({kId}, &Dispatch);
}

void ZVTargetCommand::Uninstall() {
    zv_create::Withdraw({kId});
}

bool ZVTargetCommand::OnPointTarget(ZVDBController& controller) {
    return zv_create::Run(controller, kId, [](Command& cmd) {
        zv_create::ResetPositionMethod(s_method);
        ZVPartDoc& doc = cmd.doc;
        // The template the sheet's page changes: outside the part's store, so that it never joins
        // the part nor its undo steps. The document's text attributes are the target's own.
        ZVTextAttrib text;
        doc.HandleTextAttrib(text, nullptr, true);
        auto* templ = ZVStore::scratch().create<ZVTarget>(nullptr, text.entity, ZVMatrix(), nullptr, 1.0,
                                                          ZVTarget::Solid);
        struct Forget {
            ZVTarget* templ;
            ~Forget() { g_forget(templ); }
        } forget{templ};
        std::unique_ptr<ZVTargetSheetPort> sheet = Factory() ? Factory()(doc, *templ) : nullptr;
        if (!sheet) return;
        zv_create::SymbolHooks hooks;
        hooks.sheet = [&] { return sheet->Show(); };
        hooks.repeat = [&] { return sheet->Repeat(); };
        hooks.place = [&](bool& placed) { return Place(cmd, *sheet, *templ, placed); };
        zv_create::RunSymbolLoop(cmd, zv_create::SymbolMember::PointTarget, hooks);
    });
}
