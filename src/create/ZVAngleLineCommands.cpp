/*
 * Runs an interactive command that draws a copy of a picked line, turned by an angle and starting
 * at a picked position. A command chain steps through angle, line and position; after a position
 * it returns to step 3, so more lines can be placed with the same angle and source. Each accepted
 * position is computed in construction plane coordinates, taken back to world, recorded as macro
 * text if recording is on, and built as a ZVLine. Install and Uninstall register and withdraw the
 * handler for the command id.
 */
#include "create/ZVAngleLineCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/curves/ZVLine.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

int ZVAngleLineCommands::s_angleMethod = 0;
// The next free label number. It outlives a single run, so that blocks recorded later do not
// define the same labels again.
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

// Fills the four %s marks in order, so each GOTO gets the same name as the label that follows it.
// With LineAngle1 and LineAngle2 the marks become 1, 1, 2, 2.
std::string Labelled(const std::string& first, const std::string& second) {
    const std::string labels[] = {first, first, second, second};
    std::string out;
    int next = 0;
    for (const char* c = kLineAngleText; *c; ++c) {
        if (c[0] == '%' && c[1] == 's' && next < 4) {
            out += labels[next++];
            // Steps over the s; the loop's own increment steps past the percent sign.
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

void Dispatch(ZVDBController& controller, unsigned id) {
    if (id == ZVAngleLineCommands::kLineAngle) (void)ZVAngleLineCommands::OnLineAngle(controller, id);
}

}  // namespace

void ZVAngleLineCommands::Install() {
    zv_create::Provide({kLineAngle}, &Dispatch);
}

void ZVAngleLineCommands::Uninstall() {
    zv_create::Withdraw({kLineAngle});
}

bool ZVAngleLineCommands::OnLineAngle(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        // A reference to the static, so the position method left by GetPos carries over to the
        // next run.
        int& method = s_angleMethod;
        ZVDBController::ResetPositionMethod(method);
        double degrees = 30.0;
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
                // The prompt works on a copy, so a cancelled or non-finite entry leaves the last
                // good angle in degrees.
                double a = degrees;
                const std::optional<Events> answer =
                    ValueAnswer(ZVPrompts::GetInput(anglePrompt.c_str(), a, "dAngle", 0x1FFF, nullptr, 1));
                if (!answer || chain.Take(*answer) != 2) continue;
                if (!std::isfinite(a)) {
                    Command::Message(10519, ZVMB::IconError);
                    // Take has already moved the chain on to step 2, so it must be sent back to
                    // ask for the angle again.
                    chain.GoTo(1);
                    continue;
                }
                degrees = a;
                continue;
            }
            if (step == 2) {
                Events result;
                {
                    // The mask lives only for this block, so it is gone before the answer is
                    // handled.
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
            // Set before anything can fail, so each path below asks for another position, except a
            // line without end points, which goes back to step 2.
            chain.GoTo(3);
            const ZVEntity* l = line.get();
            ZVCoord s, e;
            if (!l || l->EndPts(s, e, nullptr) != 0) {
                Command::Message(10432, ZVMB::IconError);
                chain.GoTo(2);
                continue;
            }
            // The swap works on end points fetched afresh for each position, so it does not add
            // up. A parameter of 0.8 swaps them, 0.3 does not.
            if (parameter > 0.5) std::swap(s, e);  // S is the end nearer the pick
            cmd.doc.WorldToCPlane(s);
            cmd.doc.WorldToCPlane(e);
            cmd.doc.WorldToCPlane(q);
            int threeD = 0;
            // If 3D mode is off or cannot be read, all three points are flattened to z 0 in the
            // plane, so the new line has no depth difference.
            if (cmd.doc.Get(0, threeD, true) != 0 || threeD == 0) {
                s.SetValues(s.x(), s.y(), 0);
                e.SetValues(e.x(), e.y(), 0);
                q.SetValues(q.x(), q.y(), 0);
            }
            ZVCoord d = e - s;
            ZVMath::Rotate2DAxis(ZVMath::Normalize(degrees * ZVMath::DegToRad), d);
            // The start a lands on q and b lies d away from it. With q at (5, 5) and a turned d of
            // (0, 10), the line runs from (5, 5) to (5, 15).
            ZVCoord a = s + (q - s), b = s + d + (q - s);
            cmd.doc.CPlaneToWorld(a);
            cmd.doc.CPlaneToWorld(b);
            if (cmd.Recording()) {
                const std::string first = "LineAngle" + std::to_string(s_angleLabel);
                const std::string second = "LineAngle" + std::to_string(s_angleLabel + 1);
                // Each recorded line uses two labels: 1 and 2, then 3 and 4.
                s_angleLabel += 2;
                // The text repeats the calculation from hLine, dAngle and EndPick, the names given
                // to the prompts, so it does not contain a or b.
                cmd.Write(Labelled(first, second));
            }
            // This comes after the end points are final, and changes only the line built here, not
            // the recorded text.
            if (ZVWinApp::IsLineExtendEnabled()) zv_create::ExtendToActiveView(a, b);
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            (void)zv_create::Build<ZVLine>(cmd.doc, *level, a, b);
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
