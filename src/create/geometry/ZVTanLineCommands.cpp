/*
 * Draws straight lines whose two ends are each tangent or perpendicular to a picked entity, or
 * fixed at a position. Six command ids share one handler, which turns the id into a pair of end
 * conditions and runs a two-step prompt loop: the first entity, then the second entity or
 * position. The picks go to ZVMathConstruct::LineTanPerp, and its two end points become a line on
 * the command's level. Alongside, the same construction is written out as script text, so a change
 * to the geometry here usually needs a matching change in that text.
 */
#include "create/geometry/ZVTanLineCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/construct/ZVMathConstruct.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <optional>
#include <string>
#include <vector>

// Handed by reference to the position prompt, so the method outlives a single prompt; each run
// passes it through ResetPositionMethod first.
int ZVTanLineCommands::s_positionMethod = 0;

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;
using zv_create::ValueAnswer;

// End conditions.
constexpr int kTangent = 0, kPerpendicular = 1, kPosition = 2;
// Two ends that lie closer than this are one point: the line then takes a direction of its own.
constexpr double kSameEnd = 1e-5;

// What each end must satisfy and the prompt text for it, in picking order.
struct Conditions {
    int first, second;
    unsigned firstPrompt, secondPrompt;
};

// The default branch serves perpendicular-then-tangent, so an id added to the list below without
// its own case would silently behave as that one.
Conditions ConditionsOf(unsigned id) {
    switch (id) {
        case ZVTanLineCommands::kTangentTangent:
            return {kTangent, kTangent, 10085, 10086};
        case ZVTanLineCommands::kPerpendicularPerpendicular:
            return {kPerpendicular, kPerpendicular, 10088, 10089};
        case ZVTanLineCommands::kTangentPosition:
            return {kTangent, kPosition, 10084, ZVTanLineCommands::kPositionPrompt};
        case ZVTanLineCommands::kPerpendicularPosition:
            return {kPerpendicular, kPosition, 10087, ZVTanLineCommands::kPositionPrompt};
        case ZVTanLineCommands::kTangentPerpendicular:
            return {kTangent, kPerpendicular, 10084, 10087};
        default:
            return {kPerpendicular, kTangent, 10087, 10084};
    }
}

// True for the straight entity types; a null entity gives false.
bool LineLike(const ZVEntity* e) {
    const ZVMaskTypes t = e ? e->GetMaskType() : ZVMask_None;
    return t == ZVMask_Line || t == ZVMask_Polyline || t == ZVMask_Vector;
}

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)ZVTanLineCommands::OnLineTanPerp(controller, id);
}

// One list for both Install and Uninstall, so the ids provided and withdrawn cannot drift apart.
#define ZV_TAN_LINE_IDS                                                                 \
    ZVTanLineCommands::kTangentTangent, ZVTanLineCommands::kPerpendicularPerpendicular, \
        ZVTanLineCommands::kTangentPosition, ZVTanLineCommands::kPerpendicularPosition, \
        ZVTanLineCommands::kTangentPerpendicular, ZVTanLineCommands::kPerpendicularTangent

}  // namespace

void ZVTanLineCommands::Install() {
    zv_create::Provide({ZV_TAN_LINE_IDS}, &Dispatch);
}

void ZVTanLineCommands::Uninstall() {
    zv_create::Withdraw({ZV_TAN_LINE_IDS});
}

