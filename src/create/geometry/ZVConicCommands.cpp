/*
 * Builds conics from positions with slopes, from five positions, or from the six coefficients of
 * an equation. The handlers collect input step by step, reduce it to a plane, two world end
 * positions and an implicit equation, and pass these to Finish, which has BuildConic make the
 * entity and then records it. OnConicSlopes walks its own step numbers through Applies and Next,
 * because its steps depend on the command and the slope method; the other two use ZVCommandChain.
 * The plane is the construction plane, except that the position-based handlers in 3D derive one
 * from their input.
 */
#include "create/geometry/ZVConicCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateExport.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVStepMarkers.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVConic.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"

#include <cmath>
#include <string>
#include <vector>

// Handed by reference to GetPos, one per handler, so the way of giving positions carries over
// between runs, subject to ResetPositionMethod.
int ZVConicCommands::s_slopesMethod = 0;
int ZVConicCommands::s_fiveMethod = 0;
int ZVConicCommands::s_coefficientsMethod = 0;
// Kept between runs and offered again as the prompts' defaults. The initial zeros describe no
// conic, so something has to be entered before the first one can be built.
double ZVConicCommands::s_coefficients[6] = {0, 0, 0, 0, 0, 0};

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;
using zv_create::StepMarkers;

constexpr int kMarker = 1;
constexpr unsigned long kValueMask = 0x1FFF;
// The slope-method menu; without item 4 (the angle) in 3D.
constexpr unsigned long kMethodMask2D = 0x1FFF, kMethodMask3D = 0x1FF7;
// What a step answers besides an event: the step is asked again.
constexpr int kRepeat = -1;

// One dispatcher per handler. The three slope commands share this one, and OnConicSlopes tells
// them apart by cmd.id.
void SlopesDispatch(ZVDBController& controller, unsigned id) {
    (void)ZVConicCommands::OnConicSlopes(controller, id);
}
void FiveDispatch(ZVDBController& controller, unsigned id) {
    (void)ZVConicCommands::OnConicFivePoints(controller, id);
}
void CoefficientsDispatch(ZVDBController& controller, unsigned id) {
    (void)ZVConicCommands::OnConicCoefficients(controller, id);
}

// A setting that cannot be read counts as 2D. The handlers ask this once per pass, at the first
// position, so a pass keeps to one mode even if the setting changes halfway.
bool Construct3D(const ZVPartDoc& doc) {
    int value = 0;
    return doc.Get(0, value, true) == 0 && value != 0;
}

// Gives a fresh default matrix when the document has no construction plane to offer, so a
// half-filled m cannot get out.
ZVMatrix CPlane(const ZVPartDoc& doc) {
    ZVMatrix m;
    if (doc.GetActiveCPlaneMatrix(m) != 0) return ZVMatrix();
    return m;
}

// The conic from its equation in the plane, between the world points nearest s and e; null (and
// nothing left behind) when the equation describes no ellipse, parabola or hyperbola.
ZVConic* BuildConic(ZVPartDoc& doc, ZVLevel& level, const ZVMatrix& plane, const ZVCoord& s, const ZVCoord& e,
                    const g_array<double>& implicit) {
    // Refused before anything is created, so there is nothing to take back. This covers typed
    // coefficients as well as computed ones that overflowed.
    for (const double c : implicit)
        if (!std::isfinite(c)) return nullptr;
    ZVEntityAttrib attrib;
    doc.HandleAttrib(attrib, nullptr, true);
    // Made as a small parabola first; SetQuadratic gives it the equation's kind and shape.
    const g_array<double> seed{0, 4, -2, 4, -4, 1, 0, 0, 1};
    ZVConic* conic = doc.GetGDoc().create<ZVConic>(nullptr, attrib, plane, ZVConic::Parabola, 0.0, 1.0, seed);
    // At this point the conic exists in the document but on no level. A refused equation therefore
    // needs only g_forget, and add_entity comes last so that the level receives finished conics
    // only.
    if (conic->SetQuadratic(s, e, std::vector<double>(implicit.begin(), implicit.end())) != 0) {
        g_forget(conic);
        return nullptr;
    }
    level.add_entity(conic);
    return conic;
}

