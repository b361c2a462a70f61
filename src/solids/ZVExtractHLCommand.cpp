#include "solids/ZVExtractHLCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVMissingDialog.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "doccmd/ZVClipboardCommands.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/display/ZVHiddenLines.h"
#include "modeller/ZVModellerInterrupt.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVProgressCtrl.h"
#include "services/ZVWinApp.h"

#include <string>
#include <utility>

namespace {

using E = ZVHiddenLineExtraction;
using XC = ZVExtractHLCommand;

// What the selection offers: lines, arcs, polylines, conics, splines, NURBS curves, part references,
// the solids (32 and 52) and 33.
constexpr int kSelectable[] = {2, 3, 4, 5, 6, 7, 32, 33, 52, 26};
// The groups a run makes, in order.
constexpr E::Group kGroups[] = {E::kVisible, E::kExterior, E::kVisibleTangent, E::kHidden, E::kHiddenTangent};

XC::SheetRunner& Runner() {
    static XC::SheetRunner runner;
    return runner;
}

bool GroupRuns(E::Group group, const E::Options& options) {
    const bool tangent = group == E::kVisibleTangent || group == E::kHiddenTangent;
    const bool hidden = group == E::kHidden || group == E::kHiddenTangent;
    return (!tangent || options.tangent) && (!hidden || options.hidden);
}

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)XC::OnExtract(controller, id);
}

}  // namespace

void ZVExtractHLCommand::SetSheetRunner(SheetRunner runner) {
    Runner() = std::move(runner);
}

bool ZVExtractHLCommand::HasSheetRunner() {
    return static_cast<bool>(Runner());
}

void ZVExtractHLCommand::Install() {
    for (unsigned id : {kVisible, kHidden}) ZVDBController::ProvideCommands(id, id, &Dispatch);
}

void ZVExtractHLCommand::Uninstall() {
    for (unsigned id : {kVisible, kHidden}) ZVDBController::WithdrawCommands(id, id);
}

std::optional<std::vector<ZVEntity*>> ZVExtractHLCommand::Extract(
    ZVPartDoc& doc, const std::vector<const ZVEntity*>& selection, const ZVExtractHLChoice& choice,
    std::string* reason) {
    const auto fail = [&](const std::string& why) {
        if (reason) *reason = why;
        return std::nullopt;
    };
    ZVMatrix plane;
    if (doc.GetActiveCPlaneMatrix(plane) != 0) plane = ZVMatrix();
    std::array<E::Target, E::kGroupCount> targets = choice.targets;
    // Bodies that late loading left unread are read first, in a state of their own.
    std::vector<ZVEntity*> shown;
    for (const ZVEntity* e : selection) shown.push_back(const_cast<ZVEntity*>(e));
    doc.LoadSolidBodies(shown);
    zv_experiment change(&doc);  // a level made here goes with the curves, or with a stopped run
    for (E::Group g : kGroups) {
        if (!GroupRuns(g, choice.options)) {
            targets[g].level = nullptr;
            continue;
        }
        if (targets[g].level) continue;
        ZVLevel* active = doc.GetActiveLevel(true, true);
        if (!active) return fail("no level can be had for the curves");
        targets[g].level = active;
    }
    // The run steps once per solid: Escape is asked at each step, and the bar moves with it.
    ZVProgressCtrl bar(choice.options.hidden ? kHiddenCaption : kVisibleCaption, 100);
    const E::Outcome outcome = E::Extract(
        doc.GetGDoc(), selection, plane, choice.options, targets,
        [] { return !ZVModellerInterrupt::Check(ZVModellerOperation::kHiddenLine); },
        [&bar](int percent) { bar.Set(static_cast<unsigned>(percent)); });
    if (outcome.stopped) return fail(kStopped);  // the scope rejects whatever was begun
    // A solid the modeller failed on is told and left out; the others are extracted.
    for (const ZVModellerOutcome& failure : outcome.failures) ErrorMessage(failure, nullptr, &doc);
    change.note_state();
    return outcome.made;
}

bool ZVExtractHLCommand::OnExtract(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const bool hidden = id == kHidden;
        ZVExtractHLChoice choice;
        for (;;) {
            if (!Runner()) return ZVMissingDialog::Tell(id);
            if (!Runner()(*doc, hidden, choice)) return;
            choice.options.hidden = hidden;
            zv_ptr_set<ZVEntity> selected;
            Events r;
            {
                ZVSystemMask mask;
                for (int type : kSelectable) (void)mask.AddEntity(static_cast<ZVMaskTypes>(type));
                r = doc->GenSel(ZVWinApp::LoadString(kSelectPrompt).c_str(), selected, 16, 0);
            }
            if (r == EvBackup) continue;
            if (ZVCommandChain::Ends(r)) return ZVCommandChain::Leave(*frame, id, r);
            if (r != 0) return;
            std::vector<const ZVEntity*> selection;
            for (auto it = selected.begin(); it.valid(); ++it)
                if (const ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) selection.push_back(e);
            std::string reason;
            const auto made = Extract(*doc, selection, choice, &reason);
            if (!made) {
                if (reason != kStopped)
                    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, ZVDBController::kNoLevelMessage);
                return;
            }
            // The curves are recorded as their own statements, level by level, so that a replay with
            // the same selection builds the same wireframe without extracting again.
            if (controller.Recording() && !made->empty())
                (void)ZVWinApp::MacroWrite(ZVClipboardCommands::BuiltText(*made));
            if (!made->empty()) controller.NoteState();
            return;
        }
    });
}
