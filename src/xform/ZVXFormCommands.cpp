/*
 * Runs the interactive transform commands. Each handler here walks a ZVCommandChain whose step
 * number picks the next prompt, and keeps the answers in locals, so backing up finds the earlier
 * ones still there. Once the values are in, it builds matrices through ZVXFormMatrices, passes
 * them with the selection to ZVXFormDriver, and leaves the chain at a step where the same
 * selection can be used again. Install ties the id ranges to Dispatch, hands over the helix spline
 * maker and sets the object that replays recorded transforms; Uninstall undoes this.
 */
#include "xform/ZVXFormCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/zv_ptr_set.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "macro/ZVMLXForm.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "xform/ZVBoxStretch.h"
#include "xform/ZVHelixSpline.h"
#include "xform/ZVXFormDriver.h"
#include "xform/ZVXFormMatrices.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Every value prompt's buttons, and those of the copies prompt (accept, back up, escape).
constexpr unsigned long kAllButtons = 0x1FFF, kCopiesButtons = 0x1800;
// The second axis point's buttons: menu button 11 takes the construction plane's normal.
constexpr unsigned long kAxisButtons = 0x51FF;
// The selection's options; drawing instances are kept out by the transform mask.
constexpr unsigned long kSelectFlags = 566;

// Replays a recorded transform through the driver, as the command ran it.
class Replay final : public ZVMLXForm {
public:
    int Run(ZVPartDoc& doc, std::vector<ZVEntity*>& selection, int command, int kind, int join,
            const std::vector<ZVMatrix>& matrices, const ZVMatrix* axis, const std::vector<double>* helix,
            std::string& reason) override {
        ZVDBController controller;
        controller.SetPartDoc(&doc);
        ZVHelixJoin h;
        // The ten numbers follow the field order of ZVHelixJoin as OnXFormHelix fills it:
        // tolerance, fraction of a turn, pitch, advance, then x, y, z of each of the two axis
        // points. A change of that order has to be made in both places.
        if (helix && helix->size() == 10) {
            const std::vector<double>& v = *helix;
            h = {v[0], v[1], v[2], v[3], ZVCoord(v[4], v[5], v[6]), ZVCoord(v[7], v[8], v[9])};
        }
        const int rc = ZVXFormDriver::RunXForm(controller, static_cast<ZVS::XFormCmd>(command),
                                               static_cast<ZVS::XFormType>(kind), selection, matrices, join,
                                               axis, nullptr, helix ? &h : nullptr);
        // A nonzero result alone writes to reason; after a success the caller's string is as it
        // was.
        if (rc != 0) reason = "the transform was refused or cancelled; the part is unchanged";
        return rc;
    }
    void SetNextOptions(const ZVMLXFormOptions& o) override {
        ZVXFormSettings s;
        // The two on/off options arrive as integers, and anything but 0 counts as true; the other
        // options go through unchanged.
        s.useActiveLevel = o.useActiveLevel != 0;
        s.copyOption = o.copyOption;
        s.joinOption = o.joinOption;
        s.resolveAmbiguity = o.resolveAmbiguity;
        s.joinUseCopyOption = o.joinUseCopyOption != 0;
        s.groupOption = o.groupOption;
        ZVXFormDriver::SetNextSettings(s);
    }
    // Prune gets both lists first, so Stretch works on what it leaves in them; Prune's own result
    // is not looked at. The lists are held by reference, so the caller sees any change made to
    // them.
    int BoxMove(ZVPartDoc& doc, const ZVMatrix& axes, const std::vector<ZVCoord>& boundary, const ZVCoord& v,
                std::vector<ZVEntity*>& inside, std::vector<ZVEntity*>& crossing,
                std::string& reason) override {
        (void)ZVBoxStretch::Prune(inside, crossing);
        const int rc = ZVBoxStretch::Stretch(doc, inside, crossing, axes, boundary, v);
        if (rc != 0) reason = "nothing to move or stretch; the part is unchanged";
        return rc;
    }
};

// One object, built on the first call and kept until the program ends, so the pointer given to
// ZVMLXForm::Set stays valid and Uninstall can recognise it by its address.
Replay& TheReplay() {
    static Replay replay;
    return replay;
}

// Returns the string by value. Callers take c_str() inside the prompt call itself, where the
// temporary lives until that call is over; a pointer kept for a later statement would dangle.
std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

// The offset from a family's move id is the command itself, so the ids must run move, copy, join
// in the order of XFormCmd, with move as 0. Scale and project interleave their modes and work out
// the command themselves.
ZVS::XFormCmd Variant(unsigned id, unsigned move) {
    return static_cast<ZVS::XFormCmd>(id - move);
}

// Picks the handler by id range, both ends included, and ignores an id outside the ranges. A new
// family needs its branch here as well as its range in both Install and Uninstall.
void Dispatch(ZVDBController& controller, unsigned id) {
    if (id >= ZVXFormCommands::kDeltaMove && id <= ZVXFormCommands::kDeltaJoin)
        (void)ZVXFormCommands::OnXFormDelta(controller, id);
    else if (id >= ZVXFormCommands::kRotateMove && id <= ZVXFormCommands::kRotateJoin)
        (void)ZVXFormCommands::OnXFormRotate(controller, id);
    else if (id >= ZVXFormCommands::kArcPathMove && id <= ZVXFormCommands::kArcPathJoin)
        (void)ZVXFormCommands::OnXFormArcPath(controller, id);
    else if (id >= ZVXFormCommands::kScaleMove && id <= ZVXFormCommands::kScaleLast)
        (void)ZVXFormCommands::OnXFormScale(controller, id);
    else if (id >= ZVXFormCommands::kMirrorMove && id <= ZVXFormCommands::kMirrorJoin)
        (void)ZVXFormCommands::OnXFormMirror(controller, id);
    else if (id >= ZVXFormCommands::kProjectMove && id <= ZVXFormCommands::kProjectLast)
        (void)ZVXFormCommands::OnXFormProject(controller, id);
    else if (id >= ZVXFormCommands::kRepositionMove && id <= ZVXFormCommands::kRepositionJoin)
        (void)ZVXFormCommands::OnXFormReposition(controller, id);
    else if (id >= ZVXFormCommands::kHelixMove && id <= ZVXFormCommands::kHelixJoin)
        (void)ZVXFormCommands::OnXFormHelix(controller, id);
    else if (id == ZVXFormCommands::kBoxWindow || id == ZVXFormCommands::kBoxPolygon)
        (void)ZVXFormCommands::OnXFormBoxMove(controller, id);
}

