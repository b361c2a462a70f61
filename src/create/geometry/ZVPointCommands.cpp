/*
 * Creates points through seven interactive commands: at a position, at spline nodes, by dividing a
 * curve, at one or repeated distances along a curve, at an angle on an arc, and midway between two
 * positions. Each command loops over a chain of prompts, computes its coordinates, and hands them
 * to the controller. Only when the controller reports success are the matching macro text written
 * and an undo state noted. The macro texts are templates whose jump labels are numbered from
 * static counters, and they rely on variables named by the prompts. Other static values keep the
 * last accepted inputs between runs.
 */
#include "create/geometry/ZVPointCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/ZVSpline.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

int ZVPointCommands::s_positionMethod = 0;
int ZVPointCommands::s_midpointMethod = 0;
int ZVPointCommands::s_parts = 1;
double ZVPointCommands::s_distance = 0.0;
// Counters for the jump labels in recorded text. The divide and repeat commands share
// s_numberLabel because both use the prefix PointNumber; separate counters would produce the same
// label twice in one recording.
int ZVPointCommands::s_splineLabel = 1;
int ZVPointCommands::s_numberLabel = 1;
int ZVPointCommands::s_arcLengthLabel = 1;

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;
using zv_create::ValueAnswer;

// Reads the node coordinates from the spline's data, where they follow 12 numbers per segment for
// a 3D spline or 8 otherwise. With 5 nodes in 3D the base is 48, so node 2 is read from 54, 55 and
// 56. The loop's test stands at the bottom and is entered first, so the body runs once per node.
constexpr const char* kSplineNodesText =
    "CLEAR xp, yp, zp, nNodes, nCurNode, nBaseIndex, n3DSpline, nCurIndex\n"
    "DOUBLE xp, yp, zp\nINT nNodes, nCurNode, nBaseIndex, n3DSpline, nCurIndex\n"
    "\nnNodes = @intdat[3] + 1\nn3DSpline = @intdat[1]\n\nIF (n3DSpline!=1)\n"
    "    GOTO %s\n\nnBaseIndex = (nNodes - 1) * 12\nGOTO %s\n\n:%s\n"
    "nBaseIndex = (nNodes - 1) * 8\n\n:%s\nnCurNode=0\nGOTO %s\n\n"
    ":%s\nnCurIndex = nBaseIndex + (nCurNode * 3)\nxp = @dbldat[nCurIndex]\n"
    "nCurIndex = nCurIndex + 1\nyp = @dbldat[nCurIndex]\nnCurIndex = nCurIndex + 1\n"
    "zp = @dbldat[nCurIndex]\n\nPOINT xp, yp, zp\n\nnCurNode = nCurNode + 1\n"
    "\n:%s\nIF(nCurNode < nNodes)\n    GOTO %s\n\n";
// Relies on nSegs and Curve, the names given to the two prompts of the divide command. The counter
// runs from 0 to nSegs inclusive, so 4 parts give 5 points. An evaluation error jumps to the last
// label and ends the loop.
constexpr const char* kDivideText =
    "\nCLEAR nSegments, nStartSeg, nEndSeg, nClosed, dStartParam, dEndParam\n"
    "INT nSegments, nStartSeg, nEndSeg, nClosed\nDOUBLE dStartParam, dEndParam\n"
    "\nEntInfo Curve, nSegments, nStartSeg, dStartParam, nEndSeg, dEndParam, nClosed\n"
    "if(@error != 0)\n    exit\n\n// Get the arcs matrix to use for the point\n"
    "CLEAR adMat\nDOUBLE adMat[0]\nARRAY adMat[12]\n  adMat[0] = @matrix[0]\n"
    "  adMat[1] = @matrix[1]\n  adMat[2] = @matrix[2]\n  adMat[3] = @matrix[3]\n"
    "  adMat[4] = @matrix[4]\n  adMat[5] = @matrix[5]\n  adMat[6] = @matrix[6]\n"
    "  adMat[7] = @matrix[7]\n  adMat[8] = @matrix[8]\n  adMat[9] = @matrix[9]\n"
    "  adMat[10] = @matrix[10]\n  adMat[11] = @matrix[11]\nMATRIXA 9, adMat\n"
    "\nCLEAR dParamRange, dParamStep, adPoint\nDOUBLE dParamRange = dEndParam - dStartParam\n"
    "DOUBLE dParamStep = dParamRange / nSegs\nDOUBLE adPoint[0]\nARRAY adPoint[3]\n"
    "\nCLEAR lcv, dCurParam\nINT lcv = 0\nDOUBLE dCurParam = 0.0\n"
    "GOTO %s\n\n:%s\nEvaluateEnt Curve, Curvei, 0, 1, 1, 1, dCurParam, 9, adPoint\n"
    "IF(@error != 0)\n    GOTO %s\nPOINT adPoint[0], adPoint[1], adPoint[2]\n"
    "\nlcv = lcv + 1\n\ndCurParam = dCurParam + dParamStep\n\n:%s\n"
    "IF(lcv <= nSegs)\n    GOTO %s\n\n:%s\n\n";
