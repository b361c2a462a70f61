/*
 * Carries out the interactive commands on placed part references, from a command number to a
 * finished change in the part. Install hands Dispatch to the command layer, and Dispatch passes
 * each number on to its handler. Handlers that change a picked or selected reference mostly run
 * PickAndChange: a pick step fills a local reference or list, and a change step reads it and
 * alters the part. Such a change stands only if note_state is called before its zv_experiment
 * scope closes. MoveRef does the same drag as OnMove but is called by ZVPartRef itself, outside a
 * command.
 */
#include "create/references/ZVPartRefCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVPartRefAnim.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/zv_ptr_set.h"
#include "create/references/ZVCreatePartRef.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/document/references/ZVPartRefLoader.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/object/zv_experiment.h"
#include "entities/planes/ZVPlane.h"
#include "select/ZVPrompts.h"
#include "services/ZVHost.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using C = ZVPartRefCommands;
using zv_create::Command;

// Shared by SelectRefs and OnOpen, so that every selection of references here is asked for in the
// same way.
constexpr unsigned long kSelectFlags = 36;

// Drops entities of other kinds and ghosts: a set holding a curve, a live reference and a ghost
// reference gives a list of one. The pointers are plain and keep nothing alive, so the list is
// meant for use right after the selection.
std::vector<ZVPartRef*> Refs(const zv_ptr_set<ZVEntity>& set) {
    std::vector<ZVPartRef*> out;
    for (auto it = set.begin(); it.valid(); ++it)
        if (auto* r = dynamic_cast<ZVPartRef*>(zv_ptr_set<ZVEntity>::element(it)); r && !r->is_ghost())
            out.push_back(r);
    return out;
}

// The references selected: the selection's answer, `out` empty when it holds none.
Events SelectRefs(ZVPartDoc& doc, const std::string& prompt, std::vector<ZVPartRef*>& out) {
    zv_ptr_set<ZVEntity> chosen;
    Events r;
    {
        // The mask is confined to this block, so the limit to part references ends with the prompt
        // and does not affect what is asked later.
        ZVSystemMask mask;
        (void)mask.AddEntity(ZVMask_PartRef);
        r = doc.GenSel(prompt.c_str(), chosen, kSelectFlags, 0);
    }
    // Refilled whatever the answer was, so references from an earlier round cannot linger in the
    // caller's list.
    out = Refs(chosen);
    return r;
}

// A part reference picked (asked again for anything else), or the answer that ends the pick.
Events PickRef(ZVPartDoc& doc, const std::string& prompt, ZVPartRef*& out) {
    // Goes round only when the prompt answered 0 but the entity is no part reference; every other
    // answer leaves the loop.
    for (;;) {
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        Events r;
        {
            ZVSystemMask mask;
            (void)mask.AddEntity(ZVMask_PartRef);
            r = doc.GetOneEntity(prompt.c_str(), picked, inst, 4);
        }
        // `out` is not touched on this path and may still hold an earlier pick, so callers may use
        // it only after EvNone.
        if (r != 0) return r;
        // The assignment inside the test is intended: a failed cast makes `out` null and leads to
        // the message, so EvNone always comes with a usable reference.
        if ((out = dynamic_cast<ZVPartRef*>(picked.get()))) return EvNone;
        Command::Message(10432, ZVMB::IconError);
    }
}

// A step of a pick-and-change loop: 0 to go on, nullopt to go round again, or the prompt's back-up
// or ending.
using Step = std::optional<Events>;