// One run of the driver on the command's selection: recorded (the settings of a copy or join run,
// the matrices, XFORM) and noted as one undo step. The selection comes back as the driver left it.
void RunAndNote(ZVDBController& controller, ZVS::XFormCmd command, ZVS::XFormType kind,
                std::vector<ZVEntity*>& selection, const std::vector<ZVMatrix>& matrices, int join,
                const ZVMatrix* axis) {
    // Read before the run, so the recorded text holds the settings this run started with, whatever
    // the run does to them.
    const ZVXFormSettings settings = ZVXFormDriver::PeekXFormSettings();
    if (ZVXFormDriver::RunXForm(controller, command, kind, selection, matrices, join, axis) == 0 &&
        controller.Recording()) {
        std::string text;
        // A plain move records no options. For the others the options text goes in front of the
        // transform it applies to.
        if (command != ZVS::MoveCmd) text += ZVXFormDriver::OptionsText(settings);
        text += ZVXFormDriver::RecordText(command, kind, join, matrices, axis, "adXForm");
        (void)ZVWinApp::MacroWrite(text);
    }
    // Reached whatever the run returned, while the recording above needs a result of 0.
    // OnXFormScale has its own sequence because it notes just the runs that succeed.
    controller.NoteState();
}

// The selection leaves its entities highlighted while the command works on them: each selection
// takes the highlight off the one before it, and this takes it off the last one when the command
// ends.
class SelectionShown {
public:
    // Keeps a reference, not a copy, so the destructor clears whatever the list holds at the end.
    // The list must be declared before this object: locals are destroyed in reverse order, and the
    // list has to be still there.
    explicit SelectionShown(const std::vector<ZVEntity*>& selection) : selection_(selection) {}
    ~SelectionShown() { Clear(selection_); }
    SelectionShown(const SelectionShown&) = delete;
    SelectionShown& operator=(const SelectionShown&) = delete;
    static void Clear(const std::vector<ZVEntity*>& selection) {
        // Null entries and ghosts are passed over, since the list may hold entities that a run of
        // the driver has since turned into ghosts.
        for (ZVEntity* e : selection)
            if (e && !e->is_ghost()) e->Unhighlight(true);
    }

private:
    const std::vector<ZVEntity*>& selection_;
};

// The selection prompt: the live entities chosen, or the event that ended the prompt.
Events Select(ZVPartDoc& doc, std::vector<ZVEntity*>& selection) {
    // The highlight has to come off before the list is emptied, because the list is the one record
    // here of which entities carry it.
    SelectionShown::Clear(selection);
    selection.clear();
    zv_ptr_set<ZVEntity> chosen;
    // Declared ahead of GenSel and local to the function, so the mask object exists for the whole
    // prompt.
    ZVSystemMask mask;
    (void)mask.SetEntitiesQuietly(ZVXFormCommands::MovableKinds());
    const Events r = doc.GenSel(Text(ZVXFormCommands::kSelectPrompt).c_str(), chosen, kSelectFlags);
    selection.clear();
    // The list is filled whatever event ended the prompt, so callers look at the event first and
    // then test for an empty list, which an accepted prompt can also give.
    for (auto it = chosen.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) selection.push_back(e);
    return r;
}

// The points a command was given, each shown by a temporary marker while the command runs. A marker
// belongs to the step that asked its point: going back to that step or before it takes it away, so
// a point asked again never leaves its old marker behind.
class StepMarkers {
public:
    explicit StepMarkers(const ZVPartDoc* doc) : markers_(doc) {}
    // Takes away the markers of `step` and the steps after it.
    void DropFrom(int step) {
        // steps_ runs parallel to the markers and never decreases towards the back, so popping
        // from the end is enough. With steps 3, 4, 5, DropFrom(4) pops two and leaves the marker
        // of step 3.
        while (!steps_.empty() && steps_.back() >= step) {
            (void)markers_.Pop();
            steps_.pop_back();
        }
    }
    // The prompt's event; a point given marks it for `step`.
    Events Mark(int step, Events r, const ZVCoord& p) {
        if (r != EvNone) return r;
        // Dropping first keeps steps_ in rising order and leaves at most one marker for a step.
        DropFrom(step);
        markers_.Push(p);
        steps_.push_back(step);
        return r;
    }
    int Count() const { return markers_.Count(); }

private:
    ZVTempMarkerArray markers_;
    std::vector<int> steps_;
};

// The count of copies, at least 1.
Events AskCopies(int& copies) {
    // Passed by address as the lower bound, so it has to live just as long as the call. The count
    // is written through the reference and so is still there when the prompt comes round again.
    const int least = 1;
    return ZVPrompts::GetInput(Text(ZVXFormCommands::kCopiesPrompt).c_str(), copies, nullptr, kCopiesButtons,
                               nullptr, 1, &least);
}

}  // namespace

std::vector<ZVMaskTypes> ZVXFormCommands::MovableKinds() {
    constexpr int kDrawingInstance = 22, kLastKind = 62;
    std::vector<ZVMaskTypes> kinds;
    // Kinds 1 to 62 without 22, which makes 61 entries.
    for (int k = 1; k <= kLastKind; ++k)
        if (k != kDrawingInstance) kinds.push_back(static_cast<ZVMaskTypes>(k));
    return kinds;
}

void ZVXFormCommands::Install() {
    // Sets the replay object that Uninstall later compares against. The calls below give each
    // range by its first and last id, and Uninstall has to withdraw the same pairs.
    ZVMLXForm::Set(&TheReplay());
    ZVDBController::ProvideCommands(kDeltaMove, kDeltaJoin, &Dispatch);
    ZVDBController::ProvideCommands(kRotateMove, kRotateJoin, &Dispatch);
    ZVDBController::ProvideCommands(kArcPathMove, kArcPathJoin, &Dispatch);
    ZVDBController::ProvideCommands(kMirrorMove, kMirrorJoin, &Dispatch);
    ZVDBController::ProvideCommands(kBoxWindow, kBoxPolygon, &Dispatch);
    ZVDBController::ProvideCommands(kHelixMove, kHelixJoin, &Dispatch);
    // The driver gets the spline maker as a function pointer, so the signature of Make has to stay
    // as the driver expects it.
    ZVXFormDriver::SetMakeHelixSpline(&ZVHelixSpline::Make);
    ZVDBController::ProvideCommands(kProjectMove, kProjectLast, &Dispatch);
    ZVDBController::ProvideCommands(kRepositionMove, kRepositionJoin, &Dispatch);
    ZVDBController::ProvideCommands(kScaleMove, kScaleLast, &Dispatch);
}

