/*
 * Dimensions the radius or diameter of a picked arc as a linear dimension along an axis. A table
 * gives each command id its form, axis and statement type; the loop picks the arc at step 1,
 * settles a free axis angle at steps 2 to 4 and builds at step 5. The angle is held in radians and
 * recorded in degrees. It turns the construction plane so that its x axis follows the measurement,
 * and the same direction, seen in the arc's frame, fixes the two end locations.
 */
#include "create/dimensions/ZVEdgeDimCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVDimAnim.h"
#include "app/commands/ZVMask.h"
#include "core/ZVMath.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/curves/ZVArc.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/locations/ZVDiametralLoc.h"
#include "entities/locations/ZVRadialLoc.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVDimAttrib.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <string>

// Kept apart from the text method, so the prompts for the two axis points and the one for the text
// each have their own.
int ZVEdgeDimCommands::s_axisMethod = 0;
int ZVEdgeDimCommands::s_textMethod = 0;

namespace {

using zv_create::Command;
using E = ZVEdgeDimCommands;

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)ZVEdgeDimCommands::OnEdgeDimension(controller, id);
}

// One row describes one command; the handler reads its behaviour from the row and does not compare
// ids again.
struct Kind {
    unsigned id;
    bool diameter;
    int axis;  // 0 horizontal, 1 vertical, 2 typed or shown
    int type;  // of the LINDIM statement
};

// A diameter's statement type is the radius type of the same axis plus 3: 4 and 7 horizontal, 5
// and 8 vertical, 6 and 9 free.
constexpr Kind kKinds[] = {{41284, false, 0, 4}, {41285, true, 0, 7},  {41288, false, 1, 5},
                           {41289, true, 1, 8},  {41291, false, 2, 6}, {41292, true, 2, 9}};

}  // namespace

// Each id is registered as a range of one because the ids have gaps: a single range from 41284 to
// 41292 would also claim 41290, the bent radius command.
void ZVEdgeDimCommands::Install() {
    for (const Kind& k : kKinds) ZVDBController::ProvideCommands(k.id, k.id, &Dispatch);
}

void ZVEdgeDimCommands::Uninstall() {
    for (const Kind& k : kKinds) ZVDBController::WithdrawCommands(k.id, k.id);
}