// Finds the end nearer the pick by comparing parameter distances within the picked segment, then
// walks from there. The distance is made negative when starting from the far end. For a length of
// 10 and a dDist of 4 it places points at 0, 4 and 8. Entity and dDist are the names given to the
// prompts.
constexpr const char* kRepeatText =
    "\n// Get the arcs matrix to use for the point\nCLEAR adMat\nDOUBLE adMat[0]\n"
    "ARRAY adMat[12]\n  adMat[0]  = @matrix[0]\n  adMat[1]  = @matrix[1]\n"
    "  adMat[2]  = @matrix[2]\n  adMat[3]  = @matrix[3]\n  adMat[4]  = @matrix[4]\n"
    "  adMat[5]  = @matrix[5]\n  adMat[6]  = @matrix[6]\n  adMat[7]  = @matrix[7]\n"
    "  adMat[8]  = @matrix[8]\n  adMat[9]  = @matrix[9]\n  adMat[10] = @matrix[10]\n"
    "  adMat[11] = @matrix[11]\nMATRIXA 9, adMat\n\n// Determine which end of the entity to start from\n"
    "CLEAR nSegments, nStartSeg, nEndSeg, nClosed, dStartParam, dEndParam\n"
    "INT nSegments, nStartSeg, nEndSeg, nClosed\nDOUBLE dStartParam, dEndParam\n"
    "\nEntInfo Entity, nSegments, nStartSeg, dStartParam, nEndSeg, dEndParam, nClosed\n"
    "IF(@error != 0)\n    exit\n\n// If not in the first segment, the start parameter is 0\n"
    "IF(Entitys != nStartSeg)\n    dStartParam = 0.0\n\n// If not in the last segment, the end parameter is "
    "1\n"
    "IF(Entitys != nEndSeg)\n    dEndParam = 1.0\n\nCLEAR nStart, dNearParam, dToStart, dToEnd\n"
    "INT nStart\nDOUBLE dNearParam, dToStart, dToEnd\ndToStart = Entityp - dStartParam\n"
    "dToEnd = dEndParam - Entityp\nIF(dToStart < dToEnd)\n    GOTO %s\n"
    "nStart = 0\ndNearParam = dEndParam\nGOTO %s\n\n:%s\nnStart = 1\n"
    "dNearParam = dStartParam\n\n:%s\n\nCLEAR dLength\nDOUBLE dLength\n"
    "ENTLENGTH Entity, dLength\n\nCLEAR d\nDOUBLE d = 0\nGOTO %s\n"
    "\n:%s\nCLEAR dCurDist, adPoint\nDOUBLE dCurDist = -d\nIF(nStart == 1)\n"
    "    dCurDist = d\n\nDOUBLE adPoint[0]\nARRAY adPoint[3]\nALONGENT Entity, ,dCurDist, adPoint\n"
    "IF(@error != 0)\n    GOTO %s\n\nd = d + dDist\n\nPOINT adPoint[0], adPoint[1], adPoint[2], 9\n"
    "\n:%s\nIF(d <= dLength)\n    GOTO %s\n\n:%s\n\n";
