/*
 * Builds circles and arcs interactively. Each handler runs a ZVCommandChain loop: the step number
 * says what to ask, Take turns the answer into the following step, and GoTo overrides it. Dispatch
 * receives the ids that Install registers and passes them to one of three handlers, two of which
 * read the exact variant back from cmd.id. When the last answer is in, a handler checks the
 * geometry, fetches the level, builds a ZVArc, writes the macro text and notes the state. A failed
 * check sets the chain to the step at fault, so the earlier answers are kept.
 */
#include "create/geometry/ZVCircleCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/curves/ZVArc.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVMessageBoxes.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

// GetPos is handed these ints by reference and they outlive a run, so the way of giving a position
// carries over to the next run, subject to ResetPositionMethod at its start. Centre and edge have
// one each, so changing one leaves the other prompt alone.
int ZVCircleCommands::s_twoPointsMethod = 0;
int ZVCircleCommands::s_threePointsMethod = 0;
int ZVCircleCommands::s_centreMethod = 0;
int ZVCircleCommands::s_edgeMethod = 0;

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;

constexpr int kMarker = 1;
// The drag previews of the position prompts: an arc or a circle of the radius on the cursor, a
// circle or an arc about the centre through the cursor.
constexpr int kArcOnCursor = 14, kCircleOnCursor = 15, kCircleAboutCentre = 12, kArcAboutCentre = 11;

// The default branch takes the six centre commands. An id added to ZV_CIRCLE_IDS without a case of
// its own lands there too, and runs as a circle by radius unless OnCircleCenterSizeEdge is taught
// about it.
void Dispatch(ZVDBController& controller, unsigned id) {
    switch (id) {
        case ZVCircleCommands::kTwoPoints:
            (void)ZVCircleCommands::OnCircleTwoPoints(controller, id);
            break;
        case ZVCircleCommands::kArcThreePoints:
        case ZVCircleCommands::kCircleThreePoints:
            (void)ZVCircleCommands::OnCircleThreePoints(controller, id);
            break;
        default:
            (void)ZVCircleCommands::OnCircleCenterSizeEdge(controller, id);
            break;
    }
}

// One list for Install and Uninstall, so that what is provided is also withdrawn. As a macro it
// can expand inside the braces of both calls.
#define ZV_CIRCLE_IDS                                                                                      \
    ZVCircleCommands::kTwoPoints, ZVCircleCommands::kArcThreePoints, ZVCircleCommands::kCircleThreePoints, \
        ZVCircleCommands::kArcRadius, ZVCircleCommands::kArcEdge, ZVCircleCommands::kArcDiameter,          \
        ZVCircleCommands::kCircleRadius, ZVCircleCommands::kCircleEdge, ZVCircleCommands::kCircleDiameter

// Falls back to a default matrix when the document cannot give its construction plane. It is made
// afresh, so nothing a failed call may have left in plane gets out.
ZVMatrix PlaneMatrix(const ZVPartDoc& doc) {
    ZVMatrix plane;
    if (doc.GetActiveCPlaneMatrix(plane) != 0) return ZVMatrix();
    return plane;
}

// Compares the distance rather than each coordinate, so the tolerance is the same in all
// directions. Both callers pass the prompt answers as given, before any move into the construction
// plane.
bool SamePoint(const ZVCoord& a, const ZVCoord& b) {
    return ZVMath::CompareToZero((a - b).Magnitude(), zv_create::kZero) == 0;
}

// A setting that cannot be read counts as 2D, which sends OnCircleThreePoints down its
// construction-plane branch.
bool ThreeD(const ZVPartDoc& doc) {
    int value = 0;
    return doc.Get(0, value, true) == 0 && value != 0;
}

// A size the commands accept: finite, within [MinLength, MaxLength].
bool SizeInRange(double v) {
    // NaN fails both comparisons and infinity the upper one, so this single test also catches
    // overflowed arithmetic.
    return v >= zv_create::kMinLength && v <= zv_create::kMaxLength;
}

}  // namespace

void ZVCircleCommands::Install() {
    zv_create::Provide({ZV_CIRCLE_IDS}, &Dispatch);
}

void ZVCircleCommands::Uninstall() {
    zv_create::Withdraw({ZV_CIRCLE_IDS});
}

