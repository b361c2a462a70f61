/*
 * Runs the interactive commands that create, fill, rename, empty and list composites. Install
 * registers Dispatch, which passes each command id to its handler, and the handler does its work
 * inside the controller's Run. The editing commands loop over prompts until Ended reports an
 * ending event. Each pass makes its change within a zv_experiment, writes a macro line while
 * recording and then calls the controller's NoteState. Members are stored in the composite's axes,
 * so AddMembers and RemoveMembers convert positions in opposite directions.
 */
#include "modify/ZVCompositeCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_set.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVLevel.h"
#include "select/ZVPrompts.h"
#include "services/ZVMacroText.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>
#include <vector>

namespace {

constexpr unsigned long kAllButtons = 0x1FFF;
// Each mask contains the next: 0x4014 is 0x14 plus 0x4000, and 0x14 contains 4. kRemoveSelect also
// serves the pick in OnRenameComposite, so changing it affects both commands.
constexpr unsigned long kMemberSelect = 0x4014, kPlainSelect = 0x14, kRemoveSelect = 4;

// Callers take c_str() of the returned temporary, which lasts only until the end of the prompt
// call it is passed to.
std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

// The static inside the function is built on first use, so a runner can be registered even while
// other globals are still being initialised. The reference lets SetListRunner assign to it.
ZVCompositeCommands::ListRunner& ListDialog() {
    static ZVCompositeCommands::ListRunner runner;
    return runner;
}

// Ghosts are dropped here, so a selection can end up empty although something was picked; the
// callers have to cope with that.
std::vector<ZVEntity*> Live(const zv_ptr_set<ZVEntity>& set) {
    std::vector<ZVEntity*> out;
    for (auto it = set.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) out.push_back(e);
    return out;
}

// Data of an extension module on the entity: going on only on Yes, in both commands.
bool GoOnDespiteModuleData(const ZVEntity& e) {
    if (!e.NextCopious(nullptr)) return true;
    // The answer may carry the DontAskAgain bit on top of the button. It is masked off, or a Yes
    // with that bit set would not equal Yes.
    return (ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion,
                                       ZVCompositeCommands::kModuleDataMessage) &
            ~static_cast<int>(ZVMB::DontAskAgain)) == ZVID::Yes;
}

// The handlers' results are dropped, and an id without a case does nothing. A new command needs a
// case here as well as its registration in Install.
void Dispatch(ZVDBController& controller, unsigned id) {
    switch (id) {
        case ZVCompositeCommands::kCreate:
            (void)ZVCompositeCommands::OnCreateComposite(controller, id);
            break;
        case ZVCompositeCommands::kAdd:
            (void)ZVCompositeCommands::OnAddToComposite(controller, id);
            break;
        case ZVCompositeCommands::kRename:
            (void)ZVCompositeCommands::OnRenameComposite(controller, id);
            break;
        case ZVCompositeCommands::kRemove:
            (void)ZVCompositeCommands::OnRemoveFromComposite(controller, id);
            break;
        case ZVCompositeCommands::kList:
            (void)ZVCompositeCommands::OnCompositeList(controller);
            break;
        default:
            break;
    }
}

// The composite picked: the entity itself, or the composite that holds the member picked (the
// outermost one).
ZVComposite* CompositeOf(ZVEntity* picked) {
    ZVComposite* found = dynamic_cast<ZVComposite*>(picked);
    // The walk goes on to the top without stopping at the first hit, so each composite further out
    // replaces the one before. For an entity in B, itself inside A, the result is A, also when B
    // was picked. A null pick gives null.
    for (ZVBase* up = picked ? picked->Parent() : nullptr; up; up = up->Parent())
        if (auto* c = dynamic_cast<ZVComposite*>(up)) found = c;
    return found;
}

// Leaves the command as the ending event says; true when it ended.
bool Ended(ZVMainFrameCore& frame, unsigned id, Events r) {
    if (r == EvBackup || r == EvCancel) return true;
    if (!ZVCommandChain::Ends(r)) return false;
    ZVCommandChain::Leave(frame, id, r);
    return true;
}

}  // namespace

void ZVCompositeCommands::Install() {
    ZVDBController::ProvideCommands(kCreate, kAdd, &Dispatch);
    ZVDBController::ProvideCommands(kRename, kList, &Dispatch);
}

// Must name the same pairs of ids as Install.
void ZVCompositeCommands::Uninstall() {
    ZVDBController::WithdrawCommands(kCreate, kAdd);
    ZVDBController::WithdrawCommands(kRename, kList);
}

