/*
 * Turns seven command ids into interactive loops that ask for positions, lines or a distance,
 * build ZVLine entities and write macro text that repeats the construction. Dispatch picks the
 * handler; each handler runs inside zv_create::Run and keeps its place in a ZVCommandChain, where
 * an answer moves the step on or back and GoTo sets the step that follows a finished or refused
 * line. Geometry is worked out in world coordinates, with the active construction plane's matrix
 * applied where a direction or a flattening depends on it. A pass ends in a fixed order: fetch the
 * level, build, write the text, note the undo state.
 */
#include "create/geometry/ZVLineCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVPartViewCore.h"
#include "app/commands/ZVMask.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/construct/ZVMathEntity.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/curves/ZVLine.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <optional>
#include <string>
#include <vector>

// Shared by all parts, since they are static; each handler passes its own value through
// ResetPositionMethod before the first prompt and hands it to GetPos after that.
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

// The registered callback has no result, so the handlers' bool is dropped here. The id still goes
// along, because the commands that share a handler are told apart only by it.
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

// The one list behind Install and Uninstall, so both cover the same ids. An id added here also
// needs a case in Dispatch, whose default does nothing.
#define ZV_LINE_IDS                                                                                     \
    ZVLineCommands::kTwoPoints, ZVLineCommands::kConnected, ZVLineCommands::kHorizontal,                \
        ZVLineCommands::kVertical, ZVLineCommands::kHorizontalVertical, ZVLineCommands::kParallelPoint, \
        ZVLineCommands::kParallelDistance

}  // namespace

void ZVLineCommands::Install() {
    zv_create::Provide({ZV_LINE_IDS}, &Dispatch);
}

void ZVLineCommands::Uninstall() {
    zv_create::Withdraw({ZV_LINE_IDS});
}

// Step 1 asks the first position and step 2 the second. askFirst separates the two commands: it
// stays true for kTwoPoints, so each line asks for both ends, and turns false for kConnected once
// a first position is taken, so the last end serves as the next start. Picks A, B and C in
// connected mode give the lines AB and BC.
bool ZVLineCommands::OnLineTwoPoints(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_twoPointsMethod;
        zv_create::ResetPositionMethod(method);
        const std::string first = Command::Text(kFirstPrompt), second = Command::Text(kSecondPrompt);
        const bool chained = cmd.id == kConnected;
        ZVCoord p1, p2;
        bool askFirst = true;
        ZVCommandChain chain;
        // The first position's marker, shown while the second is asked: one segment for the whole
        // chain, moved from line to line.
        ZVTempMarker marker(&cmd.doc, kMarker);
        std::vector<ZVCoord> band(1);  // the rubber band's anchor: the first position
        while (chain.Running()) {
            if (chain.Step() == 1) {
                // In a running chain p1 already holds the last end, so step 1 is passed without a
                // prompt.
                if (!askFirst) {
                    chain.Next();
                    continue;
                }
                marker.Hide();
                // Take returns the step reached, and 2 means that the position was accepted. After
                // any other answer askFirst stays true.
                if (chain.Take(PositionAnswer(cmd.doc.GetPos(first.c_str(), method, p1, "1"))) == 2 &&
                    chained)
                    askFirst = false;
                continue;
            }
            marker.MoveTo(p1);
            band[0] = p1;
            const Events result =
                PositionAnswer(cmd.doc.GetPos(second.c_str(), method, p2, "2", nullptr, kRubberLine, &band));
            const int step = chain.Take(result);
            if (step == 1) askFirst = true;  // backed up: a new first position, a new chain
            if (step != 3) continue;
            // Set before the checks below, so a line that is too short or has no level asks for
            // the second position again and keeps the first.
            chain.GoTo(2);

            // askFirst is still true here only for kTwoPoints. Connected lines are not extended,
            // as a stretched line would no longer end at the position where the next one starts.
            const bool extend = askFirst && ZVWinApp::IsLineExtendEnabled();
            ZVCoord a = p1, b = p2;
            if (extend) zv_create::ExtendToActiveView(a, b);
            // Measured after any extension, on the ends that would be built. The marker is hidden
            // for the message and comes back through MoveTo when the second position is asked
            // again.
            if ((b - a).Magnitude() < zv_create::kMinLength) {
                marker.Hide();
                Command::Message(kTooShort, ZVMB::IconError);
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            (void)zv_create::Build<ZVLine>(cmd.doc, *level, a, b);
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
            // The recorded text needs the same hand-over as p1 = p2, because the next pass asks
            // only for a second position and the next LINE still reads x1, y1 and z1.
            if (!askFirst) {
                p1 = p2;
                cmd.Write("x1 = x2\ny1 = y2\nz1 = z2\n\n");
            }
            chain.GoTo(1);
        }
        marker.Hide();
        chain.Leave(cmd.frame, cmd.id);
    });
}

