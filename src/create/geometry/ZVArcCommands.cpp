/*
 * Builds arcs in a part document from prompted input: offset from a picked arc, concentric through
 * a point, by radius or included angle through two points, and tangent to the end of a curve.
 * Install registers the ids with Dispatch, which calls one handler per id; each handler runs a
 * lambda holding a numbered step loop on a ZVCommandChain. A step asks one question and hands the
 * answer to chain.Take, which gives the step reached; GoTo then picks the question that follows a
 * result or a refusal. Once the last answer is in, the geometry is worked out, an arc is built on
 * the current level, and a macro text that repeats the work is written. Static members carry
 * position methods and a label counter from one run to the next.
 */
#include "create/geometry/ZVArcCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVArc.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVMacroText.h"
#include "services/ZVMessageBoxes.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// Position methods, one per command that asks for points. GetPos gets them by reference, so a
// method picked in one prompt carries over to the next one and to later runs, subject to
// ResetPositionMethod at the start of a run.
int ZVArcCommands::s_concentricMethod = 0;
int ZVArcCommands::s_radiusMethod = 0;
int ZVArcCommands::s_startEndMethod = 0;
int ZVArcCommands::s_tangentMethod = 0;
// Number of the next free macro label. Each recorded pass of the two-point radius command takes
// two, so the first uses ArcRad2Points1 and ArcRad2Points2, the next 3 and 4; setting it back
// would repeat labels within one recording.
int ZVArcCommands::s_radiusLabel = 1;

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;
using zv_create::ValueAnswer;

constexpr int kMarker = 1;

// The recorded texts of the arc commands ("%s" and "%c" filled in order, "%%" a percent sign).
constexpr const char* kR1Text =
    "CLEAR dRadius, dNewRad, dSAng, dEAng,dXCenter, dYCenter, dZCenter\n"
    "DOUBLE dRadius = @dbldat[0]\nDOUBLE dNewRad = dRadius %c dDist\n"
    "DOUBLE dSAng = @dbldat[1]\nDOUBLE dEAng = @dbldat[2]\nDOUBLE dXCenter = @matrix[9]\n"
    "DOUBLE dYCenter = @matrix[10]\nDOUBLE dZCenter = @matrix[11]\n"
    "ARC dXCenter, dYCenter, dZCenter, dNewRad, dSAng, dEAng\n";
// Written as it stands, without Fill. It reads xPoint, yPoint and zPoint, so the name "Point"
// given to GetPos in OnArcConcentricPoint has to stay in step with it.
constexpr const char* kR2Text =
    "CLEAR dNewRad, dSAng, dEAng, dVec, dXCenter, dYCenter, dZCenter\n"
    "DOUBLE dSAng = @dbldat[1]\nDOUBLE dEAng = @dbldat[2]\nDOUBLE dXCenter = @matrix[9]\n"
    "DOUBLE dYCenter = @matrix[10]\nDOUBLE dZCenter = @matrix[11]\n"
    "WORLDTOCPLANE dXCenter, dYCenter, dZCenter\n\nDOUBLE dVec[0]\n"
    "ARRAY dVec[3]\ndVec[0] = xPoint - dXCenter\ndVec[1] = yPoint - dYCenter\n"
    "dVec[2] = zPoint - dZCenter\nDOUBLE dNewRad = sqrt(dVec[0] * dVec[0] + dVec[1] * dVec[1] + dVec[2] * "
    "dVec[2])\n"
    "ARC dXCenter, dYCenter, dZCenter, dNewRad, dSAng, dEAng, 0\n";