// Builds and records the conic of a pass, or shows that it cannot be built.
void Finish(Command& cmd, const ZVMatrix& plane, const ZVCoord& s, const ZVCoord& e,
            const g_array<double>& implicit) {
    // Without a level the pass ends with nothing built or recorded.
    ZVLevel* level = cmd.Level();
    if (!level) return;
    ZVConic* conic = BuildConic(cmd.doc, *level, plane, s, e, implicit);
    if (!conic) {
        Command::Message(ZVConicCommands::kNotBuilt, ZVMB::OK);
        return;
    }
    // The statement is made from the finished entity, not from the prompts, so it has to follow
    // BuildConic. The state is noted only for a conic that was built.
    if (cmd.Recording()) cmd.Write(zv_create::ExportStatement(*conic));
    cmd.NoteState();
}

// Separates an answer from going back and from the events that end a command. The position lambda
// in OnConicSlopes folds whatever passes here into EvNone, so its callers have one value to test.
bool IsValue(Events r) {
    return r != EvBackup && !ZVCommandChain::Ends(r);
}

}  // namespace

// Decides which steps a command asks. Two positions need rho and two slopes; three need the place
// of each slope as well; four need the place of their single slope. The B steps ask the second
// position of a slope, which only slope method 1 has.
bool ZVConicCommands::Applies(int step, unsigned id, int method) {
    const bool two = id == kTwoPoints, three = id == kThreePoints, four = id == kFourPoints;
    switch (step) {
        case kStepP1:
        case kStepP2:
        case kStepMethod1:
        case kStepSlope1A:
        case kStepBuild:
            return true;
        case kStepRho:
            return two;
        case kStepP3:
        case kStepFirstPos:
            return three || four;
        case kStepP4:
            return four;
        case kStepSlope1B:
            return method == 1;
        case kStepSecondPos:
            return three;
        case kStepMethod2:
        case kStepSlope2A:
            return two || three;
        case kStepSlope2B:
            return (two || three) && method == 1;
        default:
            return false;
    }
}

// Moves one step at a time until a step applies, with 0 and kStepBuild as the stops at either end.
// 0 means the user backed out of the first step, kStepBuild that the input is complete. Going back
// from kStepBuild with slope method 2, for example, passes over kStepSlope2B, which only method 1
// asks.
int ZVConicCommands::Next(int step, unsigned id, int method, bool forward) {
    int s = step;
    do {
        s += forward ? 1 : -1;
    } while (s > 0 && s < kStepBuild && !Applies(s, id, method));
    return s < 0 ? 0 : s;
}

void ZVConicCommands::Install() {
    zv_create::Provide({kTwoPoints, kThreePoints, kFourPoints}, &SlopesDispatch);
    zv_create::Provide({kFivePoints}, &FiveDispatch);
    zv_create::Provide({kCoefficients}, &CoefficientsDispatch);
}

void ZVConicCommands::Uninstall() {
    zv_create::Withdraw({kTwoPoints, kThreePoints, kFourPoints, kFivePoints, kCoefficients});
}