// The loop of the commands that pick something and change it. `pick` asks for it: 0 once it has
// it; a back-up leaves the command quietly; anything else asks again. `change` asks what else the
// change needs and makes it: 0 once made (noted as the command's state); a back-up or anything
// else picks again. An ending of either prompt leaves the command.
void PickAndChange(Command& cmd, const std::function<Step()>& pick, const std::function<Step()>& change) {
    // Each round is one pick and at most one change, so the user can treat one reference after
    // another without starting the command again. The steps share their data through the caller's
    // locals, which outlive the loop.
    for (;;) {
        Step r = pick();
        // Only a back-up from the pick leaves here. A back-up from the change step passes both
        // tests after it and so returns to the pick.
        if (r == EvBackup) return;
        // The optional is tested before it is read, because a step may answer nullopt.
        if (r && ZVCommandChain::Ends(*r)) return ZVCommandChain::Leave(cmd.frame, cmd.id, *r);
        // An empty optional also differs from EvNone, so nullopt and unexpected answers alike ask
        // again, and `change` runs only with a completed pick.
        if (r != EvNone) continue;
        r = change();
        if (r && ZVCommandChain::Ends(*r)) return ZVCommandChain::Leave(cmd.frame, cmd.id, *r);
        // By now the undo scope inside the change step has closed, since it is local to that step.
        // A change that gave nullopt, such as one for an empty selection, notes nothing.
        if (r == EvNone) cmd.NoteState();
    }
}

// Makes a change as one undo step of the part: 0.
Step Changed(ZVPartDoc& doc, const std::function<void()>& make) {
    // The scope must be open before `make` runs, or the change would fall outside the undo step.
    // Questions to the user belong before this call, so that the scope covers the change alone.
    zv_experiment change(&doc);
    make();
    change.note_state();
    return EvNone;
}

// The handlers' results are dropped, and a number without a case is ignored. A command needs both
// a case here and an entry in the lists of Install and Uninstall.
void Dispatch(ZVDBController& controller, unsigned id) {
    switch (id) {
        case C::kOpen:
            (void)C::OnOpen(controller);
            break;
        case C::kEdit:
            (void)C::OnEdit(controller);
            break;
        case C::kReplace:
            (void)C::OnReplace(controller);
            break;
        case C::kRename:
            (void)C::OnRename(controller);
            break;
        case C::kDelete:
            (void)C::OnDelete(controller);
            break;
        case C::kExplodedPos:
            (void)C::OnExplodedPos(controller);
            break;
        case C::kEditInContext:
            (void)C::OnEditInContext(controller);
            break;
        case C::kEndInContext:
            (void)C::OnEndInContext(controller);
            break;
        // Both drags share a handler, which needs the number to choose between position and
        // rotation.
        case C::kMove:
        case C::kRotate:
            (void)C::OnMove(controller, id);
            break;
        // The three toggles differ only in prompt and property, so the handler is told which one
        // was asked for.
        case C::kHide:
        case C::kSuppress:
        case C::kExplode:
            (void)C::OnToggle(controller, id);
            break;
        case C::kSetPlane:
            (void)C::OnSetPlane(controller);
            break;
        case C::kUpdate:
            (void)C::OnUpdate(controller);
            break;
        default:
            break;
    }
}

// A reference's own interactive move (the part tree's move): dragged collapsed from where it is
// until a position is given.
Events MoveRef(ZVPartRef& ref) {
    ZVPartDoc* doc = ref.GetDocument();
    // Without a document there is nothing to drag in; 13 lies in the 13 to 17 range that the drag
    // below passes on as an ending.
    if (!doc) return static_cast<Events>(13);
    zv_create::ResetPositionMethod(ZVPartRefMethods::move);
    const std::string prompt = Command::Text(C::kPositionPrompt);
    g_ptr<ZVLocation> loc;
    // Everything the drag does is undone unless a position is given.
    zv_experiment change(doc);
    // Read before the collapse, which overwrites it. An exploded reference gives true here, is
    // dragged collapsed, and is exploded again once a position is given.
    const bool exploded = ref.IsExploded();
    ref.Explode(false);
    Events r;
    {
        // The animation lives only as long as the prompt, so it is gone before the final position
        // is set.
        ZVPartRefAnim anim(ref, true, false, true);
        r = doc->GetPos(prompt.c_str(), ZVPartRefMethods::move, loc, nullptr, &anim);
    }
    // Leaving here without note_state also takes back the collapse made for the drag.
    if (r >= 13 && r <= 17) return r;
    // Some other answer that brought no location counts as an ending too, so the caller never gets
    // 0 for a move that was not made.
    if (!loc.get()) return static_cast<Events>(13);
    ref.Explode(exploded);
    ref.SetPositionLoc(loc.get(), true);
    ref.Update(nullptr);
    change.note_state();
    // There is no Command object here to note the state, so the frame does it, or the document
    // itself when there is no frame.
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get())
        frame->NoteCommandState(*doc);
    else
        doc->NoteState(true);
    return static_cast<Events>(0);
}

}  // namespace

