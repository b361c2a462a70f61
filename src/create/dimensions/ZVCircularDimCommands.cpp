/*
 * Turns a picked arc into a radius or diameter dimension through one prompt loop driven by a step
 * number. Step 1 picks the arc, steps 2 to 4 ask the reference centre and two elbows of the bent
 * form, and step 5 builds the dimension and lets its text be dragged. A back-up lowers the step,
 * an ending leaves through the command chain, and a finished placement starts again at step 1. The
 * dimension is created inside a zv_experiment, and the paths that give up on it go on or return
 * before note_state is reached.
 */
#include "create/dimensions/ZVCircularDimCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVDimAnim.h"
#include "app/commands/ZVMask.h"
#include "core/ZVMath.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVStepMarkers.h"
#include "entities/curves/ZVArc.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/locations/ZVLocation.h"
#include "entities/locations/ZVUnusedLocations.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVDimAttrib.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <string>
#include <vector>

// The centre, elbow and text prompts share this method, and a run passes it through
// ResetPositionMethod before its first prompt.
int ZVCircularDimCommands::s_positionMethod = 0;

namespace {

using zv_create::Command;
using C = ZVCircularDimCommands;

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)ZVCircularDimCommands::OnCircularDimension(controller, id);
}

// Deep copies a single location, so the front of the result is the copy itself. Gives null for a
// null location, one without a molecule, or a copy that fails or has another type.
ZVLocation* CopyOf(ZVLocation* loc) {
    if (!loc || !loc->molecule()) return nullptr;
    const std::vector<GAtom*> copies = g_partial_deep_copy({loc}, {});
    return copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front());
}

// Maps the local z axis through the matrix and scales it to length 1, because Parallel compares a
// dot product with 1; under a scaling matrix of factor 2 the raw vectors would not match. A zero
// vector is returned unscaled, which avoids a division by zero and makes it parallel to nothing.
ZVCoord Normal(const ZVMatrix& m) {
    ZVCoord n(0, 0, 1);
    m.VectorMultiply(n);
    const double length = n.Magnitude();
    return length > 0 ? n * (1.0 / length) : n;
}

// Both arguments must have unit length. The absolute value lets opposite normals match: a dot
// product of -1 counts like 1.
bool Parallel(const ZVCoord& a, const ZVCoord& b) {
    return ZVMath::CompareDoubles(std::fabs(a.Dot(b)), 1.0) == 0;
}

// Whether a world point lies inside the arc's circle, measured in the arc's plane.
bool Inside(const ZVArc& arc, ZVCoord p) {
    // p is a by-value copy, so moving it into the arc's frame leaves the caller's point untouched.
    arc.FromWorld(p);
    // Dropping the local z judges a point off the plane by its projection: with radius 5, local
    // (3, 4, 20) becomes (3, 4, 0), has magnitude 5 and still counts as inside.
    p.z(0.0);
    return p.Magnitude() <= arc.GetRadius();
}

}  // namespace

void ZVCircularDimCommands::Install() {
    zv_create::Provide({kRadius, kDiameter, kBentRadius}, &Dispatch);
}

// Has to name the same ids as Install, or one of them would stay bound to Dispatch.
void ZVCircularDimCommands::Uninstall() {
    zv_create::Withdraw({kRadius, kDiameter, kBentRadius});
}