// Chooses the end in the same way as the repeat text but places a single point, so it needs only
// three labels: two for choosing the end and one to jump past the point on an error.
constexpr const char* kDistanceText =
    "\n// Get the arcs matrix to use for the point\nCLEAR adMat\nDOUBLE adMat[0]\n"
    "ARRAY adMat[12]\n  adMat[0]  = @matrix[0]\n  adMat[1]  = @matrix[1]\n"
    "  adMat[2]  = @matrix[2]\n  adMat[3]  = @matrix[3]\n  adMat[4]  = @matrix[4]\n"
    "  adMat[5]  = @matrix[5]\n  adMat[6]  = @matrix[6]\n  adMat[7]  = @matrix[7]\n"
    "  adMat[8]  = @matrix[8]\n  adMat[9]  = @matrix[9]\n  adMat[10] = @matrix[10]\n"
    "  adMat[11] = @matrix[11]\nMATRIXA 9, adMat\n\n// Determine which end of the entity to start from\n"
    "CLEAR nSegments, nStartSeg, nEndSeg, nClosed, dStartParam, dEndParam\n"
    "INT nSegments, nStartSeg, nEndSeg, nClosed\nDOUBLE dStartParam, dEndParam\n"
    "\nEntInfo Entity, nSegments, nStartSeg, dStartParam, nEndSeg, dEndParam, nClosed\n"
    "IF(@error != 0)\n    exit\n\n// If not in the first segment, the start parameter is 0\n"
    "IF(Entitys != nStartSeg)\n    dStartParam = 0.0\n\n// If not in the last segment, the end parameter is "
    "1\n"
    "IF(Entitys != nEndSeg)\n    dEndParam = 1.0\n\nCLEAR nStart, dNearParam, dToStart, dToEnd\n"
    "INT nStart\nDOUBLE dNearParam, dToStart, dToEnd\ndToStart = Entityp - dStartParam\n"
    "dToEnd = dEndParam - Entityp\nIF(dToStart < dToEnd)\n    GOTO %s\n"
    "nStart = 0\ndNearParam = dEndParam\nGOTO %s\n\n:%s\nnStart = 1\n"
    "dNearParam = dStartParam\n\n:%s\n\nDOUBLE adPoint[0]\nARRAY adPoint[3]\n"
    "CLEAR dCurDist\nDOUBLE dCurDist = -dDist\nIF(nStart == 1)\n    dCurDist = dDist\n"
    "\nALONGENT Entity, ,dCurDist, adPoint\nIF(@error != 0)\n    GOTO %s\n"
    "\nPOINT adPoint[0], adPoint[1], adPoint[2], 9\n\n:%s\n\n";
// Sets up dRad and matrix 9 for the picked arc. The text written for each angle uses both, so this
// has to be recorded first, once for each arc picked.
constexpr const char* kArcAngleText =
    "\n// get arcs radius\nCLEAR dRad, dX, dY, dZ\nDOUBLE dRad, dX, dY, dZ\n"
    "dRad = @dbldat[0]\n\n// Get the arcs matrix\nCLEAR adMat\nDOUBLE adMat[0]\n"
    "ARRAY adMat[12]\n  adMat[0] = @matrix[0]\n  adMat[1] = @matrix[1]\n"
    "  adMat[2] = @matrix[2]\n  adMat[3] = @matrix[3]\n  adMat[4] = @matrix[4]\n"
    "  adMat[5] = @matrix[5]\n  adMat[6] = @matrix[6]\n  adMat[7] = @matrix[7]\n"
    "  adMat[8] = @matrix[8]\n  adMat[9] = @matrix[9]\n  adMat[10] = @matrix[10]\n"
    "  adMat[11] = @matrix[11]\nMATRIXA 9, adMat\n\n";