// These last from one command to the next. `move` is shared by OnMove and MoveRef, while rotation
// and exploded position each keep their own.
int ZVPartRefMethods::move = 0;
int ZVPartRefMethods::rotate = 0;
int ZVPartRefMethods::exploded = 0;

// The list must match the cases in Dispatch: a number left out here is not provided, and one
// without a case there does nothing.
void ZVPartRefCommands::Install() {
    ZVPartRef::SetMover(&MoveRef);
    zv_create::Provide({kSetPlane, kHide, kUpdate, kMove, kSuppress, kRotate, kExplode, kEditInContext, kEndInContext, kRename, kDelete, kExplodedPos, kReplace, kOpen, kEdit}, &Dispatch);
}

// Undoes both halves of Install. The list must stay the same as the one there, or a command would
// remain provided after this call.
void ZVPartRefCommands::Uninstall() {
    ZVPartRef::SetMover(nullptr);
    zv_create::Withdraw({kSetPlane, kHide, kUpdate, kMove, kSuppress, kRotate, kExplode, kEditInContext, kEndInContext, kRename, kDelete, kExplodedPos, kReplace, kOpen, kEdit});
}

bool ZVPartRefCommands::OnToggle(ZVDBController& controller, unsigned id) {
    // Any number other than hide and suppress is taken as explode, so a further toggle would need
    // its own branch here and in the loop below.
    const unsigned prompt = id == kHide ? kHidePrompt : id == kSuppress ? kSuppressPrompt : kExplodePrompt;
    return zv_create::Run(controller, id, [id, prompt](Command& cmd) {
        const std::string text = Command::Text(prompt);
        std::vector<ZVPartRef*> refs;
        PickAndChange(
            cmd, [&] { return SelectRefs(cmd.doc, text, refs); },
            [&]() -> Step {
                // An empty selection asks again instead of leaving an undo step that changes
                // nothing.
                if (refs.empty()) return std::nullopt;
                // Each reference takes the opposite of its own state.
                return Changed(cmd.doc, [&] {
                    // With A hidden and B shown, hiding both shows A and hides B. The whole
                    // selection is one undo step, so a single undo restores both.
                    for (ZVPartRef* ref : refs) {
                        if (id == kHide)
                            ref->Hide(!ref->IsHidden());
                        else if (id == kSuppress)
                            ref->Suppress(!ref->IsSuppressed());
                        else
                            ref->Explode(!ref->IsExploded());
                    }
                });
            });
    });
}

bool ZVPartRefCommands::OnSetPlane(ZVDBController& controller) {
    return zv_create::Run(controller, kSetPlane, [](Command& cmd) {
        const std::string refPrompt = Command::Text(kPickPrompt);
        std::string planePrompt = Command::Text(kPickThe);
        // Only the first "%1" is filled in, and the 2 is its length: a text "Pick %1" with the
        // name "plane" would become "Pick plane". A text without the mark is used unchanged.
        if (const auto at = planePrompt.find("%1"); at != std::string::npos)
            planePrompt.replace(at, 2, Command::Text(kPlaneName));
        ZVPartRef* ref = nullptr;
        PickAndChange(
            cmd, [&] { return PickRef(cmd.doc, refPrompt, ref); },
            [&]() -> Step {
                zv_ptr<ZVEntity> picked;
                ZVDrawInst* inst = nullptr;
                Events r;
                {
                    ZVSystemMask mask;
                    (void)mask.AddEntity(ZVMask_Plane);
                    r = cmd.doc.GetOneEntity(planePrompt.c_str(), picked, inst, 0);
                }
                auto* plane = dynamic_cast<ZVPlane*>(picked.get());
                // An answer of 0 with no plane gives nullopt, and any other answer goes to the
                // loop to judge. Unless it is an ending, the user picks the reference again, not
                // just the plane.
                if (r != 0 || !plane) return r == 0 ? std::nullopt : Step(r);
                return Changed(cmd.doc, [&] { ref->SetPlane(plane, true); });
            });
    });
}

