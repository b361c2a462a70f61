/*
 * Runs three interactive ways of making an ellipse or an arc of one: from typed semi-axes and a
 * centre, from a centre and two points, and from three corners of a box. Each handler is a loop
 * over the steps of a ZVCommandChain, where an answer moves the chain forward and a back-up moves
 * it back. The start and end angle steps are shared through Angles and AngleStep. The point
 * commands derive a plane with PlaneOf, read the semi-axes as local coordinates in it, and all
 * three finish in Build. After a success the chain is set back to a position step, so further
 * ellipses can be placed without typing the values again.
 */
#include "create/geometry/ZVEllipseCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateExport.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/curves/ZVConic.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVMessageBoxes.h"

#include <cmath>
#include <memory>
#include <string>

// One position method for each command, static so that the choice lasts from one run to the next;
// ResetPositionMethod sees it at the start of each run.
int ZVEllipseCommands::s_axesMethod = 0;
int ZVEllipseCommands::s_pointsMethod = 0;
int ZVEllipseCommands::s_boxMethod = 0;

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;
using E = ZVEllipseCommands;

constexpr int kMarker = 1;
// The thirteen low bits; kStartMask differs from it in bit 0x100 alone.
constexpr unsigned long kValueMask = 0x1FFF;
// The start angle offers no menu item 9.
constexpr unsigned long kStartMask = 0x1EFF;

// The three dispatchers give the handlers the void signature that Provide is handed, and drop
// their bool result.
void AxesDispatch(ZVDBController& controller, unsigned id) {
    (void)E::OnEllipseAxes(controller, id);
}
void PointsDispatch(ZVDBController& controller, unsigned id) {
    (void)E::OnEllipseCenterPoints(controller, id);
}
void BoxDispatch(ZVDBController& controller, unsigned id) {
    (void)E::OnEllipseBox(controller, id);
}

// A failed read of the setting counts as 2D.
bool Construct3D(const ZVPartDoc& doc) {
    int value = 0;
    return doc.Get(0, value, true) == 0 && value != 0;
}

// When the active plane cannot be read, a fresh default matrix is returned instead of m, which the
// failed call may have touched.
ZVMatrix CPlane(const ZVPartDoc& doc) {
    ZVMatrix m;
    if (doc.GetActiveCPlaneMatrix(m) != 0) return ZVMatrix();
    return m;
}

// The arc's angles in degrees, remembered in "Defaults", and whether the whole ellipse was chosen.
struct Angles {
    // These two must stay declared before the defaults that are built on them: members are
    // initialised in the order of declaration, so the 0.0 here is set first and cannot overwrite a
    // remembered value.
    double start = 0.0, end = 0.0;
    bool whole = false;
    ZVDefaultDouble startDefault{"EllipseStartAngle", start};
    ZVDefaultDouble endDefault{"EllipseEndAngle", end};
    Angles() {
        // The constructor body runs after both defaults are built, so a remembered value that is
        // not finite is replaced before a prompt can show it.
        if (!std::isfinite(start)) start = 0.0;
        if (!std::isfinite(end)) end = 0.0;
    }

    // The start-angle step: menu item 1 chooses the whole ellipse.
    Events AskStart() {
        // A back-up or an ending event is returned as it is and leaves the earlier choice of the
        // whole ellipse standing. Any other answer except menu item 1 counts as a typed angle and
        // clears that choice.
        const Events r = ZVPrompts::GetInput(Command::Text(E::kStartPrompt).c_str(), start, nullptr,
                                             kStartMask, Command::Text(E::kStartMenu).c_str(), 0);
        if (r == EvMenu1) {
            whole = true;
            start = 0.0;
            end = 360.0;
            return EvNone;
        }
        if (r == EvBackup || ZVCommandChain::Ends(r)) return r;
        whole = false;
        return EvNone;
    }
    Events AskEnd() {
        // An end of 0 is offered as 360, so with a start of 0 the prompt proposes a full turn
        // rather than an arc of no extent.
        if (end == 0.0) end = 360.0;
        return ZVPrompts::GetInput(Command::Text(E::kEndPrompt).c_str(), end, nullptr, kValueMask, nullptr,
                                   1);
    }
};

