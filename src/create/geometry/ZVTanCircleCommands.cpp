/*
 * Builds circles, arcs and fillets that touch picked entities, in three handlers: a centre and one
 * tangent curve, three tangents, or two tangents with a radius. Each handler is a chain of prompts
 * whose angle steps are passed through for ids that need no angles, with the flag `back` telling
 * in which direction. The solving is left to ZVMathConstruct; the handlers check its result, place
 * the matrix, build a ZVArc and write the matching macro text. After each result the chain returns
 * to a picking step, so values entered earlier serve for the next one. For the trimming fillet the
 * picked entities are cut back once the arc exists.
 */
#include "create/geometry/ZVTanCircleCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVNumText.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/construct/ZVMathConstruct.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVPoint.h"
#include "entities/drawing/ZVDrawInst.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

int ZVTanCircleCommands::s_centreMethod = 0;
// Number for the next recorded label of the centre command. It grows with each recorded circle, so
// that the GOTO targets in one text stay distinct.
int ZVTanCircleCommands::s_centreLabel = 1;

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;

// The template holds the label twice, as the GOTO target and as the label itself. The code that
// fills it replaces exactly two placeholders, so both numbers must change together.
constexpr const char* kCentreTangentText =
    "CLEAR nProjMat, nWorldMat\nINT nProjMat, nWorldMat\nGETPROJECTIONMATRIX nProjMat\n"
    "BUILDWORLDMATRIX TanEnt, TanEnti, nWorldMat\n\nCLEAR pntCenter\n"
    "DOUBLE pntCenter[0]\nARRAY pntCenter[3] = { xCenter, yCenter, zCenter }\n"
    "IF(-1 != nProjMat)\n    PROJECT pntCenter, nProjMat\n\nCLEAR pntNear, Dist\n"
    "DOUBLE Dist\nDOUBLE pntNear[0]\nARRAY pntNear[3]\nNEARPOINT TanEnt, TanEnti, pntCenter, 0, pntNear, , , "
    "Dist, 1, 1, nProjMat, nWorldMat\n"
    "CLEAR n3D\nDOUBLE n3D\nGET CONST_3D, n3D\nIF(1 != n3D)\n    GOTO %s\n"
    "\n// In 3D mode the projection matrix will be the arc matrix\n"
    "CLEAR coord, FirstD\nDOUBLE coord[0], FirstD[0]\nARRAY coord[3]\n"
    "ARRAY FirstD[3]\nEVALUATEENT TanEnt, TanEnti, 0, 0, 0, TanEnts, TanEntp, nWorldMat, coord, FirstD\n"
    "IF(@error != 0)\n    exit\nCLEAR vecZ, vecACos, vecATan\nDOUBLE vecZ[0], vecACos, vecATan\n"
    "ARRAY vecZ[3] = { xCenter - pntNear[0], \\\n                  yCenter - pntNear[1], \\\n"
    "                  zCenter - pntNear[2] }\nCROSSPROD vecZ, FirstD, vecZ\n"
    "CLEAR dLen\nDOUBLE dLen = sqrt(vecZ[0] * vecZ[0] + vecZ[1] * vecZ[1] + vecZ[2] * vecZ[2])\n"
    "vecZ[0] = vecZ[0] / dLen\nvecZ[1] = vecZ[1] / dLen\nvecZ[2] = vecZ[2] / dLen\n"
    "MATROTATE nProjMat, 0, acos(vecZ[2]), atan2(vecZ[1], vecZ[0]), nProjMat\n"
    ":%s\n\n";

using zv_create::ValueAnswer;

// The last branch takes whatever the first two do not name, so a new id in the list below ends up
// in the two-tangent handler unless a branch is added.
void Dispatch(ZVDBController& controller, unsigned id) {
    if (id == ZVTanCircleCommands::kArcCentreTangent || id == ZVTanCircleCommands::kCircleCentreTangent)
        (void)ZVTanCircleCommands::OnCircleCenterTangent(controller, id);
    else if (id == ZVTanCircleCommands::kArcThreeTangents || id == ZVTanCircleCommands::kCircleThreeTangents)
        (void)ZVTanCircleCommands::OnCircleThreeTangents(controller, id);
    else
        (void)ZVTanCircleCommands::OnCircleTwoTangents(controller, id);
}