bool ZVPartRefCommands::OnMove(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [id](Command& cmd) {
        const bool rotate = id == kRotate;
        // A reference to the lasting static; a plain int would be a copy, and what is done to it
        // would be lost with the command.
        int& method = rotate ? ZVPartRefMethods::rotate : ZVPartRefMethods::move;
        // Reset once per command and not per pick, so the method carries over from one reference
        // to the next within the loop.
        zv_create::ResetPositionMethod(method);
        const std::string pickPrompt = Command::Text(kPickPrompt);
        const std::string prompt = Command::Text(rotate ? kRotationPrompt : kPositionPrompt);
        ZVPartRef* ref = nullptr;
        PickAndChange(
            cmd, [&] { return PickRef(cmd.doc, pickPrompt, ref); },
            [&]() -> Step {
                // Tells after the prompt whether the reference still exists, which the plain
                // pointer `ref` cannot.
                const zv_ptr<ZVEntity> held(zv_ptr_base(ref, 6));
                g_ptr<ZVLocation> loc;
                // Everything the drag does is undone unless a position is given.
                zv_experiment change(&cmd.doc);
                // The scope above opens before the prompt, unlike in Changed, because the collapse
                // and the drag already alter the reference.
                const bool exploded = ref->IsExploded();
                ref->Explode(false);  // dragged collapsed
                Events r;
                {
                    ZVPartRefAnim anim(*ref, true, rotate, true);
                    r = cmd.doc.GetPos(prompt.c_str(), method, loc, nullptr, &anim);
                }
                if (r >= 13 && r <= 17) return r;
                // Covers a back-up as well as a reference that went during the prompt. The scope
                // closes without being noted, so the collapse is undone before the next pick.
                if (!held.get() || !loc.get()) return std::nullopt;
                ref->Explode(exploded);
                if (rotate)
                    ref->SetRotationLoc(loc.get(), true);
                else
                    ref->SetPositionLoc(loc.get(), true);
                // Asked again because the calls above run between the first test and this use.
                if (held.get()) ref->Update(nullptr);
                change.note_state();
                return EvNone;
            });
    });
}

bool ZVPartRefCommands::OnOpen(ZVDBController& controller) {
    // Runs once and makes no undo step, as it changes nothing in the part, so it does not use
    // PickAndChange.
    return zv_create::Run(controller, kOpen, [](Command& cmd) {
        const std::string text = Command::Text(kOpenPrompt);
        zv_ptr_set<ZVEntity> chosen;
        Events r;
        {
            ZVSystemMask mask;
            (void)mask.AddEntity(ZVMask_PartRef);
            r = cmd.doc.GenSel(text.c_str(), chosen, kSelectFlags, 0);
        }
        if (r == EvBackup) return;
        if (ZVCommandChain::Ends(r)) return ZVCommandChain::Leave(cmd.frame, kOpen, r);
        // The parts first: a window that opens may change what the set reaches.
        std::vector<ZVPartDoc*> parts;
        // Each part is taken once, in the order first met: three references of which two show the
        // same part give two entries, and so two windows to open. References without a part
        // document are passed over.
        for (const zv_ptr<ZVEntity>& e : chosen)
            if (auto* ref = dynamic_cast<ZVPartRef*>(e.get()))
                if (ZVPartDoc* part = ref->GetPartRefDoc();
                    part && std::find(parts.begin(), parts.end(), part) == parts.end())
                    parts.push_back(part);
        for (ZVPartDoc* part : parts)
            if (ZVDesignFileDoc* design = part->GetParentDoc()) (void)design->OpenPartShown(part->GetPartName());
    });
}

