/*
 * Runs the interactive commands that edit sets of baseline dimensions, in which child dimensions
 * hang on one base dimension. A command id reaches Dispatch, which starts a loop of prompts: pick
 * a dimension, work out which member of its set was meant, ask for a point, text position or
 * offset where one is needed, then change the set. Each change is made inside a zv_experiment and
 * noted there once it has succeeded; the macro line and the controller's state follow after that
 * block. Because entities can go while a prompt is open, they are looked up again after it.
 */
#include "modify/ZVBaselineCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVDimAnim.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/startup/ZVAppQueries.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/locations/ZVUnusedLocations.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using B = ZVBaselineCommands;

constexpr ZVMaskTypes kBaselineKind = static_cast<ZVMaskTypes>(14);
constexpr unsigned long kAllButtons = 0x1FFF;

std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

// A copy of a position for the dimension to keep, so that the prompt's own stays with the prompt.
ZVLocation* CopyOf(ZVLocation* loc) {
    // A null result stands for a missing location, one without a molecule, or a copy that is not a
    // ZVLocation.
    if (!loc || !loc->molecule()) return nullptr;
    const std::vector<GAtom*> copies = g_partial_deep_copy({loc}, {});
    return copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front());
}

// Back-up and cancel end the command quietly; the other endings go on to the main window.
bool Ended(unsigned id, Events r) {
    if (r == EvBackup || r == EvCancel) return true;
    // False hands the event back to the caller, which either has its answer or asks again.
    if (!ZVCommandChain::Ends(r)) return false;
    ZVCommandChain::Leave(*ZVMainFrameCore::Get(), id, r);
    return true;
}

// The offset command has a loop of its own because it asks for a value after the pick; the other
// ids share one handler that branches on the id.
void Dispatch(ZVDBController& controller, unsigned id) {
    if (id == B::kSetOffset)
        (void)B::OnSetOffset(controller);
    else
        (void)B::OnBaselineModify(controller, id);
}

// Install and Uninstall both walk this list. An id added here also needs a branch in
// OnBaselineModify or Dispatch, or its picks would change nothing.
constexpr unsigned kIds[] = {B::kAdd, B::kSetOffset, B::kDelete, B::kAlign, B::kMove, B::kMakeBase};

// The member of the set `picked` belongs to that was clicked: the pick gives the set, so the member
// whose measured point lies nearest the click along the set's axis is taken.
ZVBaseLinearDim* MemberAt(ZVBaseLinearDim& picked, const ZVCoord& at) {
    ZVBaseLinearDim* root = B::RootOf(picked);
    ZVCoord local = at;
    // Members are compared by x in the set's own frame, so the click has to be brought there
    // first. With the base at 0, children at 30 and 50 and a click at 42, the distances are 42, 12
    // and 8, and the child at 50 is taken. On a tie the earlier one stays, the base before any
    // child.
    root->FromWorld(local);
    ZVBaseLinearDim* best = root;
    double nearest = std::fabs(root->GetCoord().x() - local.x());
    for (ZVBaseLinearDim* child : root->Children()) {
        const double d = std::fabs(child->GetCoord().x() - local.x());
        if (d < nearest) {
            nearest = d;
            best = child;
        }
    }
    return best;
}

void Say(unsigned id) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, id);
}

// One run of 41318 or 41332, from the pick of the dimension on.
class PointRun {
public:
    PointRun(ZVDBController& controller, ZVPartDoc& doc, unsigned id)
        : controller_(controller), doc_(doc), id_(id) {}

    // False when the command ends.
    bool Run();

private:
    // Pick sends Run back for another dimension and End closes the command.
    enum class Next { Pick, Point, End };
    Next Point(ZVBaseLinearDim& picked);
    // The text of `dim` (a member of the set `root` carries) while it follows the cursor:
    // EvNone with locText_ taken, EvBackup, or an ending event.
    Events AskText(ZVBaseLinearDim& dim, const ZVBaseLinearDim& root);
    // Point asks this of the base dimension, so one style decides for the whole set whether a text
    // position is asked for.
    bool PlacesTexts(const ZVBaseLinearDim& dim) const {
        const unsigned char style = dim.GetDimStyle();
        return style != 1 && style != 3;
    }

    ZVDBController& controller_;
    ZVPartDoc& doc_;
    const unsigned id_;
    // Keep this above the two pointers: members are destroyed in reverse order, so the pointers
    // let go of their locations first.
    ZVUnusedLocations unused_;  // outlives the prompts' locations below
    g_ptr<ZVLocation> point_;
    g_ptr<ZVLocation> text_;
};