// Step 1 asks one diameter end, step 2 the other, and reaching 3 means both are there. The circle
// lies in the construction plane at the depth of the first position; the second contributes only
// its place within that plane.
bool ZVCircleCommands::OnCircleTwoPoints(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_twoPointsMethod;
        zv_create::ResetPositionMethod(method);
        const std::string first = Command::Text(kFirstPrompt), second = Command::Text(kSecondPrompt);
        ZVCoord f, s;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                (void)chain.Take(PositionAnswer(cmd.doc.GetPos(first.c_str(), method, f, "First")));
                continue;
            }
            Events result;
            {
                // The marker has a block of its own so that it is gone before an error box opens
                // or the circle is built.
                const ZVTempMarker marker(&cmd.doc, f, kMarker);
                result = PositionAnswer(cmd.doc.GetPos(second.c_str(), method, s, "Second"));
            }
            if (chain.Take(result) != 3) continue;
            // Take has moved on to 3, which is not a prompt. Going to 2 first means that each
            // continue below asks for the second position again, with f as given.
            chain.GoTo(2);
            if (SamePoint(f, s)) {
                Command::Message(kCoincide, ZVMB::IconError);
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            // Copies are converted because f must stay in world coordinates for the marker and
            // SamePoint if the second position is asked again.
            ZVCoord a = f, b = s;
            cmd.doc.WorldToCPlane(a);
            cmd.doc.WorldToCPlane(b);
            // Gives both ends one depth, so the diameter is measured within the plane. Positions
            // that differ only along the plane's normal pass SamePoint but get radius 0 here,
            // which is left to the size test.
            b.SetValues(b.x(), b.y(), a.z());
            // Halving before adding keeps the sum from overflowing: 1e308 and 1e308 give 1e308,
            // while their plain sum would be infinite. Ends at x = 0 and x = 10 give centre 5 and
            // radius 5.
            const ZVCoord centre(a.x() / 2 + b.x() / 2, a.y() / 2 + b.y() / 2, a.z() / 2 + b.z() / 2);
            const double radius = (b - centre).Magnitude();
            // Positions so far apart that the circle's size overflows.
            if (!SizeInRange(radius)) {
                Command::Message(kSizeRange, ZVMB::IconError);
                continue;
            }
            (void)zv_create::Build<ZVArc>(cmd.doc, *level, PlaneMatrix(cmd.doc), centre, radius, 0.0,
                                          ZVMath::PI2_0);
            // The centre is in construction-plane coordinates: frame code 0.
            cmd.Write(
                "// Put coord in CPlane\nWorldToCplane xFirst, yFirst, zFirst\nWorldToCplane xSecond, "
                "ySecond, "
                "zSecond\n\n// Determine midpoint\nCLEAR dCenter\nDOUBLE dCenter[0]\nARRAY dCenter[3] = { "
                "(xFirst "
                "+ xSecond) / 2, \\\n                     (yFirst + ySecond) / 2, \\\n                     "
                "(zFirst + zSecond) / 2 }\n\n// Calculate the radius of the circle\nCLEAR dRad\nDOUBLE "
                "dRad\nDistance dRad, xFirst, yFirst, zFirst, xSecond, ySecond, zSecond\ndRad = dRad / "
                "2\n\n// "
                "make the circle\nCIRCLE dCenter[0], dCenter[1], dCenter[2], dRad, 0\n\nCLEAR xFirst, "
                "yFirst, "
                "zFirst, xSecond, ySecond, zSecond\nCLEAR dCenter, dRad\n");
            cmd.NoteState();
            chain.GoTo(1);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Each of the steps 1 to 3 fills p[step - 1]. The markers mirror the positions accepted so far and
// must stay in line with the step: emptied at 1, pushed after 1 and 2, popped on the way back from
// 3.
bool ZVCircleCommands::OnCircleThreePoints(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_threePointsMethod;
        zv_create::ResetPositionMethod(method);
        const bool arc = cmd.id == kArcThreePoints;
        const std::string prompts[] = {Command::Text(kFirstPrompt), Command::Text(kSecondPrompt),
                                       Command::Text(kThirdPrompt)};
        const char* names[] = {"P1", "P2", "P3"};
        ZVCoord p[3];
        ZVTempMarkerArray markers(&cmd.doc);
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step == 1) markers.Clear();
            const int next = chain.Take(PositionAnswer(
                cmd.doc.GetPos(prompts[step - 1].c_str(), method, p[step - 1], names[step - 1])));
            // A lower step means going back or leaving. From 3 the second position's marker has to
            // go, because that position is asked again; from 2 the Clear at step 1 does the work.
            if (next < step) {
                if (step == 3) (void)markers.Pop();
                continue;
            }
            if (next == 0) continue;
            // Tested before the second marker is pushed, so a refused position leaves none behind.
            // A third position that coincides is left to the fitting functions, which report it as
            // code 1.
            if (step == 2 && SamePoint(p[0], p[1])) {
                Command::Message(kCoincide, ZVMB::IconError);
                chain.GoTo(2);
                continue;
            }
            if (step < 3) {
                markers.Push(p[step - 1], kMarker);
                continue;
            }
            // Whatever is refused from here on, only the third position is asked again.
            chain.GoTo(3);
            double r = 0, s = 0, w = 0;
            ZVMatrix m;
            const int rc = arc ? ZVMath::ArcThreePoints(p[0], p[1], p[2], r, s, w, m)
                               : ZVMath::CircleThreePoints(p[0], p[1], p[2], r, m);
            if (rc != 0) {
                Command::Message(rc == 1 ? kCoincide : rc == 2 ? kCollinear : kNoCircle, ZVMB::IconError);
                continue;
            }
            // Positions almost in line can fit an enormous radius, so a result code of 0 is not
            // enough.
            if (!SizeInRange(r) || !std::isfinite(s) || !std::isfinite(w)) {
                Command::Message(kSizeRange, ZVMB::IconError);
                continue;
            }
            if (!arc) s = w = 0;
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            const ZVMatrix plane = PlaneMatrix(cmd.doc);
            // The normals of the fitted frame and of the construction plane, both in world
            // coordinates. Their cross product vanishes for parallel normals whether they point
            // the same way or opposite ways; dot settles which it is.
            ZVCoord zc(0, 0, 1), zk(0, 0, 1);
            m.VectorMultiply(zc);
            plane.VectorMultiply(zk);
            const ZVCoord cross = zc.Cross(zk);
            if (!ThreeD(cmd.doc) || ZVMath::CompareToZero(cross.MagnitudeSq(), zv_create::kZero) == 0) {
                // Built in the construction plane, its angles measured from the plane's X axis.
                ZVCoord x(1, 0, 0);
                // Takes the plane's X axis to world and from there into the fitted frame, where
                // its angle shows how far the two frames are turned against each other.
                plane.VectorMultiply(x);
                m.VectorDivide(x);
                ZVCoord centre;
                // The centre in world coordinates. It has to be taken before m is replaced by the
                // plane's frame.
                m.Multiply(centre);
                const double dot = zc.x() * zk.x() + zc.y() * zk.y() + zc.z() * zk.z();
                ZVMatrix onPlane = plane;
                onPlane.TranslateTo(centre);
                m = onPlane;
                if (arc) {
                    const double a = ZVMath::atan3(x.y(), x.x());
                    // Takes the arc as covering 0 to w in the fitted frame. With normals the same
                    // way, angle t there is t - a in the plane, so the start is -a. With opposite
                    // normals it is a - t and the arc runs backwards, so its far end becomes the
                    // start: a = 30 and w = 90 degrees give 30 + 360 - 90 = 300, and the arc runs
                    // from 300 to 30.
                    s = dot > 0 ? -a : a + (ZVMath::PI2_0 - w);
                }
            }
            (void)zv_create::Build<ZVArc>(cmd.doc, *level, m, r, s, w);
            if (arc)
                cmd.Write(
                    "CLEAR dStartAng, dEndAng, dRadius, nCirMat\nDOUBLE dStartAng, dEndAng, dRadius\nINT "
                    "nCirMat\nARCTHREEPOINTS xP1, yP1, zP1, xP2, yP2, zP2, xP3, yP3, zP3, dRadius, "
                    "dStartAng, "
                    "dEndAng, nCirMat\nif(@error != 0)\n    exit\nARC 0, 0, 0, dRadius, dStartAng, dEndAng, "
                    "nCirMat\n\n");
            else
                cmd.Write(
                    "CLEAR dRadius, nCirMat\nDOUBLE dRadius\nINT nCirMat\nARCTHREEPOINTS xP1, yP1, zP1, xP2, "
                    "yP2, "
                    "zP2, xP3, yP3, zP3, dRadius, , , nCirMat\nif(@error != 0)\n    exit\nCIRCLE 0, 0, 0, "
                    "dRadius, "
                    "nCirMat\n\n");
            cmd.NoteState();
            chain.GoTo(1);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// The steps are 1 size, 2 start angle, 3 end angle, 4 centre and 5 edge position. The six commands
// share this order and pass over what they do not need: an arc by radius asks 1 to 4, a circle by
// edge 4 and 5.
bool ZVCircleCommands::OnCircleCenterSizeEdge(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        zv_create::ResetPositionMethod(s_centreMethod);
        zv_create::ResetPositionMethod(s_edgeMethod);
        const unsigned c = cmd.id;
        const bool arc = c == kArcRadius || c == kArcEdge || c == kArcDiameter;
        const bool edge = c == kArcEdge || c == kCircleEdge;
        const bool diameter = c == kArcDiameter || c == kCircleDiameter;
        double radius = 0.5, start = 0, end = 0;
        // The names do not depend on the command id, so the six commands share one stored radius
        // and one pair of angles. The checks below must follow these objects, since it is the
        // stored values they guard against.
        const ZVDefaultDouble keepRadius("CircleCenterSizeEdgeRadius", radius);
        const ZVDefaultDouble keepStart("CircleCenterSizeEdgeStart", start);
        const ZVDefaultDouble keepEnd("CircleCenterSizeEdgeEnd", end);
        // Damaged stored values read as the defaults.
        if (!SizeInRange(radius)) radius = 0.5;
        if (!std::isfinite(start)) start = 0;
        if (!std::isfinite(end)) end = 0;
        const std::string sizePrompt = Command::Text(diameter ? kDiameterPrompt : kRadiusPrompt);
        const std::string startPrompt = Command::Text(kStartPrompt), endPrompt = Command::Text(kEndPrompt);
        const std::string centrePrompt = Command::Text(kCentrePrompt),
                          edgePrompt = Command::Text(kEdgePrompt);
        ZVCoord o, e;
        bool back = false;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            const bool asks =
                step == 4 || (step == 1 && !edge) || ((step == 2 || step == 3) && arc) || (step == 5 && edge);
            if (!asks) {
                // An unasked step is left in the direction of travel; going forward after a backup
                // would return the user to the prompt just left. For a circle by radius, backing
                // out of 4 passes 3 and 2 and stops at 1.
                chain.GoTo(back ? step - 1 : step + 1);
                continue;
            }
            int next = step;
            if (step == 1) {
                // The radius is what is kept; the diameter exists only at the prompt, so 10 typed
                // as a diameter becomes radius 5. The macro gets the same division because its
                // closing statement uses rad as a radius.
                double value = diameter ? radius * 2 : radius;
                const std::optional<Events> answer = zv_create::ValueAnswer(
                    ZVPrompts::GetInput(sizePrompt.c_str(), value, "rad", 0x1FFF, nullptr, 1));
                if (!answer) continue;
                next = chain.Take(*answer);
                if (next == 2) {
                    if (diameter) value /= 2;
                    if (!SizeInRange(value)) {
                        Command::Message(kSizeRange, ZVMB::IconError);
                        chain.GoTo(1);
                        continue;
                    }
                    radius = value;
                    if (diameter) cmd.Write("rad = rad / 2.0\n\n");
                }
            } else if (step == 2 || step == 3) {
                double& angle = step == 2 ? start : end;
                double degrees = ZVMath::Normalize(angle) * ZVMath::RadToDeg;
                // An end of 0 is offered as 360, so that start 0 and end 0 read as the full turn
                // they build.
                if (step == 3 && degrees == 0) degrees = 360.0;
                const std::optional<Events> answer = zv_create::ValueAnswer(
                    ZVPrompts::GetInput((step == 2 ? startPrompt : endPrompt).c_str(), degrees,
                                        step == 2 ? "start" : "end", 0x1FFF, nullptr, 1));
                if (!answer) continue;
                next = chain.Take(*answer);
                if (next == step + 1) {
                    if (!std::isfinite(degrees)) {
                        Command::Message(kSizeRange, ZVMB::IconError);
                        chain.GoTo(step);
                        continue;
                    }
                    angle = ZVMath::Normalize(degrees * ZVMath::DegToRad);
                }
            } else if (step == 4) {
                // Counted forwards from start to end: 270 to 90 degrees gives -180, normalised to
                // 180. Equal angles give 0, a full circle, so the preview then stays the plain
                // circle.
                const double sweep = ZVMath::Normalize(end - start);
                std::vector<ZVCoord> band;
                int kind = 0;
                if (!edge) {
                    // The preview's numbers travel as coordinates: the radius in x of the first,
                    // start and sweep in x and y of the second.
                    band.push_back(ZVCoord(radius, 0, 0));
                    kind = kCircleOnCursor;
                    if (arc && ZVMath::CompareToZero(start - end, zv_create::kZero) != 0) {
                        band.push_back(ZVCoord(start, sweep, 0));
                        kind = kArcOnCursor;
                    }
                }
                next =
                    chain.Take(PositionAnswer(cmd.doc.GetPos(centrePrompt.c_str(), s_centreMethod, o, "c",
                                                             nullptr, kind, band.empty() ? nullptr : &band)));
            } else {
                Events result;
                {
                    const ZVTempMarker marker(&cmd.doc, o, kMarker);
                    // Here the first entry is the centre. No radius is passed, because the cursor
                    // determines it.
                    std::vector<ZVCoord> band{o};
                    int kind = kCircleAboutCentre;
                    if (arc && (ZVMath::CompareToZero(start, zv_create::kZero) != 0 ||
                                ZVMath::CompareToZero(end, zv_create::kZero) != 0)) {
                        band.push_back(ZVCoord(start, ZVMath::Normalize(end - start), 0));
                        kind = kArcAboutCentre;
                    }
                    result = PositionAnswer(
                        cmd.doc.GetPos(edgePrompt.c_str(), s_edgeMethod, e, "edge", nullptr, kind, &band));
                }
                next = chain.Take(result);
                if (next == 6) {
                    // The radius is measured within the construction plane, so a difference in
                    // depth is dropped: an offset of (3, 4, 7) in plane coordinates gives radius
                    // 5.
                    ZVCoord d = e - o;
                    cmd.doc.VectorWorldToCPlane(d);
                    d.SetValues(d.x(), d.y(), 0);
                    cmd.Write("CLEAR rad\nDOUBLE rad\nDISTANCE rad, xc, yc, zc, xedge, yedge, zedge\n\n");
                    // Tested ahead of SizeInRange so that an edge on the centre gets its own
                    // message.
                    if (ZVMath::CompareToZero(d.Magnitude(), zv_create::kMinLength) == 0) {
                        Command::Message(kEdgeOnCentre, ZVMB::IconError);
                        chain.GoTo(5);
                        continue;
                    }
                    if (!SizeInRange(d.Magnitude())) {
                        Command::Message(kSizeRange, ZVMB::IconError);
                        chain.GoTo(5);
                        continue;
                    }
                    radius = d.Magnitude();
                }
            }
            // Kept for the next round, where it decides which way unasked steps are passed.
            back = next < step;
            // An edge command is complete after step 5, the others after step 4.
            const bool built = (step == 4 && next == 5 && !edge) || (step == 5 && next == 6);
            if (!built) continue;
            // The next pass starts at the centre, with size and angles kept. This also holds when
            // there is no level to build on.
            chain.GoTo(4);
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            ZVMatrix m = PlaneMatrix(cmd.doc);
            // o is a world position, so moving the plane's frame there keeps the depth of the
            // centre as given.
            m.TranslateTo(o);
            if (arc)
                (void)zv_create::Build<ZVArc>(cmd.doc, *level, m, radius, start,
                                              ZVMath::Normalize(end - start));
            else
                (void)zv_create::Build<ZVArc>(cmd.doc, *level, m, radius, 0.0, 0.0);
            // The centre is carried into the construction plane: frame code 0.
            cmd.Write("WORLDTOCPLANE xc, yc, zc\n\n");
            cmd.Write(arc ? "ARC xc, yc, zc, rad, start, end, 0\n\n" : "CIRCLE xc, yc, zc, rad, 0\n\n");
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