// The angle steps at `first` and first + 1 of a chain; true when the step was one of them. The end
// angle is passed over in the direction of travel while the whole ellipse is chosen.
bool AngleStep(ZVCommandChain& chain, Angles& angles, int first) {
    // With first = 4, step 4 asks the start and step 5 the end. If the whole ellipse is chosen,
    // step 5 asks nothing and goes to 6, or to 4 when the last event was a back-up. A false result
    // leaves the step to the caller.
    if (chain.Step() == first) {
        chain.Take(angles.AskStart());
        return true;
    }
    if (chain.Step() != first + 1) return false;
    if (angles.whole) {
        chain.GoTo(chain.Last() == EvBackup ? first : first + 2);
        return true;
    }
    chain.Take(angles.AskEnd());
    return true;
}

// The ellipse of semi-axes a and b about the plane's origin, its first axis along the plane's x,
// with the arc's angles; added to the active level and recorded. False when no level could be had.
bool Build(Command& cmd, const ZVMatrix& plane, double a, double b, const Angles& angles) {
    // The level is fetched before anything is created, so a failure leaves no half-made conic
    // behind.
    ZVLevel* level = cmd.Level();
    if (!level) return false;
    g_array<double> coeffs;
    (void)ZVConic::GenEllipse(0.0, a, b, ZVCoord(), coeffs);
    // The coefficients describe an ellipse about the origin, so position and direction come from
    // the plane alone.
    ZVConic* conic = zv_create::Build<ZVConic>(cmd.doc, *level, plane, ZVConic::Ellipse, 0.0, 1.0, coeffs);
    // The angles are kept in degrees for the prompts and turned into radians here, 90 becoming
    // about 1.5708. They must be set before the export below, which writes the statement from the
    // finished conic.
    conic->SetStartAngle(ZVMath::Normalize(angles.start * ZVMath::DegToRad));
    conic->SetEndAngle(ZVMath::Normalize(angles.end * ZVMath::DegToRad));
    if (cmd.Recording()) cmd.Write(zv_create::ExportStatement(*conic));
    cmd.NoteState();
    return true;
}

// The plane of a centre (or corner) c, a point m on its first axis and a point n beside it: in 2D
// the construction plane at c turned toward m, in 3D the plane of the three points (false when
// they lie on a line).
bool PlaneOf(const ZVPartDoc& doc, const ZVCoord& c, const ZVCoord& m, const ZVCoord& n, ZVMatrix& plane) {
    // In 2D the point n plays no part and the result is always true, so callers must check the
    // lengths themselves. Example on an unrotated plane: c = (1,1) and m = (1,4) give a local m of
    // (0,3) and a turn of 90 degrees, after which m reads (3,0) and a point n = (-1,1) reads
    // (0,2).
    if (Construct3D(doc)) return ZVMath::MatrixThreePoints(c, m, n, plane) == 0;
    plane = CPlane(doc);
    plane.TranslateTo(c);
    ZVCoord local = m;
    plane.Divide(local);
    plane.RotateLocal(0.0, 0.0, ZVMath::atan3(local.y(), local.x()));
    return true;
}

}  // namespace

// Puts the corner with the right angle first, the farther of the other two second and the nearer
// third. The right angle lies opposite the longest side, so the corner not on that side is taken.
// Example: (0,0), (4,0), (4,3) have the distances 4, 5 and 3; the longest joins the first and
// third, so the result is (4,0), (0,0), (4,3).
void OrderBoxCorners(ZVCoord& p1, ZVCoord& p2, ZVCoord& p3) {
    const double d12 = ZVMath::Distance(p1, p2, nullptr), d13 = ZVMath::Distance(p1, p3, nullptr),
                 d23 = ZVMath::Distance(p2, p3, nullptr);
    // Copies are needed because the assignments below overwrite the parameters while still reading
    // from them.
    const ZVCoord a = p1, b = p2, c = p3;
    if (d12 >= d13 && d12 >= d23) {
        p1 = c;
        p2 = d13 >= d23 ? a : b;
        p3 = d13 >= d23 ? b : a;
    } else if (d13 >= d12 && d13 >= d23) {
        p1 = b;
        p2 = d12 >= d23 ? a : c;
        p3 = d12 >= d23 ? c : a;
    } else {
        p1 = a;
        p2 = d13 >= d12 ? c : b;
        p3 = d13 >= d12 ? b : c;
    }
}

