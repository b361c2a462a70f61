/*
 * Runs the group commands as prompt loops under a locked controller run, and the group list
 * through a registered dialog. Dispatch sends each id to its handler; the add, rename, remove and
 * delete handlers go through RunLocked and repeat until Ended sees an ending answer, or back-up at
 * the first prompt. Names come from AskName and entities from GenSel. Each change is made inside a
 * zv_experiment that is kept only after note_state, and the controller's NoteState follows. Adding
 * and renaming hold the group by number across a prompt, since the group may go while it is open.
 */
#include "create/references/ZVGroupCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMissingDialog.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/zv_ptr_set.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVGroup.h"
#include "modeller/ZVInterruptChecker.h"
#include "select/ZVPick.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVProgressCtrl.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using G = ZVGroupCommands;

constexpr unsigned long kAllButtons = 0x1FFF;
// A large assignment shows its progress and asks this often whether the user stopped it.
constexpr std::size_t kInterruptInterval = 4096;
// The outermost owners, nothing inside referenced parts; the last selection is taken over below.
constexpr unsigned long kSelectFlags = ZVSel::kOwner | ZVSel::kNoReferences | ZVSel::kCallerKeepsLast;

ZVGroupCommands::ListRunner& ShownList() {
    static ZVGroupCommands::ListRunner runner;
    return runner;
}

std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

void Message(unsigned id) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, id);
}

// Ends the command as an ending answer says; true when it did. With `backup`, back-up ends it too
// (quietly: it came at the command's first prompt).
bool Ended(unsigned id, Events e, bool backup = false) {
    if (!ZVCommandChain::Ends(e) && !(backup && e == EvBackup)) return false;
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) ZVCommandChain::Leave(*frame, id, e);
    return true;
}

// Asks for a name; `name` starts as given. Back-up and the endings come back as they are; a typed
// name that is empty or too long is refused with its message and asked again.
Events AskName(unsigned prompt, std::string& name) {
    const std::string text = Text(prompt);
    for (;;) {
        // The text goes in and comes back through name, so a refused entry is there to be
        // corrected at the next prompt.
        const Events e = ZVPrompts::GetInput(text.c_str(), name, nullptr, kAllButtons, nullptr, 1);
        if (e == EvBackup || ZVCommandChain::Ends(e)) return e;
        if (e != EvNone) continue;
        if (name.empty()) {
            Message(G::kEmptyName);
        } else if (name.size() > G::kMaxName) {
            Message(G::kNameTooLong);
        } else {
            return EvNone;
        }
    }
}

// A finished selection becomes the part's last selection while the selection list is on: the set
// itself goes there (the part's former last selection comes back in its place, to go with it).
void KeepAsLastSelection(ZVPartDoc& doc, zv_ptr_set<ZVEntity>& chosen) {
    if (ZVWinApp::IsSelListEnabled()) doc.GetLastSelection().swap_containers(chosen);
}

// Calls body only when the part and its database both exist; otherwise the run does nothing. The
// lambda holds controller and body by reference, so it has to finish before this function returns.
bool RunLocked(ZVDBController& controller, unsigned id, const std::function<void(ZVPartDoc&, ZVDatabase&)>& body) {
    return controller.Run(id, ZVDBController::Form::ShortLocked, ZVDBController::Changes::Model,
                          [&controller, &body] {
                              ZVPartDoc* doc = controller.GetPartDoc();
                              ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
                              if (doc && db) body(*doc, *db);
                          });
}

void Dispatch(ZVDBController& controller, unsigned id) {
    switch (id) {
        case G::kAdd:
        case G::kAddExisting:
            (void)G::OnAddToGroup(controller, id);
            break;
        case G::kRename:
            (void)G::OnRenameGroup(controller);
            break;
        case G::kRemove:
            (void)G::OnRemoveFromGroup(controller);
            break;
        case G::kDelete:
            (void)G::OnDeleteGroup(controller);
            break;
        case G::kList:
            (void)G::OnGroupList(controller);
            break;
        default:
            break;
    }
}

}  // namespace

void ZVGroupCommands::Install() {
    zv_create::Provide({kAdd, kAddExisting, kRename, kRemove, kDelete, kList}, &Dispatch);
}