bool ZVLineCommands::OnLineHorzVert(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_horzVertMethod;
        zv_create::ResetPositionMethod(method);
        const std::string prompt = Command::Text(kThroughPrompt);
        // Each flag rules out only the opposite command, so kHorizontalVertical leaves both true
        // and builds two lines from one position.
        const bool horizontal = cmd.id != kVertical, vertical = cmd.id != kHorizontal;
        ZVCoord p;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Take(PositionAnswer(cmd.doc.GetPos(prompt.c_str(), method, p, "pt"))) != 2) continue;
            // From here on each way out of the pass, refused or built, leads to a fresh position.
            chain.GoTo(1);
            HPoint picked;
            // The border to extend to belongs to the view of the last pick, so without a part view
            // there is nothing to measure the line against.
            auto* view = dynamic_cast<ZVPartViewCore*>(cmd.frame.GetLastPick(picked));
            if (!view) {
                Command::Message(kNoView, ZVMB::IconError);
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            // The lines run along the construction plane's axes through the position.
            ZVMatrix plane;
            if (cmd.doc.GetActiveCPlaneMatrix(plane) != 0) plane = ZVMatrix();
            // The position goes into plane coordinates, gets a unit step along the plane's X or Y,
            // and all three points return to world. With a plane turned 90 degrees
            // counterclockwise about Z through the origin, the world position (5, 2, 0) becomes
            // (2, -5, 0); h is then (3, -5, 0) and returns as (5, 3, 0), so the horizontal line
            // runs along world Y.
            ZVCoord r = p;
            plane.Divide(r);
            ZVCoord h = r + ZVCoord(1, 0, 0), v = r + ZVCoord(0, 1, 0);
            plane.Multiply(r);
            plane.Multiply(h);
            plane.Multiply(v);
            // The recorded text turns the offsets into the plane as the command does.
            const auto text = [](const char* end, const char* axis) {
                // The end point's name is a parameter, so the two texts written for one position
                // use separate variables, adPointH and adPointV.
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
                // Works on copies, because ExtendToBorder moves the ends and r is needed again for
                // the vertical line.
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
            // Noted once after both lines, so an undo takes the pair back together.
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

namespace {

// The text of 40995, written whole after every line.
constexpr const char* kParallelPointText =
    "CLEAR matProj, matWorld, Start, End\nINT matProj, matWorld\nDOUBLE Start[0], End[0]\nARRAY Start[3]\n"
    "ARRAY End[3]\nGETPROJECTIONMATRIX matProj\nBUILDWORLDMATRIX hLine, hLinei, matWorld\n"
    "ENDPOINTS hLine, hLinei, Start, End\nPROJECT Start, matProj\nPROJECT End, matProj\n\n"
    "CLEAR Point, NearPoint, dDist\nDOUBLE Point[0], NearPoint[0], dDist\nARRAY Point[3] = { x1, y1, z1 }\n"
    "ARRAY NearPoint[3]\nNEARPOINT hLine, hLinei, Point, 0, NearPoint, , , dDist, 1, 1, matProj, matWorld\n\n"
    "Point[0] = Point[0] - NearPoint[0]\nPoint[1] = Point[1] - NearPoint[1]\nPoint[2] = Point[2] - "
    "NearPoint[2]\n"
    "Start[0] = Start[0] + Point[0]\nStart[1] = Start[1] + Point[1]\nStart[2] = Start[2] + Point[2]\n"
    "End[0] = End[0] + Point[0]\nEnd[1] = End[1] + Point[1]\nEnd[2] = End[2] + Point[2]\n"
    "CLEAR dExtend\nDOUBLE dExtend = 0.0\nGET LIMIT, dExtend\nif(dExtend != 0)\n    EXTENDLINE Start, End\n"
    "LINE Start[0], Start[1], Start[2], End[0], End[1], End[2]\n\n"
    "CLEAR hLine, hLinei, hLines, hLinep, x1, y1, z1\n"
    "CLEAR matProj, matWorld, Start, End, Point, NearPoint, dDist, dExtend\n";

// The text of 41000: the label twice, then the side three times.
std::string ParallelDistanceText(const std::string& label, char side) {
    // With side '-' the three factors read (-dDist / dMag), with '+' they read (+dDist / dMag);
    // the sign is carried by the text and dDist is left as entered. The GOTO skips the two PROJECT
    // statements when CONST_3D is 1, the counterpart of the In2D test in the handler. A macro
    // holding several of these blocks needs a different label in each.
    const std::string s(1, side);
    return "CLEAR matWorld, Pick, Start, End\nINT matWorld\nBUILDWORLDMATRIX hLine, hLinei, matWorld\n\n"
           "DOUBLE Pick[0], Start[0], End[0]\nARRAY Pick[3]\nARRAY Start[3]\nARRAY End[3]\n"
           "EVALUATEENT hLine, hLinei, 0, 0, 0, hLines, hLinep, matWorld, Pick\n"
           "ENDPOINTS hLine, hLinei, Start, End\n\n"
           "CLEAR vecZ, vecLine, vecSide\nDOUBLE vecZ[0], vecLine[0], vecSide[0]\n"
           "ARRAY vecZ[3] = { 0.0, 0.0, 1.0 }\nVECTORMULTIPLY 0, vecZ\n"
           "ARRAY vecLine[3] = { End[0] - Start[0], \\\n                     End[1] - Start[1], \\\n"
           "                     End[2] - Start[2] }\nARRAY vecSide[3]\nCROSSPROD vecSide, vecZ, vecLine\n\n"
           "CLEAR dMag\nDOUBLE dMag\n"
           "dMag = sqrt(vecSide[0] * vecSide[0] + vecSide[1] * vecSide[1] + vecSide[2] * vecSide[2])\n\n"
           "CLEAR d3D\nDOUBLE d3D\nGET CONST_3D, d3D\nIF(1 == d3D)\n    GOTO " +
           label + "\nPROJECT Start, 0\nPROJECT End, 0\n\n:" + label + "\nvecSide[0] = vecSide[0] * (" + s +
           "dDist / dMag)\nvecSide[1] = vecSide[1] * (" + s + "dDist / dMag)\nvecSide[2] = vecSide[2] * (" +
           s +
           "dDist / dMag)\n\nStart[0] = Start[0] + vecSide[0]\nStart[1] = Start[1] + vecSide[1]\n"
           "Start[2] = Start[2] + vecSide[2]\nEnd[0]   = End[0]   + vecSide[0]\nEnd[1]   = End[1]   + "
           "vecSide[1]\n"
           "End[2]   = End[2]   + vecSide[2]\nCLEAR dExtend\nDOUBLE dExtend = 0.0\nGET LIMIT, dExtend\n"
           "if(dExtend != 0)\n    EXTENDLINE Start, End\n"
           "LINE Start[0], Start[1], Start[2], End[0], End[1], End[2]\n\n"
           "CLEAR dDist, hLine, hLinei, hLines, hLinep, x1, y1, z1\n"
           "CLEAR matWorld, Pick, Start, End, vecZ, vecLine, vecSide\nCLEAR dMag, d3D, dExtend\n\n";
}

// Whether the part builds in its construction plane (2D construction, document setting 0 = 0).
bool In2D(const ZVPartDoc& doc) {
    int threeD = 0;
    // A setting that can't be read counts as 2D, so the line is then flattened onto the plane.
    if (doc.Get(0, threeD, true) != 0) return true;
    return threeD == 0;
}

// The active construction plane's matrix (world when there is none).
ZVMatrix PlaneMatrix(const ZVPartDoc& doc) {
    ZVMatrix plane;
    // A fresh matrix is returned on failure, so whatever the failed call left in plane is not
    // used.
    if (doc.GetActiveCPlaneMatrix(plane) != 0) return ZVMatrix();
    return plane;
}

// A point laid onto the plane.
void Flatten(const ZVMatrix& plane, ZVCoord& p) {
    // In plane coordinates the height above the plane is z, so clearing it drops the point
    // straight down. With a plane parallel to XY at height 5, (3, 4, 9) becomes (3, 4, 4), then
    // (3, 4, 0), and returns as (3, 4, 5).
    plane.Divide(p);
    p.SetValues(p.x(), p.y(), 0);
    plane.Multiply(p);
}

// A direction laid into the plane.
void FlattenDirection(const ZVMatrix& plane, ZVCoord& d) {
    // The vector forms are used because d is a difference of two points: it must turn with the
    // plane but not be shifted by its origin. For a plane parallel to XY, (1, 2, 7) becomes (1, 2,
    // 0) at any height.
    plane.VectorDivide(d);
    d.SetValues(d.x(), d.y(), 0);
    plane.VectorMultiply(d);
}

// The line or vector prompt: a step mask of lines and vectors for the pick alone.
Events PickLine(Command& cmd, const std::string& prompt, zv_ptr<ZVEntity>& line, ZVDrawInst*& inst,
                int& segment, double& parameter) {
    ZVSystemMask lines;
    (void)lines.AddEntity(ZVMask_Line);
    (void)lines.AddEntity(ZVMask_Vector);
    // hLine is the name that the recorded texts of both parallel commands read. The mask has to be
    // in scope while this call runs.
    return cmd.doc.GetOneEntity(prompt.c_str(), line, inst, 2, &segment, &parameter, nullptr, nullptr,
                                "hLine");
}

}  // namespace

// Step 1 picks the line and step 2 a position. Both ends are moved by the vector from the line's
// nearest point to the position. For the line (0, 0, 0) to (10, 0, 0) and the position (3, 4, 0)
// the nearest point is (3, 0, 0), the shift (0, 4, 0) and the result (0, 4, 0) to (10, 4, 0),
// before any extension.
bool ZVLineCommands::OnLineParallelPoint(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_parallelMethod;
        zv_create::ResetPositionMethod(method);
        const std::string linePrompt = Command::Text(kLinePrompt),
                          pointPrompt = Command::Text(kParallelPrompt);
        zv_ptr<ZVEntity> line;
        ZVDrawInst* inst = nullptr;
        int segment = 0;
        double parameter = 0;
        ZVCoord p;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                const std::optional<Events> answer =
                    zv_create::ValueAnswer(PickLine(cmd, linePrompt, line, inst, segment, parameter));
                // An empty answer leaves the step alone, so the same prompt comes up again.
                if (answer) (void)chain.Take(*answer);
                continue;
            }
            if (chain.Take(PositionAnswer(cmd.doc.GetPos(pointPrompt.c_str(), method, p, "1"))) != 3)
                continue;
            chain.GoTo(2);  // another position for a line parallel to the same one
            // Looked up again for each position, since the command goes on repeating after the
            // pick and the line may be gone by then; in that case a new line is asked for.
            const ZVEntity* l = line.get();
            if (!l) {
                Command::Message(kLineGone, ZVMB::IconError);
                chain.GoTo(1);
                continue;
            }
            ZVMatrix world;
            (void)ZVMathEntity::BuildWorldMatrix(line, inst, world);
            ZVCoord s, e;
            if (l->EndPts(s, e, &world) != 0) continue;
            const bool flat = In2D(cmd.doc);
            const ZVMatrix plane = PlaneMatrix(cmd.doc);
            if (flat) {
                Flatten(plane, s);
                Flatten(plane, e);
            }
            ZVCoord n;
            int seg = 0;
            double t = 0, dist = 0;
            // Zero and 76 both go on with n as the nearest point. Any other code drops this
            // position and asks for another.
            if (const int rc =
                    l->NearPt(p, true, n, seg, t, dist, true, true, flat ? &plane : nullptr, &world);
                rc != 0 && rc != 76)
                continue;
            ZVCoord d = p - n;
            // The ends already lie in the plane, so the shift must have no part along its normal,
            // or the new line would leave the plane.
            if (flat) FlattenDirection(plane, d);
            s += d;
            e += d;
            if (ZVWinApp::IsLineExtendEnabled()) zv_create::ExtendToActiveView(s, e);
            // Flattening can leave nothing of a line that stands upright on the plane: (1, 2, 0)
            // to (1, 2, 8) on world XY has both ends at (1, 2, 0). A length that counts as zero
            // within kMinLength is refused, and the next prompt is for a position, not for a line.
            if (ZVMath::CompareToZero((e - s).Magnitude(), zv_create::kMinLength) == 0) {
                Command::Message(kTooShort, ZVMB::IconError);
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            (void)zv_create::Build<ZVLine>(cmd.doc, *level, s, e);
            cmd.Write(kParallelPointText);
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Step 1 asks the distance, step 2 the line and step 3 the side. Step 2 leaves s, e, k and normal
// for step 3, which is why they are declared outside the loop.
bool ZVLineCommands::OnLineParallelDist(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        double distance = 1.0;
        // Bound to distance and kept in scope for the whole command; 1.0 is the value distance
        // holds beforehand.
        const ZVDefaultDouble remembered("LineAtDistance", distance);
        const std::string distancePrompt = Command::Text(kDistancePrompt),
                          linePrompt = Command::Text(kLinePrompt);
        const std::string sidePrompt = Command::Text(kSidePrompt);
        zv_ptr<ZVEntity> line;
        ZVDrawInst* inst = nullptr;
        int segment = 0;
        double parameter = 0;
        ZVCoord s, e, k, normal;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                const std::optional<Events> answer = zv_create::ValueAnswer(
                    ZVPrompts::GetInput(distancePrompt.c_str(), distance, "dDist", 0x1FFF, nullptr, 1));
                if (answer) (void)chain.Take(*answer);
                continue;
            }
            if (chain.Step() == 2) {
                const std::optional<Events> answer =
                    zv_create::ValueAnswer(PickLine(cmd, linePrompt, line, inst, segment, parameter));
                if (!answer || chain.Take(*answer) != 3) continue;
                const ZVEntity* l = line.get();
                ZVMatrix world;
                (void)ZVMathEntity::BuildWorldMatrix(line, inst, world);
                // k becomes the point of the line at the picked segment and parameter, and the
                // side prompt starts from it.
                if (!l || l->EndPts(s, e, &world) != 0 ||
                    l->Evaluate(false, false, segment, parameter, &world, &k) != 0) {
                    Command::Message(kLineGone, ZVMB::IconError);
                    chain.GoTo(2);
                    continue;
                }
                // The plane's normal crossed with the line gives a direction in the plane at right
                // angles to the line. On the world plane a line from (0, 0, 0) to (4, 0, 0) gives
                // (0, 4, 0), so normal points to the left when looking from start to end.
                ZVCoord z(0, 0, 1);
                const ZVMatrix plane = PlaneMatrix(cmd.doc);
                plane.VectorMultiply(z);
                normal = z.Cross(e - s);
                // A line along the plane's normal has no side within the plane, and the length of
                // its cross product would later be a divisor. Another line is asked for instead.
                if (ZVMath::CompareToZero(normal.Magnitude(), zv_create::kZero) == 0) {
                    Command::Message(kAlongNormal, ZVMB::IconError);
                    chain.GoTo(2);
                }
                continue;
            }
            bool positive = true;
            const std::optional<Events> answer = zv_create::ValueAnswer(
                cmd.doc.SelectSide(sidePrompt.c_str(), k, k + normal, positive, false));
            if (!answer || chain.Take(*answer) != 4) continue;
            // Without a level the side is asked again for the same line.
            chain.GoTo(3);
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            // normal was taken before this flattening and still fits, because the cross product
            // ignores the line's part along the plane's normal. s and e may be overwritten, as
            // step 2 reads them afresh for the next line.
            if (In2D(cmd.doc)) {
                const ZVMatrix plane = PlaneMatrix(cmd.doc);
                Flatten(plane, s);
                Flatten(plane, e);
            }
            // Scales normal to the distance, with the sign of the chosen side. For normal (0, 4,
            // 0) and distance 2 the factor is 0.5 and the offset (0, 2, 0), or (0, -2, 0) on the
            // other side. Step 2 has ruled out a zero magnitude.
            const double factor = (positive ? distance : -distance) / normal.Magnitude();
            const ZVCoord offset(normal.x() * factor, normal.y() * factor, normal.z() * factor);
            ZVCoord a = s + offset, b = e + offset;
            if (ZVWinApp::IsLineExtendEnabled()) zv_create::ExtendToActiveView(a, b);
            (void)zv_create::Build<ZVLine>(cmd.doc, *level, a, b);
            // The counter moves on only while recording, so the first two recorded lines get
            // LineParallelDist1 and LineParallelDist2 however many were built unrecorded.
            if (cmd.Recording()) {
                const std::string label = "LineParallelDist" + std::to_string(s_distanceLabel++);
                cmd.Write(ParallelDistanceText(label, positive ? '+' : '-'));
            }
            cmd.NoteState();
            chain.GoTo(2);  // another line at the same distance
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