// Each round picks a dimension and passes it to Point, which returns when another dimension is
// wanted or the command is over. A wrong pick is reported and asked again.
bool PointRun::Run() {
    for (;;) {
        zv_ptr<ZVEntity> picked;
        ZVCoord at(0, 0, 0);
        {
            // The inner block ends the mask's life before Point asks for a location.
            ZVSystemMask mask;
            (void)mask.SetEntitiesQuietly({kBaselineKind});
            ZVDrawInst* inst = nullptr;
            int segment = 0;
            double parameter = 0.0;
            // The pick resolves a set's member to itself (a child is taken as the child).
            const unsigned long flags = 0;
            const Events r = doc_.GetOneEntity(Text(B::kPickPrompt).c_str(), picked, inst, flags, &segment,
                                               &parameter, nullptr, &at, "BaseDim");
            if (Ended(id_, r)) return false;
            if (r != EvNone) continue;
        }
        auto* dim = dynamic_cast<ZVBaseLinearDim*>(picked.get());
        if (!dim) {
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, B::kWrongKind,
                                             {"ZVBaselineCommands.cpp", __LINE__});
            continue;
        }
        dim = MemberAt(*dim, at);
        // The test follows MemberAt because the click may resolve to the base, which this command
        // does not move.
        if (id_ == B::kMove && !dim->IsChildDim()) {
            Say(B::kNotApplicable);
            continue;
        }
        const Next next = Point(*dim);
        if (next == Next::End) return false;
    }
}

// Each round asks for a point, applies it to the set and, where the style wants it, asks for the
// text's position. An addition stays in the loop for further points, while a finished move returns
// to the pick.
PointRun::Next PointRun::Point(ZVBaseLinearDim& picked) {
    // The dimension is held through a zv_ptr and read from it again after the prompt, so that one
    // deleted meanwhile is noticed.
    const zv_ptr<ZVEntity> held(&picked, kPtrStandard);
    for (;;) {
        point_.set_null();
        const Events r = doc_.GetPos(Text(B::kPointPrompt).c_str(), B::s_pointMethod, point_, "P", nullptr, 0,
                                     nullptr, 0, nullptr, 0x31FF, nullptr, true);
        // The location is noted before the event is looked at, so one left by an ended or refused
        // prompt is recorded too.
        unused_.Note(point_.get());
        // This must stand before Ended, which would take a back-up as the end of the command
        // instead of a step back to the pick.
        if (r == EvMenu11 || r == EvAccept || r == EvBackup) return Next::Pick;
        if (Ended(id_, r)) return Next::End;
        if (r < EvMenu1 || r > EvMenu9 || !point_.get()) continue;
        if (ZVAppQueries::IsBadLocation(point_.get())) {
            Say(B::kUnusable);
            continue;
        }
        // The dimension may have gone while the point was asked.
        auto* dim = dynamic_cast<ZVBaseLinearDim*>(held.get());
        if (!dim || dim->is_ghost()) return Next::Pick;
        ZVBaseLinearDim* root = B::RootOf(*dim);
        // The dimension's place in its set may have changed during the prompt, so the earlier
        // check in Run is repeated.
        if (id_ == B::kMove && !dim->IsChildDim()) return Next::Pick;
        const unsigned long movedId = dim->GetID();

        bool backedUp = false;
        {
            // note_state is reached only when the change is complete. A refused point, a back-up
            // from the text prompt and an ending event all leave this block without it.
            zv_experiment change(&doc_);
            ZVBaseLinearDim* placed = nullptr;
            if (id_ == B::kAdd) {
                std::string prefix, suffix;
                (void)doc_.Get(36, prefix, true);
                (void)doc_.Get(37, suffix, true);
                // The set gets a noted copy of the point, so point_ can be cleared for the next
                // prompt without touching the new dimension.
                placed = root->AddDimension(nullptr, prefix.c_str(), suffix.c_str(),
                                            unused_.Note(CopyOf(point_.get())), nullptr);
                if (placed) {
                    placed->Set3DConstMode(root->Is3DConstMode());
                    placed->Update(nullptr);
                }
            } else if (dim->SetLocation(unused_.Note(CopyOf(point_.get()))) == 0 && !dim->is_ghost()) {
                placed = dim;
            }
            // This covers a refused addition, a SetLocation result other than 0 and a dimension
            // that became a ghost. The point is then asked again.
            if (!placed || placed->is_ghost()) {
                Say(B::kUnusable);
                continue;
            }
            if (PlacesTexts(*root)) {
                // The text is asked while the change is still open, because the dimension must
                // already be at its new place to follow the cursor.
                const Events t = AskText(*placed, *root);
                if (t == EvBackup) {
                    backedUp = true;
                } else if (t != EvNone) {
                    (void)Ended(id_, t);
                    // Ended was called just to pass the event on to the main window; the command
                    // closes whatever it returned.
                    return Next::End;
                } else {
                    placed->Update(nullptr);
                    (void)placed->SetBaseLoc(unused_.Note(CopyOf(text_.get())));
                }
            }
            if (!backedUp) change.note_state();
        }
        // The jump back to the point prompt waits until the block above has closed the change.
        if (backedUp) continue;
        if (controller_.Recording())
            (void)ZVWinApp::MacroWrite(id_ == B::kAdd
                                           ? std::string("ADDBASEDIM BaseDim, P, , locText\n\n")
                                           : "MOVEBASEDIM " + std::to_string(movedId) + ", P, locText\n\n");
        // Both pointers are cleared first, so that neither refers to a location any more when
        // unused_ forgets its list.
        point_.set_null();
        text_.set_null();
        unused_.Forget();
        controller_.NoteState();
        // An addition asks for the next point of the same set; a move for the next dimension.
        if (id_ == B::kMove) return Next::Pick;
    }
}