// Each round asks one step and leaves the outcome in r: EvNone goes forward, kRepeat asks again,
// EvBackup goes back, and an ending event leaves the loop. One slopeMethod serves both slopes, so
// the method picked for the first is preselected for the second.
bool ZVConicCommands::OnConicSlopes(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_slopesMethod;
        zv_create::ResetPositionMethod(method);
        int slopeMethod = 1, firstPos = 1, secondPos = 3;
        double rho = 0.5;
        const ZVDefaultInt methodDefault("ConicSlopeDef", slopeMethod);
        const ZVDefaultInt firstDefault("ConicFirstSlope", firstPos);
        const ZVDefaultInt secondDefault("ConicSecondSlop", secondPos);
        const ZVDefaultDouble rhoDefault("Rho", rho);
        // Damaged stored values read as the defaults.
        if (slopeMethod < 1 || slopeMethod > 4) slopeMethod = 1;
        // The first slope may sit at any of four positions but the second at any of three, because
        // the four-position command asks for one slope only.
        if (firstPos < 1 || firstPos > 4) firstPos = 1;
        if (secondPos < 1 || secondPos > 3) secondPos = 3;
        if (!std::isfinite(rho) || rho < 0 || rho > 1) rho = 0.5;
        const unsigned cid = cmd.id;
        const auto text = [](unsigned textId) { return Command::Text(textId); };
        ZVCoord p[4], slopeStart[2], d[2];
        ZVCoord s, e;
        ZVMatrix plane;
        bool threeD = false;
        StepMarkers markers(&cmd.doc);
        int step = kStepP1;
        bool back = false;
        // Set on each way out of the loop, so that Leave is told how the command ended.
        Events last = EvEscape;
        while (step != 0) {
            // After a step back, the markers set from this step on are removed before its prompt
            // opens.
            if (back) markers.PopFrom(step);
            // An int rather than Events, because it also carries menu picks and kRepeat.
            int r = EvNone;
            const auto position = [&](unsigned prompt, ZVCoord& into, const char* name = nullptr) {
                // The prompt works on a copy, so going back or escaping leaves the earlier
                // position as it was. The marker is tagged with its step, which is what lets
                // PopFrom find it later.
                ZVCoord q = into;
                const Events got = PositionAnswer(cmd.doc.GetPos(text(prompt).c_str(), method, q, name));
                if (!IsValue(got)) return static_cast<int>(got);
                into = q;
                markers.Push(q, step);
                return static_cast<int>(EvNone);
            };
            // Steps from kStepSecondPos on belong to the second slope, and k picks its entries in
            // slopeStart and d. Both slopes can then share the cases below, which relies on the
            // order of the step numbers.
            const bool second = step >= kStepSecondPos;
            const int k = second ? 1 : 0;
            switch (step) {
                case kStepP1:
                    r = position(kP1, p[0]);
                    if (r == EvNone) {
                        s = p[0];
                        // The mode is read here for the whole pass. In 3D the plane is a default
                        // for now, replaced at the third position or, with two positions, at the
                        // first slope; in 2D the construction plane is taken and kept.
                        threeD = Construct3D(cmd.doc);
                        plane = threeD ? ZVMatrix() : CPlane(cmd.doc);
                    }
                    break;
                case kStepP2:
                    r = position(kP2, p[1]);
                    break;
                case kStepRho:
                    r = ZVPrompts::GetInput(text(kRhoPrompt).c_str(), rho, nullptr, kValueMask, nullptr, 1);
                    // Both limits, 0 and 1, are themselves accepted.
                    if (r == EvNone && (rho < 0 || rho > 1)) {
                        Command::Message(kRhoRange, ZVMB::OK);
                        r = kRepeat;
                    }
                    // Only the two-position command asks rho, so its conic ends at the second
                    // position. With three or four positions e is set when the last of them is
                    // given.
                    if (r == EvNone) e = p[1];
                    break;
                case kStepP3:
                    r = position(kP3, p[2]);
                    if (r == EvNone && cid == kThreePoints) e = p[2];
                    if (r == EvNone && threeD) {
                        ZVMatrix m;
                        if (ZVMath::MatrixThreePoints(p[0], p[1], p[2], m) != 0) {
                            Command::Message(kCollinear, ZVMB::OK);
                            r = kRepeat;
                        } else {
                            plane = m;
                        }
                    }
                    break;
                case kStepP4:
                    r = position(kP4, p[3]);
                    if (r == EvNone) e = p[3];
                    break;
                case kStepFirstPos: {
                    // The default is shared with the four-position command, where 4 is a proper
                    // place. Here it would be offered only to be refused.
                    if (cid == kThreePoints && firstPos == 4) firstPos = 1;
                    r = ZVPrompts::GetInput(text(kFirstSlopePosPrompt).c_str(), firstPos, "pt1", kValueMask,
                                            nullptr, 1);
                    const int most = cid == kThreePoints ? 3 : 4;
                    if (r == EvNone && (firstPos < 1 || firstPos > most)) {
                        Command::Message(most == 3 ? kPosOf3 : kPosOf4, ZVMB::OK);
                        r = kRepeat;
                    }
                    break;
                }
                case kStepSecondPos:
                    r = ZVPrompts::GetInput(text(kSecondSlopePosPrompt).c_str(), secondPos, nullptr,
                                            kValueMask, nullptr, 1);
                    if (r == EvNone && (secondPos < 1 || secondPos > 3)) {
                        Command::Message(kPosOf3, ZVMB::OK);
                        r = kRepeat;
                    }
                    break;
                case kStepMethod1:
                case kStepMethod2: {
                    // The pick comes back as the return value, so choice only preselects the last
                    // method. It has to be stored in slopeMethod before Next runs, because Next
                    // decides by it whether a slope needs a second position.
                    int choice = slopeMethod;
                    r = ZVPrompts::GetInput(text(kMethodPrompt).c_str(), text(kMethodMenu).c_str(), choice,
                                            nullptr, threeD ? kMethodMask3D : kMethodMask2D);
                    if (r >= 1 && r <= 11) {
                        // Only the four methods give a slope; the angle only in a plane.
                        if (r > 4 || (threeD && r == 4)) {
                            r = kRepeat;
                        } else {
                            slopeMethod = r;
                            r = EvNone;
                        }
                    }
                    break;
                }
                case kStepSlope1A:
                case kStepSlope2A:
                case kStepSlope1B:
                case kStepSlope2B: {
                    const bool firstInput = step == kStepSlope1A || step == kStepSlope2A;
                    // Tells whether dir holds a usable direction. It stays false after a cancelled
                    // prompt, a refused direction, or the first of two slope positions, and d[k]
                    // is then left alone.
                    bool taken = false;
                    ZVCoord dir;
                    if (slopeMethod == 1) {
                        if (firstInput) {
                            r = position(kSlopeA, slopeStart[k]);
                        } else {
                            ZVCoord b = slopeStart[k];
                            r = position(kSlopeB, b);
                            if (r == EvNone) {
                                // From (2, 1, 0) to (5, 5, 0) the direction is (3, 4, 0); its
                                // length is dropped at kStepBuild. When the two positions are too
                                // close, the marker that position has just pushed must be taken
                                // away again.
                                dir = b - slopeStart[k];
                                if (dir.Magnitude() < zv_create::kMinLength) {
                                    markers.PopFrom(step);
                                    Command::Message(kTooShort, ZVMB::IconError);
                                    r = kRepeat;
                                } else {
                                    taken = true;
                                }
                            }
                        }
                    } else if (slopeMethod == 2) {
                        ZVSystemMask curves;
                        for (const ZVMaskTypes type : {ZVMask_Line, ZVMask_Arc, ZVMask_Conic, ZVMask_Polyline,
                                                       ZVMask_Spline, ZVMask_NURBS, ZVMask_Vector})
                            (void)curves.AddEntity(type);
                        zv_ptr<ZVEntity> curve;
                        ZVDrawInst* inst = nullptr;
                        int segment = 1;
                        double parameter = 0.0;
                        r = cmd.doc.GetOneEntity(text(kCurvePrompt).c_str(), curve, inst, 2, &segment,
                                                 &parameter, nullptr, nullptr,
                                                 k == 0 ? "hEntity1" : "hEntity2");
                        if (r == EvNone) {
                            double t = 0.0;
                            bool atStart = true;
                            // The direction is the tangent at the curve end nearer to the pick, in
                            // world coordinates through w. At the start of the curve it is
                            // reversed, so at either end it points out of the curve.
                            ZVMathEntity::NearestEndPoint(curve.get(), inst, segment, parameter, t, atStart);
                            ZVMatrix w;
                            (void)ZVMathEntity::BuildWorldMatrix(curve, inst, w);
                            // Without a curve the code only has to differ from 0 and 76, the two
                            // accepted below.
                            const int rc = curve.get()
                                               ? curve->Evaluate(false, false, segment, t, &w, nullptr, &dir)
                                               : 33;
                            if (atStart) dir = dir * -1.0;
                            if ((rc != 0 && rc != 76) || dir.Magnitude() < zv_create::kMinLength) {
                                Command::Message(kNoDirection, ZVMB::IconError);
                                r = kRepeat;
                            } else {
                                taken = true;
                            }
                        }
                    } else if (slopeMethod == 3) {
                        // The X direction is what the prompt opens with. In 2D the answer is read
                        // in plane coordinates and its depth removed before the length test, so
                        // (0, 0, 1) is refused as no direction.
                        dir = ZVCoord(1, 0, 0);
                        r = ZVPrompts::GetInput(text(kVectorPrompt).c_str(), threeD ? 3 : 4, dir, nullptr,
                                                kValueMask, nullptr, 0, !threeD);
                        if (r == EvNone) {
                            if (!threeD) dir.z(0.0);
                            if (dir.Magnitude() < zv_create::kMinLength) {
                                Command::Message(kNoDirection, ZVMB::IconError);
                                r = kRepeat;
                            } else {
                                taken = true;
                            }
                        }
                    } else {
                        double angle = 0.0;
                        r = ZVPrompts::GetInput(text(kAnglePrompt).c_str(), angle, nullptr, kValueMask,
                                                nullptr, 1);
                        if (r == EvNone) {
                            // Degrees measured from the plane's X axis: 90 gives (0, 1, 0). The
                            // result is already in plane coordinates and of length 1.
                            const double a = ZVMath::Normalize(angle * ZVMath::DegToRad);
                            dir = ZVCoord(std::cos(a), std::sin(a), 0.0);
                            taken = true;
                        }
                    }
                    if (!taken) break;
                    // The plane of a two-position conic in space holds its chord and first slope.
                    if (cid == kTwoPoints && k == 0 && threeD && slopeMethod <= 3) {
                        ZVMatrix m;
                        // A slope parallel to the chord spans no plane with it, so the slope is
                        // asked again. With method 1 the marker just pushed goes as well.
                        if (ZVMath::MatrixTwoVectors(p[1] - p[0], dir, m) != 0) {
                            if (slopeMethod == 1) markers.PopFrom(step);
                            Command::Message(kSlopeAlongChord, ZVMB::OK);
                            r = kRepeat;
                            break;
                        }
                        // With the origin at the first position, both ends of the chord have depth
                        // 0 once they are divided by the plane.
                        m.TranslateTo(p[0]);
                        plane = m;
                    }
                    // Positions, picked curves and vectors typed in 3D give world directions,
                    // which are brought into the plane here, after it may have been replaced
                    // above. A vector typed in 2D and an angle are in plane coordinates already
                    // and would be turned twice.
                    if (slopeMethod <= 2 || (slopeMethod == 3 && threeD)) plane.VectorDivide(dir);
                    if (slopeMethod == 3 && threeD) dir.z(0.0);
                    d[k] = dir;
                    // A slope by two positions moves on from its first position without a direction.
                    break;
                }
                case kStepBuild: {
                    // Converted as copies: p has to stay in world coordinates, because a failed
                    // equation sends the user back to earlier steps with these values.
                    ZVCoord q[4] = {p[0], p[1], p[2], p[3]};
                    for (ZVCoord& c : q) plane.Divide(c);
                    ZVCoord d1 = d[0], d2 = d[1];
                    // With four positions d[1] stays zero, as only one slope is asked, and a zero
                    // vector has no direction to normalise.
                    if (d1.Magnitude() > 0) d1.Normalize();
                    if (d2.Magnitude() > 0) d2.Normalize();
                    g_array<double> implicit;
                    int rc = 0;
                    // The places of the slopes are asked counting from 1 and passed counting from
                    // 0, so an answer of 1 goes in as 0.
                    if (cid == kTwoPoints)
                        rc = ZVConic::GenConic2P(q[0], q[1], d1, d2, rho, implicit);
                    else if (cid == kThreePoints)
                        rc = ZVConic::GenConic3P(q[0], q[1], q[2], firstPos - 1, secondPos - 1, d1, d2,
                                                 implicit);
                    else
                        rc = ZVConic::GenConic4P(q[0], q[1], q[2], q[3], firstPos - 1, d1, implicit);
                    if (rc != 0) {
                        // Back to the last input asked, every value kept.
                        Command::Message(kNoConic, ZVMB::OK);
                        r = EvBackup;
                        break;
                    }
                    // Finish reports its own failure, and a new pass starts either way. Only a
                    // generator that fails above goes back by a single input.
                    Finish(cmd, plane, s, e, implicit);
                    markers.Clear();
                    step = kStepP1;
                    back = false;
                    continue;
                }
                default:
                    break;
            }
            if (r == kRepeat) {
                back = false;
                continue;
            }
            if (ZVCommandChain::Ends(r)) {
                last = static_cast<Events>(r);
                break;
            }
            if (r == EvBackup) {
                // Backing out of the first position gives 0, which ends the loop with EvBackup as
                // the reason.
                step = Next(step, cid, slopeMethod, false);
                back = true;
                if (step == 0) last = EvBackup;
                continue;
            }
            step = Next(step, cid, slopeMethod, true);
            back = false;
        }
        ZVCommandChain::Leave(cmd.frame, cmd.id, last);
    });
}