void ZVXFormCommands::Uninstall() {
    ZVDBController::WithdrawCommands(kDeltaMove, kDeltaJoin);
    ZVDBController::WithdrawCommands(kRotateMove, kRotateJoin);
    ZVDBController::WithdrawCommands(kArcPathMove, kArcPathJoin);
    ZVDBController::WithdrawCommands(kMirrorMove, kMirrorJoin);
    ZVDBController::WithdrawCommands(kBoxWindow, kBoxPolygon);
    ZVDBController::WithdrawCommands(kHelixMove, kHelixJoin);
    ZVXFormDriver::SetMakeHelixSpline(nullptr);
    ZVDBController::WithdrawCommands(kProjectMove, kProjectLast);
    ZVDBController::WithdrawCommands(kRepositionMove, kRepositionJoin);
    ZVDBController::WithdrawCommands(kScaleMove, kScaleLast);
    // Cleared only while it is still this object, so a replay set by someone else in the meantime
    // stays in place.
    if (ZVMLXForm::Get() == &TheReplay()) ZVMLXForm::Set(nullptr);
}

// Asks for the entities, the copies and a vector, as steps 1, 2 and 3, then shifts by the vector.
// After a run the vector is asked again for the same selection, until the user backs up or ends
// the command.
bool ZVXFormCommands::OnXFormDelta(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const ZVS::XFormCmd command = Variant(id, kDeltaMove);
        int copies = 1;
        // Rotate, arc path, scale, reposition and helix use the same "XFormCopies" key, so
        // renaming it here alone would part this command from them.
        const ZVDefaultInt rememberCopies("XFormCopies", copies);
        std::vector<ZVEntity*> selection;
        const SelectionShown shown(selection);
        ZVCommandChain chain;
        while (chain.Running()) {
            switch (chain.Step()) {
                case 1: {
                    const Events r = Select(*doc, selection);
                    if (r == EvBackup) return;  // backing up from the selection ends quietly
                    // Take returns the step the chain is now at, so 2 means the selection was
                    // accepted. An empty one is asked again, and a move goes straight to 3 because
                    // it makes no copies.
                    if (chain.Take(r) == 2 && (command == ZVS::MoveCmd || selection.empty())) {
                        if (selection.empty())
                            chain.GoTo(1);
                        else
                            chain.GoTo(3);
                    }
                    break;
                }
                case 2:
                    // Going forward, a move jumps from 1 to 3, so it lands here just when backing
                    // up and has to be sent on to the selection.
                    if (command == ZVS::MoveCmd) {
                        chain.GoTo(1);  // backed up from the vector
                        break;
                    }
                    chain.Take(AskCopies(copies));
                    break;
                default: {
                    int world = 1;
                    (void)doc->Get(kWorldCoordinates, world);
                    // Declared inside the step, so each vector starts from zero and not from the
                    // last one typed.
                    ZVCoord v(0, 0, 0);
                    const Events r = ZVPrompts::GetInput(Text(kVectorPrompt).c_str(), world ? 3 : 4, v,
                                                         nullptr, kAllButtons, nullptr, 1, false);
                    // Anything but 4 means no vector was given: the chain has already backed up or
                    // ended, and the loop acts on its new step.
                    if (chain.Take(r) != 4) break;
                    // Set before the work below, so a refused value and a finished run both come
                    // back to the vector prompt. Without it the chain would stay at 4, past the
                    // last step.
                    chain.GoTo(3);
                    if (!world) {
                        // Typed in the construction plane's axes.
                        ZVMatrix cplane;
                        // Turned as a vector and not as a point, since a displacement must not
                        // pick up the plane's origin.
                        if (doc->GetActiveCPlaneMatrix(cplane) == 0) cplane.VectorMultiply(v);
                    }
                    std::vector<ZVMatrix> matrices;
                    // A move needs one matrix whatever the remembered count is; copy and join take
                    // one for each copy.
                    if (ZVXFormMatrices::Translate(v, command == ZVS::MoveCmd ? 1 : copies, matrices) != 0) {
                        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError,
                                                         ZVXFormMatrices::kBadValue);
                        break;
                    }
                    RunAndNote(controller, command, ZVS::Rigid, selection, matrices,
                               command == ZVS::CopyJoinCmd ? ZVXFormDriver::kJoinLines : 0, nullptr);
                    break;
                }
            }
        }
        // Reached when an event ended the chain. Backing up from the selection returns earlier and
        // skips it.
        chain.Leave(*frame, id);
    });
}