// Asks until a position, a back-up or an ending event arrives; any other event repeats the prompt.
Events PointRun::AskText(ZVBaseLinearDim& dim, const ZVBaseLinearDim& root) {
    // The drag anchors at the base point, in the construction plane unless the set is in 3D.
    ZVCoord anchor = root.GetCoord();
    root.ToWorld(anchor);
    doc_.WorldToCPlane(anchor);
    // The depth is read before z is cleared. For a base point at (4, 2, 7) in the construction
    // plane, a set in 3D keeps that anchor with depth 7, and any other set gets (4, 2, 0) with
    // depth 0.
    const double depth = root.Is3DConstMode() ? anchor.z() : 0.0;
    if (!root.Is3DConstMode()) anchor.z(0.0);
    doc_.CPlaneToWorld(anchor);
    ZVDimAnim anim(&dim, ZVDimAnim::kRotate);
    anim.SetAnchor(anchor, depth);
    anim.SetAxisAngle(-root.GetAxisAngle());
    for (;;) {
        text_.set_null();
        const Events r =
            doc_.GetPosDetail(Text(B::kTextPrompt).c_str(), B::s_textMethod, text_, "locText", "P", &anim);
        unused_.Note(text_.get());
        if (r >= EvMenu1 && r <= EvMenu9 && text_.get()) {
            // The animation's data is cleared on both ways out, before the caller changes the
            // dimension again.
            anim.SetData(nullptr);
            return EvNone;
        }
        if (r == EvBackup || ZVCommandChain::Ends(r) || r == EvCancel) {
            anim.SetData(nullptr);
            return r;
        }
    }
}

}  // namespace

// Being static, the two methods outlast a single run; OnBaselineModify decides at its start
// whether they are kept.
int ZVBaselineCommands::s_pointMethod = 0;
int ZVBaselineCommands::s_textMethod = 0;

void ZVBaselineCommands::Install() {
    for (unsigned id : kIds) ZVDBController::ProvideCommands(id, id, &Dispatch);
}

// Mirrors Install id by id, so both must go on using the same list.
void ZVBaselineCommands::Uninstall() {
    for (unsigned id : kIds) ZVDBController::WithdrawCommands(id, id);
}