bool ZVTanLineCommands::OnLineTanPerp(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_positionMethod;
        zv_create::ResetPositionMethod(method);
        const Conditions c = ConditionsOf(cmd.id);
        const std::string firstPrompt = Command::Text(c.firstPrompt),
                          secondPrompt = Command::Text(c.secondPrompt);
        // Straight types are left out here because an end tangent to a straight entity could only
        // run along it.
        const std::vector<ZVMaskTypes> curves{ZVMask_Point, ZVMask_Arc, ZVMask_Conic, ZVMask_Spline,
                                              ZVMask_NURBS};
        const std::vector<ZVMaskTypes> wide{ZVMask_Point, ZVMask_Line,  ZVMask_Polyline, ZVMask_Vector,
                                            ZVMask_Arc,   ZVMask_Conic, ZVMask_Spline,   ZVMask_NURBS};
        const std::vector<ZVMaskTypes> firstList =
            c.first == kPerpendicular
                ? std::vector<ZVMaskTypes>{ZVMask_Line, ZVMask_Polyline, ZVMask_Vector, ZVMask_Point,
                                           ZVMask_Arc,  ZVMask_Conic,    ZVMask_Spline, ZVMask_NURBS}
                : curves;
        ZVSystemMask mask;
        // The conditions go out as their numbers before any pick; tangent-to-position, for
        // example, writes nFirst = 0 and nSecond = 2.
        cmd.Write("CLEAR nFirst, nSecond\nINT nFirst = " + std::to_string(c.first) +
                  "\nINT nSecond = " + std::to_string(c.second) + "\n");
        zv_ptr<ZVEntity> e1, e2;
        ZVDrawInst *i1 = nullptr, *i2 = nullptr;
        int s1 = 1, s2 = 1;
        double t1 = 0, t2 = 0;
        ZVCoord q;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                (void)mask.Clear();
                (void)mask.SetEntities(firstList);
                // An empty answer leaves the chain untouched, so the loop comes round to the same
                // prompt.
                const std::optional<Events> answer = ValueAnswer(cmd.doc.GetOneEntity(
                    firstPrompt.c_str(), e1, i1, 2, &s1, &t1, nullptr, nullptr, "hEnt1"));
                if (answer) (void)chain.Take(*answer);
                continue;
            }
            // Only a result of 3 from Take lets the second step go on to the construction; any
            // other returns to the loop head, which looks at the step again.
            if (c.second == kPosition) {
                if (chain.Take(PositionAnswer(cmd.doc.GetPos(secondPrompt.c_str(), method, q, "Pnt"))) != 3)
                    continue;
            } else {
                (void)mask.Clear();
                (void)mask.SetEntities(c.second == kTangent || LineLike(e1.get()) ? curves : wide);
                // Straight entities are offered here only for a perpendicular end whose first
                // entity is not straight, so two straight entities never reach the solver
                // together.
                const std::optional<Events> answer = ValueAnswer(cmd.doc.GetOneEntity(
                    secondPrompt.c_str(), e2, i2, 2, &s2, &t2, nullptr, nullptr, "hEnt2"));
                if (!answer || chain.Take(*answer) != 3) continue;
            }
            // Set ahead of the work so that each later continue asks for the second end again and
            // keeps the first entity. Success overrides it at the bottom of the loop.
            chain.GoTo(2);
            // Goes back to the step whose entity is lacking.
            if (!e1.get() || (c.second != kPosition && !e2.get())) {
                Command::Message(10432, ZVMB::IconError);
                chain.GoTo(e1.get() ? 2 : 1);
                continue;
            }
            int threeD = 0;
            const bool space = cmd.doc.Get(0, threeD, true) == 0 && threeD != 0;
            ZVMatrix inverse;
            // Holds the plane's matrix until the Invert below; if the plane cannot be read, a
            // default matrix takes its place.
            if (cmd.doc.GetActiveCPlaneMatrix(inverse) != 0) inverse = ZVMatrix();
            inverse.Invert();
            // A position is a fixed end: a point entity for the solver, never added to the part.
            zv_ptr<ZVEntity> second = e2;
            ZVPoint* fixed = nullptr;
            if (c.second == kPosition) {
                fixed = cmd.doc.GetGDoc().create<ZVPoint>(nullptr, ZVEntityAttrib(), q);
                second = zv_ptr<ZVEntity>(zv_ptr_base(fixed, 6));
            }
            // Working copies: s1 and t1 must stay as picked, because the loop may return to step 2
            // with the same first entity. A position has no segment or parameter of its own and
            // uses 1 and 0, as the script text does.
            int seg1 = s1, seg2 = c.second == kPosition ? 1 : s2;
            double par1 = t1, par2 = c.second == kPosition ? 0.0 : t2;
            ZVCoord p1, p2 = q;
            const int rc = ZVMathConstruct::LineTanPerp(space, e1, second, c.first == kTangent, seg1, par1,
                                                        p1, c.second == kTangent, seg2, par2, p2, i1,
                                                        c.second == kPosition ? nullptr : i2, &inverse);
            if (fixed) g_forget(fixed);
            bool found = rc == 0;
            if (!found && c.second == kPosition) {
                // A position on the first curve itself: the two ends are that point (the solver
                // finds no line of length there).
                ZVCoord n;
                int seg = s1;
                double t = t1, dist = 0;
                if (const int nr = e1->NearPt(q, true, n, seg, t, dist, false, false, nullptr, nullptr);
                    (nr == 0 || nr == 76) && (n - q).Magnitude() <= kSameEnd) {
                    // Equal ends steer the code into the coinciding-ends branch below. A position
                    // 0.000003 off the curve gets here, one 0.00002 off does not.
                    p1 = p2 = n;
                    seg1 = seg;
                    par1 = t;
                    found = true;
                }
            }
            if (!found) {
                Command::Message(kNoLine, ZVMB::IconError);
                continue;
            }
            // The names in this text build on "hEnt1", "hEnt2" and "Pnt" given to the prompts, so
            // both sides must be renamed together. It is only assembled here and written once a
            // level is at hand, so a failed try leaves no construction text.
            std::string text =
                "CLEAR dCurParam, point1, point2, nSeg2, dParam2\nINT nSeg2\nDOUBLE dParam2, "
                "dCurParam\nDOUBLE "
                "point1[0], point2[0]\nnSeg2 = 1\ndParam2 = 0.0\ndCurParam = hEnt1p\nARRAY point1[3]\n"
                "EVALUATEENT hEnt1, hEnt1i, 0, 0, 0, hEnt1s, hEnt1p, ,point1\n";
            const std::string tangent1 = c.first == kTangent ? "1" : "0";
            if (c.second == kPosition)
                text += "ARRAY point2[3] = { xPnt, yPnt, zPnt }\nLINETANPERP " + tangent1 +
                        ", hEnt1, hEnt1i, hEnt1s, dCurParam, point1, 0, , , nSeg2, dParam2, point2\n";
            else
                text +=
                    "ARRAY point2[3]\nEVALUATEENT hEnt2, hEnt2i, 0, 0, 0, hEnt2s, hEnt2p, "
                    ",point2\nLINETANPERP " +
                    tangent1 + ", hEnt1, hEnt1i, hEnt1s, dCurParam, point1, " +
                    (c.second == kTangent ? "1" : "0") + ", hEnt2, hEnt2i, hEnt2s, hEnt2p, point2\n";
            if ((p2 - p1).Magnitude() > kSameEnd) {
                if (ZVWinApp::IsLineExtendEnabled()) zv_create::ExtendToActiveView(p1, p2);
            } else {
                // In space, endless directions are perpendicular to a straight entity at a point
                // on it, so no single line can be chosen.
                if (c.first == kPerpendicular && c.second == kPosition && space && LineLike(e1.get())) {
                    Command::Message(kNoLine, ZVMB::IconError);
                    continue;
                }
                // The ends coincide: the line leaves along the curve's own direction there.
                const bool fromSecond = c.second != kPosition && LineLike(e1.get());
                // With a straight first entity and a picked second one, the direction comes from
                // the second. Condition, segment and parameter must be taken from the same side as
                // the curve.
                const ZVEntity* curve = fromSecond ? e2.get() : e1.get();
                const int condition = fromSecond ? c.second : c.first;
                ZVCoord at, d;
                if (curve->Evaluate(false, false, fromSecond ? seg2 : seg1, fromSecond ? par2 : par1, nullptr,
                                    &at, &d) != 0)
                    continue;
                // The quarter turn is made in the entity's own coordinates, so it stays in the
                // entity's plane however that lies in the world: a direction along local x ends up
                // along local y.
                if (condition == kPerpendicular) {
                    curve->VectorFromWorld(d);
                    ZVMath::Rotate2DAxis(ZVMath::PI0_5, d);
                    curve->VectorToWorld(d);
                }
                // Gives the line a provisional length: from (5, 0, 0) with direction (0, 1, 0) the
                // second end becomes (5, 10, 0). As that length means nothing in itself, the
                // extension to the view follows whatever the extend setting says.
                p2 = p2 + ZVCoord(10 * d.x(), 10 * d.y(), 10 * d.z());
                zv_create::ExtendToActiveView(p1, p2);
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            cmd.Write(text);
            // The script reads the extend setting itself when it runs, instead of fixing the
            // present one.
            cmd.Write(
                "CLEAR dDist\nDOUBLE dDist\nDISTANCE dDist, point1[0], point1[1], point1[2], point2[0], "
                "point2[1], "
                "point2[2]\nCLEAR dExtend\nDOUBLE dExtend = 0.0\nGET LIMIT, dExtend\nif(dExtend != 0)\n    "
                "EXTENDLINE point1, point2\nLINE point1[0], point1[1], point1[2], point2[0], point2[1], "
                "point2[2], "
                "1\n\nCLEAR dCurParam, point1, point2, nSeg2, dParam2, dDist, dExtend, Pnt, nFirst, "
                "nSecond\nCLEAR "
                "hEnt1, hEnt1i, hEnt1s, hEnt1p, hEnt2, hEnt2i, hEnt2s, hEnt2p\n\n");
            (void)zv_create::Build<ZVLine>(cmd.doc, *level, p1, p2);
            cmd.NoteState();
            // With a position, the first entity is kept and only a new position is asked for,
            // giving several lines from one curve; otherwise both picks start afresh.
            chain.GoTo(c.second == kPosition ? 2 : 1);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