// Turns the selection about an axis given by two points or by a point and the construction plane's
// normal. The steps are selection, copies, first point, second point, angle; the join menu comes
// before them and is not part of the chain, so backing up cannot reach it.
bool ZVXFormCommands::OnXFormRotate(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const ZVS::XFormCmd command = Variant(id, kRotateMove);
        int copies = 1;
        double degrees = 30.0;
        const ZVDefaultInt rememberCopies("XFormCopies", copies);
        const ZVDefaultDouble rememberAngle("XFormRotateAngle", degrees);
        bool arcs = false;
        if (command == ZVS::CopyJoinCmd) {
            // Asked once per start, before the selection: 1 lines, 2 arcs about the axis.
            for (;;) {
                // The loop asks until it gets 1 or 2 or an event that leaves the command, so arcs
                // is settled before the selection starts.
                int choice = 1;
                const Events r = ZVPrompts::GetInput(Text(kJoinPrompt).c_str(), Text(kJoinMenu).c_str(),
                                                     choice, nullptr, kAllButtons);
                if (r == 1 || r == 2) {
                    arcs = r == 2;
                    break;
                }
                if (r == EvBackup || ZVCommandChain::Ends(r) || r == EvCancel) {
                    // No chain exists yet at this point, so the static Leave is given the ending
                    // event directly. Backing up or cancelling returns without it.
                    if (ZVCommandChain::Ends(r)) ZVCommandChain::Leave(*frame, id, r);
                    return;
                }
            }
        }
        std::vector<ZVEntity*> selection;
        const SelectionShown shown(selection);
        int method = 1;
        ZVCoord p0, p1;
        ZVMatrix axis;
        StepMarkers markers(doc);
        ZVCommandChain chain;
        while (chain.Running()) {
            // Each pass first drops the markers of the step about to be asked and of later ones,
            // so a jump by GoTo needs no cleaning up of its own.
            markers.DropFrom(chain.Step());
            switch (chain.Step()) {
                case 1: {
                    const Events r = Select(*doc, selection);
                    if (r == EvBackup) return;
                    if (chain.Take(r) == 2 && (command == ZVS::MoveCmd || selection.empty())) {
                        if (selection.empty())
                            chain.GoTo(1);
                        else
                            chain.GoTo(3);
                    }
                    break;
                }
                case 2:
                    // As in the delta command, a move gets here just by backing up from step 3.
                    if (command == ZVS::MoveCmd) {
                        chain.GoTo(1);
                        break;
                    }
                    chain.Take(AskCopies(copies));
                    break;
                case 3:
                    // Mark takes the point by reference, so it reads p0 after GetPos has written
                    // it. By value, p0 could be copied before GetPos ran, as the order of
                    // arguments is not fixed.
                    chain.Take(markers.Mark(3, doc->GetPos(Text(kFirstAxisPrompt).c_str(), method, p0), p0));
                    break;
                case 4: {
                    const Events r = markers.Mark(4,
                                                  doc->GetPos(Text(kSecondAxisPrompt).c_str(), method, p1, nullptr,
                                                              nullptr, 0, nullptr, 0, nullptr, kAxisButtons),
                                                  p1);
                    // The button gives no point, so the event is kept away from Take and p1 is
                    // made up one normal away from p0. The GoTo(5) further down then moves the
                    // chain on for both ways.
                    if (r == 11) {
                        // The construction plane's normal through the first axis point.
                        ZVMatrix cplane;
                        // Without a construction plane there is no normal; the chain is still at
                        // 4, so the second point is asked again.
                        if (doc->GetActiveCPlaneMatrix(cplane) != 0) break;
                        ZVCoord n(0, 0, 1);
                        cplane.VectorMultiply(n);
                        p1 = p0 + n;
                    } else if (chain.Take(r) != 5) {
                        break;
                    }
                    const unsigned rc = ZVXFormMatrices::AxisFrame(p0, p1, axis);
                    if (rc != 0) {
                        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, rc);
                        // Take has already moved the chain to 5, so it must be put back for
                        // another second point; p0 is kept.
                        chain.GoTo(4);
                        break;
                    }
                    chain.GoTo(5);
                    break;
                }
                default: {
                    const Events r = ZVPrompts::GetInput(Text(kAnglePrompt).c_str(), degrees, nullptr,
                                                         kAllButtons, nullptr, 1);
                    if (r == EvBackup) {
                        // Back to the first axis point and not the second, so the whole axis is
                        // given anew and the markers of both steps go.
                        chain.GoTo(3);
                        break;
                    }
                    if (chain.Take(r) != 6) break;
                    // The angle is asked again after the run, with the axis and selection kept, so
                    // one axis can serve several turns.
                    chain.GoTo(5);
                    const double angle = ZVMath::Normalize(degrees * ZVMath::PI / 180.0);
                    // Above half a turn, the shorter way round is taken: 270 degrees is 3 pi / 2,
                    // and less 2 pi that is -pi / 2. The end position is the same.
                    const double turn = angle > ZVMath::PI ? angle - 2 * ZVMath::PI : angle;
                    std::vector<ZVMatrix> matrices;
                    if (ZVXFormMatrices::Rotate(axis, turn, command == ZVS::MoveCmd ? 1 : copies, matrices) !=
                        0)
                        break;
                    int join = 0;
                    // The arc direction follows the sign typed, because turn no longer shows it:
                    // 270 and -90 both give a turn of -pi / 2, but 270 asks for kJoinArcs and -90
                    // for kJoinArcsReversed.
                    if (command == ZVS::CopyJoinCmd)
                        join = !arcs ? ZVXFormDriver::kJoinLines
                                     : (degrees < 0 ? ZVXFormDriver::kJoinArcsReversed
                                                    : ZVXFormDriver::kJoinArcs);
                    // The driver and the recorded text get the axis for arc joins alone; for
                    // lines, plain copies and moves it is null.
                    RunAndNote(controller, command, ZVS::Rigid, selection, matrices, join,
                               arcs ? &axis : nullptr);
                    break;
                }
            }
        }
        chain.Leave(*frame, id);
    });
}

namespace {

// The selection and copies steps that every command but rotate's join menu starts with: step 1
// selects, step 2 asks the copies (copy and join only); true while the chain goes on past them to
// step 3. Backing up from the selection ends the command quietly (`quit`).
bool SelectAndCount(ZVCommandChain& chain, ZVPartDoc& doc, ZVS::XFormCmd command,
                    std::vector<ZVEntity*>& selection, int& copies, bool& quit) {
    if (chain.Step() == 1) {
        const Events r = Select(doc, selection);
        if (r == EvBackup) {
            quit = true;
            return false;
        }
        // The same rule as in the delta command: an empty selection is asked again, and a move
        // jumps over the copies.
        if (chain.Take(r) == 2) {
            if (selection.empty())
                chain.GoTo(1);
            else if (command == ZVS::MoveCmd)
                chain.GoTo(3);
        }
        // False even when the step was answered, so the caller starts its loop again and reads the
        // new step number before doing anything else.
        return false;
    }
    if (chain.Step() == 2) {
        // Just a move that backs up from step 3 arrives here, and it goes on to the selection.
        if (command == ZVS::MoveCmd)
            chain.GoTo(1);
        else
            chain.Take(AskCopies(copies));
        return false;
    }
    return true;
}

// The second axis point: the axis frame from the first point towards it, or with menu button 11
// the construction plane's frame moved to the first point. 0 with the frame; the event that ended
// the prompt; or 29 after the message of coinciding points.
int AskAxis(ZVPartDoc& doc, int& method, const ZVCoord& p0, ZVMatrix& axis, StepMarkers& markers, int step) {
    // Local to this function: callers get the frame and not the point, which is why OnXFormHelix
    // has to work out a second axis point from the frame.
    ZVCoord p1;
    const Events r = markers.Mark(step, doc.GetPos(Text(ZVXFormCommands::kSecondAxisPrompt).c_str(), method, p1,
                                                   nullptr, nullptr, 0, nullptr, 0, nullptr, kAxisButtons),
                                  p1);
    if (r == 11) {
        if (doc.GetActiveCPlaneMatrix(axis) != 0) return 29;
        // The order matters: the plane's own origin is taken out first, then p0 put in, so the
        // frame keeps the plane's directions but starts at p0.
        axis.RemoveTranslation();
        axis.Translate(p0);
        return 0;
    }
    // Events below EvBackup count as a given point and go on to the frame; the rest go back for
    // the caller to hand to the chain.
    if (r >= EvBackup) return r;
    const unsigned rc = ZVXFormMatrices::AxisFrame(p0, p1, axis);
    if (rc == 0) return 0;
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, rc);
    // The callers leave the chain where it is on 29, so the second point is asked again.
    return 29;
}

}  // namespace