bool ZVPartRefCommands::OnEdit(ZVDBController& controller) {
    return zv_create::Run(controller, kEdit, [](Command& cmd) {
        const std::string prompt = Command::Text(kEditPrompt);
        ZVPartRef* ref = nullptr;
        // There is no Changed here: Edit makes the change itself, and its answer of 0 is what lets
        // the loop note the state. Any other answer goes back to the pick with nothing noted.
        PickAndChange(
            cmd, [&] { return PickRef(cmd.doc, prompt, ref); },
            [&]() -> Step { return ref->Edit(ZVCoord(0, 0, 0)) == 0 ? Step(EvNone) : std::nullopt; });
    });
}

bool ZVPartRefCommands::OnEditInContext(ZVDBController& controller) {
    return zv_create::Run(controller, kEditInContext, [](Command& cmd) {
        const std::string prompt = Command::Text(kInContextPrompt);
        // Has its own loop because PickRef accepts only part references and gives back just the
        // pointer, while the chain is built from how the entity was reached.
        for (;;) {
            zv_ptr<ZVEntity> picked;
            ZVDrawInst* inst = nullptr;
            Events r;
            {
                // The kinds whose parts can be edited: curves, references, planes, vectors,
                // solids, composites, centre lines and shells.
                ZVSystemMask mask;
                for (const int type : {1, 2, 3, 4, 5, 6, 7, 26, 27, 30, 32, 52, 8, 19, 41})
                    (void)mask.AddEntity(static_cast<ZVMaskTypes>(type));
                r = cmd.doc.GetOneEntity(prompt.c_str(), picked, inst, 0);
            }
            if (r == EvBackup) return;
            if (ZVCommandChain::Ends(r)) return ZVCommandChain::Leave(cmd.frame, kEditInContext, r);
            if (r != 0 || !picked.get()) continue;
            // A pick made through a drawing instance is refused with a message, before any chain
            // is built.
            if (inst) {
                Command::Message(kPickedInInstance, ZVMB::IconError);
                continue;
            }
            ZVPartDoc::PartRefChain chain;
            // An entity seen through two references gives a chain of two, in the order GetPartRefs
            // lists them. A reference picked directly is tried only when the pick is not indirect,
            // and gives a chain of one.
            if (auto* indirect = dynamic_cast<ZVIndirectEntRef*>(picked.GetEntRef())) {
                std::vector<ZVPartReference*> refs;
                indirect->GetPartRefs(refs);
                for (ZVPartReference* ref : refs)
                    if (auto* partRef = dynamic_cast<ZVPartRef*>(&ref->AsEntity())) chain.emplace_back(partRef, 2);
            } else if (auto* ref = dynamic_cast<ZVPartRef*>(picked.get())) {
                chain.emplace_back(ref, 2);
            }
            // An entity that belongs to this part itself was reached through no reference, so
            // there is no other part to edit.
            if (chain.empty()) {
                Command::Message(kNotInReference, ZVMB::IconError);
                continue;
            }
            // The command ends here while the editing goes on; OnEndInContext ends it later as a
            // command of its own.
            cmd.doc.BeginInContextEdit(chain);
            return;
        }
    });
}

bool ZVPartRefCommands::OnEndInContext(ZVDBController& controller) {
    // Asks nothing, so it goes straight to the controller without a prompt loop. With no part or
    // no edit in progress it does nothing.
    return controller.Run(kEndInContext, ZVDBController::Form::Short, ZVDBController::Changes::Nothing,
                          [&controller] {
                              if (ZVPartDoc* doc = controller.GetPartDoc(); doc && doc->InContextEditing())
                                  doc->EndInContextEdit();
                          });
}

