/*
 * Runs four commands that treat curves by where they lie relative to a plane: trim, break, delete
 * or give attributes. PlaneSide walks through selecting curves, defining the plane and picking the
 * side, then hands the result to Apply. The macro replay calls Apply too, so both change the part
 * through the same code. Apply cuts through TrimBreakAtPlane, while deleting and giving attributes
 * first classify each curve with Where. Without a part document in the controller nothing is
 * changed.
 */
#include "modify/ZVPlaneSideCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_set.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVEntity.h"
#include "macro/ZVMLPlaneSideChange.h"
#include "platform/objstore/GAtom.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>
#include <vector>

namespace {

using S = ZVPlaneSideCommands;

// The curves: lines, arcs, polylines, conics, cubic splines and NURBS curves.
const std::vector<ZVMaskTypes> kCurveKinds = {ZVMask_Line,  ZVMask_Arc,    ZVMask_Polyline,
                                              ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS};
constexpr unsigned long kSelectFlags = 0x234;
// The name the plane's values are recorded under.
constexpr const char* kPlaneName = "PlaneSidePlane";
// The code IntersectPlane gives for a curve that misses the plane. Where still reads the side
// after it, so it counts as an answer there and not as a failure.
constexpr int kNoCrossing = 65;

// Where a curve lies: crossing (or touching) the plane, on its +Z or -Z side, or in it.
enum class Lies { Crossing, Above, Below, InPlane, Unknown };

// A result of 0 with points is a crossing. With 0 and no points, or with kNoCrossing, the sign of
// side decides: 1 gives Above, -1 gives Below, 0 gives InPlane. Other codes give Unknown, which
// neither ApplyAttribsBySide nor DeleteBySide acts on, so a curve that could not be classified
// stays unchanged.
Lies Where(const ZVEntity& curve, const ZVMatrix& plane) {
    std::vector<ZVCoord> points;
    std::vector<int> segments;
    std::vector<double> params;
    int side = 0;
    const int rc = curve.IntersectPlane(plane, true, points, segments, params, &side);
    if (rc == 0 && !points.empty()) return Lies::Crossing;
    if (rc == 0 || rc == kNoCrossing) return side > 0 ? Lies::Above : side < 0 ? Lies::Below : Lies::InPlane;
    return Lies::Unknown;
}

// Turns the set into the plain list Apply takes, leaving out null elements and ghosts.
std::vector<ZVEntity*> Live(const zv_ptr_set<ZVEntity>& set) {
    std::vector<ZVEntity*> out;
    for (auto it = set.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) out.push_back(e);
    return out;
}

// The mode is also written into the macro as the first value of PLANESIDE, so renumbering the
// modes would change what recorded macros do.
int ModeOf(unsigned id) {
    switch (id) {
        case S::kTrim:
            return S::kTrimMode;
        case S::kBreak:
            return S::kBreakMode;
        case S::kDelete:
            return S::kDeleteMode;
        default:
            return S::kAttributesMode;
    }
}

// The replay of PLANESIDE.
class MacroPlaneSide final : public ZVMLPlaneSideChange {
public:
    std::string Apply(ZVPartDoc& doc, int mode, bool answer, bool side, const ZVMatrix& plane,
                      const zv_ptr_set<ZVEntity>& selection) override {
        // The replay has a controller of its own, bound to the macro's document, and goes straight
        // to Apply: no question, no prompts and no new recording.
        ZVDBController controller;
        controller.SetPartDoc(&doc);
        S::Apply(controller, mode, Live(selection), plane, side, answer);
        return "";
    }
};

// A function-local static keeps one address for the whole run, which Uninstall relies on when it
// compares the registered replay with this one.
MacroPlaneSide& Replay() {
    static MacroPlaneSide replay;
    return replay;
}

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)S::PlaneSide(controller, id);
}

constexpr unsigned kIds[] = {S::kTrim, S::kBreak, S::kAttributes, S::kDelete};

}  // namespace