void ZVGroupCommands::Uninstall() {
    zv_create::Withdraw({kAdd, kAddExisting, kRename, kRemove, kDelete, kList});
}

void ZVGroupCommands::SetListRunner(ListRunner runner) {
    ShownList() = std::move(runner);
}

bool ZVGroupCommands::HasListRunner() {
    return static_cast<bool>(ShownList());
}

// Each round takes a name, then entities, and joins them to one subgroup of the group. The id
// decides what the name may be: kAdd asks before it uses an existing group and makes a missing
// one, while kAddExisting takes an existing group without asking and refuses a missing one. Every
// refusal goes back to the name prompt.
bool ZVGroupCommands::OnAddToGroup(ZVDBController& controller, unsigned id) {
    return RunLocked(controller, id, [&controller, id](ZVPartDoc& doc, ZVDatabase& db) {
        const std::string entitiesPrompt = Text(kEntitiesPrompt);
        for (;;) {
            // 1. The group's name.
            std::string name;
            const Events e = AskName(kNamePrompt, name);
            if (Ended(id, e, true)) return;
            ZVGroup* group = db.GetGroupByName(name.c_str(), false);
            unsigned char sub = 0;
            if (group) {
                // The don't-ask-again bit is masked off before the comparison, because the answer
                // can carry it along with Yes and would then not compare equal.
                if (id == kAdd && (ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion, kExistsQuestion) &
                                   ~static_cast<int>(ZVMB::DontAskAgain)) != ZVID::Yes)
                    continue;
                sub = group->GetNewSubGroup();
                if (sub == 0) {
                    Message(kNoSubGroup);
                    continue;
                }
            } else if (id == kAddExisting) {
                Message(kNoSuchGroup);
                continue;
            } else {
                {
                    // Making the group is a step of its own, so it outlasts a back-up from the
                    // selection. If the same name is typed again under kAdd, the group then counts
                    // as existing and the question comes up.
                    zv_experiment step(&doc);
                    group = db.GetGroupByName(name.c_str(), true);
                    if (group) step.note_state();
                }
                if (!group) {
                    Message(kNoGroupNumber);
                    continue;
                }
                controller.NoteState();
                sub = 1;
            }
            const unsigned char number = group->GetID();
            // 2. The entities.
            zv_ptr_set<ZVEntity> chosen;
            const Events s = doc.GenSel(entitiesPrompt.c_str(), chosen, kSelectFlags, 0);
            if (s == EvBackup) continue;
            if (Ended(id, s)) return;
            // Copied out before KeepAsLastSelection swaps the containers; after that, chosen holds
            // the part's former last selection.
            const std::vector<ZVEntity*> members = chosen.live_elements();
            if (s == EvNone) KeepAsLastSelection(doc, chosen);
            // The group may have gone while the selection was asked.
            if (members.empty() || !db.GetGroupByNumber(number)) continue;
            // 3. The assignment; stopped by the user, it is taken back whole (a group made above
            // stays, empty: its making was a step of its own).
            bool stopped = false;
            {
                zv_experiment step(&doc);
                std::optional<ZVProgressCtrl> progress;
                if (members.size() > kInterruptInterval) progress.emplace(kAddProgress, static_cast<unsigned>(members.size()));
                // The members join in batches, the group's list extended once a batch.
                std::vector<ZVEntity*> batch;
                batch.reserve(std::min(members.size(), kInterruptInterval));
                for (std::size_t i = 0; i < members.size(); ++i) {
                    if (progress) progress->Step();
                    // At the interval the batch is handed over before the current member joins it,
                    // so no batch grows past 4096. With 10000 members, the pass at i = 4095 hands
                    // over 4095, the one at i = 8191 hands over 4096, and the remaining 1809 go
                    // after the loop.
                    if ((i + 1) % kInterruptInterval == 0) {
                        (void)ZVEntity::AddAllToGroup(batch, number, sub);
                        batch.clear();
                        if (InterruptChecker("Group")) {
                            stopped = true;
                            break;
                        }
                    }
                    batch.push_back(members[i]);
                }
                // The last member is still in the batch here, even when the count is an exact
                // multiple of the interval, so this call is needed for every finished loop.
                if (!stopped) {
                    (void)ZVEntity::AddAllToGroup(batch, number, sub);
                    step.note_state();
                }
            }
            if (stopped) continue;
            controller.NoteState();
        }
    });
}