bool ZVPartRefCommands::OnRename(ZVDBController& controller) {
    return zv_create::Run(controller, kRename, [](Command& cmd) {
        const std::string pickPrompt = Command::Text(kRenamePrompt);
        const std::string namePrompt = Command::Text(kNewNamePrompt);
        ZVPartRef* ref = nullptr;
        PickAndChange(
            cmd, [&] { return PickRef(cmd.doc, pickPrompt, ref); },
            [&]() -> Step {
                // The prompt starts from the present name, so it can be corrected instead of typed
                // anew.
                std::string name = ref->GetName();
                const Events r = ZVPrompts::GetInput(namePrompt.c_str(), name, nullptr, 0x1FFF, nullptr, 1);
                if (r != 0) return r;
                const auto first = name.find_first_not_of(" \t");
                if (first == std::string::npos) return std::nullopt;  // a blank name is no name
                // Two blanks, "Arm 2" and a tab give first = 2 and a last non-blank at 6, so the
                // length is 6 - 2 + 1 = 5 and "Arm 2" is kept. Blanks inside the name stay.
                name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
                return Changed(cmd.doc, [&] { ref->SetName(name); });
            });
    });
}

bool ZVPartRefCommands::OnDelete(ZVDBController& controller) {
    return zv_create::Run(controller, kDelete, [](Command& cmd) {
        const std::string text = Command::Text(kDeletePrompt);
        std::vector<ZVPartRef*> refs;
        PickAndChange(
            cmd, [&] { return SelectRefs(cmd.doc, text, refs); },
            [&]() -> Step {
                // A separate list, because the database may take entries out of it. This happens
                // before the undo scope opens, so a list left empty makes no undo step.
                std::vector<ZVEntity*> doomed(refs.begin(), refs.end());
                if (ZVDatabase* db = cmd.doc.GetDatabase()) db->OnDeleteAny(doomed);
                if (doomed.empty()) return std::nullopt;
                return Changed(cmd.doc, [&] {
                    // Tested just before each deletion, since deleting one entity may already have
                    // made a later one a ghost.
                    for (ZVEntity* e : doomed)
                        if (!e->is_ghost()) g_forget(e);
                });
            });
    });
}

bool ZVPartRefCommands::OnExplodedPos(ZVDBController& controller) {
    return zv_create::Run(controller, kExplodedPos, [](Command& cmd) {
        zv_create::ResetPositionMethod(ZVPartRefMethods::exploded);
        const std::string pickPrompt = Command::Text(kExplodedPickPrompt);
        const std::string prompt = Command::Text(kExplodedPosPrompt);
        ZVPartRef* ref = nullptr;
        PickAndChange(
            cmd, [&] { return PickRef(cmd.doc, pickPrompt, ref); },
            [&]() -> Step {
                // The reference may be deleted while the prompt waits, so its existence is checked
                // through this before it is changed.
                const zv_ptr<ZVEntity> held(zv_ptr_base(ref, 6));
                ZVCoord at;
                const Events r = cmd.doc.GetPos(prompt.c_str(), ZVPartRefMethods::exploded, at);
                if (r == EvBackup || ZVCommandChain::Ends(r)) return r;
                // Answers 1 to 9 count as a position given. Others that are neither back-up nor
                // ending, such as 0, go back to the pick.
                if (r < 1 || r > 9 || !held.get())
                    return std::nullopt;  // the reference went while the position was asked
                return Changed(cmd.doc, [&] {
                    ref->SetExplodedPos(at);
                    // The position is set first, so a collapsed reference explodes to the new
                    // place; one already exploded is left in that state.
                    if (!ref->IsExploded()) ref->Explode(true);
                });
            });
    });
}