void ZVPlaneSideCommands::Install() {
    // Withdrawing first lets Install be called twice without registering the same ids a second
    // time.
    Uninstall();
    // Each id is provided as a range of one, because the four ids are not consecutive.
    for (unsigned id : kIds) ZVDBController::ProvideCommands(id, id, &Dispatch);
    ZVMLPlaneSideChange::Set(&Replay());
}

void ZVPlaneSideCommands::Uninstall() {
    for (unsigned id : kIds) ZVDBController::WithdrawCommands(id, id);
    // The slot is cleared only while it still holds this replay, so one set by other code
    // survives.
    if (ZVMLPlaneSideChange::Get() == &Replay()) ZVMLPlaneSideChange::Set(nullptr);
}

void ZVPlaneSideCommands::TrimBreakAtPlane(ZVDBController& controller, const std::vector<ZVEntity*>& curves,
                                           const ZVMatrix& plane, bool side, bool trim) {
    // The side is passed to the cut as a point: one unit along the plane's Z axis, up for true and
    // down for false, moved from plane coordinates by the matrix. For a plane at height 5 parallel
    // to XY, true gives (0, 0, 6).
    ZVCoord pick(0, 0, side ? 1 : -1);
    plane.Multiply(pick);
    for (ZVEntity* curve : curves) {
        if (!curve || curve->is_ghost()) continue;
        ZVAtomSet<ZVEntity> pieces;
        int count = 0;
        if (curve->TrimBreakPlane(trim, nullptr, plane, pick, pieces, &count) != 0) continue;  // not cut
        // The first count pieces get the active attributes and the rest do not: with three pieces
        // and a count of 1, only index 0 does.
        const std::vector<ZVEntity*> made = pieces.elements();
        for (std::size_t i = 0; i < made.size(); ++i)
            controller.AddNewEntity(made[i], true, static_cast<int>(i) < count, 2, "", nullptr);
    }
}

void ZVPlaneSideCommands::ApplyAttribsBySide(ZVPartDoc& doc, const std::vector<ZVEntity*>& curves,
                                             const ZVMatrix& plane, bool side, bool answer) {
    ZVEntityAttrib active;
    doc.HandleAttrib(active, nullptr);
    const Lies chosen = side ? Lies::Above : Lies::Below;
    for (ZVEntity* curve : curves) {
        if (!curve || curve->is_ghost()) continue;
        const Lies where = Where(*curve, plane);
        // The chosen side always qualifies; crossing and in-plane curves qualify only when the
        // question was answered yes.
        const bool gets = where == chosen || (answer && (where == Lies::Crossing || where == Lies::InPlane));
        if (!gets) continue;
        // A new copy for each curve leaves active as it was read from the document.
        ZVEntityAttrib a = active;
        a.group = 255;  // the display values only
        a.subGroup = 0;
        a.refControl = -1;
        a.id = 0;
        curve->SetAttrib(a);
    }
}

void ZVPlaneSideCommands::DeleteBySide(ZVPartDoc& doc, const std::vector<ZVEntity*>& curves,
                                       const ZVMatrix& plane, bool side, bool answer) {
    // Deleting keeps the picked side, so the test is for the opposite one: side true removes the
    // curves that lie Below.
    const Lies other = side ? Lies::Below : Lies::Above;
    // All candidates are gathered before the first deletion, so OnDeleteAny sees the whole list
    // and every curve is classified while the others are still there.
    std::vector<ZVEntity*> doomed;
    for (ZVEntity* curve : curves) {
        if (!curve || curve->is_ghost()) continue;
        const Lies where = Where(*curve, plane);
        if (where == other || (answer && (where == Lies::Crossing || where == Lies::InPlane)))
            doomed.push_back(curve);
    }
    if (ZVDatabase* db = doc.GetDatabase()) db->OnDeleteAny(doomed);  // the refusing ones leave the list
    // The ghost test is repeated right before each deletion, so an entity that has become a ghost
    // since it was gathered is not forgotten again.
    for (ZVEntity* e : doomed)
        if (!e->is_ghost()) g_forget(e);
}

