/*
 * Draws lines from positions the user picks and records each one as macro text. Install registers
 * the ids with one handler, Dispatch, which passes each id to the method that serves it; the
 * method runs its prompts inside zv_create::Run. A ZVCommandChain holds the current prompt step:
 * an answer moves it forward or back, and the loop sets it again after a line is built or refused.
 * Each round goes from picked positions to ZVLine entities on the active level, then to the
 * recorded text, then to NoteState, which closes the undo step. The position methods are statics
 * and so outlive a single run.
 */
#include "create/ZVLineCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVPartViewCore.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/curves/ZVLine.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>
#include <vector>

int ZVLineCommands::s_twoPointsMethod = 0;
int ZVLineCommands::s_horzVertMethod = 0;
int ZVLineCommands::s_parallelMethod = 0;
int ZVLineCommands::s_distanceLabel = 1;

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;

// The marker of a position already picked.
constexpr int kMarker = 1;
// The rubber band from the first position.
constexpr int kRubberLine = 2;

// The one handler given to Provide for the whole family. Ids that differ only in detail share a
// method, which looks at cmd.id to tell them apart; an id without a case is ignored.
void Dispatch(ZVDBController& controller, unsigned id) {
    switch (id) {
        case ZVLineCommands::kTwoPoints:
        case ZVLineCommands::kConnected:
            (void)ZVLineCommands::OnLineTwoPoints(controller, id);
            break;
        case ZVLineCommands::kHorizontal:
        case ZVLineCommands::kVertical:
        case ZVLineCommands::kHorizontalVertical:
            (void)ZVLineCommands::OnLineHorzVert(controller, id);
            break;
        case ZVLineCommands::kParallelPoint:
            (void)ZVLineCommands::OnLineParallelPoint(controller, id);
            break;
        case ZVLineCommands::kParallelDistance:
            (void)ZVLineCommands::OnLineParallelDist(controller, id);
            break;
        default:
            break;
    }
}

// One list feeds both Provide and Withdraw, so whatever Install registers Uninstall withdraws.
#define ZV_LINE_IDS                                                                      \
    ZVLineCommands::kTwoPoints, ZVLineCommands::kConnected, ZVLineCommands::kHorizontal, \
        ZVLineCommands::kVertical, ZVLineCommands::kHorizontalVertical

}  // namespace

void ZVLineCommands::Install() {
    zv_create::Provide({ZV_LINE_IDS}, &Dispatch);
}

void ZVLineCommands::Uninstall() {
    zv_create::Withdraw({ZV_LINE_IDS});
}