// Steps 1 to 5 ask the positions; step 6 asks nothing and builds. The conic runs from the first
// position to the fifth, and the three between them only shape it.
bool ZVConicCommands::OnConicFivePoints(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_fiveMethod;
        zv_create::ResetPositionMethod(method);
        const unsigned prompts[5] = {kP1, kP2, kP3, kP4, kP5};
        ZVCoord p[5];
        ZVMatrix plane;
        bool threeD = false;
        StepMarkers markers(&cmd.doc);
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step <= 5) {
                // Done before each prompt, however the step was reached, so going back needs no
                // handling of its own.
                markers.PopFrom(step);
                ZVCoord q = p[step - 1];
                const std::string prompt = Command::Text(prompts[step - 1]);
                const Events r =
                    PositionAnswer(cmd.doc.GetPos(prompt.c_str(), method, q, step == 5 ? "5" : nullptr));
                // p changes and a marker appears only when the chain has moved forward; otherwise
                // both stay as they were.
                if (chain.Take(r) != step + 1) continue;
                p[step - 1] = q;
                // The fifth position needs no marker, because the conic is built right after it
                // and the markers are cleared.
                if (step < 5) markers.Push(q, step);
                if (step == 1) {
                    threeD = Construct3D(cmd.doc);
                    plane = threeD ? ZVMatrix() : CPlane(cmd.doc);
                }
                if (step == 3 && threeD) {
                    ZVMatrix m;
                    // In 3D the first three positions define the plane, so they may not lie on one
                    // line. Take has already moved on to 4 and the marker is set, so both have to
                    // be undone before the third is asked again.
                    if (ZVMath::MatrixThreePoints(p[0], p[1], p[2], m) != 0) {
                        markers.PopFrom(3);
                        Command::Message(kCollinear, ZVMB::OK);
                        chain.GoTo(3);
                        continue;
                    }
                    plane = m;
                }
                continue;
            }
            ZVCoord q[5] = {p[0], p[1], p[2], p[3], p[4]};
            for (ZVCoord& c : q) plane.Divide(c);
            g_array<double> implicit;
            // Besides the result code, the equation must have its six coefficients before it goes
            // on to SetQuadratic.
            if (ZVConic::GenConic5P(q[0], q[1], q[2], q[3], q[4], implicit) != 0 || implicit.size() != 6)
                Command::Message(kNotBuilt, ZVMB::OK);
            else
                Finish(cmd, plane, p[0], p[4], implicit);
            markers.Clear();
            chain.GoTo(1);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Steps 1 to 6 ask the coefficients, 7 and 8 the end positions, and reaching 9 builds. The