// The labels L0, L1 ... of a pass, `count` of them from the counter, put into the text in `order`.
std::string Labelled(const char* text, const char* prefix, int& counter, int count,
                     std::initializer_list<int> order) {
    // With the prefix PointNumber, a counter of 3 and a count of 3, the labels are PointNumber3 to
    // PointNumber5 and the counter ends at 6. An order beginning 1, 0 puts PointNumber4 in the
    // first slot and PointNumber3 in the second.
    std::vector<std::string> labels;
    for (int i = 0; i < count; ++i) labels.push_back(prefix + std::to_string(counter + i));
    counter += count;
    std::string out;
    auto next = order.begin();
    for (const char* c = text; *c; ++c) {
        // Each %s takes the next index in order. The list needs one entry per slot, each below
        // count; slots beyond its end would stay in the text as they are, and a larger index would
        // read past the labels.
        if (c[0] == '%' && c[1] == 's' && next != order.end()) {
            out += labels[static_cast<std::size_t>(*next++)];
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

// One function serves all seven ids. A new command needs a case here as well as an entry in the id
// list below; an id without a case does nothing.
void Dispatch(ZVDBController& controller, unsigned id) {
    switch (id) {
        case ZVPointCommands::kPosition:
            (void)ZVPointCommands::OnPointPosition(controller, id);
            break;
        case ZVPointCommands::kSplineNodes:
            (void)ZVPointCommands::OnPointSplineNodes(controller, id);
            break;
        case ZVPointCommands::kDivide:
            (void)ZVPointCommands::OnPointDivide(controller, id);
            break;
        case ZVPointCommands::kRepeatDistance:
            (void)ZVPointCommands::OnPointDistanceRepeat(controller, id);
            break;
        case ZVPointCommands::kDistance:
            (void)ZVPointCommands::OnPointDistance(controller, id);
            break;
        case ZVPointCommands::kArcAngle:
            (void)ZVPointCommands::OnPointArcAngle(controller, id);
            break;
        case ZVPointCommands::kMidpoint:
            (void)ZVPointCommands::OnPointMidpoint(controller, id);
            break;
        default:
            break;
    }
}

// A single list for Install and Uninstall, so the ids provided and the ids withdrawn cannot drift
// apart.
#define ZV_POINT_IDS                                                                              \
    ZVPointCommands::kPosition, ZVPointCommands::kSplineNodes, ZVPointCommands::kDivide,          \
        ZVPointCommands::kRepeatDistance, ZVPointCommands::kDistance, ZVPointCommands::kArcAngle, \
        ZVPointCommands::kMidpoint

// The curve prompt of the commands that measure along a curve: every geometry type but points.
Events PickCurve(Command& cmd, const std::string& prompt, const char* name, zv_ptr<ZVEntity>& curve,
                 ZVDrawInst*& inst, int& segment, double& parameter) {
    // Both values are reset before each pick, so nothing is left from an earlier curve. Which
    // kinds can be picked depends on the mask the calling command has set up. The name becomes the
    // curve's variable in the recorded text.
    segment = 1;
    parameter = 0;
    return cmd.doc.GetOneEntity(prompt.c_str(), curve, inst, 2, &segment, &parameter, nullptr, nullptr, name);
}

}  // namespace

void ZVPointCommands::Install() {
    zv_create::Provide({ZV_POINT_IDS}, &Dispatch);
}

void ZVPointCommands::Uninstall() {
    zv_create::Withdraw({ZV_POINT_IDS});
}

// The simplest of the commands: each accepted position becomes a point at once, and the prompt
// returns until the user ends the command.
bool ZVPointCommands::OnPointPosition(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_positionMethod;
        zv_create::ResetPositionMethod(method);
        const std::string prompt = Command::Text(kPositionPrompt);
        ZVCommandChain chain;
        while (chain.Running()) {
            ZVCoord p;
            // The name p is what gives the recorded position the variables xp, yp and zp used by
            // the text below.
            if (chain.Take(PositionAnswer(cmd.doc.GetPos(prompt.c_str(), method, p, "p"))) != 2) continue;
            // Returns to the prompt before the point is added, so a refused point is simply asked
            // again, with nothing recorded and no undo state.
            chain.GoTo(1);
            if (cmd.controller.AddPoint(p) != 0) continue;
            cmd.Write("POINT xp, yp, zp\n\n");
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Turns the nodes of a picked spline into points, added as one group with one undo state. Each
// pick is complete in itself, so the chain goes back to step 1 every time.
bool ZVPointCommands::OnPointSplineNodes(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        ZVSystemMask splines;
        (void)splines.AddEntity(ZVMask_Spline);
        (void)splines.AddEntity(ZVMask_NURBS);
        const std::string prompt = ZVWinApp::FormatString(kSplineFormat, {ZVWinApp::LoadString(kSplineName)});
        ZVCommandChain chain;
        while (chain.Running()) {
            zv_ptr<ZVEntity> picked;
            ZVDrawInst* inst = nullptr;
            const std::optional<Events> answer = ValueAnswer(cmd.doc.GetOneEntity(
                prompt.c_str(), picked, inst, 2, nullptr, nullptr, nullptr, nullptr, "Spline"));
            // An empty answer never reaches the chain: the prompt is shown again on the same step.
            // The other commands here treat ValueAnswer in the same way.
            if (!answer || chain.Take(*answer) != 2) continue;
            chain.GoTo(1);
            g_array<ZVCoord> nodes;
            if (const auto* nurbs = dynamic_cast<const ZVNURBSpline*>(picked.get())) {
                nurbs->GetNodes(nodes);
            } else if (const auto* spline = dynamic_cast<const ZVSpline*>(picked.get())) {
                // The tangents are needed only to make the call; the points come from the nodes
                // alone.
                ZVCoord startTangent, endTangent;
                spline->GetNodes(nodes, startTangent, endTangent);
                ZVMatrix net;
                spline->GetNetMatrix(net);
                // These nodes are in the spline's own frame and are moved by its net matrix. Nodes
                // of a NURBS spline are used as GetNodes returns them.
                for (ZVCoord& n : nodes) net.Multiply(n);
            } else {
                Command::Message(kWrongKind, ZVMB::IconError);
                continue;
            }
            if (cmd.controller.AddPoints(nodes) != 0) continue;
            // Labels are numbered only while recording, so the counter does not advance for text
            // that nobody keeps.
            if (cmd.Recording())
                cmd.Write(
                    Labelled(kSplineNodesText, "PointOnSpline", s_splineLabel, 4, {0, 1, 0, 1, 2, 3, 2, 3}));
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Asks for a number of parts once and then for curve after curve. Backing up from the curve prompt
// leads to the number again.
bool ZVPointCommands::OnPointDivide(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        ZVSystemMask curves;
        (void)curves.AddGeometry();
        (void)curves.RemoveEntity(ZVMask_Point);
        const std::string partsPrompt = Command::Text(kPartsPrompt),
                          curvePrompt = Command::Text(kCurvePrompt);
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                // Works on a copy, so a refused number does not replace the last good one offered
                // at the next prompt.
                int n = s_parts;
                const std::optional<Events> answer =
                    ValueAnswer(ZVPrompts::GetInput(partsPrompt.c_str(), n, "nSegs", 0x1FFF, nullptr, 1));
                if (!answer || chain.Take(*answer) != 2) continue;
                if (n < 1) {
                    Command::Message(kTooFewParts, ZVMB::IconError);
                    // The accepted answer has already moved the chain to step 2, so it must be
                    // sent back for the number to be asked again.
                    chain.GoTo(1);
                    continue;
                }
                s_parts = n;
                continue;
            }
            zv_ptr<ZVEntity> curve;
            ZVDrawInst* inst = nullptr;
            int segment = 1;
            double parameter = 0;
            const std::optional<Events> answer =
                ValueAnswer(PickCurve(cmd, curvePrompt, "Curve", curve, inst, segment, parameter));
            if (!answer || chain.Take(*answer) != 3) continue;
            // Stays on the curve prompt whatever happens to this pick, so the same number of parts
            // serves the next curve.
            chain.GoTo(2);
            const ZVEntity* c = curve.get();
            if (!c) continue;
            ZVMatrix world;
            (void)ZVMathEntity::BuildWorldMatrix(curve, inst, world);
            const int n = s_parts;
            std::vector<ZVCoord> points;
            // A conic is divided by arc length, not by parameter. The ends come first in the list,
            // then the inner points: for a length of 10 and 4 parts these lie at 2.5, 5 and 7.5.
            // With 1 part the loop does not run and only the ends remain.
            if (dynamic_cast<const ZVConic*>(c)) {
                const double length = c->Length();
                ZVCoord s, e;
                if (c->EndPts(s, e, &world) == 0) {
                    points = {s, e};
                    for (int k = 1; k < n; ++k) {
                        ZVCoord p;
                        int seg = 0;
                        double t = 0;
                        // An inner point that cannot be found is left out and the others are kept.
                        if (c->Along(length * k / n, p, seg, t, false, &world, length) == 0)
                            points.push_back(p);
                    }
                }
            } else if (c->SegmentCount() <= 1) {
                (void)c->SegmentCurve(n, points, nullptr, &world);
            }
            if (cmd.controller.AddPoints(points) != 0) continue;
            if (cmd.Recording())
                cmd.Write(Labelled(kDivideText, "PointNumber", s_numberLabel, 3, {1, 0, 2, 1, 0, 2}));
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Places points at every multiple of a distance, beginning with the end of the curve nearer the
// pick. The distance stays in force for further curves until the user backs up to change it.
bool ZVPointCommands::OnPointDistanceRepeat(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        ZVSystemMask curves;
        (void)curves.AddGeometry();
        (void)curves.RemoveEntity(ZVMask_Point);
        double distance = 1.0;
        const ZVDefaultDouble remembered("PointAtDist", distance);
        // Tested after the default object is bound, since a stored value may be unusable. The
        // distance is a divisor below and must not be zero or close to it.
        if (!std::isfinite(distance) || distance < zv_create::kMinLength) distance = 1.0;
        const std::string distancePrompt = Command::Text(kRepeatPrompt),
                          curvePrompt = Command::Text(kCurvePrompt);
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                double d = distance;
                const std::optional<Events> answer =
                    ValueAnswer(ZVPrompts::GetInput(distancePrompt.c_str(), d, "dDist", 0x1FFF, nullptr, 1));
                if (!answer || chain.Take(*answer) != 2) continue;
                // The negated comparison refuses NaN too, which a plain test for a smaller value
                // would let through. Infinity passes it and is caught by the second test.
                if (!(d >= zv_create::kMinLength) || !std::isfinite(d)) {
                    Command::Message(kBadDistance, ZVMB::IconError);
                    chain.GoTo(1);
                    continue;
                }
                distance = d;
                continue;
            }
            zv_ptr<ZVEntity> curve;
            ZVDrawInst* inst = nullptr;
            int segment = 1;
            double parameter = 0;
            const std::optional<Events> answer =
                ValueAnswer(PickCurve(cmd, curvePrompt, "Entity", curve, inst, segment, parameter));
            if (!answer || chain.Take(*answer) != 3) continue;
            chain.GoTo(2);
            const ZVEntity* c = curve.get();
            if (!c) continue;
            bool fromStart = true;
            if (c->GetMaskType() == ZVMask_Polyline && c->SegmentCount() > 1) {
                // A polyline of several segments is split by segment number. With 6 segments, 1 to
                // 3 start from the beginning and 4 to 6 from the end; with 5, integer division
                // gives 2, so the middle segment 3 counts towards the end.
                fromStart = segment <= c->SegmentCount() / 2;
            } else {
                double end = 0;
                ZVMathEntity::NearestEndPoint(c, inst, segment, parameter, end, fromStart);
            }
            ZVMatrix world;
            (void)ZVMathEntity::BuildWorldMatrix(curve, inst, world);
            ZVCoord s, e;
            if (c->EndPts(s, e, &world) != 0) continue;
            // The starting end is a point of its own, so the loop below begins at one distance,
            // not at zero.
            std::vector<ZVCoord> points{fromStart ? s : e};
            const double length = c->Length();
            // Counted in 64 bits and bounded, so that a tiny distance on a long curve cannot run away.
            const long long count = static_cast<long long>(std::floor(length / distance + 1e-9));
            // Tested before the loop, so an excessive count costs neither time nor memory. The
            // chain already stands on the curve prompt, and backing up from there allows a larger
            // distance.
            if (count > 1000000) {
                Command::Message(kBadDistance, ZVMB::IconError);
                continue;
            }
            for (long long k = 1; k <= count; ++k) {
                // Multiplied anew for each point, so rounding errors do not add up along the
                // curve.
                const double along = distance * static_cast<double>(k);
                ZVCoord p;
                int seg = 0;
                double t = 0;
                // A negative distance is measured back from the end. For a length of 10 and a
                // distance of 4 picked near the end, the values are -4 and -8.
                if (c->Along(fromStart ? along : -along, p, seg, t, false, &world, length) == 0)
                    points.push_back(p);
            }
            if (cmd.controller.AddPoints(points) != 0) continue;
            if (cmd.Recording())
                cmd.Write(
                    Labelled(kRepeatText, "PointNumber", s_numberLabel, 5, {0, 1, 0, 1, 3, 2, 4, 3, 2, 4}));
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Places one point at a distance from the end nearer the pick. The distance is remembered in
// s_distance between runs, and one entry serves any number of curves.
bool ZVPointCommands::OnPointDistance(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        ZVSystemMask curves;
        (void)curves.AddGeometry();
        (void)curves.RemoveEntity(ZVMask_Point);
        const std::string distancePrompt = Command::Text(kDistancePrompt),
                          curvePrompt = Command::Text(kCurvePrompt);
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                double d = s_distance;
                const std::optional<Events> answer =
                    ValueAnswer(ZVPrompts::GetInput(distancePrompt.c_str(), d, "dDist", 0x1FFF, nullptr, 1));
                if (!answer || chain.Take(*answer) != 2) continue;
                // Zero is accepted here, unlike in the repeating command, because nothing is
                // divided by it; it gives the end of the curve. NaN fails the comparison and is
                // refused.
                if (!(d >= 0) || !std::isfinite(d)) {
                    Command::Message(kBadDistance, ZVMB::IconError);
                    chain.GoTo(1);
                    continue;
                }
                s_distance = d;
                continue;
            }
            zv_ptr<ZVEntity> curve;
            ZVDrawInst* inst = nullptr;
            int segment = 1;
            double parameter = 0;
            const std::optional<Events> answer =
                ValueAnswer(PickCurve(cmd, curvePrompt, "Entity", curve, inst, segment, parameter));
            if (!answer || chain.Take(*answer) != 3) continue;
            chain.GoTo(2);
            const ZVEntity* c = curve.get();
            if (!c) continue;
            double end = 0;
            bool fromStart = true;
            ZVMathEntity::NearestEndPoint(c, inst, segment, parameter, end, fromStart);
            ZVMatrix world;
            (void)ZVMathEntity::BuildWorldMatrix(curve, inst, world);
            ZVCoord p;
            int seg = 0;
            double t = 0;
            // The sign tells Along which end to measure from, and zero has no usable sign. A zero
            // distance from the far end therefore takes the other branch, which reads the end
            // point directly.
            if (fromStart || s_distance > 0) {
                if (c->Along(fromStart ? s_distance : -s_distance, p, seg, t, false, &world, 0) != 0)
                    continue;
            } else {
                ZVCoord s;
                if (c->EndPts(s, p, &world) != 0) continue;  // no distance back from the end: the end itself
            }
            if (cmd.controller.AddPoint(p) != 0) continue;
            if (cmd.Recording())
                cmd.Write(Labelled(kDistanceText, "PointArcLength", s_arcLengthLabel, 3, {0, 1, 0, 1, 2, 2}));
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Places points on the circle of one arc, asking for angle after angle until the user backs up to
// pick another arc.
bool ZVPointCommands::OnPointArcAngle(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        ZVSystemMask arcs;
        (void)arcs.AddEntity(ZVMask_Arc);
        const std::string arcPrompt = Command::Text(kArcPrompt), anglePrompt = Command::Text(kAnglePrompt);
        // Declared outside the loop, because the arc and its instance from step 1 are still needed
        // for every later angle.
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                const std::optional<Events> answer = ValueAnswer(cmd.doc.GetOneEntity(
                    arcPrompt.c_str(), picked, inst, 2, nullptr, nullptr, nullptr, nullptr, "hArc"));
                if (!answer || chain.Take(*answer) != 2) continue;
                // Recorded at the pick and not with each point, since all angles on this arc share
                // its radius and matrix.
                cmd.Write(kArcAngleText);
                continue;
            }
            double degrees = 0.0;
            const std::optional<Events> answer =
                ValueAnswer(ZVPrompts::GetInput(anglePrompt.c_str(), degrees, "dAngle", 0x1FFF, nullptr, 1));
            if (!answer || chain.Take(*answer) != 3) continue;
            // Back to the angle prompt for the same arc, also when the angle or the point is
            // refused.
            chain.GoTo(2);
            const auto* arc = dynamic_cast<const ZVArc*>(picked.get());
            if (!arc || !std::isfinite(degrees)) {
                Command::Message(kWrongKind, ZVMB::IconError);
                continue;
            }
            ZVMatrix world;
            (void)ZVMathEntity::BuildWorldMatrix(picked, inst, world);
            // On the arc's circle in its own plane, also outside its sweep.
            const double angle = ZVMath::Normalize(degrees * ZVMath::DegToRad);
            ZVMatrix m;
            arc->GetNetMatrix(m);
            // The arc's own matrix comes first and the world matrix is applied to it, so one
            // multiplication takes the point from the arc's plane to its place in the world.
            m *= world;
            // In the arc's plane with its centre at the origin: a radius of 2 and an angle of 90
            // degrees give (0, 2, 0), apart from rounding.
            ZVCoord p(arc->GetRadius() * std::cos(angle), arc->GetRadius() * std::sin(angle), 0);
            m.Multiply(p);
            if (cmd.controller.AddPoint(p) != 0) continue;
            cmd.Write(
                "// Get the coordinate at the angle in the arcs matrix\ndX = dRad * cos(dAngle)\n"
                "dY = dRad * sin(dAngle)\ndZ = 0\n\nPOINT dX, dY, dZ, 9\n");
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Asks for two positions and adds the point halfway between them. Both prompts share one
// remembered position method.
bool ZVPointCommands::OnPointMidpoint(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_midpointMethod;
        zv_create::ResetPositionMethod(method);
        const std::string first = Command::Text(kFirstPrompt), second = Command::Text(kSecondPrompt);
        // Kept outside the loop so that the first position is still there when the second step
        // runs, or runs again.
        ZVCoord p1, p2;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                (void)chain.Take(PositionAnswer(cmd.doc.GetPos(first.c_str(), method, p1, "1")));
                continue;
            }
            if (chain.Take(PositionAnswer(cmd.doc.GetPos(second.c_str(), method, p2, "2"))) != 3) continue;
            // The average of each coordinate: (0, 0, 0) and (4, 2, 6) give (2, 1, 3). The recorded
            // text computes the same from x1 to z2, the variables named by the two prompts.
            const ZVCoord mid((p1.x() + p2.x()) * 0.5, (p1.y() + p2.y()) * 0.5, (p1.z() + p2.z()) * 0.5);
            if (cmd.controller.AddPoint(mid) != 0) {
                // If the point is refused, the first position is kept and only the second is asked
                // again.
                chain.GoTo(2);
                continue;
            }
            cmd.Write(
                "CLEAR xC, yC, zC\nDOUBLE xC = (x1 + x2) * 0.5\nDOUBLE yC = (y1 + y2) * 0.5\n"
                "DOUBLE zC = (z1 + z2) * 0.5\nPOINT xC, yC, zC\n\n");
            cmd.NoteState();
            chain.GoTo(1);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