// Takes six values in this order: end label, loop label, menu prompt, menu text, loop label, end
// label. The rows of adCenter, adStart and adEnd follow the order of the candidates array in
// OnArcRadiusTwoPoints (first centre start to end, then end to start, then the second centre
// likewise), so replay offers the arcs in the same sequence. The doubled percent sign becomes the
// macro's modulo.
constexpr const char* kR3Text =
    "// Are the points the same?\nCLEAR nSame, ok\nINT nSame = 1\n"
    "if(xEnd != xStart)\n    nSame = 0\nINT ok = yEnd != yStart\nif(nSame && ok)\n"
    "    nSame = 0\n// if the points are the same, skip processing\n"
    "if(1 == nSame)\n    GOTO %s\n\nCLEAR adCenter, Center1, Center2\n"
    "DOUBLE adCenter[0][0]\nDOUBLE Center1[0]\nDOUBLE Center2[0]\n"
    "ARRAY adCenter[4][3]\nARRAY Center1[3]\nARRAY Center2[3]\nArcFrom2PntRad xStart, yStart, zStart, xEnd, "
    "yEnd, zEnd, dRad, Center1, Center2\n"
    "\nadCenter[0][0] = Center1[0]\nadCenter[0][1] = Center1[1]\nadCenter[0][2] = Center1[2]\n"
    "adCenter[1][0] = Center1[0]\nadCenter[1][1] = Center1[1]\nadCenter[1][2] = Center1[2]\n"
    "adCenter[2][0] = Center2[0]\nadCenter[2][1] = Center2[1]\nadCenter[2][2] = Center2[2]\n"
    "adCenter[3][0] = Center2[0]\nadCenter[3][1] = Center2[1]\nadCenter[3][2] = Center2[2]\n"
    "\n// Determine vectors to the centers\nCLEAR aVecs\nDOUBLE aVecs[0][0]\n"
    "ARRAY aVecs[4][3]\naVecs[0][0] = xStart - adCenter[0][0]\naVecs[0][1] = yStart - adCenter[0][1]\n"
    "aVecs[0][2] = zStart - adCenter[0][2]\naVecs[1][0] = xEnd - adCenter[0][0]\n"
    "aVecs[1][1] = yEnd - adCenter[0][1]\naVecs[1][2] = zEnd - adCenter[0][2]\n"
    "aVecs[2][0] = xStart - adCenter[2][0]\naVecs[2][1] = yStart - adCenter[2][1]\n"
    "aVecs[2][2] = zStart - adCenter[2][2]\naVecs[3][0] = xEnd - adCenter[2][0]\n"
    "aVecs[3][1] = yEnd - adCenter[2][1]\naVecs[3][2] = zEnd - adCenter[2][2]\n"
    "\n// Get the start angles\nCLEAR adStart\nDOUBLE adStart[0]\n"
    "ARRAY adStart[4]\nadStart[0] = atan2(aVecs[0][1], aVecs[0][0])\n"
    "adStart[1] = atan2(aVecs[1][1], aVecs[1][0])\nadStart[2] = atan2(aVecs[2][1], aVecs[2][0])\n"
    "adStart[3] = atan2(aVecs[3][1], aVecs[3][0])\n\n// Get the end angles\n"
    "CLEAR adEnd\nDOUBLE adEnd[0]\nARRAY adEnd[4]\nadEnd[0] = atan2(aVecs[1][1], aVecs[1][0])\n"
    "adEnd[1] = atan2(aVecs[0][1], aVecs[0][0])\nadEnd[2] = atan2(aVecs[3][1], aVecs[3][0])\n"
    "adEnd[3] = atan2(aVecs[2][1], aVecs[2][0])\n\nCLEAR i, hArc\n"
    "HENTITY hArc\nINT i = 0\n\n:%s\nARC adCenter[i][0], adCenter[i][1], adCenter[i][2], dRad, adStart[i], "
    "adEnd[i]\n"
    "LASTENT hArc\nNOTESTATE\n\nGETMENU \"%s\", \"%s\", 1\n\nIF(@key == 1)\n"
    "    UNDO\n\ni = (i + 1) %% 4\n\nif(@key == 1)\n    GOTO %s\n:%s\n"
    "\n";
// Same construction as OnArcStartEnd, but with angles in degrees: the end angle is start plus
// included angle, less 360 when it passes a full turn. It depends on the prompt names
// IncludedAngle, Start and End.
constexpr const char* kR4Text =
    "// Depth of arc is first point\nzEnd = zStart\nCLEAR dVector\n"
    "DOUBLE dVector[0]\nARRAY dVector[3]\ndVector[0] = (xEnd - xStart) * 0.5\n"
    "dVector[1] = (yEnd - yStart) * 0.5\ndVector[2] = (zEnd - zStart) * 0.5\n"
    "\nCLEAR dRad\nDOUBLE dRad\ndRad = sqrt(dVector[0] * dVector[0] + dVector[1] * dVector[1] + dVector[2] * "
    "dVector[2])\n"
    "dRad = dRad / sin(IncludedAngle * 0.5)\n\nCLEAR dCenter\nDOUBLE dCenter[0]\n"
    "ARRAY dCenter[3] = { xStart + dVector[0], \\\n                     yStart + dVector[1], \\\n"
    "                     zStart + dVector[2] }\nCLEAR dTan\nDOUBLE dTan = tan(IncludedAngle * 0.5)\n"
    "dCenter[0] = dCenter[0] - (dVector[1] / dTan)\ndCenter[1] = dCenter[1] + (dVector[0] / dTan)\n"
    "\nCLEAR dSAng, dEAng\nDOUBLE dSAng, dEAng\nATAN3 dSAng, (yStart - dCenter[1]), (xStart - dCenter[0])\n"
    "dEAng = dSAng + IncludedAngle\nIF(360 < dEAng)\n    dEAng = dEAng - 360\n"
    "\nARC dCenter[0], dCenter[1], dCenter[2], dRad, dSAng, dEAng\n"
    "\n";