void ZVEllipseCommands::Install() {
    zv_create::Provide({kAxes}, &AxesDispatch);
    zv_create::Provide({kCentrePoints}, &PointsDispatch);
    zv_create::Provide({kBox}, &BoxDispatch);
}

// The list must name the same ids that Install provides.
void ZVEllipseCommands::Uninstall() {
    zv_create::Withdraw({kAxes, kCentrePoints, kBox});
}

// Steps 1 and 2 ask the semi-axes, 3 the axis angle, 4 and 5 the arc's angles and 6 the centre;
// reaching 7 means a centre was given.
bool ZVEllipseCommands::OnEllipseAxes(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_axesMethod;
        zv_create::ResetPositionMethod(method);
        double major = 2.0, minor = 1.0, axisAngle = 0.0;
        const ZVDefaultDouble majorDefault("EllipseMajorAxis", major);
        const ZVDefaultDouble minorDefault("EllipseMinorAxis", minor);
        const ZVDefaultDouble angleDefault("EllipseAxisAngle", axisAngle);
        if (!std::isfinite(major)) major = 2.0;
        if (!std::isfinite(minor)) minor = 1.0;
        if (!std::isfinite(axisAngle)) axisAngle = 0.0;
        Angles angles;
        ZVCoord centre;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step <= 2) {
                double& axis = step == 1 ? major : minor;
                // The prompt works on a copy, so a back-up or a refused length leaves the earlier
                // semi-axis unchanged.
                double typed = axis;
                const Events r =
                    ZVPrompts::GetInput(Command::Text(step == 1 ? kMajorPrompt : kMinorPrompt).c_str(), typed,
                                        nullptr, kValueMask, nullptr, 1);
                // A semi-axis of no length gives no ellipse; a negative one mirrors it.
                if (r == EvNone && std::fabs(typed) < zv_create::kMinLength) {
                    Command::Message(kNoSize, ZVMB::IconError);
                    continue;
                }
                if (chain.Take(r) == step + 1) axis = typed;
                continue;
            }
            if (step == 3) {
                chain.Take(ZVPrompts::GetInput(Command::Text(kAxisAnglePrompt).c_str(), axisAngle, nullptr,
                                               kValueMask, nullptr, 1));
                continue;
            }
            if (AngleStep(chain, angles, 4)) continue;
            const std::string prompt = Command::Text(kCentrePrompt);
            if (chain.Take(PositionAnswer(cmd.doc.GetPos(prompt.c_str(), method, centre))) != 7) {
                // A back-up from the centre lands on the end angle, which was not asked for a
                // whole ellipse, so it goes on to the start angle.
                if (chain.Step() == 5 && angles.whole) chain.GoTo(4);
                continue;
            }
            // Set before building, so the next pass asks for another centre with the same sizes
            // and angles, whether or not Build finds a level.
            chain.GoTo(6);
            ZVMatrix plane = CPlane(cmd.doc);
            // The typed angle adds to the direction of the construction plane and is not measured
            // from the world's x axis.
            plane.RotateLocal(0.0, 0.0, ZVMath::Normalize(axisAngle * ZVMath::DegToRad));
            plane.TranslateTo(centre);
            (void)Build(cmd, plane, major, minor, angles);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Steps 1 and 2 ask the angles, 3 the centre, 4 the end of the first axis and 5 a point beside it;