// One list for both Install and Uninstall, so that the two cannot drift apart.
#define ZV_TAN_CIRCLE_IDS                                                                  \
    ZVTanCircleCommands::kArcCentreTangent, ZVTanCircleCommands::kCircleCentreTangent,     \
        ZVTanCircleCommands::kArcThreeTangents, ZVTanCircleCommands::kCircleThreeTangents, \
        ZVTanCircleCommands::kArcTwoTangents, ZVTanCircleCommands::kCircleTwoTangents,     \
        ZVTanCircleCommands::kFillet, ZVTanCircleCommands::kFilletNoTrim

ZVMatrix PlaneMatrix(const ZVPartDoc& doc) {
    ZVMatrix plane;
    // A failed read may have left something in `plane`, so a fresh default matrix is returned
    // instead.
    if (doc.GetActiveCPlaneMatrix(plane) != 0) return ZVMatrix();
    return plane;
}

// A setting that cannot be read counts as 2D.
bool ThreeD(const ZVPartDoc& doc) {
    int value = 0;
    return doc.Get(0, value, true) == 0 && value != 0;
}

// A circle whose plane is parallel to the construction plane is placed in it, so that its angles
// are measured from the plane's X axis.
void OntoParallelPlane(const ZVPartDoc& doc, ZVMatrix& m) {
    const ZVMatrix k = PlaneMatrix(doc);
    ZVCoord zc(0, 0, 1), zk(0, 0, 1);
    m.VectorMultiply(zc);
    k.VectorMultiply(zk);
    // Compares the two plane normals: the cross product vanishes for equal and for opposite
    // directions, so a circle facing the other way is realigned as well. For (0, 0, 1) and (0, 1,
    // 0) its squared length is 1 and the matrix stays as it is.
    if (ZVMath::CompareToZero(zc.Cross(zk).MagnitudeSq(), zv_create::kZero) != 0) return;
    // The centre must be taken from m before m is overwritten; it is the image of the origin, and
    // the plane's matrix is then moved there.
    ZVCoord centre;
    m.Multiply(centre);
    m = k;
    m.TranslateTo(centre);
}

// An angle prompt of degrees over a value kept in radians; 0 shown as 360 when asked.
std::optional<Events> AskAngle(const char* prompt, const char* name, double& radians, bool zeroAs360) {
    // A stored PI/2 is shown as 90. With zeroAs360 a stored 0 is offered as 360.
    double degrees = ZVMath::Normalize(radians) * ZVMath::RadToDeg;
    if (zeroAs360 && degrees == 0) degrees = 360.0;
    const std::optional<Events> answer =
        ValueAnswer(ZVPrompts::GetInput(prompt, degrees, name, 0x1FFF, nullptr, 1));
    // The value changes only on a plain, finite answer; back-up and ending events leave it alone.
    // An empty result tells the caller to ask again.
    if (answer && *answer == 0 && std::isfinite(degrees))
        radians = ZVMath::Normalize(degrees * ZVMath::DegToRad);
    return answer;
}

}  // namespace

void ZVTanCircleCommands::Install() {
    zv_create::Provide({ZV_TAN_CIRCLE_IDS}, &Dispatch);
}

void ZVTanCircleCommands::Uninstall() {
    zv_create::Withdraw({ZV_TAN_CIRCLE_IDS});
}