// Moves the selection along an arc about an axis. The steps are selection, copies, two axis
// points, a reference point and an angle, with the matrices worked out from the axis frame, the
// reference point and the angle.
bool ZVXFormCommands::OnXFormArcPath(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const ZVS::XFormCmd command = Variant(id, kArcPathMove);
        int copies = 1, method = 1;
        const ZVDefaultInt rememberCopies("XFormCopies", copies);
        double degrees = 30.0;  // kept for the command's runs only
        std::vector<ZVEntity*> selection;
        const SelectionShown shown(selection);
        ZVCoord p0, q;
        ZVMatrix axis;
        StepMarkers markers(doc);
        ZVCommandChain chain;
        bool quit = false;
        while (chain.Running()) {
            markers.DropFrom(chain.Step());
            if (!SelectAndCount(chain, *doc, command, selection, copies, quit)) {
                // quit is set just by backing up from the selection, and it leaves without
                // chain.Leave; otherwise the loop goes round to the new step.
                if (quit) return;
                continue;
            }
            switch (chain.Step()) {
                case 3:
                    chain.Take(markers.Mark(3, doc->GetPos(Text(kFirstAxisPrompt).c_str(), method, p0), p0));
                    break;
                case 4: {
                    // AskAxis does not touch the chain, so each result is turned into a step here:
                    // 0 goes on to 5, 29 stays at 4, and an event goes through Take.
                    const int r = AskAxis(*doc, method, p0, axis, markers, 4);
                    if (r == 0)
                        chain.GoTo(5);
                    else if (r != 29)
                        chain.Take(r);
                    break;
                }
                case 5:
                    chain.Take(markers.Mark(5, doc->GetPos(Text(kReferencePrompt).c_str(), method, q), q));
                    break;
                default: {
                    if (chain.Take(ZVPrompts::GetInput(Text(kAnglePrompt).c_str(), degrees, nullptr,
                                                       kAllButtons, nullptr, 1)) != 7)
                        break;
                    // Set before the matrices are built, so the first axis point comes next
                    // whether or not they can be, with the selection and copies kept.
                    chain.GoTo(3);
                    std::vector<ZVMatrix> matrices;
                    // The normalized angle goes in as it is, without the step that rotate adds to
                    // fold a turn above pi the other way.
                    if (ZVXFormMatrices::ArcPath(axis, q, ZVMath::Normalize(degrees * ZVMath::PI / 180.0),
                                                 command == ZVS::MoveCmd ? 1 : copies, matrices) != 0)
                        break;
                    RunAndNote(controller, command, ZVS::Rigid, selection, matrices,
                               command == ZVS::CopyJoinCmd ? ZVXFormDriver::kJoinLines : 0, nullptr);
                    break;
                }
            }
        }
        chain.Leave(*frame, id);
    });
}

// Scales about a base point in one of three modes. Step 3 asks the base, step 4 a direction in
// that one mode, and step 5 the factor or the three factors.
bool ZVXFormCommands::OnXFormScale(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        // Ids run move, copy, join by three: one factor, along a direction, per axis.
        const ZVS::XFormCmd command = static_cast<ZVS::XFormCmd>((id - kScaleMove) / 3);
        // With id - kScaleMove = 5, the command is 5 / 3 = 1 and the mode 5 % 3 = 2. The mode
        // constants must therefore stay 0 to 2, in the order of the ids.
        const int mode = static_cast<int>((id - kScaleMove) % 3);
        int copies = 1;
        double factor = 1.0;
        const ZVDefaultInt rememberCopies("XFormCopies", copies);
        const ZVDefaultDouble rememberFactor("XFormScale", factor);
        static int method = 1;  // the base point's method is kept between uses
        // method is static and carries over from the last use, so it goes through
        // ResetPositionMethod before the first prompt takes it.
        ZVDBController::ResetPositionMethod(method);
        std::vector<ZVEntity*> selection;
        const SelectionShown shown(selection);
        // These sit outside the loop and keep their last answers between runs. factors takes
        // factor once here; a later change of factor does not reach it.
        ZVCoord base, direction(0, 0, 1), factors(factor, factor, factor);
        StepMarkers markers(doc);
        ZVCommandChain chain;
        bool quit = false;
        while (chain.Running()) {
            markers.DropFrom(chain.Step());
            if (!SelectAndCount(chain, *doc, command, selection, copies, quit)) {
                if (quit) return;
                continue;
            }
            if (chain.Step() == 3) {
                chain.Take(markers.Mark(3, doc->GetPos(Text(kBasePrompt).c_str(), method, base), base));
                // Being at 4 means the base point was accepted. The modes without a direction skip
                // that step, while a backup or an end leaves another step number and is not
                // disturbed.
                if (chain.Step() == 4 && mode != kAlongDirection) chain.GoTo(5);
                continue;
            }
            if (chain.Step() == 4) {
                chain.Take(doc->DefineDirection(direction, true, Text(kScaleDirectionPrompt).c_str()));
                continue;
            }
            std::vector<ZVMatrix> matrices;
            const int n = command == ZVS::MoveCmd ? 1 : copies;
            // Past steps 3 and 4 the chain can just be at 5, so this is the factor step in all
            // modes.
            if (mode == kPerAxis) {
                const Events r =
                    ZVPrompts::GetInput(Text(kFactorsPrompt).c_str(), Text(kFactorsPrompt + 1).c_str(),
                                        Text(kFactorsPrompt + 2).c_str(), Text(kFactorsPrompt + 3).c_str(),
                                        factors, nullptr, kAllButtons, nullptr, 1);
                if (r == EvBackup) {
                    // Take would back up to step 4, the direction, which this mode never asks;
                    // hence the jump to the base point.
                    chain.GoTo(3);
                    continue;
                }
                if (chain.Take(r) != 6) continue;
                // Back to the factors, so a refused set is typed again. GoTo(3) below replaces
                // this once the matrices exist.
                chain.GoTo(5);
                const unsigned rc = ZVXFormMatrices::ScaleAxes(base, factors, n, matrices);
                if (rc != 0) {
                    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, rc);
                    continue;
                }
            } else {
                const double least = ZVXFormMatrices::kSmallestFactor;
                const Events r = ZVPrompts::GetInput(Text(kFactorPrompt).c_str(), factor, nullptr,
                                                     kAllButtons, nullptr, 1, &least);
                if (r == EvBackup) {
                    // Goes to the last step this mode really asked: the direction when scaling
                    // along one, else the base point.
                    chain.GoTo(mode == kAlongDirection ? 4 : 3);
                    continue;
                }
                if (chain.Take(r) != 6) continue;
                chain.GoTo(5);
                // If the matrices cannot be built, nothing is shown and the chain, set to 5 just
                // above, asks the factor again.
                if ((mode == kAlongDirection
                         ? ZVXFormMatrices::ScaleAlong(base, direction, factor, n, matrices)
                         : ZVXFormMatrices::Scale(base, factor, n, matrices)) != 0)
                    continue;
            }
            // The matrices are ready, so the next round starts at a new base point with the same
            // selection, even if the driver then refuses this run.
            chain.GoTo(3);
            // Only a run that succeeds is noted.
            const ZVS::XFormType kind = mode == kOneFactor ? ZVS::Scale : ZVS::NonUniform;
            const ZVXFormSettings settings = ZVXFormDriver::PeekXFormSettings();
            const int join = command == ZVS::CopyJoinCmd ? ZVXFormDriver::kJoinLines : 0;
            // RunAndNote is not used because it notes the state after a failed run too; here a
            // failure goes back to the prompts with nothing recorded or noted.
            if (ZVXFormDriver::RunXForm(controller, command, kind, selection, matrices, join, nullptr) != 0)
                continue;
            if (controller.Recording()) {
                std::string text;
                if (command != ZVS::MoveCmd) text += ZVXFormDriver::OptionsText(settings);
                text += ZVXFormDriver::RecordText(command, kind, join, matrices, nullptr, "adXForm");
                (void)ZVWinApp::MacroWrite(text);
            }
            controller.NoteState();
        }
        chain.Leave(*frame, id);
    });
}