void ZVPlaneSideCommands::Apply(ZVDBController& controller, int mode, const std::vector<ZVEntity*>& curves,
                                const ZVMatrix& plane, bool side, bool answer) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return;
    // Modes 0 and 1 cut and mode 3 deletes; any other value ends in the attributes branch. The
    // answer plays no part in cutting, since a curve the plane misses is simply skipped there.
    if (mode == kTrimMode || mode == kBreakMode)
        TrimBreakAtPlane(controller, curves, plane, side, mode == kTrimMode);
    else if (mode == kDeleteMode)
        DeleteBySide(*doc, curves, plane, side, answer);
    else
        ApplyAttribsBySide(*doc, curves, plane, side, answer);
}

// A loop over three steps: 1 selects the curves, 2 defines the plane, 3 picks the side and
// applies. Backup goes one step back, and from step 1 it leaves the command. After each pass the
// loop starts again at step 1 with the same answer.
bool ZVPlaneSideCommands::PlaneSide(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Model, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
        const int mode = ModeOf(id);
        bool answer = false;
        if (mode == kDeleteMode || mode == kAttributesMode)
            answer = ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion, kQuestion) == ZVID::Yes;
        const std::string planePrompt = ZVWinApp::LoadString(kPlanePrompt);
        const std::string sidePrompt = ZVWinApp::LoadString(kSidePrompt);
        ZVSelectionSet selected(true, false, ZVSelectionSet::kSelectedColour);
        ZVMatrix plane;
        int step = 1;
        for (;;) {
            if (step == 1) {
                // The mask lives only inside this step's block, so the restriction to curves is
                // over before the plane is asked for.
                ZVSystemMask mask;
                (void)mask.SetEntitiesQuietly(kCurveKinds);
                zv_ptr_set<ZVEntity> set;
                const Events e = doc->GenSel(nullptr, set, kSelectFlags);
                if (e == EvBackup || e == EvCancel) return;
                if (ZVCommandChain::Ends(e)) return ZVCommandChain::Leave(frame, id, e);
                // The selection leaves the curves highlighted: the set takes that highlight over.
                selected.SelectHighlighted(set);
                step = 2;
                continue;
            }
            if (step == 2) {
                const Events e = doc->DefinePlane(plane, planePrompt.c_str(), kPlaneName);
                if (e == EvBackup) {
                    step = 1;
                    continue;
                }
                if (ZVCommandChain::Ends(e)) return ZVCommandChain::Leave(frame, id, e);
                if (e != EvNone) continue;
                step = 3;
                continue;
            }
            bool side = true;
            const Events e = doc->SelectSide(sidePrompt.c_str(), plane, side, true);
            if (e == EvBackup) {
                step = 2;
                continue;
            }
            if (ZVCommandChain::Ends(e)) return ZVCommandChain::Leave(frame, id, e);
            // Events that neither go back nor end the command ask the same step again.
            if (e != EvNone) continue;
            std::vector<ZVEntity*> curves;
            // The curves are copied out before DeSelectAll, which empties the set this loop walks
            // through.
            for (ZVEntity* x = selected.GetNext(nullptr); x; x = selected.GetNext(x))
                if (!x->is_ghost()) curves.push_back(x);
            selected.DeSelectAll(true);
            // Deleting with yes and the -Z side is recorded as "PLANESIDE 3, 1, 0,
            // PlaneSidePlane".
            if (controller.Recording())
                (void)ZVWinApp::MacroWrite("PLANESIDE " + std::to_string(mode) + ", " + (answer ? "1" : "0") +
                                           ", " + (side ? "1" : "0") + ", " + kPlaneName + "\n\n");
            Apply(controller, mode, curves, plane, side, answer);
            // Noted once per pass, after all curves are changed, which makes the pass one undo
            // step.
            controller.NoteState();
            step = 1;
        }
    });
}
