#include "create/sections/ZVHatchCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/zv_ptr_set.h"
#include "create/detail/ZVCreateExport.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/object/zv_experiment.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using zv_create::Command;
using H = ZVHatchCommand;

// The kinds a border may be made of: lines, arcs, polylines, conics, splines, NURBS curves, texts.
const std::vector<ZVMaskTypes> kBorderKinds = {ZVMask_Line,   ZVMask_Arc,   ZVMask_Polyline,
                                               ZVMask_Conic,  ZVMask_Spline, ZVMask_NURBS,
                                               static_cast<ZVMaskTypes>(38)};
// The general selection's flags for the borders.
constexpr unsigned long kSelectFlags = 2;

ZVHatchCommand::DialogRunner& Dialog() {
    static ZVHatchCommand::DialogRunner runner;
    return runner;
}

void Dispatch(ZVDBController& controller, unsigned) {
    (void)H::OnHatch(controller);
}

// The borders of one region: by their walk when the dialog says so, else by the general selection
// limited to the border kinds for this prompt only.
Events AskBorders(ZVPartDoc& doc, bool walk, zv_ptr_set<ZVEntity>& borders) {
    if (walk) return doc.HatchSelection(borders);
    ZVSystemMask mask;
    (void)mask.SetEntities(kBorderKinds);
    return doc.GenSel(Command::Text(H::kBorderPrompt).c_str(), borders, kSelectFlags);
}

bool HasLive(const zv_ptr_set<ZVEntity>& set) {
    for (auto it = set.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) return true;
    return false;
}

}  // namespace

void ZVHatchCommand::Install() {
    zv_create::Provide({kId}, &Dispatch);
}

void ZVHatchCommand::Uninstall() {
    zv_create::Withdraw({kId});
}

void ZVHatchCommand::SetDialogRunner(DialogRunner runner) {
    Dialog() = std::move(runner);
}

bool ZVHatchCommand::HasDialogRunner() {
    return static_cast<bool>(Dialog());
}

bool ZVHatchCommand::OnHatch(ZVDBController& controller) {
    return zv_create::Run(controller, kId, [](Command& cmd) {
        ZVPartDoc& doc = cmd.doc;
        // The dialog's fields live for the whole command, so that back-up shows them as they were
        // left; the entry and the spacing go back to the settings however the command ends.
        ZVHatchChoice choice;
        const ZVDefaultInt keepEntry("HatchPattern", choice.entry);
        const ZVDefaultDouble keepSpacing("HatchSpacing", choice.spacing);
        const auto leave = [&](Events r) { ZVCommandChain::Leave(cmd.frame, kId, r); };
        for (;;) {
            // 1. The dialog: anything but OK ends the command quietly.
            const DialogRunner& dialog = Dialog();
            if (!dialog || !dialog(choice)) return;
            // 2. One hatch per selection, until back-up or an ending.
            for (;;) {
                zv_ptr_set<ZVEntity> borders;
                const Events r = AskBorders(doc, choice.pickBorder, borders);
                if (r == EvBackup) break;
                if (ZVCommandChain::Ends(r)) return leave(r);
                if (r != EvNone || !HasLive(borders)) continue;
                ZVMatrix m;
                if (doc.GetActiveCPlaneMatrix(m) != 0) m = ZVMatrix();
                ZVEntityAttrib attrib;
                doc.HandleAttrib(attrib, nullptr, true);
                ZVCoord last;
                ZVPartView* lastView = cmd.frame.GetLastWorldCoord(last);
                ZVDispView* view = lastView ? lastView->GetDispView() : nullptr;
                ZVHatch* hatch = nullptr;
                {
                    zv_experiment change(&doc);
                    auto* made = doc.GetGDoc().create<ZVHatch>(nullptr, attrib, m, view, choice.pattern,
                                                               choice.radians, choice.spacing, choice.types,
                                                               choice.doubleHatch, choice.name);
                    ZVLayout* layout = doc.GetActiveLayout();
                    if (ZVDrawInst* inst = layout ? layout->GetActiveInstance() : nullptr) {
                        inst->Tag(made);
                    } else {
                        ZVLevel* level = cmd.Level();
                        if (!level) return;
                        level->add_entity(made);
                    }
                    made->SetBorderEntities(borders);
                    // Without lines the transaction ends unaccepted and takes the hatch with it.
                    if (made->GetNumLines() != 0) {
                        change.note_state();
                        hatch = made;
                    }
                }
                if (!hatch) {
                    Command::Message(kNoLines, ZVMB::IconError);
                    continue;
                }
                if (cmd.Recording()) cmd.Write(zv_create::ExportStatement(*hatch) + "\n");
                cmd.NoteState();
            }
        }
    });
}