// Mirrors the selection in a line or a plane. No copies are asked, as one mirror gives one matrix,
// so step 2 is the menu that chooses how the mirror is given, and steps 3 and 4 gather the points
// of a line.
bool ZVXFormCommands::OnXFormMirror(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const ZVS::XFormCmd command = Variant(id, kMirrorMove);
        std::vector<ZVEntity*> selection;
        const SelectionShown shown(selection);
        // Kept outside the loop: mirrorMethod is both the menu's preset next time and the choice
        // that steps 3 and 4 go by.
        int mirrorMethod = 1, method = 1;
        ZVCoord a, b;
        StepMarkers markers(doc);
        ZVCommandChain chain;
        while (chain.Running()) {
            markers.DropFrom(chain.Step());
            switch (chain.Step()) {
                case 1: {
                    const Events r = Select(*doc, selection);
                    if (r == EvBackup) return;
                    if (chain.Take(r) == 2 && selection.empty()) chain.GoTo(1);
                    break;
                }
                case 2: {
                    // 1 through a point along the construction plane's X, 2 along its Y, 3 through
                    // two points.
                    const Events r =
                        ZVPrompts::GetInput(Text(kMirrorPrompt).c_str(), Text(kMirrorMenu).c_str(),
                                            mirrorMethod, nullptr, kAllButtons);
                    // The menu answers are numbers and not a finished step, so the chain is moved
                    // by GoTo and Take sees just the events that back up or end.
                    if (r >= 1 && r <= 3) {
                        mirrorMethod = r;
                        chain.GoTo(3);
                    } else if (r == 4) {
                        // The plane's frame is the mirror frame itself.
                        mirrorMethod = r;
                        ZVMatrix planeFrame, m;
                        const Events p = doc->DefinePlane(planeFrame, Text(kMirrorPrompt).c_str(), nullptr);
                        // An ending event stops the loop through Take. Any other event, or a frame
                        // that gives no mirror, leaves the chain at 2 and the menu is shown again.
                        if (ZVCommandChain::Ends(p)) chain.Take(p);
                        if (p != EvNone || ZVXFormMatrices::Mirror(planeFrame, m) != 0) break;
                        // A plane needs no points, so the whole run happens within step 2, and the
                        // chain stays there for the next mirror.
                        RunAndNote(controller, command, ZVS::Mirror, selection, {m},
                                   command == ZVS::CopyJoinCmd ? ZVXFormDriver::kJoinLines : 0, nullptr);
                    } else if (r == EvBackup || ZVCommandChain::Ends(r)) {
                        chain.Take(r);
                    }
                    break;
                }
                case 3:
                    chain.Take(markers.Mark(
                        3,
                        doc->GetPos(Text(mirrorMethod == 3 ? kMirrorFirstPrompt : kMirrorPointPrompt).c_str(),
                                    method, a),
                        a));
                    break;
                default: {
                    ZVMatrix cplane;
                    // Without an active construction plane a default matrix stands in, so the line
                    // methods still have axes to work with.
                    if (doc->GetActiveCPlaneMatrix(cplane) != 0) cplane = ZVMatrix();
                    // Only method 3 prompts in this step. The other two pass straight through it
                    // after the first point.
                    if (mirrorMethod == 3) {
                        if (chain.Take(markers.Mark(4, doc->GetPos(Text(kMirrorSecondPrompt).c_str(), method, b), b)) != 5)
                            break;
                    } else {
                        ZVCoord along = mirrorMethod == 1 ? ZVCoord(1, 0, 0) : ZVCoord(0, 1, 0);
                        cplane.VectorMultiply(along);
                        // The second point lies one unit along the plane's axis: for a = (5, 2,
                        // 0), method 1 and an unturned plane, b is (6, 2, 0).
                        b = a + along;
                    }
                    // Back to the menu after both a finished mirror and a line that MirrorLine
                    // refuses.
                    chain.GoTo(2);
                    ZVMatrix mirrorFrame, m;
                    if (const unsigned rc = ZVXFormMatrices::MirrorLine(a, b, cplane, mirrorFrame); rc != 0) {
                        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, rc);
                        break;
                    }
                    (void)ZVXFormMatrices::Mirror(mirrorFrame, m);
                    RunAndNote(controller, command, ZVS::Mirror, selection, {m},
                               command == ZVS::CopyJoinCmd ? ZVXFormDriver::kJoinLines : 0, nullptr);
                    break;
                }
            }
        }
        chain.Leave(*frame, id);
    });
}