// Refers to the picked curve as Entity and to the position as xEnd, yEnd and zEnd, the names
// handed to GetOneEntity and GetPos in OnArcTangentPoint.
constexpr const char* kR5Text =
    "CLEAR dRad, dSAng, dEAng, nCirMat\nDOUBLE dRad, dSAng, dEAng\n"
    "INT nCirMat\nARCTANPOINT Entity, Entitys, Entityp, Entityi, xEnd, yEnd, zEnd, 1, dRad, dSAng, dEAng, "
    "nCirMat\n"
    "ARC 0.0, 0.0, 0.0, dRad, dSAng, dEAng, nCirMat\n\n";

// A recorded text with its "%s" and "%c" filled in order and "%%" made a percent sign.
std::string Fill(const char* text, std::initializer_list<std::string> values) {
    // One pass over the text, so inserted values are not scanned again and a percent sign inside a
    // prompt stays untouched. Placeholders left after the values run out are copied literally, and
    // surplus values are dropped. For example "dRadius %c dDist" with "-" gives "dRadius - dDist".
    std::string out;
    auto next = values.begin();
    for (const char* c = text; *c; ++c) {
        // Tested before the placeholders so that "%%s" yields "%s" as text and does not use up a
        // value.
        if (c[0] == '%' && c[1] == '%') {
            out += '%';
            ++c;
        } else if (c[0] == '%' && (c[1] == 's' || c[1] == 'c') && next != values.end()) {
            out += *next++;
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

// The handlers' bool results are dropped here, and an id without a case does nothing.
void Dispatch(ZVDBController& controller, unsigned id) {
    switch (id) {
        case ZVArcCommands::kOffset:
            (void)ZVArcCommands::OnArcOffsetDistance(controller, id);
            break;
        case ZVArcCommands::kConcentric:
            (void)ZVArcCommands::OnArcConcentricPoint(controller, id);
            break;
        case ZVArcCommands::kRadiusTwoPoints:
            (void)ZVArcCommands::OnArcRadiusTwoPoints(controller, id);
            break;
        case ZVArcCommands::kStartEnd:
            (void)ZVArcCommands::OnArcStartEnd(controller, id);
            break;
        case ZVArcCommands::kTangentPoint:
            (void)ZVArcCommands::OnArcTangentPoint(controller, id);
            break;
        default:
            break;
    }
}

// One list for both Install and Uninstall, so that what is registered is also withdrawn. A new
// command needs an entry here as well as a case in Dispatch.
#define ZV_ARC_IDS                                                                       \
    ZVArcCommands::kOffset, ZVArcCommands::kConcentric, ZVArcCommands::kRadiusTwoPoints, \
        ZVArcCommands::kStartEnd, ZVArcCommands::kTangentPoint

// Falls back to a default matrix when the document cannot give its active construction plane, so
// callers need no error path.
ZVMatrix PlaneMatrix(const ZVPartDoc& doc) {
    ZVMatrix plane;
    if (doc.GetActiveCPlaneMatrix(plane) != 0) return ZVMatrix();
    return plane;
}

// A setting that cannot be read counts as off, which leads the callers to work in the construction
// plane.
bool ThreeD(const ZVPartDoc& doc) {
    int value = 0;
    return doc.Get(0, value, true) == 0 && value != 0;
}

double Dot(const ZVCoord& a, const ZVCoord& b) {
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

// An arc pick: a step mask of arcs for the pick alone.
Events PickArc(Command& cmd, const std::string& prompt, zv_ptr<ZVEntity>& arc, ZVDrawInst*& inst,
               int* segment, double* parameter) {
    // The mask is a local object, so it lasts for this one pick and does not narrow the selection
    // of later steps.
    ZVSystemMask arcs;
    (void)arcs.AddEntity(ZVMask_Arc);
    return cmd.doc.GetOneEntity(prompt.c_str(), arc, inst, 2, segment, parameter, nullptr, nullptr, "hArc");
}

// The points of an arc about `centre` (in the plane's coordinates) from `start` through `sweep`,
// in world coordinates: the preview of a candidate.
std::vector<ZVCoord> ArcPoints(const ZVMatrix& plane, const ZVCoord& centre, double radius, double start,
                               double sweep) {
    // Equal start and end angles normalise to a sweep of zero, which is drawn as a full circle
    // here instead of a single point.
    if (sweep <= 0) sweep = ZVMath::PI2_0;
    const int n = 64;
    std::vector<ZVCoord> points;
    // Runs to n inclusive: 64 chords need 65 points, and the last one falls exactly on the end of
    // the sweep.
    for (int i = 0; i <= n; ++i) {
        const double a = start + sweep * i / n;
        // The circle is laid out in plane coordinates at the centre's depth and only then carried
        // to world, so it lies parallel to the construction plane however that is turned.
        ZVCoord p(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a), centre.z());
        plane.Multiply(p);
        points.push_back(p);
    }
    return points;
}

}  // namespace

void ZVArcCommands::Install() {
    zv_create::Provide({ZV_ARC_IDS}, &Dispatch);
}

void ZVArcCommands::Uninstall() {
    zv_create::Withdraw({ZV_ARC_IDS});
}

// Steps: 1 distance, 2 arc, 3 side. The radius is measured at the pick, the side decides whether
// the distance is added or subtracted, and the new arc keeps the angles of the old one. After a
// built arc the command returns to step 2, so one distance serves many arcs.
bool ZVArcCommands::OnArcOffsetDistance(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        double distance = 1.0;
        const ZVDefaultDouble remembered("ArcOffsetDistance", distance);
        // Guards against a remembered value that is not a finite number, which would otherwise be
        // offered as the default.
        if (!std::isfinite(distance)) distance = 1.0;
        const std::string distancePrompt = Command::Text(kDistancePrompt),
                          arcPrompt = Command::Text(kArcPrompt);
        const std::string sidePrompt = Command::Text(kSidePrompt);
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        int segment = 0;
        double parameter = 0, radius = 0;
        ZVCoord p, o;
        ZVMatrix world;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step == 1) {
                const std::optional<Events> answer = ValueAnswer(
                    ZVPrompts::GetInput(distancePrompt.c_str(), distance, "dDist", 0x1FFF, nullptr, 1));
                if (answer) (void)chain.Take(*answer);
                // GetInput writes straight into distance, so the check comes after the chain has
                // moved on, and GoTo takes it back to the question.
                if (chain.Step() == 2 && !std::isfinite(distance)) {
                    Command::Message(kOffsetTooLarge, ZVMB::IconError);
                    chain.GoTo(1);
                }
                continue;
            }
            if (step == 2) {
                const std::optional<Events> answer =
                    ValueAnswer(PickArc(cmd, arcPrompt, picked, inst, &segment, &parameter));
                // An empty answer leaves the chain where it is, so the loop asks the same step
                // again. Only on reaching step 3 is there a pick to examine.
                if (!answer || chain.Take(*answer) != 3) continue;
                const auto* arc = dynamic_cast<const ZVArc*>(picked.get());
                // Reset first because the variable outlives the pass and the result of
                // BuildWorldMatrix is ignored; a matrix from an earlier pick must not linger. Step
                // 3 uses it again.
                world = ZVMatrix();
                (void)ZVMathEntity::BuildWorldMatrix(picked, inst, world);
                if (!arc || arc->Evaluate(false, false, segment, parameter, &world, &p) != 0) {
                    Command::Message(kNotAnArc, ZVMB::IconError);
                    chain.GoTo(2);
                    continue;
                }
                o = arc->GetWorldCenter();
                world.Multiply(o);
                // Both points are in world coordinates by now, so this is the radius as it appears
                // in the part, including whatever the instance matrix does to it.
                radius = (p - o).Magnitude();
                continue;
            }
            bool inside = false;
            const std::optional<Events> answer =
                ValueAnswer(cmd.doc.SelectSide(sidePrompt.c_str(), p, o, inside, false));
            if (!answer || chain.Take(*answer) != 4) continue;
            // Set before the checks so that each later `continue` asks for the side again, unless
            // another GoTo overrides it.
            chain.GoTo(3);
            // With radius 5 and distance 2, the inner side gives 3 and the outer side 7. With
            // distance 5 the inner side would give 0 and is refused below.
            const double newRadius = inside ? radius - distance : radius + distance;
            // An offset that leaves no arc (on either side) is refused, the side asked again.
            if ((inside && distance >= radius) || !(newRadius > zv_create::kMinLength) ||
                newRadius > zv_create::kMaxLength) {
                Command::Message(kOffsetTooLarge, ZVMB::IconError);
                continue;
            }
            const auto* arc = dynamic_cast<const ZVArc*>(picked.get());
            if (!arc) {
                Command::Message(kNotAnArc, ZVMB::IconError);
                chain.GoTo(2);
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            ZVMatrix m;
            // The arc's own matrix combined with the instance's: m leads from the arc's local
            // frame, where its centre is the origin, to world.
            arc->GetNetMatrix(m);
            m *= world;
            ZVCoord a, b;
            if (arc->EndPts(a, b, &world) != 0) continue;
            // EndPts answered in world coordinates; dividing by m brings the ends back into the
            // arc's frame, where their angles can be read about the origin.
            m.Divide(a);
            m.Divide(b);
            double s = ZVMath::atan3(a.y(), a.x());
            // Normalising keeps the sweep counterclockwise across the zero direction: ends at 350
            // and 20 degrees give 20 - 350 = -330, which becomes 30.
            const double w = ZVMath::Normalize(ZVMath::atan3(b.y(), b.x()) - s);
            // Outside 3D mode an arc parallel to the construction plane is rebuilt in that plane's
            // own frame and dropped onto it. An arc tilted against the plane keeps its own matrix.
            if (!ThreeD(cmd.doc)) {
                const ZVMatrix k = PlaneMatrix(cmd.doc);
                ZVCoord za(0, 0, 1), zk(0, 0, 1);
                m.VectorMultiply(za);
                k.VectorMultiply(zk);
                // The cross product of the two normals vanishes when they are parallel, whether
                // they point the same way or opposite ways; the dot product below tells these
                // cases apart.
                if (ZVMath::CompareToZero(za.Cross(zk).MagnitudeSq(), zv_create::kZero) == 0) {
                    ZVCoord x(1, 0, 0);
                    k.VectorMultiply(x);
                    m.VectorDivide(x);
                    // Direction of the plane's x axis as seen in the arc's frame. It has to be
                    // taken while m is still the arc's matrix, and so does the centre below.
                    const double angle = ZVMath::atan3(x.y(), x.x());
                    ZVCoord centre;
                    m.Multiply(centre);
                    k.Divide(centre);
                    // Zero depth in plane coordinates moves the centre along the normal onto the
                    // construction plane, leaving its position within the plane unchanged.
                    centre.SetValues(centre.x(), centre.y(), 0);
                    k.Multiply(centre);
                    m = k;
                    m.TranslateTo(centre);
                    // Start angles now count from the plane's x axis: with that axis at 30 degrees
                    // in the arc's frame, a start of 50 becomes 20.
                    s -= angle;
                    // Seen from the opposite side the arc runs backwards, so its old end becomes
                    // the new start while the sweep keeps its size. A start of 30 with a sweep of
                    // 60 ends at 90, which gives 360 - 90 = 270, and the arc runs from 270 to 330.
                    if (Dot(za, zk) < 0) s = ZVMath::PI2_0 - ZVMath::Normalize(s + w);
                }
            }
            (void)zv_create::Build<ZVArc>(cmd.doc, *level, m, newRadius, s, w);
            cmd.Write(Fill(kR1Text, {std::string(1, inside ? '-' : '+')}));
            cmd.NoteState();
            chain.GoTo(2);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Steps: 1 arc, 2 point. The point only supplies a radius; centre, plane, start angle and sweep
// come from the picked arc. The command stays at step 2, so several points give several arcs about
// the same centre.
bool ZVArcCommands::OnArcConcentricPoint(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_concentricMethod;
        zv_create::ResetPositionMethod(method);
        const std::string arcPrompt = Command::Text(kArcPrompt), pointPrompt = Command::Text(kPointPrompt);
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        ZVCoord q;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                const std::optional<Events> answer =
                    ValueAnswer(PickArc(cmd, arcPrompt, picked, inst, nullptr, nullptr));
                if (answer) (void)chain.Take(*answer);
                continue;
            }
            if (chain.Take(PositionAnswer(cmd.doc.GetPos(pointPrompt.c_str(), method, q, "Point"))) != 3)
                continue;
            // Success and refusal alike lead to the next point; only an entity that turns out not
            // to be an arc sends the user back to the pick.
            chain.GoTo(2);
            const auto* arc = dynamic_cast<const ZVArc*>(picked.get());
            if (!arc) {
                Command::Message(kNotAnArc, ZVMB::IconError);
                chain.GoTo(1);
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            ZVMatrix m, world;
            arc->GetNetMatrix(m);
            (void)ZVMathEntity::BuildWorldMatrix(picked, inst, world);
            m *= world;
            ZVCoord local = q;
            m.Divide(local);
            // Dropping the depth measures from the arc's axis and not from its centre, so a point
            // off the arc's plane still works: local (3, 4, 7) gives a radius of 5.
            local.SetValues(local.x(), local.y(), 0);
            const double radius = local.Magnitude();
            if (!(radius > zv_create::kMinLength) || radius > zv_create::kMaxLength) {
                Command::Message(kRadiusRange, ZVMB::IconError);
                continue;
            }
            (void)zv_create::Build<ZVArc>(cmd.doc, *level, m, radius, arc->GetSAngle(), arc->GetDAngle());
            cmd.Write(kR2Text);
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Steps: 1 radius, 2 start, 3 end, followed by an inner loop that shows up to four possible arcs
// one at a time until one is taken. Afterwards it goes on at step 2 with the same radius.
bool ZVArcCommands::OnArcRadiusTwoPoints(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_radiusMethod;
        zv_create::ResetPositionMethod(method);
        double radius = 0.5;
        const ZVDefaultDouble remembered("ArcRad2Points", radius);
        // Written as a negated range test so that a value that is not a number, which fails both
        // comparisons, also falls back to 0.5.
        if (!(radius >= zv_create::kMinLength && radius <= zv_create::kMaxLength)) radius = 0.5;
        const std::string radiusPrompt = Command::Text(kRadiusPrompt),
                          startPrompt = Command::Text(kStartPrompt);
        const std::string endPrompt = Command::Text(kEndPrompt), choicePrompt = Command::Text(kChoicePrompt);
        const std::string choiceMenu = Command::Text(kChoiceMenu);
        ZVCoord s, e;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step == 1) {
                // The entry goes into a copy, so a refused value does not replace the last good
                // radius.
                double value = radius;
                const std::optional<Events> answer =
                    ValueAnswer(ZVPrompts::GetInput(radiusPrompt.c_str(), value, "dRad", 0x1FFF, nullptr, 1));
                if (!answer || chain.Take(*answer) != 2) continue;
                if (!(value >= zv_create::kMinLength && value <= zv_create::kMaxLength)) {
                    Command::Message(kRadiusRange, ZVMB::IconError);
                    chain.GoTo(1);
                    continue;
                }
                radius = value;
                continue;
            }
            if (step == 2) {
                (void)chain.Take(PositionAnswer(cmd.doc.GetPos(startPrompt.c_str(), method, s, "Start")));
                continue;
            }
            Events result;
            {
                const ZVTempMarker marker(&cmd.doc, s, kMarker);
                result = PositionAnswer(cmd.doc.GetPos(endPrompt.c_str(), method, e, "End"));
            }
            if (chain.Take(result) != 4) continue;
            chain.GoTo(3);
            if ((e - s).Magnitude() < zv_create::kMinLength) {
                Command::Message(kCoincide, ZVMB::IconError);
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            ZVCoord a = s, b = e;
            cmd.doc.WorldToCPlane(a);
            cmd.doc.WorldToCPlane(b);
            // The end point takes the start point's depth, as both must lie in one plane parallel
            // to the construction plane for a planar arc.
            b.SetValues(b.x(), b.y(), a.z());
            ZVCoord c1, c2;
            // Fails for instance when the points lie farther apart than the diameter: no circle of
            // radius 0.5 passes through two points that are 2 apart.
            if (ZVMath::GenerateArc2P(a, b, radius, c1, c2) != 0) {
                Command::Message(kNoArc, ZVMB::IconError);
                continue;
            }
            c1.SetValues(c1.x(), c1.y(), a.z());
            c2.SetValues(c2.x(), c2.y(), a.z());
            struct Candidate {
                ZVCoord centre, from, to;
            };
            // Each centre gives two arcs, one per direction. For (0, 0) and (2, 0) with radius
            // 1.414, one centre is (1, 1): from a to b it runs from 225 to 315 degrees, a sweep of
            // 90, and from b to a it covers the other 270.
            const Candidate candidates[4] = {{c1, a, b}, {c1, b, a}, {c2, a, b}, {c2, b, a}};
            // Only a pass that is really recorded uses up labels. The text is written before the
            // choice is made because it contains the choosing loop itself.
            if (cmd.Recording()) {
                const std::string labelA = "ArcRad2Points" + std::to_string(s_radiusLabel);
                const std::string labelB = "ArcRad2Points" + std::to_string(s_radiusLabel + 1);
                s_radiusLabel += 2;
                cmd.Write(Fill(kR3Text, {labelA, labelB, EscapeMacroString(choicePrompt),
                                         EscapeMacroString(choiceMenu), labelB, labelA}));
            }
            const ZVMatrix plane = PlaneMatrix(cmd.doc);
            const ZVTempMarker endMarker(&cmd.doc, e, kMarker);
            int shown = 0;
            bool chosen = false, again = false;
            // Ends in one of three ways: an arc was built, the user backed up, or the chain
            // stopped running. The chain has stood at step 3 since the GoTo above, so backing up
            // asks for the end position again.
            while (!chosen && !again && chain.Running()) {
                const Candidate& c = candidates[shown];
                const double start = ZVMath::atan3(c.from.y() - c.centre.y(), c.from.x() - c.centre.x());
                const double sweep = ZVMath::Normalize(
                    ZVMath::atan3(c.to.y() - c.centre.y(), c.to.x() - c.centre.x()) - start);
                ZVCoord centreWorld = c.centre;
                plane.Multiply(centreWorld);
                Events answer;
                {
                    // Preview and centre marker belong to this block and go before the answer is
                    // acted on, so candidates do not pile up on the screen.
                    const ZVTempPolyline preview(&cmd.doc, ArcPoints(plane, c.centre, radius, start, sweep),
                                                 1, 68);
                    const ZVTempMarker centreMarker(&cmd.doc, centreWorld, kMarker);
                    int choice = 1;
                    answer = ZVPrompts::GetInput(choicePrompt.c_str(), choiceMenu.c_str(), choice, nullptr,
                                                 0x1FFF);
                }
                if (answer == EvMenu1 || answer == EvAccept) {
                    // Wraps from the fourth candidate back to the first, so the user can go round
                    // as often as needed.
                    shown = (shown + 1) % 4;
                } else if (answer == EvBackup) {
                    again = true;  // the end position is asked again
                } else if (ZVCommandChain::Ends(answer)) {
                    (void)chain.Take(answer);
                } else if (answer >= EvMenu1 && answer <= 11) {
                    // The candidate's centre is in plane coordinates, hence a local translation of
                    // the plane's matrix; the angles then count from the plane's x axis, as
                    // computed above.
                    ZVMatrix m = plane;
                    m.TranslateLocal(c.centre);
                    (void)zv_create::Build<ZVArc>(cmd.doc, *level, m, radius, start, sweep);
                    cmd.NoteState();
                    chosen = true;
                }
            }
            // Without a chosen arc the step is left alone, which lets a backup or an ending answer
            // take effect.
            if (chosen) chain.GoTo(2);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Steps: 1 included angle, 2 start, 3 end. The centre lies on the perpendicular bisector of the
// chord, at a distance given by half the included angle, and the arc runs counterclockwise from
// start to end. Each built arc leads back to the angle.
bool ZVArcCommands::OnArcStartEnd(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_startEndMethod;
        zv_create::ResetPositionMethod(method);
        double degrees = 30.0;
        const ZVDefaultDouble remembered("ArcStartEnd", degrees);
        if (!std::isfinite(degrees)) degrees = 30.0;
        const std::string anglePrompt = Command::Text(kAnglePrompt),
                          startPrompt = Command::Text(kStartPrompt);
        const std::string endPrompt = Command::Text(kEndPrompt);
        ZVCoord s, e;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step == 1) {
                double value = degrees;
                const std::optional<Events> answer = ValueAnswer(
                    ZVPrompts::GetInput(anglePrompt.c_str(), value, "IncludedAngle", 0x1FFF, nullptr, 1));
                if (!answer || chain.Take(*answer) != 2) continue;
                // An included angle of no turn (0, 360 ...) gives no arc: asked again.
                const double a = std::isfinite(value) ? ZVMath::Normalize(value * ZVMath::DegToRad) : 0;
                if (ZVMath::CompareToZero(a, zv_create::kZero) == 0) {
                    Command::Message(kAngleRange, ZVMB::IconError);
                    chain.GoTo(1);
                    continue;
                }
                degrees = value;
                continue;
            }
            if (step == 2) {
                (void)chain.Take(PositionAnswer(cmd.doc.GetPos(startPrompt.c_str(), method, s, "Start")));
                continue;
            }
            Events result;
            {
                const ZVTempMarker marker(&cmd.doc, s, kMarker);
                result = PositionAnswer(cmd.doc.GetPos(endPrompt.c_str(), method, e, "End"));
            }
            if (chain.Take(result) != 4) continue;
            chain.GoTo(3);
            if (ZVMath::CompareToZero((e - s).Magnitude(), zv_create::kZero) == 0) {
                Command::Message(kCoincide, ZVMB::IconError);
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            ZVCoord a = s, b = e;
            cmd.doc.WorldToCPlane(a);
            cmd.doc.WorldToCPlane(b);
            b.SetValues(b.x(), b.y(), a.z());
            // Half the chord, within the plane. Its length is the side opposite half the included
            // angle in the right triangle of centre, chord middle and end point, which gives the
            // radius as h / sin(half).
            const ZVCoord h((b.x() - a.x()) / 2, (b.y() - a.y()) / 2, 0);
            const double included = ZVMath::Normalize(degrees * ZVMath::DegToRad);
            const double half = included / 2;
            const double radius = h.Magnitude() / std::sin(half);
            ZVCoord o = a + h;
            // Moves from the chord's middle at right angles to it, by h / tan(half). For (0, 0),
            // (2, 0) and 90 degrees: h is (1, 0), the radius 1.414, the centre (1, 1), and the arc
            // runs from 225 to 315 degrees. Above 180 degrees the tangent turns negative and the
            // centre changes sides: 270 gives (1, -1).
            o.SetValues(o.x() - h.y() / std::tan(half), o.y() + h.x() / std::tan(half), o.z());
            const double start = ZVMath::atan3(a.y() - o.y(), a.x() - o.x());
            cmd.Write(kR4Text);
            (void)zv_create::Build<ZVArc>(cmd.doc, *level, PlaneMatrix(cmd.doc), o, radius, start, included);
            cmd.NoteState();
            chain.GoTo(1);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Steps: 1 curve, 2 end position, 3 direction. The pick is reduced to the curve's nearer end, with
// its point p and tangent d; GenArcTanPos then finds the arc that leaves p along the chosen
// direction and reaches the position.
bool ZVArcCommands::OnArcTangentPoint(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_tangentMethod;
        zv_create::ResetPositionMethod(method);
        const std::string curvePrompt = Command::Text(kCurvePrompt), endPrompt = Command::Text(kEndPrompt);
        const std::string sidePrompt = Command::Text(kDirectionPrompt);
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        ZVCoord p, d, e;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step == 1) {
                int segment = 1;
                double parameter = 0;
                Events result;
                {
                    // The mask sits in its own block so that it is lifted before the position
                    // prompt, where other entities may have to be picked.
                    ZVSystemMask curves;
                    (void)curves.AddGeometry();
                    result = cmd.doc.GetOneEntity(curvePrompt.c_str(), picked, inst, 0, &segment, &parameter,
                                                  nullptr, nullptr, "Entity");
                }
                const std::optional<Events> answer = ValueAnswer(result);
                if (!answer || chain.Take(*answer) != 2) continue;
                const ZVEntity* curve = picked.get();
                double end = 0;
                bool atStart = true;
                ZVMatrix world;
                if (curve) {
                    // Turns the picked parameter into that of the nearer end, so the arc starts at
                    // the end of the curve and not where the user clicked.
                    ZVMathEntity::NearestEndPoint(curve, inst, segment, parameter, end, atStart);
                    (void)ZVMathEntity::BuildWorldMatrix(picked, inst, world);
                }
                if (!curve || curve->Evaluate(false, false, segment, end, &world, &p, &d) != 0) {
                    Command::Message(kNoEnd, ZVMB::IconError);
                    chain.GoTo(1);
                }
                continue;
            }
            if (step == 2) {
                (void)chain.Take(PositionAnswer(cmd.doc.GetPos(endPrompt.c_str(), method, e, "End")));
                continue;
            }
            bool along = true;
            const std::optional<Events> answer =
                ValueAnswer(cmd.doc.SelectSide(sidePrompt.c_str(), p, p + d, along, false));
            if (!answer || chain.Take(*answer) != 4) continue;
            // The side prompt compares p with p + d; choosing the other side reverses the tangent,
            // and the arc leaves the end the opposite way.
            const ZVCoord tangent = along ? d : ZVCoord(-d.x(), -d.y(), -d.z());
            const bool threeD = ThreeD(cmd.doc);
            // GenArcTanPos receives this matrix together with the mode, and the arc is then built
            // with the same variable, so the angles and the frame they refer to stay together.
            ZVMatrix m = threeD ? ZVMatrix() : PlaneMatrix(cmd.doc);
            double radius = 0, start = 0, sweep = 0;
            if (const int rc = ZVMath::GenArcTanPos(threeD, p, e, tangent, m, radius, start, sweep);
                rc != 0) {
                // A nonzero result doubles as the id of the message to show. The curve remains
                // valid, so only the position is asked again.
                Command::Message(static_cast<unsigned>(rc), ZVMB::IconError);
                chain.GoTo(2);
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) {
                chain.GoTo(2);
                continue;
            }
            (void)zv_create::Build<ZVArc>(cmd.doc, *level, m, radius, start, sweep);
            cmd.Write(kR5Text);
            cmd.NoteState();
            chain.GoTo(1);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
