/*
 * Runs the parabola command as a sequence of numbered steps: the directrix in step 1 (and 2 when
 * it is given by positions), the focus in 3 and the two limits in 4 and 5. Next moves between the
 * steps that apply to the command id, forward after an answer and backward on a backup. The fifth
 * answer builds the conic on the active construction plane and returns to step 1, so the command
 * repeats until it is ended or backed out of its first step.
 */
#include "create/geometry/ZVParabolaCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateExport.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/construct/ZVMathEntity.h"
#include "create/detail/ZVStepMarkers.h"
#include "entities/curves/ZVConic.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>

int ZVParabolaCommands::s_method = 0;

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;
using P = ZVParabolaCommands;

constexpr int kBuild = 6;

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)P::OnParabola(controller, id);
}

// The point's orthogonal projection onto the plane's XY plane.
ZVCoord OnPlane(const ZVMatrix& plane, ZVCoord p) {
    // Works in the plane's coordinates: Divide goes into them, z is dropped, Multiply comes back.
    // For a plane parallel to world XY at height 5, the point (1, 2, 9) becomes (1, 2, 4), then
    // (1, 2, 0), and returns as (1, 2, 5).
    plane.Divide(p);
    p.z(0.0);
    plane.Multiply(p);
    return p;
}

}  // namespace

bool ZVParabolaCommands::Applies(int step, unsigned id) {
    // Step 2 asks for the second directrix point, which a picked line or curve already supplies in
    // step 1.
    return step >= 1 && step <= kBuild && (step != 2 || id == kByPositions);
}

int ZVParabolaCommands::Next(int step, unsigned id, bool forward) {
    int s = step;
    do {
        // Passes over steps that do not apply. For a picked line, forward from 1 skips 2 and gives
        // 3, and backward from 3 gives 1. Backward from 1 gives 0, which ends the command's loop.
        s += forward ? 1 : -1;
    } while (s > 0 && s < kBuild && !Applies(s, id));
    return s < 0 ? 0 : s;
}

void ZVParabolaCommands::Install() {
    zv_create::Provide({kByPositions, kByLine, kByTangent}, &Dispatch);
}

void ZVParabolaCommands::Uninstall() {
    zv_create::Withdraw({kByPositions, kByLine, kByTangent});
}