// Adding and moving are left to PointRun. The other ids share the loop below, which applies the
// command to one picked member after another until an event ends it.
bool ZVBaselineCommands::OnBaselineModify(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Model, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        // Ended dereferences the main window, so its presence is checked before the first prompt.
        if (!doc || !ZVMainFrameCore::Get()) return;
        // Methods 7 and 8 are not carried over into a new command, and without kept defaults none
        // is.
        for (int* method : {&s_pointMethod, &s_textMethod})
            if (*method == 7 || *method == 8 || !ZVWinApp::s_bMaintainDefaults) *method = 0;
        if (id == kAdd || id == kMove) {
            PointRun run(controller, *doc, id);
            (void)run.Run();
            return;
        }
        const unsigned prompt = id == kDelete     ? kDeletePrompt
                                : id == kMakeBase ? kMakeBasePrompt
                                                  : kPickPrompt;
        const unsigned long flags = 0;
        for (;;) {
            zv_ptr<ZVEntity> picked;
            ZVCoord at(0, 0, 0);
            {
                ZVSystemMask mask;
                (void)mask.SetEntitiesQuietly({kBaselineKind});
                ZVDrawInst* inst = nullptr;
                int segment = 0;
                double parameter = 0.0;
                const Events r = doc->GetOneEntity(Text(prompt).c_str(), picked, inst, flags, &segment,
                                                   &parameter, nullptr, &at, "BaseDim");
                if (Ended(id, r)) return;
                if (r != EvNone) continue;
            }
            auto* dim = dynamic_cast<ZVBaseLinearDim*>(picked.get());
            if (!dim || dim->is_ghost()) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kWrongKind,
                                                 {"ZVBaselineCommands.cpp", __LINE__});
                continue;
            }
            dim = MemberAt(*dim, at);
            // The results are dropped because the helpers report a refusal themselves, and the
            // loop asks for the next pick either way.
            if (id == kDelete)
                (void)DeleteBaselineDim(controller, *dim);
            else if (id == kAlign)
                (void)AlignBaselineTexts(controller, *dim);
            else if (id == kMakeBase)
                (void)MakeBaselineBase(controller, *dim);
        }
    });
}

// Removes a child or a base that stands alone. A base with children is refused, since the children
// hang on it.
bool ZVBaselineCommands::DeleteBaselineDim(ZVDBController& controller, ZVBaseLinearDim& dim) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return false;
    if (!dim.Children().empty()) {
        Say(kNotApplicable);
        return false;
    }
    // The line is put together before the dimension is forgotten, because its id must not be read
    // from it afterwards.
    const std::string recorded = "BASEDIMSET " + std::to_string(dim.GetID()) + ", \"DELETE\"\n\n";
    {
        zv_experiment change(doc);
        g_forget(&dim);
        change.note_state();
    }
    if (controller.Recording()) (void)ZVWinApp::MacroWrite(recorded);
    controller.NoteState();
    return true;
}

bool ZVBaselineCommands::AlignBaselineTexts(ZVDBController& controller, ZVBaseLinearDim& dim) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return false;
    {
        zv_experiment change(doc);
        // The base realigns the texts, so picking any member of the set has the same effect.
        RootOf(dim)->RealignTexts();
        change.note_state();
    }
    if (controller.Recording()) (void)ZVWinApp::MacroWrite("BASEDIMSET BaseDim, \"ALIGN\"\n\n");
    controller.NoteState();
    return true;
}

bool ZVBaselineCommands::MakeBaselineBase(ZVDBController& controller, ZVBaseLinearDim& dim) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return false;
    // A base dimension, with children or alone, has nothing to exchange with.
    if (!dim.IsChildDim()) {
        Say(kNotApplicable);
        return false;
    }
    // The outcome is kept outside the block so that the message appears after the change has been
    // closed.
    bool done = false;
    {
        zv_experiment change(doc);
        // MakeBase returns 0 for success; with any other value the change is not noted.
        done = dim.MakeBase() == 0;
        if (done) change.note_state();
    }
    if (!done) {
        Say(kUnusable);
        return false;
    }
    if (controller.Recording())
        (void)ZVWinApp::MacroWrite("BASEDIMSET " + std::to_string(dim.GetID()) + ", \"MAKEBASE\"\n\n");
    controller.NoteState();
    return true;
}

// Goes up a single step, which reaches the base as long as children hang directly on it. A
// dimension without a parent is its own root, so the result is never null.
ZVBaseLinearDim* ZVBaselineCommands::RootOf(ZVBaseLinearDim& dim) {
    ZVBaseLinearDim* parent = dim.GetParentDim();
    return parent ? parent : &dim;
}

// Two loops are nested: the outer one picks a set and the inner one asks for its offset. A break
// in the inner loop returns to the pick, and a continue asks for the value again.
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
                    // No click position is requested here, as the offset goes to the base
                    // whichever member was picked.
                    const Events r = doc->GetOneEntity(Text(kPickPrompt).c_str(), picked, inst, 0, nullptr,
                                                       nullptr, nullptr, nullptr, "BaseDim");
                    if (Ended(kSetOffset, r)) return;
                    if (r != EvNone) continue;
                }
                double offset = 0.0;
                for (;;) {
                    const Events r = ZVPrompts::GetInput(Text(kOffsetPrompt).c_str(), offset, "Offset",
                                                         kAllButtons, nullptr, 1);
                    // Tested before Ended so that a back-up returns to the pick instead of closing
                    // the command.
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
                        // A result of 0 means that the offset was accepted. A refused one is not
                        // noted, and after the message the command returns to the pick.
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