// Step 1 asks for the start, step 2 for the end, and reaching step 3 means both are there to build
// from. For kConnected, askFirst turns false once a start is picked, and each line's end then
// becomes the next line's start.
bool ZVLineCommands::OnLineTwoPoints(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_twoPointsMethod;
        ZVDBController::ResetPositionMethod(method);
        const std::string first = Command::Text(kFirstPrompt), second = Command::Text(kSecondPrompt);
        const bool chained = cmd.id == kConnected;
        ZVCoord p1, p2;
        bool askFirst = true;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                // A connected line already has its start in p1, so step 1 is passed over without a
                // prompt.
                if (!askFirst) {
                    chain.Next();
                    continue;
                }
                // The label "1" goes with x1, y1, z1 in the recorded statements below, and "2"
                // with x2, y2, z2; change a label and its text together.
                if (chain.Take(PositionAnswer(cmd.doc.GetPos(first.c_str(), method, p1, "1"))) == 2 &&
                    chained)
                    askFirst = false;
                continue;
            }
            Events result;
            {
                // The inner block limits the marker's life to the prompt, so it is gone before any
                // message or new line appears.
                const ZVTempMarker marker(&cmd.doc, p1, kMarker);
                const std::vector<ZVCoord> band{p1};
                result = PositionAnswer(
                    cmd.doc.GetPos(second.c_str(), method, p2, "2", nullptr, kRubberLine, &band));
            }
            const int step = chain.Take(result);
            if (step == 1) askFirst = true;  // backed up: a new first position, a new chain
            if (step != 3) continue;
            // Set before the checks so that each `continue` below, for a line too short or no
            // level, asks for the end again and keeps the start.
            chain.GoTo(2);

            // By now askFirst is false for a connected line, so only single lines are extended;
            // stretched ends would no longer meet at the picked positions.
            const bool extend = askFirst && ZVWinApp::IsLineExtendEnabled();
            // Work on copies: extending moves both ends, while p1 and p2 must stay as picked for
            // the chain.
            ZVCoord a = p1, b = p2;
            if (extend) zv_create::ExtendToActiveView(a, b);
            if ((b - a).Magnitude() < zv_create::kMinLength) {
                Command::Message(kTooShort, ZVMB::IconError);
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            (void)zv_create::Build<ZVLine>(cmd.doc, *level, a, b);
            // The recorded text repeats the extension with EXTENDLINE from the picked positions
            // instead of storing the stretched ends.
            if (extend)
                cmd.Write(
                    "CLEAR adPoint1, adPoint2\nDOUBLE adPoint1[0], adPoint2[0]\nARRAY adPoint1[3] = { x1, "
                    "y1, z1 }\n"
                    "ARRAY adPoint2[3] = { x2, y2, z2 }\nEXTENDLINE adPoint1, adPoint2\n"
                    "LINE adPoint1[0], adPoint1[1], adPoint1[2], adPoint2[0], adPoint2[1], adPoint2[2], "
                    "1\n\n");
            else
                cmd.Write("LINE x1, y1, z1, x2, y2, z2, 1\n\n");
            cmd.NoteState();
            // The recording needs the same hand-over as p1 = p2, because no prompt will set x1,
            // y1, z1 for the next line. With ends A, B, C the lines are A-B and B-C.
            if (!askFirst) {
                p1 = p2;
                cmd.Write("x1 = x2\ny1 = y2\nz1 = z2\n\n");
            }
            chain.GoTo(1);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// One prompt per round: the position is turned into plane axes, stretched to the border of the
// view it was picked in, and built as one line or two.
bool ZVLineCommands::OnLineHorzVert(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_horzVertMethod;
        ZVDBController::ResetPositionMethod(method);
        const std::string prompt = Command::Text(kThroughPrompt);
        // Each test excludes only the opposite id, so kHorizontalVertical passes both and draws
        // two lines.
        const bool horizontal = cmd.id != kVertical, vertical = cmd.id != kHorizontal;
        ZVCoord p;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Take(PositionAnswer(cmd.doc.GetPos(prompt.c_str(), method, p, "pt"))) != 2) continue;
            // Back to the prompt at once, so a refused pick and a finished one both lead to asking
            // again.
            chain.GoTo(1);
            HPoint picked;
            auto* view = dynamic_cast<ZVPartViewCore*>(cmd.frame.GetLastPick(picked));
            // The cast gives null both when there is no view and when the view is not a part view,
            // and without a part view there is no border to extend to.
            if (!view) {
                Command::Message(kNoView, ZVMB::IconError);
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            // The lines run along the construction plane's axes through the position.
            ZVMatrix plane;
            if (cmd.doc.GetActiveCPlaneMatrix(plane) != 0) plane = ZVMatrix();
            // Divide takes the position into plane coordinates, where the axes are plain unit
            // steps, and Multiply brings the results back. A position at (3, 4, 0) in the plane
            // gives h = (4, 4, 0) and v = (3, 5, 0) before the way back. The unit length only sets
            // a direction, since ExtendToBorder moves the ends.
            ZVCoord r = p;
            plane.Divide(r);
            ZVCoord h = r + ZVCoord(1, 0, 0), v = r + ZVCoord(0, 1, 0);
            plane.Multiply(r);
            plane.Multiply(h);
            plane.Multiply(v);
            // The recorded text turns the offsets into the plane as the command does.
            const auto text = [](const char* end, const char* axis) {
                const std::string e(end);
                return "CLEAR adPoint, " + e + ", vecAxis\nDOUBLE adPoint[0], " + e +
                       "[0], vecAxis[0]\nARRAY adPoint[3] = { xpt, ypt, zpt }\nARRAY vecAxis[3] = { " + axis +
                       " }\nVECTORMULTIPLY 0, vecAxis\nARRAY " + e +
                       "[3] = { adPoint[0] + vecAxis[0], adPoint[1] + vecAxis[1], adPoint[2] + vecAxis[2] }\n"
                       "EXTENDLINE adPoint, " +
                       e + "\nLINE adPoint[0], adPoint[1], adPoint[2], " + e + "[0], " + e + "[1], " + e +
                       "[2], 1\n";
            };
            if (horizontal) {
                ZVCoord a = r, b = h;
                view->ExtendToBorder(a, b, 0);
                (void)zv_create::Build<ZVLine>(cmd.doc, *level, a, b);
                cmd.Write(text("adPointH", "1.0, 0.0, 0.0"));
            }
            if (vertical) {
                ZVCoord a = r, b = v;
                view->ExtendToBorder(a, b, 0);
                (void)zv_create::Build<ZVLine>(cmd.doc, *level, a, b);
                cmd.Write(text("adPointV", "0.0, 1.0, 0.0"));
            }
            // Noted once after both lines, so a horizontal and vertical pair is undone together.
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

bool ZVLineCommands::OnLineParallelPoint(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) { (void)cmd; });
}

bool ZVLineCommands::OnLineParallelDist(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) { (void)cmd; });
}
