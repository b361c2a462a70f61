/*
 * Carries out four interactive commands on the part document: changing attributes, editing an
 * entity, moving one, and bursting a selection. Install registers their ids with ZVDBController,
 * which calls Dispatch, and Dispatch picks the method. Each method runs its body through
 * controller.Run, prompts in a loop, and calls NoteState after work that is to be kept. The result
 * of each prompt steers the loop: EvNone goes on to the work, and results for which
 * ZVCommandChain::Ends is true are passed to ZVCommandChain::Leave before the body returns.
 */
#include "select/ZVAttribCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "select/ZVChangeAttrib.h"
#include "select/ZVChangeAttribChoice.h"
#include "select/ZVEntInputSupport.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>

namespace {

// Selection flags of the commands' prompts.
constexpr unsigned long kChangeSelFlags = 14;
// Goes both to GetOneEntity and to GetEntText in EditOrMove, so the text made for a recorded pick
// uses the same flags as the pick itself.
constexpr unsigned long kPickFlags = 182;
constexpr unsigned long kBurstSelFlags = 0x40B2;

// Edit and move share one method, which tells them apart by the id it is given.
void Dispatch(ZVDBController& controller, unsigned id) {
    switch (id) {
        case ZVAttribCommands::kChangeAttributes:
            (void)ZVAttribCommands::ChangeAttributes(controller, id);
            break;
        case ZVAttribCommands::kEditEntity:
        case ZVAttribCommands::kMoveEntity:
            (void)ZVAttribCommands::EditOrMove(controller, id);
            break;
        case ZVAttribCommands::kBurst:
            (void)ZVAttribCommands::Burst(controller, id);
            break;
        default:
            break;
    }
}

// Install and Uninstall both walk this list. A new command needs an entry here and a case in
// Dispatch; with the entry alone it would be registered but fall through to the default and do
// nothing.
constexpr unsigned kIds[] = {ZVAttribCommands::kChangeAttributes, ZVAttribCommands::kEditEntity,
                             ZVAttribCommands::kMoveEntity, ZVAttribCommands::kBurst};

}  // namespace

void ZVAttribCommands::Install() {
    Uninstall();  // twice installed still answers once
    for (unsigned id : kIds) ZVDBController::ProvideCommands(id, id, &Dispatch);
    ZVChangeAttrib::Install();
}