bool ZVCircularDimCommands::OnCircularDimension(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [id](Command& cmd) {
        if (id != kRadius && id != kDiameter && id != kBentRadius) return;
        zv_create::ResetPositionMethod(s_positionMethod);
        ZVPartDoc& doc = cmd.doc;
        const bool bent = id == kBentRadius;
        const unsigned char style = id == kDiameter ? 4 : 5;
        // First argument of the CIRDIM statement. The bent form writes its 3 literally further
        // down, so type reaches the record for 1 and 2.
        const int type = id == kRadius ? 1 : id == kDiameter ? 2 : 3;
        const ZVDatabase* db = doc.GetDatabase();
        const unsigned char units = db ? db->GetUnits() : 0;
        const double scale = db ? db->GetUnitScale() : 1.0;
        zv_create::StepMarkers markers(&doc);
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        g_ptr<ZVLocation> centre;
        // What the centre prompt made, and the copies: what no dimension took in goes with the step
        // that placed it.
        ZVUnusedLocations unused;
        ZVCoord elbow1, elbow2;
        int step = 1;
        bool back = false;
        const auto leave = [&](Events r) {
            if (ZVCommandChain::Ends(r)) ZVCommandChain::Leave(cmd.frame, id, r);
        };
        for (;;) {
            // The plain forms have no centre or elbows: the pick sets step to 2 with back false,
            // and this turns it into 5 before any prompt for them appears.
            if (!bent && step >= 2 && step <= 4) step = back ? 1 : 5;
            if (step == 1) {
                markers.Clear();
                back = false;
                Events r;
                {
                    // The block ends the mask's life before the message box and the later position
                    // prompts run.
                    ZVSystemMask arcs;
                    (void)arcs.AddEntity(ZVMask_Arc);
                    r = doc.GetOneEntity(Command::Text(kArcPrompt).c_str(), picked, inst, 2, nullptr, nullptr,
                                         nullptr, nullptr, "hArc");
                }
                // Backing up from the first prompt has no earlier step to go to, so it ends the
                // command without going through the chain.
                if (r == EvBackup) return;
                if (ZVCommandChain::Ends(r)) return leave(r);
                if (r != 0) continue;
                if (!dynamic_cast<ZVArc*>(picked.get())) {
                    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kWrongKind,
                                                     {"CircularDimension", 137});
                    continue;
                }
                // The text is asked at the depth in force, which the replay keeps as well.
                cmd.Write(
                    "CLEAR dCPlaneDepth, depthZ\nDOUBLE dCPlaneDepth, depthZ\ndCPlaneDepth = @depth\n"
                    "depthZ = dCPlaneDepth\nSET DEPTH, depthZ\n\n");
                step = 2;
                continue;
            }
            // Looked up anew on each pass and tested for null before use, since a prompt has run
            // since the pick; step 5 goes back to the pick when the arc is gone.
            auto* arc = dynamic_cast<ZVArc*>(picked.get());
            if (step == 2) {
                markers.Clear();
                back = false;
                // Clears the earlier centre first, so that an answer bringing no location cannot
                // pass the test below with the old one.
                centre.set_null();
                const Events r = zv_create::PositionAnswer(doc.GetPos(
                    Command::Text(kCentrePrompt).c_str(), s_positionMethod, centre, "RefCenterLoc"));
                (void)unused.Note(centre.get());
                if (r == EvBackup) {
                    back = true;
                    step = 1;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return leave(r);
                ZVCoord p;
                // Answers above 9 carry no position; they, like a location without valid
                // coordinates, ask the centre again.
                if (r > 9 || !centre.get() || centre->GetCoord(p) != ZVLocation::Valid) continue;
                if (!arc || !Inside(*arc, p)) {
                    Command::Message(kOutside, ZVMB::IconError);
                    continue;
                }
                markers.Push(p, 2);
                step = 3;
                continue;
            }
            if (step == 3 || step == 4) {
                // Markers are pushed with their step number. Backing up from the second elbow
                // arrives here with step 3 and calls PopFrom(3), aimed at the first elbow's marker
                // and not at the centre's, which was pushed with 2.
                if (back) markers.PopFrom(step);
                back = false;
                // The reference lets one branch serve both elbows: the prompt writes straight into
                // the coordinate that step 5 hands to the dimension.
                ZVCoord& elbow = step == 3 ? elbow1 : elbow2;
                const Events r = zv_create::PositionAnswer(
                    doc.GetPos(Command::Text(step == 3 ? kFirstElbowPrompt : kSecondElbowPrompt).c_str(),
                               s_positionMethod, elbow, step == 3 ? "Elbow1" : "Elbow2"));
                if (r == EvBackup) {
                    back = true;
                    --step;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return leave(r);
                if (r > 9) continue;
                if (!arc || !Inside(*arc, elbow)) {
                    Command::Message(kOutside, ZVMB::IconError);
                    continue;
                }
                markers.Push(elbow, step);
                ++step;
                continue;
            }

            // 5. Build and place.
            if (!arc) {
                Command::Message(kNoArc, ZVMB::IconError);
                step = 1;
                continue;
            }
            ZVLevel* level = doc.GetActiveLevel(true, true);
            std::string prefix, suffix;
            (void)doc.Get(36, prefix, true);
            (void)doc.Get(37, suffix, true);
            ZVDimAttrib attrib;
            doc.HandleDimAttrib(attrib, nullptr, true, true);
            ZVMatrix arcFrame, cplane, display;
            arc->GetNetMatrix(arcFrame);
            if (doc.GetActiveCPlaneMatrix(cplane) != 0) cplane = ZVMatrix();
            ZVPartView* view = ZVDBController::GetActiveChildView();
            if (view) view->GetDisplayMatrix(display);
            const ZVCoord na = Normal(arcFrame);
            // Starts as the arc's own plane, which stays when neither test below matches. Layout
            // mode takes the construction plane whatever the arc's direction.
            ZVMatrix m = arcFrame;
            if (doc.InLayoutMode() || Parallel(na, Normal(cplane)))
                m = cplane;
            else if (view && Parallel(na, Normal(display)))
                m = display;
            if (!inst) inst = arc->GetDrawInst();
            // Opened before the dimension is created, so that a dimension given up at the text
            // prompt is part of the change that is never noted.
            zv_experiment change(&doc);
            // The bent form gets a copy of the centre, made anew on each pass. The picked centre
            // therefore remains available when the user backs up to the second elbow and this step
            // builds another dimension.
            auto* dim = doc.GetGDoc().create<ZVCircularDim>(
                inst, attrib, m, prefix.c_str(), suffix.c_str(), nullptr, zv_ptr<ZVArc>(arc, kPtrStandard),
                style, units, scale, bent, bent ? unused.Note(CopyOf(centre.get())) : nullptr, elbow1, elbow2,
                view ? view->GetDispView() : nullptr);
            // Tells after the prompt whether the dimension still exists; the raw pointer must not
            // be used before that check.
            const zv_ptr<ZVEntity> held(zv_ptr_base(dim, 6));
            ZVCirDimAnim anim(dim);
            // Made in the view's coordinates already (the view is its owner): it joins the view.
            if (inst) (void)inst->add_entity(dim);
            g_ptr<ZVLocation> text;
            const Events r = zv_create::PositionAnswer(
                doc.GetPos(Command::Text(kTextPrompt).c_str(), s_positionMethod, text, "locText", &anim));
            // Detaches the animation before the answer is examined, so that it no longer refers to
            // a dimension that may be dropped.
            anim.SetData(nullptr);
            if (r == EvBackup) {
                back = true;
                // The bent form returns to its second elbow, the plain forms to the pick, as they
                // have no prompt in between.
                step = bent ? 4 : 1;
                continue;
            }
            if (ZVCommandChain::Ends(r)) return leave(r);
            // The step stays 5, so a fresh dimension is built and the text is asked again.
            if (r > 9 || !text.get()) continue;
            if (!held.get()) {
                Command::Message(kNotMade, ZVMB::IconError);
                step = 1;
                continue;
            }
            (void)dim->SetBaseLoc(text.get());
            // With a drawing instance the dimension has joined it above; the level takes it just
            // when there is none.
            if (!inst && level) level->add_entity(dim);
            change.note_state();
            if (bent)
                cmd.Write(
                    "CLEAR RefPnt\nDOUBLE RefPnt[0]\nARRAY RefPnt[6] = { xElbow1, yElbow1, xElbow2, yElbow2 "
                    "}\n\n"
                    "CIRDIM 3, , locText, , , , hArc, , RefCenterLoc, RefPnt, , , 9\n\n"
                    "SET DEPTH, dCPlaneDepth\n\nNoteState\n");
            else
                cmd.Write("CIRDIM " + std::to_string(type) +
                          ", , locText, , , , hArc, , , , 9\n\nSET DEPTH, dCPlaneDepth\n\nNoteState\n");
            // The leftovers are settled before the command's step is noted, so that their removal
            // falls into the same undo step as the dimension.
            centre.set_null();
            unused.Forget();
            cmd.NoteState();
            markers.Clear();
            step = 1;
        }
    });
}