// Returns 0 when at least one entity joined, and 29 with nothing changed when none could. An
// entity must not occur twice in the list, as it would be moved twice; OnAddToComposite passes the
// contents of a set.
int ZVCompositeCommands::AddMembers(ZVComposite& composite, const std::vector<ZVEntity*>& entities) {
    std::vector<ZVEntity*> joining;
    // An entity already in this composite is stored in its axes, so converting it again would
    // displace it. The composite itself is skipped because it cannot be its own member.
    for (ZVEntity* e : entities)
        if (e && e != &composite && !e->is_ghost() && e->Parent() != &composite) joining.push_back(e);
    if (joining.empty()) return 29;
    // Members live in the composite's axes: each keeps its place in world.
    ZVMatrix toComposite;
    // The net matrix leads from the composite's axes to world, so its inverse is needed here. With
    // a composite shifted by (10, 0, 0), an entity at world (12, 0, 0) is stored at (2, 0, 0).
    composite.GetNetMatrix(toComposite);
    toComposite.Invert();
    for (ZVEntity* e : joining) (void)e->XFormMove(toComposite, ZVS::Rigid);
    composite.entity_list_append(joining);
    return 0;
}

// The entities may belong to different composites, since each is taken out of its own parent. The
// result is 0 even when nothing was removed.
int ZVCompositeCommands::RemoveMembers(const std::vector<ZVEntity*>& entities) {
    for (ZVEntity* e : entities) {
        auto* composite = e ? dynamic_cast<ZVComposite*>(e->Parent()) : nullptr;
        // Entities that are null or not directly in a composite are passed over. A No to the
        // question keeps just that entity in place, and the loop goes on with the next.
        if (!composite || !GoOnDespiteModuleData(*e)) continue;
        ZVMatrix toWorld;
        // This is the reverse of AddMembers, so the matrix is used without inverting: (2, 0, 0) in
        // a composite shifted by (10, 0, 0) goes back to (12, 0, 0). It is read while the entity
        // is still a member.
        composite->GetNetMatrix(toWorld);
        (void)e->XFormMove(toWorld, ZVS::Rigid);
        (void)composite->RemoveEntity(e);
    }
    return 0;
}

// The outer loop asks for a name and the inner one for the members. After a composite is made, the
// break leads back to the name prompt for the next one.
bool ZVCompositeCommands::OnCreateComposite(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        std::string name;  // the last name entered is offered again
        for (;;) {
            const Events r =
                ZVPrompts::GetInput(Text(kNamePrompt).c_str(), name, nullptr, kAllButtons, nullptr, 1);
            if (Ended(*frame, id, r)) return;
            for (;;) {
                zv_ptr_set<ZVEntity> chosen;
                const Events s = doc->GenSel(Text(kMembersPrompt).c_str(), chosen, kMemberSelect);
                // Tested before Ended, so that backup returns to the name instead of leaving the
                // command.
                if (s == EvBackup) break;
                if (Ended(*frame, id, s)) return;
                const std::vector<ZVEntity*> members = Live(chosen);
                // Nothing usable was chosen, so the members are asked for again under the same
                // name and no empty composite is made.
                if (members.empty()) continue;
                {
                    // The block closes the experiment before the macro line is written and the
                    // controller notes the state. note_state comes last, so the early return
                    // without an active level never reaches it.
                    zv_experiment step(doc);
                    ZVLevel* level = doc->GetActiveLevel(true);
                    if (!level) return;
                    auto* composite =
                        doc->GetGDoc().create<ZVComposite>(nullptr, ZVEntityAttrib(), name.c_str());
                    level->add_entity(composite);
                    composite->entity_list_append(members);
                    step.note_state();
                }
                // The members were chosen by the selection recorded before this: a replay makes the
                // composite in world axes on the active level and adds that selection to it.
                if (controller.Recording())
                    (void)ZVWinApp::MacroWrite(
                        "CLEAR hComposite\nHENTITY hComposite\nCOMPOSITE hComposite, \"" +
                        EscapeMacroString(name) + "\"\nADDCOMPOSITE hComposite\n");
                controller.NoteState();
                break;
            }
        }
    });
}