// Flattens the selection onto a plane, along its normal or along a given direction. Step 2 asks
// the plane, step 3 the direction where there is one, and step 4 does the work without a prompt.
bool ZVXFormCommands::OnXFormProject(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        // Ids run by two: along the normal, along a direction; move, copy, join.
        const ZVS::XFormCmd command = static_cast<ZVS::XFormCmd>((id - kProjectMove) / 2);
        // With id - kProjectMove = 5, the command is 5 / 2 = 2 and the remainder 1 means along a
        // direction. The normal and direction variants must therefore alternate in the ids.
        const bool along = (id - kProjectMove) % 2 == 1;
        std::vector<ZVEntity*> selection;
        const SelectionShown shown(selection);
        ZVMatrix plane;
        ZVCoord direction(0, 0, 1);
        ZVCommandChain chain;
        while (chain.Running()) {
            switch (chain.Step()) {
                case 1: {
                    const Events r = Select(*doc, selection);
                    if (r == EvBackup) return;
                    if (chain.Take(r) == 2 && selection.empty()) chain.GoTo(1);
                    break;
                }
                case 2:
                    // Reaching 3 means the plane was accepted; along the normal there is no
                    // direction to ask, so the chain goes straight to the work.
                    if (chain.Take(doc->DefinePlane(plane, Text(kProjectPlanePrompt).c_str(), nullptr)) ==
                            3 &&
                        !along)
                        chain.GoTo(4);
                    break;
                case 3:
                    chain.Take(doc->DefineDirection(direction, true, Text(kProjectDirectionPrompt).c_str()));
                    break;
                default: {
                    // Set first as the place to return to on failure: the last thing asked, which
                    // is the direction or else the plane.
                    chain.GoTo(along ? 3 : 2);
                    ZVMatrix m;
                    // A null direction stands for the plane's own normal.
                    const unsigned rc = ZVXFormMatrices::Project(plane, along ? &direction : nullptr, m);
                    if (rc != 0) {
                        // A direction in the plane is asked again.
                        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, rc);
                        break;
                    }
                    // Success replaces the fallback set above, so the next projection starts with
                    // a new plane and the same selection.
                    chain.GoTo(2);
                    RunAndNote(controller, command, ZVS::Project, selection, {m},
                               command == ZVS::CopyJoinCmd ? ZVXFormDriver::kJoinLines : 0, nullptr);
                    break;
                }
            }
        }
        chain.Leave(*frame, id);
    });
}

// Carries the selection from one to three points onto as many others. Steps 3 and 4 each gather a
// list, so backing up works point by point within a list before it leaves the step.
bool ZVXFormCommands::OnXFormReposition(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const ZVS::XFormCmd command = Variant(id, kRepositionMove);
        int copies = 1, method = 1;
        const ZVDefaultInt rememberCopies("XFormCopies", copies);
        std::vector<ZVEntity*> selection;
        const SelectionShown shown(selection);
        std::vector<ZVCoord> from, to;
        // Each list has its own markers, pushed and popped together with its points. StepMarkers
        // would not do here, since it keeps one marker for a step.
        ZVTempMarkerArray fromMarkers(doc), toMarkers(doc);
        ZVCommandChain chain;
        bool quit = false;
        while (chain.Running()) {
            if (!SelectAndCount(chain, *doc, command, selection, copies, quit)) {
                if (quit) return;
                continue;
            }
            if (chain.Step() == 3) {
                // Up to three from points; menu button 11 ends the list after the first.
                ZVCoord p;
                // The prompt text is picked by the number of points so far, so the string ids from
                // kFromPrompt must run in a row. The extra buttons are offered once there is a
                // point, because an empty list cannot be ended.
                const Events r =
                    doc->GetPos(Text(kFromPrompt + static_cast<unsigned>(from.size())).c_str(), method, p,
                                nullptr, nullptr, 0, nullptr, 0, nullptr, from.empty() ? 0 : kAxisButtons);
                if (r == 11 && !from.empty()) {
                    chain.GoTo(4);
                } else if (r == EvBackup) {
                    if (from.empty()) {
                        // With nothing left to take back, the step itself is left: a move has no
                        // copies step and goes to the selection.
                        chain.GoTo(command == ZVS::MoveCmd ? 1 : 2);
                    } else {
                        from.pop_back();
                        (void)fromMarkers.Pop();
                    }
                } else if (ZVCommandChain::Ends(r)) {
                    chain.Take(r);
                } else if (r >= 1 && r <= 9) {  // a position, by the method used
                    from.push_back(p);
                    fromMarkers.Push(p);
                    // Three points end the list by themselves; with one or two, the menu button
                    // does.
                    if (from.size() == 3) chain.GoTo(4);
                }
                continue;
            }
            // As many to points; backing up takes back the last one picked.
            ZVCoord p;
            const Events r =
                doc->GetPos(Text(kToPrompt + static_cast<unsigned>(to.size())).c_str(), method, p);
            if (r == EvBackup) {
                if (to.empty()) {
                    // Backing out of the to points also takes back the last from point, so step 3
                    // asks that one again instead of going on from a full list.
                    if (!from.empty()) {
                        from.pop_back();
                        (void)fromMarkers.Pop();
                    }
                    chain.GoTo(3);
                } else {
                    to.pop_back();
                    (void)toMarkers.Pop();
                }
                continue;
            }
            if (ZVCommandChain::Ends(r)) {
                chain.Take(r);
                continue;
            }
            // An event that is neither a position nor handled above is ignored, and the same point
            // is asked again.
            if (r < 1 || r > 9) continue;
            to.push_back(p);
            toMarkers.Push(p);
            // The run waits until the lists are equally long. With two from points, the first to
            // point gives 1 < 2 and loops, and the second goes on.
            if (to.size() < from.size()) continue;
            ZVMatrix cplane;
            // Reposition always gets a plane matrix; a default one serves when no construction
            // plane is active.
            if (doc->GetActiveCPlaneMatrix(cplane) != 0) cplane = ZVMatrix();
            std::vector<ZVMatrix> matrices;
            if (ZVXFormMatrices::Reposition(from, to, cplane, command == ZVS::MoveCmd ? 1 : copies,
                                            matrices) == 0)
                RunAndNote(controller, command, ZVS::Rigid, selection, matrices,
                           command == ZVS::CopyJoinCmd ? ZVXFormDriver::kJoinLines : 0, nullptr);
            // A move goes on from where the entities now are.
            if (command == ZVS::MoveCmd) {
                from = to;
                fromMarkers.Clear();
                for (const ZVCoord& q : from) fromMarkers.Push(q);
            }
            // The chain stays at 4 and from keeps its size, so the next round asks for as many to
            // points again. For copy and join, from is untouched, and the next set is measured
            // from the same points.
            to.clear();
            toMarkers.Clear();
        }
        chain.Leave(*frame, id);
    });
}

