/*
 * Builds lines from picked lines: one at a typed angle to a line or vector, and one that cuts the
 * corner between two lines, with or without trimming them. Both commands run inside zv_create::Run
 * and are driven by a ZVCommandChain, whose Take turns each answer into the next step and whose
 * GoTo sends the user back to a step. Values and picks are held outside the loop, so after a line
 * is built the command goes on with what was already given. Each line is built, written to the
 * macro record in the command's own form and noted as a state.
 */
#include "create/geometry/ZVAngleLineCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVNumText.h"
#include "core/ZVMath.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVLine.h"
#include "entities/drawing/ZVDrawInst.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

int ZVAngleLineCommands::s_angleMethod = 0;
// The number of the next free macro label. It outlives the command, so several recorded lines in
// one session do not define the same label twice.
int ZVAngleLineCommands::s_angleLabel = 1;

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;
using zv_create::ValueAnswer;

// The text of 41005 (labels: first, first, second, second).
constexpr const char* kLineAngleText =
    "CLEAR matWorld, Start, End\nINT matWorld\nBUILDWORLDMATRIX hLine, hLinei, matWorld\n"
    "\nDOUBLE Start[0], End[0]\nARRAY Start[3]\nARRAY End[3]\nENDPOINTS hLine, hLinei, Start, End\n"
    "if(0.5 > hLinep)\n    GOTO %s\n\nCLEAR temp\nDOUBLE temp[0]\n"
    "ARRAY temp[3] = { Start[0], Start[1], Start[2] }\nStart[0] = End[0]\n"
    "Start[1] = End[1]\nStart[2] = End[2]\nEnd[0] = temp[0]\nEnd[1] = temp[1]\n"
    "End[2] = temp[2]\nCLEAR temp\n\n:%s\nWORLDTOCPLANE Start[0], Start[1], Start[2]\n"
    "WORLDTOCPLANE End[0], End[1], End[2]\nCLEAR d3D\nDOUBLE d3D\n"
    "GET CONST_3D, d3D\nIF(1 == d3D)\n    GOTO %s\nCLEAR dDepth\nDOUBLE dDepth\n"
    "GET DEPTH, dDepth\nSET DEPTH, Start[2]\n\n:%s\n\nCLEAR vecLine\n"
    "DOUBLE vecLine[0]\nARRAY vecLine[3] = { End[0] - Start[0],  End[1] - Start[1],  End[2] - Start[2]}\n"
    "ROTATE2DAXIS dAngle, vecLine\nCLEAR newStart, newEnd, vecOffset\n"
    "DOUBLE newStart[0], newEnd[0], vecOffset[0]\nARRAY vecOffset[3] = { xEndPick - Start[0], yEndPick - "
    "Start[1], zEndPick - Start[2] }\n"
    "ARRAY newStart[3] = { Start[0] + vecOffset[0],\\\n                      Start[1] + vecOffset[1],\\\n"
    "                      Start[2] + vecOffset[2] }\nARRAY newEnd[3] = { Start[0] + vecLine[0] + "
    "vecOffset[0],\\\n"
    "                    Start[1] + vecLine[1] + vecOffset[1],\\\n"
    "                    Start[2] + vecLine[2] + vecOffset[2] }\nCPLANETOWORLD newStart\n"
    "CPLANETOWORLD newEnd\nLINE newStart[0], newStart[1], newStart[2],newEnd[0], newEnd[1], newEnd[2], 1\n"
    "\nIF(1 != d3D)\n    SET DEPTH, dDepth\n";