void ZVAttribCommands::Uninstall() {
    for (unsigned id : kIds) ZVDBController::WithdrawCommands(id, id);
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Burst casts the numbers to ZVMaskTypes unchecked, so each must be a value of that
// type.
const std::vector<int>& ZVAttribCommands::BurstTypes() {
    static const std::vector<int> types = {12, 61, 18, 14, 15, 13, 19, 8,  17, 51, 20, 21, 40,
                                           22, 35, 34, 55, 16, 23, 24, 10, 25, 62, 11, 9,  26,
                                           27, 1,  4,  52, 32, 57, 58, 28, 29, 38, 30, 31};
    return types;
}

bool ZVAttribCommands::ChangeAttributes(ZVDBController& controller, unsigned id) {
    return controller.Run(
        id, ZVDBController::Form::ShortLocked, ZVDBController::Changes::Model, [&controller, id] {
            ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
            ZVPartDoc* doc = controller.GetPartDoc();
            if (!doc) return;
            const std::string prompt = ZVWinApp::LoadString(kSelectToChange);
            for (;;) {
                // Made anew on every round, so going back from the selection opens the dialog with
                // a fresh choice, not with the values entered before.
                ZVChangeAttribChoice choice;
                if (!ZVChangeAttribDialog::Run(*doc, choice)) return;  // anything but OK ends quietly
                zv_ptr_set<ZVEntity> selected;
                const Events result = doc->GenSel(prompt.c_str(), selected, kChangeSelFlags);
                // Going back from the selection leads to the dialog again; it does not end the
                // command.
                if (result == EvBackup) continue;
                if (ZVCommandChain::Ends(result)) {
                    ZVCommandChain::Leave(frame, id, result);
                    return;
                }
                // Other results end the command with nothing changed, recorded or noted.
                if (result != EvNone) return;
                // The level is passed on only when the choice sets one; otherwise Apply gets a
                // null level.
                ZVChangeAttrib::Apply(*doc, selected, ZVChangeAttrib::ValuesOf(choice),
                                      choice.setLevel ? choice.level : nullptr);
                if (ZVWinApp::IsRecording()) ZVWinApp::MacroWrite(ZVChangeAttrib::RecordText(choice));
                controller.NoteState();
                return;
            }
        });
}

// Finds where the line of sight through the last pick meets the entity's own plane. When there is
// no view, a conversion fails or no intersection is found, the last world position of the cursor
// is returned instead, so the caller always gets a point and is not told which kind.
ZVCoord ZVAttribCommands::PickPointOnPlane(const ZVEntity& entity, const ZVMainFrameCore& frame) {
    ZVCoord cursor;
    (void)frame.GetLastWorldCoord(cursor);
    HPoint window;
    const ZVPartView* view = frame.GetLastPick(window);
    if (!view) return cursor;
    // Two window points that differ only in depth span the line of sight: a pick at (120, 80, 0)
    // gives (120, 80, 0) and (120, 80, 1). Both are converted to world coordinates in place.
    ZVCoord near(window.x, window.y, window.z);
    ZVCoord far(window.x, window.y, window.z + 1.0);
    if (!view->Convert(ZVPartView::Space::Window, ZVPartView::Space::World, near) ||
        !view->Convert(ZVPartView::Space::Window, ZVPartView::Space::World, far))
        return cursor;
    ZVMatrix plane;
    entity.GetNetMatrix(plane);
    ZVCoord at;
    if (ZVMath::Intersect(plane, near, far, at) != 0) return cursor;
    return at;
}

// Handles one entity per round and then prompts for the next, until the user backs out or a result
// ends the command. A failed pick shows a message and prompts again.
bool ZVAttribCommands::EditOrMove(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Model, [&controller, id] {
        ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        const bool edit = id == kEditEntity;
        const std::string prompt = ZVWinApp::LoadString(edit ? kPickToEdit : kPickToMove);
        for (;;) {
            zv_ptr<ZVEntity> picked;
            ZVDrawInst* inst = nullptr;
            const Events answer = doc->GetOneEntity(prompt.c_str(), picked, inst, kPickFlags);
            // Backing out of the pick ends the command, as there is no earlier step to return to.
            // This differs from ChangeAttributes.
            if (answer == EvBackup || ZVCommandChain::Ends(answer)) {
                ZVCommandChain::Leave(frame, id, answer);
                return;
            }
            ZVEntity* e = picked.get();
            if (answer != EvNone || !e) {
                (void)ZVWinApp::DoMessageBox(ZVWinApp::LoadString(kNoEntity), ZVMB::OK | ZVMB::IconError);
                continue;
            }
            // Taken before Edit or Move runs, because it relies on the frame's last pick, which
            // further input could replace.
            const ZVCoord point = PickPointOnPlane(*e, frame);
            // Declared outside the block because it is needed after the highlight and the pick
            // scope have been released at the closing brace.
            Events result;
            {
                // The pick is recorded only by an edit whose page records a statement on it.
                ZVEntityEditSheet::PickScope pick(
                    edit ? zv_entinput::GetEntText(prompt.c_str(), ZVEntityEditSheet::kHandleName, kPickFlags)
                         : std::string());
                ZVSelectionSet shown(true, true, ZVSelectionSet::kSelectedColour);
                shown.Select(e, true);
                result = edit ? e->Edit(point) : e->Move(point);
            }
            // The entity lets go of its highlight above; the views show that now, not at whatever
            // redraws them next (the command goes on waiting for the next entity).
            doc->UpdateAllViews();
            // What a completed edit or move changed is kept as the command's step (the command's
            // frame takes back what is left unnoted when it ends).
            if (result == EvNone) controller.NoteState();
            // 13 and every other result ask for the next entity; 14-17 end the command.
            if (ZVCommandChain::Ends(result)) {
                ZVCommandChain::Leave(frame, id, result);
                return;
            }
        }
    });
}

// Bursts one selection per round and prompts again, until the user backs out or the prompt's
// result ends the command.
bool ZVAttribCommands::Burst(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Model, [&controller, id] {
        ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        // Declared outside the loop so that it stays in force for every selection of the command,
        // not just the first.
        ZVSystemMask mask;
        std::vector<ZVMaskTypes> types;
        for (int t : BurstTypes()) types.push_back(static_cast<ZVMaskTypes>(t));
        (void)mask.SetEntitiesQuietly(types);
        const std::string prompt = ZVWinApp::LoadString(kSelectToBurst);
        for (;;) {
            zv_ptr_set<ZVEntity> selected;
            const Events result = doc->GenSel(prompt.c_str(), selected, kBurstSelFlags);
            if (result == EvBackup || ZVCommandChain::Ends(result)) {
                ZVCommandChain::Leave(frame, id, result);
                return;
            }
            // Any other result bursts nothing and asks for a selection again.
            if (result != EvNone) continue;
            // Held by pointers that let go of entities deleted meanwhile (a burst may delete
            // others of the selection).
            std::vector<zv_ptr<ZVEntity>> entities;
            for (auto it = selected.begin(); it.valid(); ++it)
                if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) entities.emplace_back(zv_ptr_base(e, 6));
            // The pointers were all collected before the first burst, so the loop does not depend
            // on the selection set while entities change. If bursting the first entity deletes the
            // second, the second pointer gives null and is passed over.
            for (const zv_ptr<ZVEntity>& held : entities) {
                ZVEntity* e = held.get();
                if (!e || e->is_ghost()) continue;
                // The question is put for each entity whose copious list is not empty. Any answer
                // but Yes skips that entity alone: if the second of three is refused, the first
                // and third are still burst.
                if (e->copious_list_size() != 0 &&
                    ZVWinApp::DontWarnMessageBox("GenericBurst", kBurstQuestion,
                                                 ZVMB::YesNo | ZVMB::IconQuestion) != ZVID::Yes)
                    continue;
                (void)e->Burst();
            }
            // Called once per round after the whole selection, so its bursts are noted together.
            // It is also called when every entity was skipped.
            controller.NoteState();
        }
    });
}