bool ZVPartRefCommands::OnReplace(ZVDBController& controller) {
    return zv_create::Run(controller, kReplace, [](Command& cmd) {
        const std::string pickPrompt = Command::Text(kPickPrompt);
        ZVDesignFileDoc* design = cmd.doc.GetParentDoc();
        // Stays empty when the design file has no path yet, which later suppresses the question
        // about a relative path.
        const std::string own = design ? design->GetPathName() : std::string();
        ZVPartRef* ref = nullptr;
        PickAndChange(
            cmd, [&] { return PickRef(cmd.doc, pickPrompt, ref); },
            [&]() -> Step {
                std::string userPath;
                // Asks for file and part until both are known. Giving up the file choice leaves
                // `userPath` empty, which is the sign to return to the pick; an empty part name
                // only asks for the file again.
                for (;;) {
                    const std::string start = ZVPartRef::SplitPath(ref->GetFullPartName()).first;
                    const std::optional<std::string> file =
                        ZVHost::Get().ChooseFileToRead(start, "zvd", ZVDFDocTemplate::BuildFilter(true, true),
                                                       Command::Text(kReplaceTitle), kReplace);
                    if (!file || file->empty()) break;  // back to the pick
                    if (!ZVPartRef::IsReferableFile(*file)) {
                        (void)ZVWinApp::MessageBoxFormat(
                            ZVMB::OK | ZVMB::IconError,
                            std::string(
                                "A part reference cannot name the file %1: its name holds a \"#\", which "
                                "separates the file from the part."),
                            {*file});
                        continue;
                    }
                    const std::string part = ZVCreatePartRef::AskPartName(cmd.doc, *file);
                    if (part.empty()) continue;  // no part named: the file again
                    // The file "a.zvd" and the part "Arm" give "a.zvd#Arm". The "#" must be the
                    // only one, which is why file names holding it are refused above.
                    userPath = *file + "#" + part;
                    break;
                }
                if (userPath.empty()) return std::nullopt;
                // A path relative to a design file that has none yet could never be resolved.
                const bool relative =
                    !own.empty() && ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion,
                                                               kRelativeQuestion) == ZVID::Yes;
                return Changed(cmd.doc, [&] {
                    // The new name must be set before the load, which reads the part the reference
                    // now names.
                    ref->SetReferencedPart(userPath, relative);
                    (void)ref->LoadRefPart(false);
                });
            });
    });
}

bool ZVPartRefCommands::OnUpdate(ZVDBController& controller) {
    // Refused before the controller starts the command, so a locked database sees no question and
    // no change.
    if (ZVWinApp::DBLocked()) return false;
    // Outside any change scope: the undo history is discarded at the end.
    return controller.Run(kUpdate, ZVDBController::Form::ShortLocked, ZVDBController::Changes::Nothing,
                          [&controller] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
        if (!db) return;
        // Asked only when there is something to undo or redo. Any answer but Yes returns before a
        // file is read, leaving part and history as they were.
        if ((doc->CanUndoRedo(true) || doc->CanUndoRedo(false)) &&
            ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion, kDiscardQuestion) != ZVID::Yes)
            return;
        if (ZVPartRefLoader* loader = ZVPartRefLoader::Get()) {
            // `kept` collects the files that changed on disk but also have unsaved changes in
            // memory. Each gets its own warning, and the update then goes on with the others.
            std::vector<std::string> kept;
            (void)loader->RereadChanged(&kept);
            for (const std::string& path : kept)
                (void)ZVWinApp::MessageBoxFormat(
                    ZVMB::OK | ZVMB::IconWarning,
                    std::string("%1 changed on disk, but its parts have changes that are not saved: it was not read again."),
                    {path});
        }
        // Entities that follow entities of the parts shown, held back meanwhile, follow them again.
        ZVPartRef::UnsuppressAllRefs(*doc);
        // Comes after the rereading, so the scales are worked out from the files as they now
        // stand. It walks the whole database list and picks out the references.
        for (GAtom* a : db->ref_list().elements())
            if (auto* ref = dynamic_cast<ZVPartRef*>(a)) ref->UpdateScale();
        // The drawing instances come after the references, so the active sheet is updated from
        // their new scales.
        if (ZVLayout* sheet = doc->GetActiveLayout()) sheet->UpdateDrawingInstances();
        controller.NoteState();
        // The purge comes last, after the state is noted, so that no step from before or during
        // the update can be undone.
        doc->PurgeUndo(true);
    });
}