bool ZVParabolaCommands::OnParabola(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_method;
        zv_create::ResetPositionMethod(method);
        const unsigned cid = cmd.id;
        ZVCoord p1, p2, focus, l1, l2;
        zv_create::StepMarkers markers(&cmd.doc);
        int step = 1;
        bool back = false;
        Events last = EvEscape;
        while (step != 0) {
            // After a backup, the markers of the step asked again and of later ones go. Returning
            // from step 4 to 3 removes the focus marker, which the new answer will push again.
            if (back) markers.PopFrom(step);
            Events r = EvNone;
            const auto position = [&](unsigned prompt, ZVCoord& into, const char* name, bool marker) {
                // Works on a copy, so a backup or an end leaves the earlier point as it was. The
                // copy starts from the value last given for this step.
                ZVCoord q = into;
                const std::string text = Command::Text(prompt);
                const Events got = PositionAnswer(cmd.doc.GetPos(text.c_str(), method, q, name));
                if (got == EvBackup || ZVCommandChain::Ends(got)) return got;
                into = q;
                if (marker) markers.Push(q, step);
                return EvNone;
            };
            if (step == 1 && cid == kByPositions) {
                r = position(kDirectrix1, p1, "1", true);
            } else if (step == 1) {
                // Lines and vectors can be picked for both entity forms; the curve types are added
                // only for the tangent form, which needs no more than a point and a direction.
                ZVSystemMask mask;
                (void)mask.AddEntity(ZVMask_Line);
                (void)mask.AddEntity(ZVMask_Vector);
                if (cid == kByTangent)
                    for (const ZVMaskTypes type :
                         {ZVMask_Arc, ZVMask_Conic, ZVMask_Polyline, ZVMask_Spline, ZVMask_NURBS})
                        (void)mask.AddEntity(type);
                const std::string prompt =
                    cid == kByLine ? ZVWinApp::FormatString(kPickLine, {ZVWinApp::LoadString(kLineWord)})
                                   : Command::Text(kPickCurve);
                zv_ptr<ZVEntity> entity;
                ZVDrawInst* inst = nullptr;
                int segment = 1;
                double t = 0.0;
                r = cmd.doc.GetOneEntity(prompt.c_str(), entity, inst, 2, &segment, &t);
                if (r == EvNone && entity.get()) {
                    // Built from the entity and the instance it was picked through, so that the
                    // directrix points come out in world coordinates.
                    ZVMatrix w;
                    (void)ZVMathEntity::BuildWorldMatrix(entity, inst, w);
                    if (cid == kByLine) {
                        ZVCoord s, e;
                        (void)entity->EndPts(s, e, &w);
                        // The end nearer the pick becomes the first directrix point. A pick at t =
                        // 0.8 gives p1 = e and p2 = s.
                        p1 = t > 0.5 ? e : s;
                        p2 = t > 0.5 ? s : e;
                    } else {
                        // Evaluates the picked segment at its end nearer the pick, so t = 0.3 uses
                        // parameter 0.0. The directrix runs through that end along the derivative
                        // there; p2 is just a second point on it.
                        ZVCoord d;
                        (void)entity->Evaluate(false, false, segment, t > 0.5 ? 1.0 : 0.0, &w, &p1, &d);
                        p2 = p1 + d;
                    }
                }
            } else if (step == 2) {
                r = position(kDirectrix2, p2, "f1", true);
            } else if (step == 3) {
                r = position(kFocusPrompt, focus, "f2", true);
            } else if (step == 4) {
                r = position(kLimit1, l1, "l1", true);
            } else if (step == 5) {
                // No marker is pushed for the last point, as the build follows at once and clears
                // them all.
                r = position(kLimit2, l2, "l2", false);
                if (r == EvNone) {
                    ZVLevel* level = cmd.Level();
                    if (!level) continue;
                    ZVMatrix plane;
                    if (cmd.doc.GetActiveCPlaneMatrix(plane) != 0) plane = ZVMatrix();
                    ZVEntityAttrib attrib;
                    cmd.doc.HandleAttrib(attrib, nullptr, true);
                    // Made as a small parabola first; its focus and directrix then give its shape.
                    const g_array<double> seed{0, 4, -2, 4, -4, 1, 0, 0, 1};
                    ZVConic* conic = cmd.doc.GetGDoc().create<ZVConic>(nullptr, attrib, plane,
                                                                       ZVConic::Parabola, 0.0, 1.0, seed);
                    // All five points are projected onto the construction plane first, so picks
                    // off the plane still describe a planar conic.
                    if (conic->SetParabolaFromFocus(OnPlane(plane, focus), OnPlane(plane, p1),
                                                    OnPlane(plane, p2), OnPlane(plane, l1),
                                                    OnPlane(plane, l2)) != 0) {
                        // The conic is in no level yet, so it has to be forgotten here; the user
                        // gets a message and no undo step is noted.
                        g_forget(conic);
                        Command::Message(kNotBuilt, ZVMB::OK);
                    } else {
                        level->add_entity(conic);
                        if (cmd.Recording()) cmd.Write(zv_create::ExportStatement(*conic));
                        cmd.NoteState();
                    }
                    // Success and failure both start over at step 1 with no markers.
                    markers.Clear();
                    step = 1;
                    back = false;
                    continue;
                }
            }
            if (ZVCommandChain::Ends(r)) {
                last = r;
                break;
            }
            if (r == EvBackup) {
                step = Next(step, cid, false);
                back = true;
                // Backing out of step 1 ends the loop through its condition, so the answer is
                // recorded here for Leave.
                if (step == 0) last = EvBackup;
                continue;
            }
            if (r != EvNone) continue;  // an answer the step does not take: asked again
            step = Next(step, cid, true);
            back = false;
        }
        ZVCommandChain::Leave(cmd.frame, cmd.id, last);
    });
}
