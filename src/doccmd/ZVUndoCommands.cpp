/*
 * Steps the target part through its undo and redo states and records the matching macro statement.
 * Dispatch routes the four command ids to the public methods. Undo and Redo go through Step with a
 * count of 1, while UndoList asks for direction and count in a loop; both paths end in Move and
 * then Record. Purge drops the undo states after a question and records nothing. The direction
 * last used in the list command is kept in s_listMode between commands.
 */
#include "doccmd/ZVUndoCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVPartController.h"
#include "app/frame/ZVMainFrameCore.h"
#include "entities/document/ZVPartDoc.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>

// 1 stands for undo and 2 for redo, matching the two menu entries of the list prompt.
int ZVUndoCommands::s_listMode = 1;

namespace {
// The part the commands move: the one edited in context, else the controller's own.
ZVPartDoc* Target(ZVPartController& controller) {
    // The controller's part can be null, so it is checked before GetDoc; callers have to check the
    // result as well.
    ZVPartDoc* doc = controller.GetPartDoc();
    return doc ? doc->GetDoc(true) : nullptr;
}

// Moves `count` states back (undo) or forward; stops where there are no more.
// The part's views then draw what the states changed: the graphics follow the store at once, but a
// view paints only when told.
void Move(ZVPartDoc& doc, bool undo, int count) {
    // With a count of 5 and three states to undo, the fourth call fails, moved stays 3 and the
    // views are updated once. If nothing moved they are not redrawn.
    int moved = 0;
    for (; moved < count; ++moved)
        if (!(undo ? doc.Undo() : doc.Redo())) break;
    if (moved > 0) doc.UpdateAllViews();
}

// Writes the count that was asked for, not the number of states moved: 5 asked with three
// available is recorded as UNDO 5.
void Record(ZVPartController& controller, bool undo, int count) {
    controller.Record(std::string(undo ? "UNDO " : "REDO ") + std::to_string(count) + "\n\n");
}

void Step(ZVPartController& controller, unsigned id, bool undo) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = Target(controller);
        if (!doc) return;
        // What the part's operation answers is not looked at: the statement repeats the command.
        Move(*doc, undo, 1);
        Record(controller, undo, 1);
    });
}

// Install and Uninstall both walk this list, so a new command needs an entry here and a case in
// Dispatch, whose default ignores unknown ids.
constexpr unsigned kIds[] = {ZVUndoCommands::kUndo, ZVUndoCommands::kRedo, ZVUndoCommands::kPurge,
                             ZVUndoCommands::kUndoList};

void Dispatch(ZVPartController& controller, unsigned id) {
    switch (id) {
        case ZVUndoCommands::kUndo: ZVUndoCommands::Undo(controller, id); break;
        case ZVUndoCommands::kRedo: ZVUndoCommands::Redo(controller, id); break;
        case ZVUndoCommands::kPurge: ZVUndoCommands::Purge(controller, id); break;
        case ZVUndoCommands::kUndoList: ZVUndoCommands::UndoList(controller, id); break;
        default: break;
    }
}
}  // namespace

void ZVUndoCommands::Install() {
    Uninstall();
    for (unsigned id : kIds) ZVPartController::ProvideCommands(id, id, &Dispatch);
}

void ZVUndoCommands::Uninstall() {
    for (unsigned id : kIds) ZVPartController::WithdrawCommands(id, id);
}

void ZVUndoCommands::Undo(ZVPartController& controller, unsigned id) {
    Step(controller, id, true);
}

void ZVUndoCommands::Redo(ZVPartController& controller, unsigned id) {
    Step(controller, id, false);
}

void ZVUndoCommands::Purge(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = Target(controller);
        if (!doc) return;
        // The states are purged on a Yes alone; any other answer leaves them.
        if (ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion, kPurgeQuestion) == ZVID::Yes)
            doc->PurgeUndo(true);
    });
}

void ZVUndoCommands::UndoList(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = Target(controller);
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const std::string prompt = ZVWinApp::LoadString(kListPrompt);
        const std::string menu = ZVWinApp::LoadString(kListMenu);
        // A menu pick just changes the direction and asks again; the other outcomes leave the
        // loop.
        for (;;) {
            // Reset on every turn, so a count entered before switching direction is not carried
            // over.
            int count = 1;
            const bool canUndo = doc->CanUndoRedo(true);
            const bool canRedo = doc->CanUndoRedo(false);
            if (!canUndo && !canRedo) return;
            // The question says how many changes there are to undo and to redo.
            const ZVStore& steps = doc->GetGDoc(false);
            const std::string asked =
                prompt + " " +
                ZVWinApp::FormatString(kListCounts, {static_cast<int>(steps.undo_count()),
                                                     static_cast<int>(steps.redo_count())});
            // Bits 0x1 and 0x2 stand for the undo and redo entries, and an entry is offered only
            // when there is a state in that direction.
            unsigned long mask = ZVPrompts::kAccept | ZVPrompts::kBackup;
            if (canUndo) mask |= 0x1;
            if (canRedo) mask |= 0x2;
            // Moves a remembered direction that has nothing left to the other one. At least one
            // direction is available here, so the two lines can't undo each other: with no undo
            // states, mode 1 becomes 2 and the next line does not apply.
            if (!canUndo && s_listMode == 1) s_listMode = 2;
            if (!canRedo && s_listMode == 2) s_listMode = 1;
            const Events r =
                ZVPrompts::GetInput(asked.c_str(), count, "states", mask, menu.c_str(), s_listMode);
            if (r == EvBackup) return;  // backing up from the only prompt leaves quietly
            if (ZVCommandChain::Ends(r)) {
                ZVCommandChain::Leave(*frame, id, r);
                return;
            }
            // A count of 0 or less ends the command before anything is moved or recorded.
            if (count < 1) return;
            if (r == EvMenu1 || r == EvMenu2) {
                s_listMode = r == EvMenu1 ? 1 : 2;
                continue;
            }
            if (r != EvNone) return;
            const bool undo = s_listMode == 1;
            // Reached only when the prompt was accepted with a count; the direction is the one
            // shown in the menu at that moment.
            Move(*doc, undo, count);
            Record(controller, undo, count);
            return;
        }
    });
}
