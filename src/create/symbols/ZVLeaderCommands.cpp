/*
 * Draws leader and witness lines and records each as a LEADERWIT statement. One function serves
 * both commands, and the id decides between them when the line is made. The user picks a mode: 1
 * and 2 read points one after another, 3 and 4 derive two points from a reference entity and a
 * position. All four end in the makeLine lambda, which takes world coordinates and converts them
 * to the construction plane itself. Its statement names the doubles xS, yS, xE1, yE1 and so on, so
 * these have to be recorded before it is called.
 */
#include "create/symbols/ZVLeaderCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "create/detail/ZVCreateFrame.h"
#include "core/ZVMath.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/text/ZVLdrWit.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"

#include <algorithm>
#include <string>
#include <vector>

// Holds the last valid mode, 1 to 4, and is offered as the default at the next choice.
int ZVLeaderCommands::s_mode = 1;
int ZVLeaderCommands::s_method = 0;
// Used by the position prompt of modes 3 and 4, so that its method stays apart from the one used
// for the point series.
int ZVLeaderCommands::s_coordMethod = 0;

namespace {

using zv_create::Command;
using LW = ZVLeaderCommands;

// The arrow style a witness line keeps: it shows no arrowhead.
constexpr unsigned char kNoArrowStyle = 255;

// Unlike a command with a single id, the id is passed on here, because it decides between an arrow
// and none.
void Dispatch(ZVDBController& controller, unsigned id) {
    (void)LW::OnLeaderWitness(controller, id);
}

// What a location prompt named `name` adds to the recording: the doubles its point is read into,
// in construction-plane coordinates.
std::string PointLines(const std::string& name) {
    // The name S gives xS, yS, zS and E2 gives xE2, yE2, zE2, the names the array in makeLine is
    // put together from.
    const std::string xyz = "x" + name + ", y" + name + ", z" + name;
    return "CLEAR " + xyz + "\nDOUBLE " + xyz + "\nLOCATIONCOORD " + name + ", " + xyz + "\nWORLDTOCPLANE " +
           xyz + "\n";
}

// What a line of modes 3 and 4 records for its two points: the doubles its LEADERWIT array names,
// given their construction-plane x and y.
std::string AssignedPoints(const ZVPartDoc& doc, const ZVCoord& start, const ZVCoord& end) {
    // WorldToCPlane converts in place, so it works on copies and the caller's points stay in world
    // coordinates.
    ZVCoord s = start, e = end;
    doc.WorldToCPlane(s);
    doc.WorldToCPlane(e);
    return "\nCLEAR xS, yS, xE1, yE1\nDOUBLE xS, yS, xE1, yE1\nxS = " + zv_create::Num(s.x()) +
           "\nyS = " + zv_create::Num(s.y()) + "\nxE1 = " + zv_create::Num(e.x()) +
           "\nyE1 = " + zv_create::Num(e.y()) + "\n";
}

}  // namespace

void ZVLeaderCommands::Install() {
    zv_create::Provide({kLeader, kWitness}, &Dispatch);
}

void ZVLeaderCommands::Uninstall() {
    zv_create::Withdraw({kLeader, kWitness});
}