bool ZVEdgeDimCommands::OnEdgeDimension(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [id](Command& cmd) {
        const Kind* kind = nullptr;
        for (const Kind& k : kKinds)
            if (k.id == id) kind = &k;
        if (!kind) return;
        zv_create::ResetPositionMethod(s_axisMethod);
        zv_create::ResetPositionMethod(s_textMethod);
        double typed = 0.0;
        const ZVDefaultDouble remembered("EdgeDimAxisAngle", typed);
        // The starting angle, in degrees, becomes 0 if the remembered one is not a finite number,
        // so that the prompt does not offer it.
        if (!std::isfinite(typed)) typed = 0.0;
        ZVPartDoc& doc = cmd.doc;
        const ZVDatabase* db = doc.GetDatabase();
        const unsigned char units = db ? db->GetUnits() : 0;
        const double scale = db ? db->GetUnitScale() : 1.0;
        const auto leave = [&](Events r) {
            if (ZVCommandChain::Ends(r)) ZVCommandChain::Leave(cmd.frame, id, r);
        };
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        double angle = 0.0;
        // Remembers that the angle came from two points, so that backing up from the text returns
        // to the second point and not to the angle prompt.
        bool twoPoints = false;
        ZVCoord axisStart, axisEnd;
        int step = 1;
        for (;;) {
            if (step == 1) {
                Events r;
                {
                    ZVSystemMask arcs;
                    (void)arcs.AddEntity(ZVMask_Arc);
                    r = doc.GetOneEntity(Command::Text(kArcPrompt).c_str(), picked, inst, 2, nullptr, nullptr,
                                         nullptr, nullptr, "hArc");
                }
                if (r == EvBackup) return;
                if (ZVCommandChain::Ends(r)) return leave(r);
                if (r != 0) continue;
                if (!dynamic_cast<ZVArc*>(picked.get())) {
                    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kWrongKind,
                                                     {"CircularDimension", 618});
                    continue;
                }
                twoPoints = false;
                if (kind->axis == 2) {
                    // The angle used when the prompt's answer neither types a value nor asks for
                    // two points: 90 degrees straight after a pick.
                    angle = ZVMath::PI / 2;
                    step = 2;
                    continue;
                }
                // A fixed axis needs no prompt: the angle is set here, recorded in degrees for the
                // later statements, and steps 2 to 4 are passed over.
                angle = kind->axis == 0 ? 0.0 : ZVMath::PI / 2;
                cmd.Write(std::string("\nCLEAR degAngle\nDOUBLE degAngle\ndegAngle = ") +
                          (kind->axis == 0 ? "0.0" : "90.0") + "\n\n");
                step = 5;
                continue;
            }
            if (step == 2) {
                // Works on a copy, so a value that is not finite is refused below without touching
                // the remembered angle.
                double value = typed;
                const Events r = ZVPrompts::GetInput(Command::Text(kAnglePrompt).c_str(), value, "degAngle",
                                                     0x1FFF, Command::Text(kAngleMenu).c_str(), 0);
                if (r == EvBackup) {
                    step = 1;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return leave(r);
                twoPoints = false;
                if (r == 0) {
                    if (!std::isfinite(value)) continue;
                    // The default keeps the number as entered, while the angle is normalised: 450
                    // stays 450 here, but is used and recorded as 90.
                    typed = value;
                    angle = ZVMath::Normalize(ZVMath::Normalize(ZVMath::DegToRad * value));
                    // The statement reads the angle as given: one outside a turn is recorded as used.
                    if (!ZVWinApp::IsPaused() && (value < 0.0 || value >= 360.0))
                        cmd.Write("degAngle = " + zv_create::Short(angle * ZVMath::RadToDeg) + "\n\n");
                    step = 5;
                } else if (r == 1) {
                    // Answer 1 takes the axis from two points instead of a number.
                    twoPoints = true;
                    step = 3;
                } else {
                    // The angle stays as it is; the replay reads it from this assignment.
                    cmd.Write("CLEAR degAngle\nDOUBLE degAngle\ndegAngle = " +
                              zv_create::Short(angle * ZVMath::RadToDeg) + "\n\n");
                    step = 5;
                }
                continue;
            }
            if (step == 3 || step == 4) {
                ZVCoord& p = step == 3 ? axisStart : axisEnd;
                const Events r = zv_create::PositionAnswer(
                    doc.GetPos(Command::Text(step == 3 ? kAxisFirstPrompt : kAxisSecondPrompt).c_str(),
                               s_axisMethod, p, step == 3 ? "AxisS" : "AxisE"));
                if (r == EvBackup) {
                    // From the first point this leads back to the angle prompt, from the second to
                    // the first point.
                    --step;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return leave(r);
                if (r > 9) continue;
                if (step == 3) {
                    step = 4;
                    continue;
                }
                // Points this close give no usable direction. The step stays 4, so the second
                // point is asked again.
                if (ZVMath::Distance(axisStart, axisEnd, nullptr) <= zv_create::kMinLength) continue;
                ZVMatrix cplane;
                if (doc.GetActiveCPlaneMatrix(cplane) != 0) cplane = ZVMatrix();
                // The angle in the construction plane itself: the depths of the points do not count.
                angle = ZVMath::ComputeAxisAngle(axisStart, axisEnd, cplane);
                // The replay works the angle out from the recorded points; the variable names
                // follow the AxisS and AxisE labels given to the two prompts.
                cmd.Write(
                    "CLEAR degAngle\nDOUBLE degAngle\nGetAxisAngle xAxisS, yAxisS, zAxisS, xAxisE, yAxisE, "
                    "zAxisE, 0, degAngle\n\n");
                step = 5;
                continue;
            }

            // 5. Build and place.
            auto* arc = dynamic_cast<ZVArc*>(picked.get());
            if (!arc) {
                step = 1;
                continue;
            }
            ZVLevel* level = doc.GetActiveLevel(true, true);
            int value = 0;
            // A failed query counts as off, and layout mode rules 3D out whatever the setting.
            const bool threeD = doc.Get(0, value, true) == 0 && value == 1 && !doc.InLayoutMode();
            ZVMatrix m;
            if (doc.GetActiveCPlaneMatrix(m) != 0) m = ZVMatrix();
            // Turns the plane about its own z axis, so its local x runs along the measurement; at
            // 90 degrees that is the construction plane's y. The matrix is fetched anew on each
            // pass, so rotations do not add up.
            m.RotateLocal(0.0, 0.0, angle);
            m.Optimize();
            // Carries the measuring direction from the turned plane to the world and on into the
            // arc's frame, where its polar angle places the end locations. With both frames
            // aligned and an axis of 90 degrees, the vector becomes (0, 1, 0) and the polar angle
            // is 90 degrees too. A zero vector falls back to 0.
            ZVCoord along(1, 0, 0);
            m.VectorMultiply(along);
            arc->VectorFromWorld(along);
            const double at = along.MagnitudeSq() > 0 ? ZVMath::atan3(along.y(), along.x()) : 0.0;
            ZVDimAttrib attrib;
            doc.HandleDimAttrib(attrib, nullptr, true, true);
            // Set after HandleDimAttrib has filled the record, so that the command's own form
            // decides the modifier.
            attrib.modifier = kind->diameter ? 1 : 3;
            std::string prefix, suffix;
            (void)doc.Get(36, prefix, true);
            (void)doc.Get(37, suffix, true);
            ZVStore& store = doc.GetGDoc();
            // Opened before the end locations are created, so that they are given up together with
            // an unplaced dimension.
            zv_experiment change(&doc);
            const zv_ptr<ZVArc> arcPtr(arc, kPtrStandard);
            // Start and end share the arc and the angle and differ in the flag, true here and
            // false for the end, recorded as 1 and 0 below. The cast gives both arms of the
            // conditional a common pointer type.
            ZVLocation* start =
                kind->diameter
                    ? static_cast<ZVLocation*>(store.create<ZVDiametralLoc>(arcPtr, true, at, inst, nullptr))
                    : store.create<ZVRadialLoc>(arcPtr, true, at, inst, nullptr);
            ZVLocation* end =
                kind->diameter
                    ? static_cast<ZVLocation*>(store.create<ZVDiametralLoc>(arcPtr, false, at, inst, nullptr))
                    : store.create<ZVRadialLoc>(arcPtr, false, at, inst, nullptr);
            const std::string k = kind->diameter ? "2" : "3";
            // Begins with CLEAR because the block is written on each pass through this step, for
            // example again after backing up from the text. LINDIM later refers to these two
            // names.
            cmd.Write("CLEAR locStart, locEnd\nHLOCATION locStart, locEnd\nLOCATION locStart, " + k +
                      ", , , , hArc, hArci, degAngle, 1\nLOCATION locEnd, " + k +
                      ", , , , hArc, hArci, degAngle, 0\n\n");
            ZVPartView* view = ZVDBController::GetActiveChildView();
            auto* dim =
                store.create<ZVLinearDim>(nullptr, attrib, m, prefix.c_str(), suffix.c_str(), nullptr, start,
                                          end, units, scale, -angle, view ? view->GetDispView() : nullptr,
                                          threeD, static_cast<unsigned char>(kind->diameter ? 1 : 2));
            const zv_ptr<ZVEntity> held(zv_ptr_base(dim, 6));
            // The dimension hangs on the arc's centre, on the construction plane unless in 3D.
            ZVCoord anchor, startPoint;
            ZVCoord endPoint;
            (void)start->GetCoord(startPoint);
            (void)end->GetCoord(endPoint);
            // For a diameter the centre is the midpoint of the ends: (-5, 0) and (5, 0) give (0,
            // 0). For a radius the start location itself is the anchor.
            anchor = kind->diameter ? (startPoint + endPoint) * 0.5 : startPoint;
            // Flattens the anchor in construction plane coordinates: a point 7 above the plane
            // keeps its x and y there and drops to depth 0.
            if (!threeD) {
                doc.WorldToCPlane(anchor);
                anchor.z(0.0);
                doc.CPlaneToWorld(anchor);
            }
            // Just the z of this point is used, as the depth of the drag in 3D; otherwise the drag
            // runs at depth 0.
            ZVCoord depth = startPoint;
            doc.WorldToCPlane(depth);
            ZVDimAnim anim(dim, ZVDimAnim::kRotate);
            anim.SetAxisAngle(angle);
            anim.SetAnchor(anchor, threeD ? depth.z() : 0.0);
            g_ptr<ZVLocation> text;
            const Events r = zv_create::PositionAnswer(
                doc.GetPos(Command::Text(kTextPrompt).c_str(), s_textMethod, text, "locText", &anim));
            // Detached before the answer is examined, because several of the paths below abandon
            // the dimension.
            anim.SetData(nullptr);
            if (r == EvBackup) {
                // Returns to the prompt that gave the angle: the second point, the typed angle, or
                // the pick when the axis is fixed.
                step = kind->axis == 2 ? (twoPoints ? 4 : 2) : 1;
                continue;
            }
            if (ZVCommandChain::Ends(r)) return leave(r);
            // Without a usable position, or with the dimension gone, the loop starts over at the
            // pick, so a free angle is asked again as well.
            if (r > 9 || !text.get() || !held.get()) {
                step = 1;
                continue;
            }
            // Combines the turned plane's orientation with the anchor as origin, on a copy so that
            // m stays as built.
            ZVMatrix placed = m;
            placed.TranslateTo(anchor);
            (void)dim->SetNetMatrix(placed, true);
            (void)dim->SetBaseLoc(text.get());
            // The dimension was created without an owner, so the level takes it; a drawing
            // instance does not own it but tags it.
            if (level) level->add_entity(dim);
            if (inst) inst->Tag(dim);
            change.note_state();
            // Relies on degAngle, which each way of settling the angle has recorded, and on the
            // locations recorded above.
            cmd.Write("LINDIM degAngle, " + std::to_string(kind->type) +
                      ", , locText, , , , locStart, locEnd\n\n");
            cmd.NoteState();
            step = 1;
        }
    });
}