// The four places form two pairs, each a GOTO followed by the label it jumps to, so both places of
// a pair need the same name. The text is copied character by character, and only the first four
// "%s" are replaced.
std::string Labelled(const std::string& first, const std::string& second) {
    const std::string labels[] = {first, first, second, second};
    std::string out;
    int next = 0;
    for (const char* c = kLineAngleText; *c; ++c) {
        if (c[0] == '%' && c[1] == 's' && next < 4) {
            out += labels[next++];
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

// Every id other than kLineAngle goes to the chamfer, which tells its two forms apart by the id.
void Dispatch(ZVDBController& controller, unsigned id) {
    if (id == ZVAngleLineCommands::kLineAngle)
        (void)ZVAngleLineCommands::OnLineAngle(controller, id);
    else
        (void)ZVAngleLineCommands::OnChamfer(controller, id);
}

}  // namespace

void ZVAngleLineCommands::Install() {
    zv_create::Provide({kLineAngle, kChamfer, kChamferNoTrim}, &Dispatch);
}

// The list has to match the one in Install, or a command would stay provided.
void ZVAngleLineCommands::Uninstall() {
    zv_create::Withdraw({kLineAngle, kChamfer, kChamferNoTrim});
}

bool ZVAngleLineCommands::OnLineAngle(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_angleMethod;
        zv_create::ResetPositionMethod(method);
        double degrees = 30.0;
        // May replace the 30 with a remembered value, which is why the test for a finite number
        // comes after it.
        const ZVDefaultDouble remembered("LineAngle", degrees);
        if (!std::isfinite(degrees)) degrees = 30.0;
        const std::string anglePrompt = Command::Text(kAnglePrompt), linePrompt = Command::Text(kLinePrompt);
        const std::string positionPrompt = Command::Text(kPositionPrompt);
        zv_ptr<ZVEntity> line;
        ZVDrawInst* inst = nullptr;
        int segment = 1;
        double parameter = 0;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step == 1) {
                // The prompt works on a copy, so a refused input does not replace the last good
                // angle.
                double a = degrees;
                const std::optional<Events> answer =
                    ValueAnswer(ZVPrompts::GetInput(anglePrompt.c_str(), a, "dAngle", 0x1FFF, nullptr, 1));
                // Take gives the step that comes next; anything but 2 means that the angle was not
                // accepted, and the loop looks at the chain again.
                if (!answer || chain.Take(*answer) != 2) continue;
                if (!std::isfinite(a)) {
                    Command::Message(10519, ZVMB::IconError);
                    chain.GoTo(1);
                    continue;
                }
                degrees = a;
                continue;
            }
            if (step == 2) {
                // The mask covers only this pick, so the position prompt that follows is not
                // limited to lines and vectors.
                Events result;
                {
                    ZVSystemMask lines;
                    (void)lines.AddEntity(ZVMask_Line);
                    (void)lines.AddEntity(ZVMask_Vector);
                    result = cmd.doc.GetOneEntity(linePrompt.c_str(), line, inst, 2, &segment, &parameter,
                                                  nullptr, nullptr, "hLine");
                }
                const std::optional<Events> answer = ValueAnswer(result);
                if (answer) (void)chain.Take(*answer);
                continue;
            }
            ZVCoord q;
            if (chain.Take(PositionAnswer(cmd.doc.GetPos(positionPrompt.c_str(), method, q, "EndPick"))) != 4)
                continue;
            // Set before the work, so a failure below and a finished line both lead to another
            // position for the same line and angle. Only a line that cannot give its ends sends
            // the user back to step 2.
            chain.GoTo(3);
            const ZVEntity* l = line.get();
            ZVCoord s, e;
            if (!l || l->EndPts(s, e, nullptr) != 0) {
                Command::Message(10432, ZVMB::IconError);
                chain.GoTo(2);
                continue;
            }
            if (parameter > 0.5) std::swap(s, e);  // S is the end nearer the pick
            // Angle and offset are worked out in the construction plane, so all three points have
            // to be taken there before they are flattened or turned.
            cmd.doc.WorldToCPlane(s);
            cmd.doc.WorldToCPlane(e);
            cmd.doc.WorldToCPlane(q);
            int threeD = 0;
            // A setting that cannot be read counts as 2D, and the new line then lies at depth 0 of
            // the construction plane.
            if (cmd.doc.Get(0, threeD, true) != 0 || threeD == 0) {
                s.SetValues(s.x(), s.y(), 0);
                e.SetValues(e.x(), e.y(), 0);
                q.SetValues(q.x(), q.y(), 0);
            }
            ZVCoord d = e - s;
            ZVMath::Rotate2DAxis(ZVMath::Normalize(degrees * ZVMath::DegToRad), d);
            // The new line starts at the given position and is as long as the picked one. With s =
            // (0, 0), e = (10, 0), 180 degrees and q = (2, 3), d becomes (-10, 0) and the line
            // runs from (2, 3) to (-8, 3).
            ZVCoord a = s + (q - s), b = s + d + (q - s);
            cmd.doc.CPlaneToWorld(a);
            cmd.doc.CPlaneToWorld(b);
            if (cmd.Recording()) {
                // The first recorded line uses LineAngle1 and LineAngle2, the next one LineAngle3
                // and LineAngle4.
                const std::string first = "LineAngle" + std::to_string(s_angleLabel);
                const std::string second = "LineAngle" + std::to_string(s_angleLabel + 1);
                s_angleLabel += 2;
                cmd.Write(Labelled(first, second));
            }
            // Comes after the record, whose text works out the line from the pick and the angle
            // without this extension.
            if (ZVWinApp::IsLineExtendEnabled()) zv_create::ExtendToActiveView(a, b);
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            (void)zv_create::Build<ZVLine>(cmd.doc, *level, a, b);
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

bool ZVAngleLineCommands::OnChamfer(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        // The only difference between the two ids; the chamfer line is built in the same way for
        // both.
        const bool trim = cmd.id == kChamfer;
        double d1 = 0.5, d2 = 0.5;
        const ZVDefaultDouble keepFirst("ChamferFirst", d1);
        const ZVDefaultDouble keepSecond("ChamferSecond", d2);
        if (!std::isfinite(d1)) d1 = 0.5;
        if (!std::isfinite(d2)) d2 = 0.5;
        // Stays in force for the whole command, because both entity picks want lines only.
        ZVSystemMask lines;
        (void)lines.AddEntity(ZVMask_Line);
        const std::string firstDistance = Command::Text(kFirstDistancePrompt);
        const std::string secondDistance = Command::Text(kSecondDistancePrompt);
        const std::string firstLine = Command::Text(kFirstLinePrompt),
                          secondLine = Command::Text(kSecondLinePrompt);
        zv_ptr<ZVEntity> l1, l2;
        ZVDrawInst *i1 = nullptr, *i2 = nullptr;
        int s1 = 1, s2 = 1;
        double p1 = 0, p2 = 0;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step <= 2) {
                // Steps 1 and 2 share this code, so the step number decides which distance is
                // asked for, checked and stored.
                double& d = step == 1 ? d1 : d2;
                double value = d;
                const std::optional<Events> answer =
                    ValueAnswer(ZVPrompts::GetInput((step == 1 ? firstDistance : secondDistance).c_str(),
                                                    value, nullptr, 0x1FFF, nullptr, 1));
                if (!answer || chain.Take(*answer) != step + 1) continue;
                // Zero is allowed and puts that end of the chamfer on the corner itself.
                if (!std::isfinite(value) || value < 0) {
                    Command::Message(10519, ZVMB::IconError);
                    chain.GoTo(step);
                    continue;
                }
                d = value;
                continue;
            }
            if (step == 3) {
                const std::optional<Events> answer = ValueAnswer(
                    cmd.doc.GetOneEntity(firstLine.c_str(), l1, i1, 22, &s1, &p1, nullptr, nullptr, "Ent1"));
                if (answer) (void)chain.Take(*answer);
                continue;
            }
            Events result;
            {
                // The first line shows and cannot be picked again.
                ZVSelectionSet taken(true, true, 66);
                taken.Select(l1, true);
                result =
                    cmd.doc.GetOneEntity(secondLine.c_str(), l2, i2, 22, &s2, &p2, nullptr, nullptr, "Ent2");
            }
            const std::optional<Events> answer = ValueAnswer(result);
            if (!answer || chain.Take(*answer) != 5) continue;
            // From here on a failure asks for the second line again, unless a later GoTo chooses
            // another step.
            chain.GoTo(4);
            const ZVEntity* a = l1.get();
            const ZVEntity* b = l2.get();
            if (!a || !b) {
                Command::Message(10432, ZVMB::IconError);
                chain.GoTo(3);
                continue;
            }
            // Each line can come from a drawing instance, so its ends are taken to the world by
            // its own matrix before the two are intersected.
            ZVMatrix w1, w2;
            (void)ZVMathEntity::BuildWorldMatrix(l1, i1, w1);
            (void)ZVMathEntity::BuildWorldMatrix(l2, i2, w2);
            ZVCoord a1, a2, b1, b2;
            if (a->EndPts(a1, a2, &w1) != 0 || b->EndPts(b1, b2, &w2) != 0) continue;
            int threeD = 0;
            const bool flat = cmd.doc.Get(0, threeD, true) != 0 || threeD == 0;
            ZVMatrix plane;
            if (cmd.doc.GetActiveCPlaneMatrix(plane) != 0) plane = ZVMatrix();
            ZVCoord x;
            double t1 = 0, t2 = 0;
            // In 2D the plane is passed along for the intersection. t1 and t2 receive the corner's
            // parameter on each line, which the pick parameters are compared with below.
            if (ZVMath::Intersect(a1, a2, b1, b2, x, &t1, &t2, flat ? &plane : nullptr) != 0) {
                Command::Message(kNoIntersection, ZVMB::IconError);
                continue;
            }
            const double len1 = a->Length(), len2 = b->Length();
            // The lengths are divisors below. Written as a negated comparison, the test also
            // rejects a length that is not a number.
            if (!(len1 > zv_create::kMinLength) || !(len2 > zv_create::kMinLength)) continue;
            // The chamfer's ends lie at the distances from the corner, on the picked sides.
            const bool k1 = t1 < p1, k2 = t2 < p2;
            // Turns the distance into a parameter step. On a line of length 10 with distance 0.5,
            // a corner at 0 and a pick at 0.7 give 0.05, while a corner at 1 and a pick at 0.3
            // give 0.95.
            const double u1 = k1 ? t1 + d1 / len1 : t1 - d1 / len1;
            const double u2 = k2 ? t2 + d2 / len2 : t2 - d2 / len2;
            ZVCoord c1, c2;
            if (a->Evaluate(true, true, 1, u1, &w1, &c1) != 0 ||
                b->Evaluate(true, true, 1, u2, &w2, &c2) != 0)
                continue;
            // Both ends are taken into the construction plane, set to depth 0 and brought back, so
            // in 2D the chamfer lies in that plane even if the picked lines do not.
            if (flat) {
                for (ZVCoord* c : {&c1, &c2}) {
                    plane.Divide(*c);
                    c->SetValues(c->x(), c->y(), 0);
                    plane.Multiply(*c);
                }
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            (void)zv_create::Build<ZVLine>(cmd.doc, *level, c1, c2);
            // The chamfer has no statement of its own: the line it built, then each trim.
            cmd.Write("LINE " + zv::FormatShortest(c1.x()) + ", " + zv::FormatShortest(c1.y()) + ", " +
                      zv::FormatShortest(c1.z()) + ", " + zv::FormatShortest(c2.x()) + ", " +
                      zv::FormatShortest(c2.y()) + ", " + zv::FormatShortest(c2.z()) + "\n\n");
            if (trim) {
                struct Cut {
                    zv_ptr<ZVEntity>& e;
                    ZVDrawInst* inst;
                    bool keepAfter;
                    double u;
                    const char* name;
                };
                // The side flags from above go along as keepAfter, so trimming at u keeps the part
                // that was picked and removes the piece at the corner.
                const Cut cuts[] = {{l1, i1, k1, u1, "Ent1"}, {l2, i2, k2, u2, "Ent2"}};
                for (const Cut& c : cuts) {
                    // An entity of a referenced part is built from, never trimmed.
                    if (c.e.GetEntRef()) continue;
                    // A line picked through an instance is trimmed by that instance, any other by
                    // itself. Only a trim that returned 0 is recorded, for example as "TRIMENT
                    // Ent1, Ent1i, 1, 0.05, 1".
                    const int rc =
                        c.inst ? c.inst->Trim(c.e, c.keepAfter, 1, c.u) : c.e->Trim(c.keepAfter, 1, c.u);
                    if (rc == 0)
                        cmd.Write("TRIMENT " + std::string(c.name) + ", " + c.name + "i, 1, " +
                                  zv::FormatShortest(c.u) + ", " + (c.keepAfter ? "1" : "0") + "\n\n");
                }
            }
            // Called once after the line and both trims, so they are noted together.
            cmd.NoteState();
            // Goes on with a new first line and keeps the two distances.
            chain.GoTo(3);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