// Asks for the old name and then for the new one, which starts as the group's present name.
// Back-up at the second prompt returns to the first; at the first it ends the command.
bool ZVGroupCommands::OnRenameGroup(ZVDBController& controller) {
    return RunLocked(controller, kRename, [&controller](ZVPartDoc& doc, ZVDatabase& db) {
        for (;;) {
            std::string oldName;
            const Events e = AskName(kOldNamePrompt, oldName);
            if (Ended(kRename, e, true)) return;
            ZVGroup* group = db.GetGroupByName(oldName.c_str(), false);
            if (!group) {
                Message(kUnknownName);
                continue;
            }
            const unsigned char number = group->GetID();
            std::string newName = group->GetName();
            const Events n = AskName(kNewNamePrompt, newName);
            if (n == EvBackup) continue;
            if (Ended(kRename, n)) return;
            // The pointer from before the prompt may no longer be valid, so the group is looked up
            // again by its number; if it has gone, the round starts over.
            group = db.GetGroupByNumber(number);
            if (!group) continue;
            {
                zv_experiment step(&doc);
                group->SetName(newName.c_str());
                step.note_state();
            }
            controller.NoteState();
        }
    });
}

bool ZVGroupCommands::OnRemoveFromGroup(ZVDBController& controller) {
    return RunLocked(controller, kRemove, [&controller](ZVPartDoc& doc, ZVDatabase&) {
        const std::string prompt = Text(kRemovePrompt);
        for (;;) {
            zv_ptr_set<ZVEntity> chosen;
            const Events s = doc.GenSel(prompt.c_str(), chosen, kSelectFlags, 0);
            if (Ended(kRemove, s, true)) return;
            std::vector<ZVEntity*> grouped;
            for (ZVEntity* entity : chosen.live_elements())
                if (entity->GetGroup() != 0) grouped.push_back(entity);
            // Comes after the loop over chosen, because the swap puts other entities into it. It
            // is done even when none of the chosen entities was in a group.
            if (s == EvNone) KeepAsLastSelection(doc, chosen);
            // Entities with group 0 belong to no group and were passed over above; when nothing
            // else was chosen, no undo step is made.
            if (grouped.empty()) continue;
            {
                zv_experiment step(&doc);
                for (ZVEntity* entity : grouped) (void)entity->RemoveFromGroup();
                step.note_state();
            }
            controller.NoteState();
        }
    });
}

bool ZVGroupCommands::OnDeleteGroup(ZVDBController& controller) {
    return RunLocked(controller, kDelete, [&controller](ZVPartDoc& doc, ZVDatabase& db) {
        for (;;) {
            std::string name;
            const Events e = AskName(kDeletePrompt, name);
            if (Ended(kDelete, e, true)) return;
            ZVGroup* group = db.GetGroupByName(name.c_str(), false);
            if (!group) {
                Message(kUnknownName);
                continue;
            }
            {
                // Emptying the group and removing it share one experiment, so a single undo brings
                // back both the group and its memberships. The members leave first, while the
                // group is still in the database, and the pointer is not used after remove_group.
                zv_experiment step(&doc);
                (void)group->RemoveAllFromGroup();
                db.remove_group(group);
                step.note_state();
            }
            controller.NoteState();
        }
    });
}

// Goes through the frame's handler and not through RunLocked, with the masks option off, and
// checks for a part but not for its database. False when there is no main frame or no part.
bool ZVGroupCommands::OnGroupList(ZVDBController& controller) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!frame || !doc) return false;
    ZVHandlerOptions options;
    options.masks = false;
    return frame->RunHandler(kList, ZVPreamble::None, options, [doc] {
        // The runner is looked up when the handler runs, not when the command is installed, so one
        // registered in between is used; with none, the user is told that the dialog is missing.
        if (ShownList())
            ShownList()(*doc);
        else
            ZVMissingDialog::Tell(kList);
    });
}