// Steps 1 and 2 ask for the angles, step 3 for the curve and step 4 for the centre; the radius is
// the distance from the centre to the foot of the perpendicular on the curve. After each centre
// the chain stays at step 4 with the same curve.
bool ZVTanCircleCommands::OnCircleCenterTangent(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_centreMethod;
        zv_create::ResetPositionMethod(method);
        const bool arc = cmd.id == kArcCentreTangent;
        double startDeg = 0, endDeg = 360;
        const ZVDefaultDouble keepStart("CircleCenterTanStart", startDeg);
        const ZVDefaultDouble keepEnd("CircleCenterTanEnd", endDeg);
        // The default objects may have loaded stored values into these variables, so they are
        // checked after the objects exist.
        if (!std::isfinite(startDeg)) startDeg = 0;
        if (!std::isfinite(endDeg)) endDeg = 360;
        const std::string startPrompt = Command::Text(kStartPrompt), endPrompt = Command::Text(kEndPrompt);
        const std::string curvePrompt = Command::Text(kCurvePrompt),
                          centrePrompt = Command::Text(kCentrePrompt);
        zv_ptr<ZVEntity> curve;
        ZVDrawInst* inst = nullptr;
        int segment = 1;
        double parameter = 0;
        // True when the last move of the chain went to a lower step. Steps without a prompt read
        // it to carry on in the same direction.
        bool back = false;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step <= 2) {
                if (!arc) {
                    // For a circle a back-up from step 3 runs through 2 and 1 down to 0. Without
                    // the flag step 2 would send it forward to step 3 again and the command could
                    // not be backed out of.
                    chain.GoTo(back ? step - 1 : step + 1);
                    continue;
                }
                double value = step == 1 ? startDeg : endDeg;
                // An end angle of 0 is offered as 360, so that a start of 0 suggests the full
                // turn.
                if (step == 2 && ZVMath::CompareToZero(value, zv_create::kZero) == 0) value = 360.0;
                const std::optional<Events> answer =
                    ValueAnswer(ZVPrompts::GetInput((step == 1 ? startPrompt : endPrompt).c_str(), value,
                                                    step == 1 ? "dStart" : "dEnd", 0x1FFF, nullptr, 1));
                if (!answer) continue;
                // The chain moves first and the value is stored only if it went forward. An ending
                // leads to 0, which also counts as back, so an abandoned entry is not kept.
                back = chain.Take(*answer) < step;
                if (!back && std::isfinite(value)) (step == 1 ? startDeg : endDeg) = value;
                continue;
            }
            if (step == 3) {
                Events result;
                {
                    // The mask is confined to this block so that it applies to the curve pick and
                    // not to the centre prompt.
                    ZVSystemMask curves;
                    (void)curves.AddGeometry();
                    result = cmd.doc.GetOneEntity(curvePrompt.c_str(), curve, inst, 0, &segment, &parameter,
                                                  nullptr, nullptr, "TanEnt");
                }
                const std::optional<Events> answer = ValueAnswer(result);
                if (answer) back = chain.Take(*answer) < step;
                continue;
            }
            ZVCoord o;
            const int next =
                chain.Take(PositionAnswer(cmd.doc.GetPos(centrePrompt.c_str(), method, o, "Center")));
            back = next < step;
            // Step 5 does not exist as a prompt; reaching it means that a centre was given and the
            // circle can be solved.
            if (next != 5) continue;
            // Set before the checks below, so that each `continue` after a failure asks for
            // another centre.
            chain.GoTo(4);  // another centre for the same curve
            if (!curve.get()) {
                Command::Message(kNoEntityBehind, ZVMB::IconError);
                chain.GoTo(3);
                continue;
            }
            const bool threeD = ThreeD(cmd.doc);
            ZVMatrix m = threeD ? ZVMatrix() : PlaneMatrix(cmd.doc);
            // The foot of the perpendicular from the centre: the centre is a fixed end for the solver,
            // a point entity never added to the part.
            auto* fixed = cmd.doc.GetGDoc().create<ZVPoint>(nullptr, ZVEntityAttrib(), o);
            // The solver takes entities, so the position is wrapped in one; `centre` must not be
            // used once the point has been released below.
            const zv_ptr<ZVEntity> centre(zv_ptr_base(fixed, 6));
            // The solver works on copies, so the segment and parameter of the pick remain the
            // starting values for the next centre.
            int seg = segment, seg2 = 1;
            double t = parameter, t2 = 0;
            ZVCoord foot, at = o;
            const int rc = ZVMathConstruct::LineTanPerp(threeD, curve, centre, false, seg, t, foot, false,
                                                        seg2, t2, at, inst, nullptr, nullptr);
            // Done before rc is examined, so that success and failure both pass through it.
            g_forget(fixed);
            if (rc != 0) {
                Command::Message(kNoFoot, ZVMB::IconError);
                continue;
            }
            // With the centre at the origin and the foot at (3, 4, 0) the radius is 5. A radius
            // within kMinLength of zero means the centre lies on the curve, which gives no circle.
            const double radius = (foot - o).Magnitude();
            if (ZVMath::CompareToZero(radius, zv_create::kMinLength) == 0) {
                Command::Message(kCentreOnCurve, ZVMB::IconError);
                continue;
            }
            // In 2D the circle lies parallel to the construction plane, so moving that plane's
            // matrix to the centre is enough. In 3D the matrix is worked out below from the curve.
            if (!threeD) m.TranslateTo(o);
            if (cmd.Recording()) {
                const std::string label = "CircleCenterTan" + std::to_string(s_centreLabel++);
                std::string text = kCentreTangentText;
                // Each pass replaces the first placeholder still left, so the same label lands in
                // the jump and at its target. With fewer than two placeholders the search would
                // fail and replace would throw.
                for (int i = 0; i < 2; ++i) text.replace(text.find("%s"), 2, label);
                cmd.Write(text);
                cmd.Write(arc ? "ARC xCenter, yCenter, zCenter, Dist, dStart, dEnd, nProjMat\n\n"
                              : "CIRCLE xCenter, yCenter, zCenter, Dist, nProjMat\n\n");
            }
            if (threeD) {
                ZVCoord p, d;
                if (curve->Evaluate(true, true, seg, t, nullptr, &p, &d) != 0) {
                    Command::Message(kNoFoot, ZVMB::IconError);
                    continue;
                }
                // The circle's plane holds the curve's tangent at the foot and the line from the
                // foot to the centre, so its normal is their cross product. A tangent (1, 0, 0)
                // and a line (0, 2, 0) give (0, 0, 2), which becomes (0, 0, 1) and needs no
                // rotation.
                ZVCoord n = d.Cross(o - foot);
                const double len = n.Magnitude();
                // If the tangent points along the line to the centre, or vanishes, there is no
                // normal to divide by. Written in this form the test also rejects a length that is
                // not a number.
                if (!(len > zv_create::kZero)) {
                    Command::Message(kNoFoot, ZVMB::IconError);
                    continue;
                }
                n = ZVCoord(n.x() / len, n.y() / len, n.z() / len);
                m = ZVMatrix();
                // The rotation takes the unit normal as a tilt from the z axis and a direction
                // around it; acos needs the normalized component computed just above.
                m.Rotate(0, std::acos(n.z()), std::atan2(n.y(), n.x()));
                m.TranslateTo(o);
                OntoParallelPlane(cmd.doc, m);
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            // ZVArc takes a start and a sweep, not an end. From 30 to 120 degrees the sweep is 90;
            // from 350 to 10 the difference of -340 normalizes to 20, so the arc runs across zero.
            // The full circle is built with both values 0.
            if (arc)
                (void)zv_create::Build<ZVArc>(cmd.doc, *level, m, radius,
                                              ZVMath::Normalize(startDeg * ZVMath::DegToRad),
                                              ZVMath::Normalize((endDeg - startDeg) * ZVMath::DegToRad));
            else
                (void)zv_create::Build<ZVArc>(cmd.doc, *level, m, radius, 0.0, 0.0);
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Steps 1 and 2 ask for the angles, kept in radians here, and steps 3 to 5 for the three entities.
// A solved circle leads back to step 3 with the angles unchanged, a failed one to step 5 only.
bool ZVTanCircleCommands::OnCircleThreeTangents(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        const bool arc = cmd.id == kArcThreeTangents;
        double start = 0, end = 0;
        const ZVDefaultDouble keepStart("CircleThreeTanStart", start);
        const ZVDefaultDouble keepEnd("CircleThreeTanEnd", end);
        if (!std::isfinite(start)) start = 0;
        if (!std::isfinite(end)) end = 0;
        // Lives for the whole command, so that the three picks share the same set of entity types.
        ZVSystemMask mask;
        (void)mask.SetEntities({ZVMask_Point, ZVMask_Line, ZVMask_Arc, ZVMask_Polyline, ZVMask_Conic,
                                ZVMask_Spline, ZVMask_NURBS, ZVMask_Vector});
        const std::string startPrompt = Command::Text(kStartPrompt), endPrompt = Command::Text(kEndPrompt);
        const std::string prompts[] = {Command::Text(kFirstPrompt), Command::Text(kSecondPrompt),
                                       Command::Text(kThirdPrompt)};
        const char* names[] = {"Ent1", "Ent2", "Ent3"};
        zv_ptr<ZVEntity> e[3];
        ZVDrawInst* inst[3] = {nullptr, nullptr, nullptr};
        int seg[3] = {1, 1, 1};
        double par[3] = {0, 0, 0};
        bool back = false;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step <= 2) {
                if (!arc) {
                    chain.GoTo(back ? step - 1 : step + 1);
                    continue;
                }
                const std::optional<Events> answer =
                    AskAngle((step == 1 ? startPrompt : endPrompt).c_str(), step == 1 ? "start" : "end",
                             step == 1 ? start : end, true);
                if (!answer) continue;
                back = chain.Take(*answer) < step;
                continue;
            }
            // Index of the entity being picked. Only slots below k are in use at this point, so
            // after a back-up the slot being asked again is free to take the same entity once
            // more.
            const int k = step - 3;
            Events result;
            {
                // The entities already picked show and cannot be picked again.
                ZVSelectionSet taken(true, true, 66);
                for (int i = 0; i < k; ++i) taken.Select(e[i], true);
                result = cmd.doc.GetOneEntity(prompts[k].c_str(), e[k], inst[k], 2, &seg[k], &par[k], nullptr,
                                              nullptr, names[k]);
            }
            const std::optional<Events> answer = ValueAnswer(result);
            if (!answer) continue;
            const int next = chain.Take(*answer);
            back = next < step;
            if (back || next == 0) continue;
            if (!e[k].get()) {
                Command::Message(kNoEntity, ZVMB::IconError);
                // The chain has already advanced, so it is set back to repeat this pick.
                chain.GoTo(step);
                continue;
            }
            if (step < 5) continue;
            // Any failure from here on asks for the third entity again and keeps the first two.
            chain.GoTo(5);
            ZVMatrix inverse = PlaneMatrix(cmd.doc);
            inverse.Invert();
            ZVCoord p[3];
            ZVMatrix m;
            double radius = 0;
            // The inverse plane matrix goes to the solver along with the picks. A result is used
            // only with a radius above kMinLength and no greater than kMaxLength; the negated
            // comparison also rejects a radius that is not a number. Three points nearly in line,
            // for instance, give an enormous radius.
            if (ZVMathConstruct::Circle3TanPt(ThreeD(cmd.doc), e[0], e[1], e[2], seg[0], par[0], p[0], seg[1],
                                              par[1], p[1], seg[2], par[2], p[2], m, radius, inst[0], inst[1],
                                              inst[2], &inverse) != 0 ||
                !(radius > zv_create::kMinLength) || radius > zv_create::kMaxLength) {
                Command::Message(kNoThreeTangent, ZVMB::IconError);
                continue;
            }
            OntoParallelPlane(cmd.doc, m);
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            // Written only once a level is known, so a circle that cannot be built leaves no text
            // behind.
            cmd.Write(
                "CLEAR pt1, ctr, rad\nDOUBLE pt1[0], ctr[0], rad\nARRAY pt1[3]\nARRAY ctr[3]\nCIRCLE3TANPT "
                "Ent1, Ent2, "
                "Ent3, Ent1s, Ent1p, pt1, Ent2s, Ent2p, , Ent3s, Ent3p, , ctr, Ent1i, Ent2i, Ent3i\n");
            // The macro gets its radius as the distance from the first contact to the centre,
            // since the solving statement returns no radius in the variables it is given.
            cmd.Write("DISTANCE rad, pt1[0], pt1[1], pt1[2], ctr[0], ctr[1], ctr[2]\n\n");
            if (arc) {
                (void)zv_create::Build<ZVArc>(cmd.doc, *level, m, radius, start,
                                              ZVMath::Normalize(end - start));
                cmd.Write("ARC ctr[0], ctr[1], ctr[2], rad, start, end\n\n");
            } else {
                (void)zv_create::Build<ZVArc>(cmd.doc, *level, m, radius, 0.0, 0.0);
                cmd.Write("CIRCLE ctr[0], ctr[1], ctr[2], rad\n\n");
            }
            cmd.NoteState();
            chain.GoTo(3);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Step 1 asks for the radius, steps 2 and 3 for the arc's angles and step 4 for both entities at
// once. Fillets take their angles from the contacts, so they pass through steps 2 and 3 just as
// circles do.
bool ZVTanCircleCommands::OnCircleTwoTangents(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        const bool arc = cmd.id == kArcTwoTangents;
        const bool fillet = cmd.id == kFillet || cmd.id == kFilletNoTrim;
        const bool trim = cmd.id == kFillet;
        double radius = 0.5, startDeg = 0, endDeg = 360;
        const ZVDefaultDouble keepRadius("CircleTwoTanRadius", radius);
        const ZVDefaultDouble keepStart("CircleTwoTanStart", startDeg);
        const ZVDefaultDouble keepEnd("CircleTwoTanEnd", endDeg);
        if (!std::isfinite(radius)) radius = 0.5;
        if (!std::isfinite(startDeg)) startDeg = 0;
        if (!std::isfinite(endDeg)) endDeg = 360;
        ZVSystemMask mask;
        for (ZVMaskTypes t :
             {ZVMask_Point, ZVMask_Line, ZVMask_Arc, ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS})
            (void)mask.AddEntity(t);
        // Vectors may be picked for every command here except the fillet that trims.
        if (cmd.id != kFillet) (void)mask.AddEntity(ZVMask_Vector);
        const std::string radiusPrompt = Command::Text(kRadiusPrompt),
                          startPrompt = Command::Text(kStartPrompt);
        const std::string endPrompt = Command::Text(kEndPrompt), onePick = Command::Text(kOnePickPrompt);
        const std::string first = Command::Text(fillet ? kFilletFirstPrompt : kFirstPrompt);
        const std::string second = Command::Text(fillet ? kFilletSecondPrompt : kSecondPrompt);
        bool back = false;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step == 1) {
                double r = radius;
                const std::optional<Events> answer =
                    ValueAnswer(ZVPrompts::GetInput(radiusPrompt.c_str(), r, "rad", 0x1FFF, nullptr, 1));
                if (!answer) continue;
                back = chain.Take(*answer) < step;
                // The entry is tested only if the chain moved on to step 2. A refused radius goes
                // back to the prompt, and `radius` keeps its last good value.
                if (!back && chain.Step() == 2) {
                    if (!(r > zv_create::kMinLength) || r > zv_create::kMaxLength) {
                        Command::Message(10519, ZVMB::IconError);
                        chain.GoTo(1);
                        continue;
                    }
                    radius = r;
                }
                continue;
            }
            if (step == 2 || step == 3) {
                if (!arc) {
                    // A back-up from step 4 passes 3 and 2 and stops at the radius prompt, which
                    // all the commands share.
                    chain.GoTo(back ? step - 1 : step + 1);
                    continue;
                }
                double value = step == 2 ? startDeg : endDeg;
                if (step == 3 && ZVMath::CompareToZero(value, zv_create::kZero) == 0) value = 360.0;
                const std::optional<Events> answer =
                    ValueAnswer(ZVPrompts::GetInput((step == 2 ? startPrompt : endPrompt).c_str(), value,
                                                    step == 2 ? "start" : "end", 0x1FFF, nullptr, 1));
                if (!answer) continue;
                back = chain.Take(*answer) < step;
                if (!back && std::isfinite(value)) (step == 2 ? startDeg : endDeg) = value;
                continue;
            }
            zv_ptr<ZVEntity> e1, e2;
            ZVDrawInst *i1 = nullptr, *i2 = nullptr;
            int s1 = 1, s2 = 1;
            double t1 = 0, t2 = 0;
            // Picking both entities with one click is offered only for fillets, and only when the
            // application's setting allows it.
            const bool oneClick = fillet && ZVWinApp::IsQuickTrimEnabled();
            const std::optional<Events> answer = ValueAnswer(
                cmd.doc.GetTwoEntities(oneClick, onePick.c_str(), first.c_str(), second.c_str(), e1, i1, e2,
                                       i2, 0, &s1, &t1, &s2, &t2, nullptr, nullptr, "Ent1", "Ent2"));
            if (!answer) continue;
            const int next = chain.Take(*answer);
            back = next < step;
            if (back || next == 0) continue;
            // Holds for failure and success alike: the next pair is picked with the same radius
            // and angles.
            chain.GoTo(4);
            if (!e1.get() || !e2.get()) {
                Command::Message(kNoEntity, ZVMB::IconError);
                continue;
            }
            // A pick at an end starts the solver just inside it.
            for (double* t : {&t1, &t2}) {
                if (*t <= 0) *t = 0.1;
                if (*t >= 1) *t = 0.9;
            }
            // If both picks belong to the same drawing instance, the typed radius is taken in that
            // instance's scale: 0.5 at scale 2 gives 1.0. Picks from different instances, or from
            // none, use the radius as typed.
            const double used = i1 && i1 == i2 ? radius * i1->GetScale() : radius;
            ZVMatrix inverse = PlaneMatrix(cmd.doc);
            inverse.Invert();
            ZVCoord p1, p2;
            ZVMatrix m;
            if (ZVMathConstruct::Circle2TanPtRad(ThreeD(cmd.doc), used, e1, e2, s1, t1, p1, s2, t2, p2, m, i1,
                                                 i2, &inverse) != 0) {
                Command::Message(kNoTwoTangent, ZVMB::IconError);
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            cmd.Write(
                "// Are we in 3D construction mode?\nCLEAR n3D\nDOUBLE n3D\nGET CONST_3D, n3D\n\nCLEAR "
                "nCirMat\nINT "
                "nCirMat\nCIRCLE2TANPOINTRAD n3D, rad, Ent1, Ent2, Ent1s, Ent1p, , Ent2s, Ent2p, , nCirMat, "
                "Ent1i, "
                "Ent2i\n\n");
            double start = 0, sweep = 0;
            bool firstIsStart = true;
            if (fillet) {
                // The contacts are brought into the circle's own frame on copies, because the
                // trimming below still needs the positions as solved.
                ZVCoord l1 = p1, l2 = p2;
                m.Divide(l1);
                m.Divide(l2);
                const double a1 = ZVMath::atan3(l1.y(), l1.x()), a2 = ZVMath::atan3(l2.y(), l2.x());
                start = a1;
                sweep = ZVMath::Normalize(a2 - a1);
                // Of the two arcs between the contacts the fillet is the one of at most half a
                // turn. Angles of 10 and 100 degrees give a start of 10 and a sweep of 90; 80 and
                // 350 would sweep 270, so the arc starts at 350 instead and sweeps 90 to the first
                // entity's contact.
                if (sweep > ZVMath::PI) {
                    start = a2;
                    sweep = ZVMath::Normalize(a1 - a2);
                    // Remembered for the trimming, which must know at which end of the arc each
                    // entity lies.
                    firstIsStart = false;
                }
            } else {
                // Only circles and arcs are realigned. The fillet's angles were measured in m as
                // solved and would no longer fit if m changed.
                OntoParallelPlane(cmd.doc, m);
                if (arc) {
                    start = ZVMath::Normalize(startDeg * ZVMath::DegToRad);
                    sweep = ZVMath::Normalize((endDeg - startDeg) * ZVMath::DegToRad);
                }
            }
            (void)zv_create::Build<ZVArc>(cmd.doc, *level, m, used, start, sweep);
            if (fillet) {
                // The fillet itself, in the circle's frame, so that a replay builds this arc.
                cmd.Write("ARC 0,0,0, rad, " + zv::FormatShortest(start * ZVMath::RadToDeg) + ", " +
                          zv::FormatShortest((start + sweep) * ZVMath::RadToDeg) + ", nCirMat\n\n");
            } else {
                cmd.Write(arc ? "ARC 0,0,0, rad, start, end, nCirMat\n\n" : "CIRCLE 0,0,0, rad, nCirMat\n\n");
            }
            // Trimming comes after the arc has been built, so a refusal below still leaves the
            // fillet in place.
            if (trim) {
                // Bundles what is needed to trim one entity, so that both go through the same
                // code. Segment and parameter are taken as they stand after the solver; the entity
                // and contact are references to the locals above.
                struct Pick {
                    zv_ptr<ZVEntity>& e;
                    ZVDrawInst* inst;
                    int segment;
                    double t;
                    const ZVCoord& contact;
                    bool isStart;
                    const char* name;
                };
                Pick picks[2] = {{e1, i1, s1, t1, p1, firstIsStart, "Ent1"},
                                 {e2, i2, s2, t2, p2, !firstIsStart, "Ent2"}};
                // Entities of a referenced part are built from, never trimmed; closed ones cannot be.
                const auto ours = [](const zv_ptr<ZVEntity>& e) { return !e.GetEntRef(); };
                // The order of the conditions matters: Closed is asked only of entities that are
                // not from a referenced part, so those cause no message either.
                const bool closed1 = ours(e1) && e1->Closed(), closed2 = ours(e2) && e2->Closed();
                if (closed1 && closed2)
                    (void)ZVWinApp::DoMessageBox(Command::Text(kBothClosed) + "\n" + Command::Text(kClosed),
                                                 ZVMB::OK | ZVMB::IconError);
                else if (closed1 || closed2)
                    Command::Message(kClosed, ZVMB::IconError);
                // Centre and axis of the circle outside its own frame, to match the contacts and
                // the derivative from the world matrix.
                ZVCoord centre;
                m.Multiply(centre);
                ZVCoord z(0, 0, 1);
                m.VectorMultiply(z);
                for (Pick& p : picks) {
                    // Each entity is judged on its own: when one is skipped here, the other is
                    // still trimmed.
                    if (!ours(p.e) || p.e->Closed()) continue;
                    ZVMatrix world;
                    (void)ZVMathEntity::BuildWorldMatrix(p.e, p.inst, world);
                    ZVCoord at, d;
                    if (p.e->Evaluate(true, true, p.segment, p.t, &world, &at, &d) != 0) continue;
                    // The fillet's tangent at the contact, pointing into the fillet.
                    ZVCoord a = z.Cross(p.contact - centre);
                    if (!p.isStart) a = ZVCoord(-a.x(), -a.y(), -a.z());
                    // The part kept is the one the fillet continues smoothly. If the curve's
                    // derivative and the direction into the fillet agree, as (1, 0, 0) with (1, 0,
                    // 0), the curve arrives from lower parameters and that part stays; if they
                    // oppose each other, the product is negative and the part after the contact
                    // stays.
                    const bool keepAfter = d.x() * a.x() + d.y() * a.y() + d.z() * a.z() < 0;
                    // An entity picked through a drawing instance is trimmed by way of that
                    // instance, any other directly.
                    const int rc = p.inst ? p.inst->Trim(p.e, keepAfter, p.segment, p.t)
                                          : p.e->Trim(keepAfter, p.segment, p.t);
                    // Only a trim that succeeded is recorded, so a replay does not attempt one
                    // that was refused here.
                    if (rc == 0)
                        cmd.Write("TRIMENT " + std::string(p.name) + ", " + p.name + "i, " +
                                  std::to_string(p.segment) + ", " + zv::FormatShortest(p.t) + ", " +
                                  (keepAfter ? "1" : "0") + "\n\n");
                }
            }
            // Called once per pair, after the arc and any trimming are finished.
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