// Turns the selection about an axis while advancing it along the axis, with lines or helical
// splines as joins. After the axis come the angle at step 5, the pitch at 6 and, for splines
// alone, the tolerance at 7; step 8 runs without a prompt.
bool ZVXFormCommands::OnXFormHelix(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const ZVS::XFormCmd command = Variant(id, kHelixMove);
        int copies = 1, method = 1;
        const ZVDefaultInt rememberCopies("XFormCopies", copies);
        // The angle and pitch start from these values each time the command starts, and the
        // tolerance from the part's own spline tolerance. All three keep what was typed while the
        // command goes on.
        double degrees = 30.0, pitch = 1.0, tolerance = doc->Record().splineTolerance;
        bool splines = false;
        if (command == ZVS::CopyJoinCmd) {
            // Asked once per start, before the selection: 1 lines, 2 helical splines.
            int choice = 1;
            const Events r = ZVPrompts::GetInput(Text(kJoinPrompt).c_str(), Text(kHelixJoinMenu).c_str(),
                                                 choice, nullptr, kAllButtons);
            // Asked a single time, unlike rotate's menu: an answer other than 1 or 2 leaves the
            // command, and an ending event is also passed to Leave.
            if (r != 1 && r != 2) {
                if (ZVCommandChain::Ends(r)) ZVCommandChain::Leave(*frame, id, r);
                return;
            }
            splines = r == 2;
        }
        std::vector<ZVEntity*> selection;
        const SelectionShown shown(selection);
        ZVCoord p0;
        ZVMatrix axis;
        StepMarkers markers(doc);
        ZVCommandChain chain;
        bool quit = false;
        while (chain.Running()) {
            markers.DropFrom(chain.Step());
            if (!SelectAndCount(chain, *doc, command, selection, copies, quit)) {
                if (quit) return;
                continue;
            }
            switch (chain.Step()) {
                case 3:
                    chain.Take(markers.Mark(3, doc->GetPos(Text(kFirstAxisPrompt).c_str(), method, p0), p0));
                    break;
                case 4: {
                    const int r = AskAxis(*doc, method, p0, axis, markers, 4);
                    // The frame is ready on 0, but the chain has not moved yet; on 29 it stays at
                    // 4 and asks again.
                    if (r == 0)
                        chain.GoTo(5);
                    else if (r != 29)
                        chain.Take(r);
                    break;
                }
                case 5: {
                    const Events r = ZVPrompts::GetInput(Text(kAnglePrompt).c_str(), degrees, nullptr,
                                                         kAllButtons, nullptr, 1);
                    // Backing up from the angle gives the whole axis anew, as in rotate.
                    if (r == EvBackup)
                        chain.GoTo(3);
                    else
                        chain.Take(r);
                    break;
                }
                case 6:
                    chain.Take(ZVPrompts::GetInput(Text(kPitchPrompt).c_str(), pitch, nullptr, kAllButtons,
                                                   nullptr, 1));
                    // Being at 7 means the pitch was accepted. The tolerance matters to splines
                    // alone, so otherwise the chain goes on to the work.
                    if (chain.Step() == 7 && !splines) chain.GoTo(8);
                    break;
                case 7: {
                    // Keeps the tolerance above 0, since ZVHelixSpline::Make returns 29 for
                    // anything else.
                    const double least = 1e-12;
                    chain.Take(ZVPrompts::GetInput(Text(kSplineTolerancePrompt).c_str(), tolerance, nullptr,
                                                   kAllButtons, nullptr, 1, &least));
                    break;
                }
                default: {
                    // Whatever happens below, the next round starts at the first axis point with
                    // the selection and copies kept.
                    chain.GoTo(3);
                    // The second axis point: along the axis frame's Z (also when the frame came from
                    // the construction plane).
                    ZVCoord along(0, 0, 1);
                    // Turned as a direction, without the frame's origin, because it is added to p0
                    // below to make the second axis point.
                    axis.VectorMultiply(along);
                    // Not normalized, unlike in rotate and arc path: here full turns count, as 720
                    // degrees advances by two pitches and 0 by none.
                    const double angle = degrees * ZVMath::PI / 180.0;
                    std::vector<ZVMatrix> matrices;
                    if (ZVXFormMatrices::Helix(axis, angle, pitch, command == ZVS::MoveCmd ? 1 : copies,
                                               matrices) != 0)
                        break;
                    // The fields go by position: tolerance, fraction, pitch, advance and the two
                    // axis points. For 90 degrees and a pitch of 4, the fraction is 0.25 and the
                    // advance 4 * 90 / 360 = 1.
                    ZVHelixJoin helix{tolerance, degrees / 360.0, pitch, pitch * degrees / 360.0,
                                      p0,        p0 + along};
                    const int join = command != ZVS::CopyJoinCmd ? 0
                                     : splines                   ? ZVXFormDriver::kJoinHelices
                                                                 : ZVXFormDriver::kJoinLines;
                    // The steps of RunAndNote are written out here because the driver and
                    // RecordText both need the helix as well, which RunAndNote has no parameter
                    // for. The settings are again read before the run.
                    const ZVXFormSettings settings = ZVXFormDriver::PeekXFormSettings();
                    // The helix goes along for spline joins alone; in the other cases the driver
                    // and the recorded text get null.
                    if (ZVXFormDriver::RunXForm(controller, command, ZVS::Rigid, selection, matrices, join,
                                                nullptr, nullptr, splines ? &helix : nullptr) == 0 &&
                        controller.Recording()) {
                        std::string text;
                        if (command != ZVS::MoveCmd) text += ZVXFormDriver::OptionsText(settings);
                        text += ZVXFormDriver::RecordText(command, ZVS::Rigid, join, matrices, nullptr,
                                                          "adXForm", splines ? &helix : nullptr);
                        (void)ZVWinApp::MacroWrite(text);
                    }
                    controller.NoteState();
                    break;
                }
            }
        }
        // Reached once an event has ended the chain; backing out of the selection has returned
        // before this.
        chain.Leave(*frame, id);
    });
}