bool ZVCompositeCommands::OnAddToComposite(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        for (;;) {
            zv_ptr<ZVEntity> picked;
            ZVDrawInst* inst = nullptr;
            // "Comp" is the name that the ADDCOMPOSITE line below refers to, so the two must stay
            // the same.
            const Events r = doc->GetOneEntity(Text(kCompositePrompt).c_str(), picked, inst, kMemberSelect,
                                               nullptr, nullptr, nullptr, nullptr, "Comp");
            if (Ended(*frame, id, r)) return;
            auto* composite = CompositeOf(picked.get());
            // The question concerns data on the composite, not on the entities about to join. A No
            // goes back to picking a composite.
            if (!composite || !GoOnDespiteModuleData(*composite)) continue;
            ZVSelectionSet shown(true, true, ZVSelectionSet::kSelectedColour);
            shown.Select(composite, true);
            zv_ptr_set<ZVEntity> chosen;
            const Events s = doc->GenSel(Text(kMembersPrompt).c_str(), chosen, kPlainSelect);
            // Backup here gives up the picked composite and asks for another.
            if (s == EvBackup) continue;
            if (Ended(*frame, id, s)) return;
            // The raw pointer from before the selection may be out of date, so it is worked out
            // afresh from the held pick.
            composite = CompositeOf(picked.get());  // asked again when it went meanwhile
            if (!composite) continue;
            int rc = 29;
            {
                zv_experiment step(doc);
                rc = AddMembers(*composite, Live(chosen));
                // When nothing could join, rc is 29 and the state, the macro and the controller's
                // step are skipped alike.
                if (rc == 0) step.note_state();
            }
            if (rc == 0 && controller.Recording()) (void)ZVWinApp::MacroWrite("ADDCOMPOSITE Comp\n");
            if (rc == 0) controller.NoteState();
        }
    });
}

// Asks for a composite and then for its name, over and over until an ending event. Picking a
// member renames the outermost composite around it, as CompositeOf resolves it.
bool ZVCompositeCommands::OnRenameComposite(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        for (;;) {
            zv_ptr<ZVEntity> picked;
            ZVDrawInst* inst = nullptr;
            const Events r = doc->GetOneEntity(Text(kRenamePickPrompt).c_str(), picked, inst, kRemoveSelect,
                                               nullptr, nullptr, nullptr, nullptr, "Comp");
            if (Ended(*frame, id, r)) return;
            auto* composite = CompositeOf(picked.get());
            if (!composite) continue;
            // The prompt starts from the current name and writes the answer into the same string.
            // An unchanged name is still set and recorded as a step.
            std::string name = composite->GetName();
            const Events s =
                ZVPrompts::GetInput(Text(kRenamePrompt).c_str(), name, nullptr, kAllButtons, nullptr, 1);
            if (s == EvBackup) continue;
            if (Ended(*frame, id, s)) return;
            composite = CompositeOf(picked.get());
            if (!composite) continue;
            {
                zv_experiment step(doc);
                composite->SetName(name.c_str());
                step.note_state();
            }
            if (controller.Recording()) {
                std::string quoted;
                // The name goes between quotes in the macro, so quotes and backslashes in it get a
                // backslash in front: a"b is written as a\"b.
                for (const char c : name) {
                    if (c == '"' || c == '\\') quoted += '\\';
                    quoted += c;
                }
                (void)ZVWinApp::MacroWrite("COMPOSITENAME Comp, \"" + quoted + "\"\n");
            }
            controller.NoteState();
        }
    });
}

bool ZVCompositeCommands::OnRemoveFromComposite(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        for (;;) {
            zv_ptr_set<ZVEntity> chosen;
            const Events r = doc->GenSel(Text(kRemovePrompt).c_str(), chosen, kRemoveSelect);
            // There is no earlier prompt to return to, so backup ends this command directly.
            if (Ended(*frame, id, r)) return;
            {
                zv_experiment step(doc);
                (void)RemoveMembers(Live(chosen));
                step.note_state();
            }
            if (controller.Recording()) (void)ZVWinApp::MacroWrite("REMOVECOMPOSITE\n");
            // One step also when nothing was a member.
            controller.NoteState();
        }
    });
}

// Replaces the earlier runner. An empty function takes it away, after which HasListRunner is false
// and the list command does nothing.
void ZVCompositeCommands::SetListRunner(ListRunner runner) {
    ListDialog() = std::move(runner);
}

bool ZVCompositeCommands::HasListRunner() {
    return static_cast<bool>(ListDialog());
}

bool ZVCompositeCommands::OnCompositeList(ZVDBController& controller) {
    // Run with Changes::Nothing, unlike the other commands, and with kList directly because this
    // handler receives no id.
    return controller.Run(kList, ZVDBController::Form::Full, ZVDBController::Changes::Nothing, [&controller] {
        ZVPartDoc* doc = controller.GetPartDoc();
        // Both checks are needed: the runner takes the document by reference, and calling an empty
        // std::function throws.
        if (doc && ListDialog()) ListDialog()(*doc);
    });
}