// reaching 6 means all three points are there.
bool ZVEllipseCommands::OnEllipseCenterPoints(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_pointsMethod;
        zv_create::ResetPositionMethod(method);
        Angles angles;
        ZVCoord c, m, n;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (AngleStep(chain, angles, 1)) continue;
            const int step = chain.Step();
            if (step == 3) {
                const std::string prompt = Command::Text(kCentrePrompt);
                if (chain.Take(PositionAnswer(cmd.doc.GetPos(prompt.c_str(), method, c))) == 2 &&
                    angles.whole)
                    chain.GoTo(1);
                continue;
            }
            std::unique_ptr<ZVTempMarker> atCentre = std::make_unique<ZVTempMarker>(&cmd.doc, c, kMarker);
            if (step == 4) {
                const std::string prompt = Command::Text(kAxisEndPrompt);
                chain.Take(PositionAnswer(cmd.doc.GetPos(prompt.c_str(), method, m)));
                continue;
            }
            Events r;
            {
                // The inner block removes this marker before any message or building that follows.
                const ZVTempMarker atAxis(&cmd.doc, m, kMarker);
                const std::string prompt = Command::Text(kSecondAxisPrompt);
                r = PositionAnswer(cmd.doc.GetPos(prompt.c_str(), method, n, "MinorAxis"));
            }
            if (chain.Take(r) != 6) continue;
            // Returning to step 5 first lets each plain continue below ask for the last point
            // again.
            chain.GoTo(5);
            ZVMatrix plane;
            if (!PlaneOf(cmd.doc, c, m, n, plane)) {
                Command::Message(kCollinear, ZVMB::OK);
                continue;
            }
            // In the plane, the x of m is the first semi-axis and the y of n the second; the x of
            // n is ignored. With c = (0,0), m = (3,0) and n = (1,2) the semi-axes are 3 and 2.
            ZVCoord lm = m, ln = n;
            plane.Divide(lm);
            plane.Divide(ln);
            // Coincident points give a semi-axis of no length: asked again.
            if (std::fabs(lm.x()) < zv_create::kMinLength) {
                Command::Message(kCoincide, ZVMB::IconError);
                chain.GoTo(4);
                continue;
            }
            if (std::fabs(ln.y()) < zv_create::kMinLength) {
                Command::Message(kNoSize, ZVMB::IconError);
                continue;
            }
            // A success starts again at the centre with the angles kept; without a level the chain
            // stays at the last point.
            if (Build(cmd, plane, lm.x(), ln.y(), angles)) chain.GoTo(3);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

bool ZVEllipseCommands::OnEllipseBox(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_boxMethod;
        zv_create::ResetPositionMethod(method);
        Angles angles;
        ZVCoord corner[3];
        ZVCommandChain chain;
        while (chain.Running()) {
            if (AngleStep(chain, angles, 1)) continue;
            const int step = chain.Step();
            // AngleStep has dealt with steps 1 and 2, so steps 3 to 5 give the corner indices 0 to
            // 2.
            const int k = step - 3;
            std::unique_ptr<ZVTempMarker> first, second;
            if (k >= 1) first = std::make_unique<ZVTempMarker>(&cmd.doc, corner[0], kMarker);
            if (k >= 2) second = std::make_unique<ZVTempMarker>(&cmd.doc, corner[1], kMarker);
            const unsigned prompts[3] = {kCornerPrompt1, kCornerPrompt2, kCornerPrompt3};
            const std::string prompt = Command::Text(prompts[k]);
            const int next = chain.Take(PositionAnswer(cmd.doc.GetPos(prompt.c_str(), method, corner[k])));
            // The markers go before the messages and the building below.
            first.reset();
            second.reset();
            if (next == 2 && angles.whole) chain.GoTo(1);
            if (next != 6) continue;
            chain.GoTo(5);
            // The corners may be picked in any order; sorting puts the plane's origin at the right
            // angle and its x axis along the longer side.
            OrderBoxCorners(corner[0], corner[1], corner[2]);
            ZVMatrix plane;
            if (!PlaneOf(cmd.doc, corner[0], corner[1], corner[2], plane)) {
                Command::Message(kCollinear, ZVMB::OK);
                continue;
            }
            ZVCoord q = corner[1], r = corner[2];
            plane.Divide(q);
            plane.Divide(r);
            // Half of each side, with its sign. The sorted corners (4,0), (0,0), (4,3) on an
            // unrotated plane give q = (4,0) and r = (0,-3), so a = 2 and b = -1.5.
            const double a = q.x() * 0.5, b = r.y() * 0.5;
            if (std::fabs(a) < zv_create::kMinLength || std::fabs(b) < zv_create::kMinLength) {
                Command::Message(std::fabs(a) < zv_create::kMinLength ? kCoincide : kNoSize, ZVMB::IconError);
                continue;
            }
            // Moves the origin from the corner to the middle of the box. The signs of a and b are
            // needed here: in the same example the plane is turned by 180 degrees, and the local
            // step (2,-1.5) leads from (4,0) to the centre (2,1.5).
            plane.TranslateLocal(a, b, 0.0);
            if (Build(cmd, plane, a, b, angles)) chain.GoTo(3);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
