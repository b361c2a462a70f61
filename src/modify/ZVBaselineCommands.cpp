#include "modify/ZVBaselineCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVMainFrameCore.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <string>

namespace {

using B = ZVBaselineCommands;

constexpr ZVMaskTypes kBaselineKind = static_cast<ZVMaskTypes>(14);
constexpr unsigned long kAllButtons = 0x1FFF;

std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

// Back-up and cancel end the command quietly; the other endings go on to the main window.
bool Ended(unsigned id, Events r) {
    if (r == EvBackup || r == EvCancel) return true;
    if (!ZVCommandChain::Ends(r)) return false;
    ZVCommandChain::Leave(*ZVMainFrameCore::Get(), id, r);
    return true;
}

void Dispatch(ZVDBController& controller, unsigned id) {
    if (id == B::kSetOffset) (void)B::OnSetOffset(controller);
}

}  // namespace

void ZVBaselineCommands::Install() {
    ZVDBController::ProvideCommands(kSetOffset, kSetOffset, &Dispatch);
}

void ZVBaselineCommands::Uninstall() {
    ZVDBController::WithdrawCommands(kSetOffset, kSetOffset);
}

ZVBaseLinearDim* ZVBaselineCommands::RootOf(ZVBaseLinearDim& dim) {
    ZVBaseLinearDim* parent = dim.GetParentDim();
    return parent ? parent : &dim;
}

bool ZVBaselineCommands::OnSetOffset(ZVDBController& controller) {
    return controller.Run(
        kSetOffset, ZVDBController::Form::Full, ZVDBController::Changes::Model, [&controller] {
            ZVPartDoc* doc = controller.GetPartDoc();
            if (!doc || !ZVMainFrameCore::Get()) return;
            for (;;) {
                zv_ptr<ZVEntity> picked;
                {
                    ZVSystemMask mask;
                    (void)mask.SetEntitiesQuietly({kBaselineKind});
                    ZVDrawInst* inst = nullptr;
                    const Events r = doc->GetOneEntity(Text(kPickPrompt).c_str(), picked, inst, 0, nullptr,
                                                       nullptr, nullptr, nullptr, "BaseDim");
                    if (Ended(kSetOffset, r)) return;
                    if (r != EvNone) continue;
                }
                double offset = 0.0;
                for (;;) {
                    const Events r = ZVPrompts::GetInput(Text(kOffsetPrompt).c_str(), offset, "Offset",
                                                         kAllButtons, nullptr, 1);
                    if (r == EvBackup) break;
                    if (Ended(kSetOffset, r)) return;
                    if (r != EvNone) continue;
                    if (!std::isfinite(offset)) continue;  // asked again
                    // The set may have gone while the value was typed: then nothing changes.
                    auto* dim = dynamic_cast<ZVBaseLinearDim*>(picked.get());
                    if (!dim || dim->is_ghost()) break;
                    ZVBaseLinearDim* root = RootOf(*dim);
                    bool done = false;
                    {
                        zv_experiment change(doc);
                        done = root->SetOffsetValue(offset) == 0;
                        if (done) change.note_state();
                    }
                    if (!done) {
                        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kOffsetRefused);
                        break;
                    }
                    if (controller.Recording())
                        (void)ZVWinApp::MacroWrite("BASEDIMSET BaseDim, \"OFFSET\", Offset\n\n");
                    controller.NoteState();
                    break;
                }
            }
        });
}