bool ZVLeaderCommands::OnLeaderWitness(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [id](Command& cmd) {
        zv_create::ResetPositionMethod(s_method);
        zv_create::ResetPositionMethod(s_coordMethod);
        ZVPartDoc& doc = cmd.doc;
        const std::string modePrompt = Command::Text(kModePrompt), modeMenu = Command::Text(kModeMenu),
                          startPrompt = Command::Text(kStartPrompt), nextPrompt = Command::Text(kNextPrompt),
                          referencePrompt = Command::Text(kReferencePrompt),
                          positionPrompt = Command::Text(kPositionPrompt);
        const auto leave = [&](Events r) { ZVCommandChain::Leave(cmd.frame, id, r); };

        // Makes the line through `points` (world coordinates, in the order given) and records it;
        // false when there is no level to put it on.
        const auto makeLine = [&](const std::vector<ZVCoord>& points, ZVDrawInst* inst) {
            // Tested before the line is created, so a false answer leaves no line behind.
            ZVLevel* level = cmd.Level();
            if (!level) return false;
            ZVTextAttrib a;
            doc.HandleTextAttrib(a, nullptr, true);
            ZVMatrix m;
            if (doc.GetActiveCPlaneMatrix(m) != 0) m = ZVMatrix();
            // The line's own points, in reverse order (the arrowhead at the last point given), in the
            // construction plane; with 3D construction on, the plane lies at the last point's depth.
            g_array<ZVCoord> own;
            // For points A, B, C the line's own points become C, B, A and depth is the z of C.
            // Each z is stored as 0, so the line is flat and its depth can come only from the
            // matrix.
            double depth = 0.0;
            for (auto p = points.rbegin(); p != points.rend(); ++p) {
                ZVCoord q = *p;
                doc.WorldToCPlane(q);
                if (p == points.rbegin()) depth = q.z();
                own.push_back(ZVCoord(q.x(), q.y(), 0.0));
            }
            int threeD = 0;
            const bool deep = doc.Get(kConst3DSetting, threeD, true) == 0 && threeD != 0;
            double activeDepth = 0.0;
            // The active depth is read for the recording alone; the matrix moves along its local z
            // by the last point's depth in the plane.
            if (deep) {
                if (doc.Get(kDepthSetting, activeDepth, true) != 0) activeDepth = 0.0;
                m.TranslateLocal(0.0, 0.0, depth);
            }
            // The value -1 stays for a witness line. It selects the branch without an arrow below
            // and is also written as the last value of the statement. A leader takes the active
            // setting, or the text attributes' style when that cannot be read.
            int style = -1;
            if (id == kLeader) {
                int active = 0;
                style = doc.Get(4, active, true) == 0 ? active : a.arrowStyle;
            }
            // Three points give an array of 6 values, xE2, yE2, xE1, yE1, xS, yS: last point
            // first, in the same order as the line's own points.
            std::string array = "\nCLEAR LdrWitPoints\nDOUBLE LdrWitPoints[0]\nARRAY LdrWitPoints[" +
                                std::to_string(2 * points.size()) + "] = {";
            // The count runs down to 1 because S is added after the loop. The index is unsigned,
            // so points must not be empty; the callers pass at least two.
            for (std::size_t i = points.size() - 1; i >= 1; --i)
                array += "xE" + std::to_string(i) + ", yE" + std::to_string(i) + ", ";
            array += "xS, yS}\n";
            zv_experiment change(&doc);
            ZVLdrWit* line = nullptr;
            if (style < 0) {
                a.arrowStyle = kNoArrowStyle;
                line = doc.GetGDoc().create<ZVLdrWit>(nullptr, a, m, nullptr, ZVWitness(own));
            } else {
                a.arrowStyle = static_cast<unsigned char>(style);
                ZVLeader leader(own, ZVArrowhead());
                // The arrowhead is aligned after the leader has received its points and before the
                // line is created from it.
                leader.AlignArrow();
                line = doc.GetGDoc().create<ZVLdrWit>(nullptr, a, m, nullptr, leader, true);
            }
            // The line joins the level in any case; the tag to an instance comes in addition, when
            // one of the picks gave an instance.
            level->add_entity(line);
            if (inst) inst->Tag(line);
            change.note_state();
            std::string text = array + "\nLEADERWIT LdrWitPoints, " + std::to_string(style) + "\n\n";
            // The depth is set around the statement and put back afterwards. With an active depth
            // of 2 and a last point 3 above the plane, the recording sets 5, draws the line and
            // sets 2 again.
            if (deep)
                text = "\nSET DEPTH, " + zv_create::Num(activeDepth + depth) + "\n" + text + "SET DEPTH, " +
                       zv_create::Num(activeDepth) + "\n\n";
            cmd.Write(text);
            cmd.NoteState();
            return true;
        };

        for (;;) {
            // The way the lines are given.
            int mode = s_mode;
            const Events chosen = ZVPrompts::GetInput(modePrompt.c_str(), mode, "nMode", kModeButtons,
                                                      modeMenu.c_str(), s_mode);
            // A back-up at this outermost prompt returns from the command directly; at the prompts
            // further in it goes one step back.
            if (chosen == EvBackup) return;
            if (ZVCommandChain::Ends(chosen)) return leave(chosen);
            // A button gives the mode by its event number, 1 to 4, while event 0 means the value
            // entered in mode counts. Other events ask again.
            if (chosen >= 1 && chosen <= 4)
                mode = chosen;
            else if (chosen != 0)
                continue;
            // An entered value can be out of range; it is turned down before it could become the
            // remembered default.
            if (mode < 1 || mode > 4) continue;
            s_mode = mode;

            if (mode == 3 || mode == 4) {
                // 3: parallel to a reference line or vector through a position; 4: from a position
                // to the nearest point of the reference. After each line the reference is asked again.
                for (;;) {
                    zv_ptr<ZVEntity> reference;
                    ZVDrawInst* inst = nullptr;
                    Events r;
                    {
                        // The mask is confined to this block so that it is gone before the
                        // position is asked for.
                        ZVSystemMask mask;
                        (void)mask.SetEntities({ZVMask_Line, ZVMask_Vector});
                        r = doc.GetOneEntity(referencePrompt.c_str(), reference, inst, 2, nullptr, nullptr,
                                             nullptr, nullptr, "RefLine");
                    }
                    if (r == EvBackup) break;  // the choice again
                    if (ZVCommandChain::Ends(r)) return leave(r);
                    if (r != EvNone || !reference.get()) continue;
                    bool placed = false;
                    // Three things can happen: a continue asks for the position again, a break
                    // goes back to the reference, and a placed line ends the loop, which also
                    // leads to the next reference.
                    while (!placed) {
                        ZVCoord position;
                        r = zv_create::PositionAnswer(
                            doc.GetPos(positionPrompt.c_str(), s_coordMethod, position, "Pos"));
                        if (r == EvBackup) break;  // the reference again
                        if (ZVCommandChain::Ends(r)) return leave(r);
                        const ZVEntity* ref = reference.get();
                        if (!ref) break;  // gone meanwhile: the reference again
                        ZVMatrix world;
                        (void)ZVMathEntity::BuildWorldMatrix(reference, inst, world);
                        std::vector<ZVCoord> points;
                        if (mode == 3) {
                            ZVCoord a, b, offset;
                            if (ref->EndPts(a, b, &world) != 0) break;
                            ZVMath::GetOffsetVector(position, a, b, offset);
                            // Both ends move by the same offset, so the new line keeps the
                            // direction and length of the reference.
                            points = {a + offset, b + offset};
                        } else {
                            ZVCoord nearest;
                            int segment = 1;
                            double t = 0.0, distance = 0.0;
                            if (ref->NearPt(position, true, nearest, segment, t, distance, false, false,
                                            nullptr, &world) != 0)
                                break;
                            points = {position, nearest};
                        }
                        // A line needs some length. In mode 4 a position lying on the reference is
                        // its own nearest point, the length is 0, and another position is asked
                        // for.
                        if ((points[1] - points[0]).Magnitude() < zv_create::kMinLength) continue;
                        // The array in makeLine names xS to yE1. Here no prompt has recorded these
                        // doubles, so they are written with the computed values first.
                        cmd.Write(AssignedPoints(doc, points[0], points[1]));
                        if (!makeLine(points, inst)) break;
                        placed = true;
                    }
                }
                continue;
            }

            // Used by mode 2 only: while it is set, the next line starts at chainEnd without
            // asking for a start point.
            bool chain = false;
            ZVCoord chainEnd;
            for (;;) {
                // The points, in the order given, in world coordinates.
                std::vector<ZVCoord> points;
                ZVDrawInst* inst = nullptr;
                const auto read = [&](const g_ptr<ZVLocation>& loc) {
                    ZVCoord p;
                    (void)loc->GetCoord(p);
                    // Handle2D may adjust the point, so it runs before the value is stored. The
                    // first point that lies in a drawing instance decides the line's instance, and
                    // later ones do not replace it.
                    doc.Handle2D(p, true);
                    if (!inst) inst = loc->GetDrawInst();
                    return p;
                };
                if (chain) {
                    points.push_back(chainEnd);
                    // A line of mode 2 has exactly two points, so the end of the one before was
                    // recorded as E1; the replay takes it over as the new start.
                    cmd.Write("\nxS = xE1\nyS = yE1\n");
                } else {
                    g_ptr<ZVLocation> start;
                    const Events r =
                        zv_create::PositionAnswer(doc.GetPos(startPrompt.c_str(), s_method, start, "S",
                                                             nullptr, 0, nullptr, 0, nullptr, kNextMenu));
                    if (ZVCommandChain::Ends(r)) return leave(r);
                    if (r == EvBackup || r > 9 || !start.get()) break;  // the choice again
                    points.push_back(read(start));
                    cmd.Write(PointLines("S"));
                }
                // 0: the line is complete; 1: the start point again; 2: the choice again.
                int outcome = -1;
                while (outcome < 0) {
                    // With only the start given the next point is E1. After a back-up has removed
                    // E2 the next one is called E2 again, and its new lines replace the values
                    // recorded before.
                    const std::string name = "E" + std::to_string(points.size());
                    // Rebuilt on each turn, so that it holds the last point still kept after a
                    // back-up.
                    const std::vector<ZVCoord> band{points.back()};
                    g_ptr<ZVLocation> next;
                    const Events r = zv_create::PositionAnswer(
                        doc.GetPos(nextPrompt.c_str(), s_method, next, name.c_str(), nullptr, 2, &band, 0,
                                   nullptr, mode == 1 ? kNextMenu : 0));
                    if (mode == 2) chain = r != EvBackup;
                    if (ZVCommandChain::Ends(r)) return leave(r);
                    if (r == EvBackup) {
                        // In mode 1 a back-up takes away the last point as long as more than the
                        // start is left. With the start alone, and at each prompt of mode 2, it
                        // asks for a new start.
                        if (mode == 2 || points.size() == 1) {
                            outcome = 1;
                        } else {
                            points.pop_back();
                        }
                    } else if (mode == 1 && r == 11) {
                        if (points.size() > 1) outcome = 0;  // a line of one point is not made
                    } else if (r > 9 || !next.get()) {
                        outcome = 2;
                    } else {
                        points.push_back(read(next));
                        cmd.Write(PointLines(name));
                        // Mode 2 completes its line with the second point, while mode 1 goes on
                        // until menu item 11.
                        if (mode == 2) outcome = 0;
                    }
                }
                if (outcome == 1) {
                    // Without this the loop would start from the old chainEnd again and never ask
                    // for the start point.
                    chain = false;
                    continue;
                }
                if (outcome == 2) break;

                // Kept in each mode but read only while chain is set, which mode 1 does not do;
                // there the next line begins with the start prompt.
                chainEnd = points.back();
                // With no level to put the line on, the choice of mode comes up again.
                if (!makeLine(points, inst)) break;
            }
        }
    });
}