// equation is read in the construction plane in 2D and 3D alike. The positions do not shape the
// conic; they only choose, by nearness, where it starts and ends.
bool ZVConicCommands::OnConicCoefficients(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_coefficientsMethod;
        zv_create::ResetPositionMethod(method);
        ZVCoord start, end;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step <= 6) {
                // Relies on the six prompt texts having consecutive ids in the order of
                // s_coefficients: step 3 uses the first id plus 2, the name c3 and entry 2.
                const std::string prompt =
                    Command::Text(kFirstCoefficientPrompt + static_cast<unsigned>(step - 1));
                const std::string name = "c" + std::to_string(step);
                double value = s_coefficients[step - 1];
                const Events r =
                    ZVPrompts::GetInput(prompt.c_str(), value, name.c_str(), kValueMask, nullptr, 1);
                // Stored as soon as it is accepted, so values typed before an escape are offered
                // again in the next run. Nothing is checked here; BuildConic refuses coefficients
                // that are not finite.
                if (chain.Take(r) == step + 1) s_coefficients[step - 1] = value;
                continue;
            }
            if (step == 7) {
                const std::string prompt = Command::Text(kP1);
                chain.Take(PositionAnswer(cmd.doc.GetPos(prompt.c_str(), method, start, "1")));
                continue;
            }
            Events r;
            {
                // The start is marked only while the end is asked; the block removes the marker
                // before the conic is built.
                const ZVTempMarker marker(&cmd.doc, start, kMarker);
                const std::string prompt = Command::Text(kP2);
                r = PositionAnswer(cmd.doc.GetPos(prompt.c_str(), method, end, "2"));
            }
            if (chain.Take(r) != 9) continue;
            const g_array<double> implicit(std::begin(s_coefficients), std::end(s_coefficients));
            Finish(cmd, CPlane(cmd.doc), start, end, implicit);
            // Starts again at the first coefficient, whether or not a conic was built. The values
            // just used are the new defaults, so a wrong one can be corrected without typing the
            // rest.
            chain.GoTo(1);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
