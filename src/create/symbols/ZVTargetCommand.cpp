/*
 * Places copies of a template target, one for each accepted position. Install ties kId to
 * Dispatch, which calls OnPointTarget; that describes the template and the Place step in a
 * zv_create::Symbol and hands both to RunSymbol. Place drags a fresh copy with the cursor, then
 * sets its base location, gives it an owner and notes the undo state, in that order. The sheet
 * factory sits in a slot chosen by the type ZVTarget, which SetSheetFactory fills and
 * HasSheetFactory tests.
 */
#include "create/symbols/ZVTargetCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVSymbolLoop.h"
#include "entities/annotations/ZVTarget.h"
#include "entities/drawing/ZVDrawInst.h"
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
using zv_create::Drop;
using T = ZVTargetCommand;

void Dispatch(ZVDBController& controller, unsigned) {
    (void)T::OnPointTarget(controller);
}

// The position step: one target placed (0), or the prompt's back-up or ending.
Events Place(Command& cmd, ZVTargetSheetPort& sheet, const ZVTarget& templ, bool& placed) {
    ZVPartDoc& doc = cmd.doc;
    const std::string prompt = Command::Text(T::kPositionPrompt);
    for (;;) {
        // Each pass starts with its own change and its own copy, so an answer that is turned down
        // never alters the template.
        zv_experiment change(&doc);
        auto* target = zv_create::Copy(doc, templ);
        const zv_ptr<ZVEntity> held = zv_create::Hold(target);
        zv_create::ActiveAttribs(doc, *target);
        (void)target->SetNetMatrix(zv_create::CPlane(doc), true);
        target->OnUpdate();
        g_ptr<ZVLocation> at;
        Events r;
        {
            // The inner block ends the drag animation before the target it points to is taken out
            // of the HDB.
            ZVEntityAnim anim(target);
            r = zv_create::PositionAnswer(doc.GetPos(prompt.c_str(), T::s_method, at, "loc", &anim));
        }
        target->RemoveFromHDB(false);
        if (r == EvBackup || ZVCommandChain::Ends(r)) {
            Drop(at);
            return r;
        }
        // Back-up and endings have left already; an answer above 9, or one without a location,
        // asks again.
        if (r > 9 || !at.get() || !held.get()) {
            Drop(at);
            continue;
        }
        ZVDrawInst* inst = at->GetDrawInst();
        target->SetBaseLoc(at.get());
        if (!zv_create::Own(cmd, sheet, *target, inst)) continue;  // nothing to add it to: asked again
        target->SetDispView(zv_create::ActiveDispView());
        // Reached only once Own has succeeded, so a target without an owner is never noted as a
        // step.
        change.note_state();
        cmd.NoteState();
        placed = true;
        return EvNone;
    }
}

}  // namespace

void ZVTargetCommand::SetSheetFactory(SheetFactory factory) {
    // An empty function clears the slot, after which HasSheetFactory returns false.
    zv_create::Factory<ZVTarget>() = std::move(factory);
}

bool ZVTargetCommand::HasSheetFactory() {
    return static_cast<bool>(zv_create::Factory<ZVTarget>());
}

void ZVTargetCommand::Install() {
    zv_create::Provide({kId}, &Dispatch);
}

void ZVTargetCommand::Uninstall() {
    zv_create::Withdraw({kId});
}

bool ZVTargetCommand::OnPointTarget(ZVDBController& controller) {
    zv_create::Symbol<ZVTarget> symbol{zv_create::SymbolMember::PointTarget, s_method};
    // The document's text attributes are the target's own.
    symbol.templ = [](ZVPartDoc& doc) {
        return ZVStore::scratch().create<ZVTarget>(nullptr, zv_create::ActiveText(doc).entity, ZVMatrix(),
                                                   nullptr, 1.0, ZVTarget::Solid);
    };
    symbol.place = &Place;
    return zv_create::RunSymbol(controller, symbol);
}
