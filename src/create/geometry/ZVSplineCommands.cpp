/*
 * Collects the nodes and optional end vectors of a cubic spline and builds the spline from them,
 * for six command ids that differ in space, closure and the source of the nodes. OnSpline runs a
 * chain of four steps: nodes, start vector, end vector, build; closed splines pass through the two
 * vector steps without a prompt. In the point-entity variants two nodes and an optional end are
 * picked, and DisplayedPoints and Chain supply the nodes between them. GetSplineEndVector is a
 * prompt loop of its own that hands its outcome back as an event for the chain. The node list
 * outlives a failed build, so that the user can go on from it.
 */
#include "create/geometry/ZVSplineCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateExport.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVSpline.h"
#include "entities/drawing/ZVPartView.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"

#include <cmath>
#include <string>
#include <vector>

// Shared by the six commands and also passed to the position prompts of GetSplineEndVector, so a
// method chosen in one is the starting point in the next, subject to ResetPositionMethod at each
// start.
int ZVSplineCommands::s_method = 0;

namespace {

using zv_create::Command;
using zv_create::kZero;

constexpr int kMarker = 1;
// Position prompt buttons: the methods (menu buttons 1-9), back up and escape; from the third node
// on with the method menu that offers done (menu button 11 and accept); at the point-entity
// variant's third prompt also its menu button 10.
constexpr unsigned long kNodeMask = 0x11FF, kDoneMask = 0x31FF, kEndMask = 0x33FF;
// The vector option menu's buttons; without menu button 5 (the angle) in 3D.
constexpr unsigned long kOptionMask = 0x1FFF, kOptionMask3D = 0x1FEF;

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)ZVSplineCommands::OnSpline(controller, id);
}

#define ZV_SPLINE_IDS                                                                  \
    ZVSplineCommands::kOpen2D, ZVSplineCommands::kOpen3D, ZVSplineCommands::kClosed2D, \
        ZVSplineCommands::kClosed3D, ZVSplineCommands::kPoints2D, ZVSplineCommands::kPoints3D

// The world positions of the part's displayed point entities that pass the masks: none when the
// view shows none; nullopt when the part is no longer the active one.
std::optional<std::vector<ZVCoord>> DisplayedPoints(ZVPartDoc& doc) {
    zv_ptr_set<ZVEntity> selected;
    // View -1 is tried first and view 0 is the fallback when it gives none.
    ZVPartView* view = doc.GetPartView(-1);
    if (!view) view = doc.GetPartView(0);
    const int rc = doc.SelMethod(7, 4, view, selected, nullptr);
    // The caller must tell this case from an empty result: nullopt ends the command, while an
    // empty list still lets it go on with the picked nodes.
    if (rc == EvNotActive) return std::nullopt;
    std::vector<ZVCoord> points;
    if (rc != 0) return points;
    for (const auto& e : selected)
        if (const auto* point = dynamic_cast<const ZVPoint*>(zv_ptr<ZVEntity>(e).get()))
            points.push_back(point->GetWorldCoord());
    return points;
}

// Appends the candidates to the nodes by the nearest-neighbour chain from `current`; with an end
// position (the last candidate) the chain stops when it is the nearest, the candidates left are
// dropped and the end is appended last.
void Chain(std::vector<ZVCoord>& nodes, ZVCoord current, std::vector<ZVCoord> candidates, bool endLast) {
    // From a current position of 0 on a line, candidates 5, 1 and 3 are appended as 1, 3, 5. With
    // 1, 4 and the end 2, the chain takes 1, then finds the end nearest, drops 4 and appends 2. An
    // empty candidate list appends nothing.
    while (candidates.size() > 1) {
        std::size_t best = 0;
        double bestDistance = ZVMath::Distance(current, candidates[0], nullptr);
        for (std::size_t k = 1; k < candidates.size(); ++k) {
            const double d = ZVMath::Distance(current, candidates[k], nullptr);
            // The strict comparison lets the earlier candidate win a tie, so an end position,
            // being last, is chosen only when it is strictly the nearest.
            if (d < bestDistance) best = k, bestDistance = d;
        }
        if (endLast && best == candidates.size() - 1) break;
        current = candidates[best];
        nodes.push_back(current);
        // Erasing in place keeps the order of the rest, which the end position relies on: it is
        // recognised only by being last. Swapping with the last element would lose it.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
    }
    if (!candidates.empty()) nodes.push_back(candidates.back());
}

// Tolerant comparison, used to keep entities lying on the two picked nodes out of the candidates.
bool AtNode(const ZVCoord& p, const ZVCoord& node) {
    return ZVMath::CompareToZero(ZVMath::Distance(p, node, nullptr), kZero) == 0;
}

}  // namespace

void ZVSplineCommands::Install() {
    zv_create::Provide({ZV_SPLINE_IDS}, &Dispatch);
}

void ZVSplineCommands::Uninstall() {
    zv_create::Withdraw({ZV_SPLINE_IDS});
}

// Runs the node, vector and build steps for the command id found in cmd. Several splines can be
// made in one run, because the build step sends the chain back to step 1 before it does anything
// else.
bool ZVSplineCommands::OnSpline(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_method;
        zv_create::ResetPositionMethod(method);
        const bool threeD = cmd.id == kOpen3D || cmd.id == kClosed3D || cmd.id == kPoints3D;
        const bool closed = cmd.id == kClosed2D || cmd.id == kClosed3D;
        const bool points = cmd.id == kPoints2D || cmd.id == kPoints3D;
        const std::string nodePrompt = Command::Text(kNodePrompt),
                          nextPrompt = Command::Text(kNextNodePrompt);
        const std::string firstPrompt = Command::Text(kFirstNodePrompt),
                          secondPrompt = Command::Text(kSecondNodePrompt),
                          endPrompt = Command::Text(kEndPrompt);
        const std::string endMenu = Command::Text(kEndMenu);
        std::vector<ZVCoord> nodes;
        ZVTempMarkerArray markers(&cmd.doc);
        ZVCoord startVector, endVector, first, second;
        bool startGiven = false, endGiven = false;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                // The prompt, the buttons and the meaning of a back-up all follow from the number
                // of nodes, which is therefore read afresh on each pass.
                const std::size_t n = nodes.size();
                // Reached when a build failed or found no level with the chained nodes still in
                // place. The point variants have prompts for three picks only, so they go straight
                // on to the vectors.
                if (points && n > 2) {
                    chain.GoTo(2);
                    continue;
                }
                const char* prompt = nullptr;
                unsigned long mask = kNodeMask;
                const char* menu = nullptr;
                if (points) {
                    prompt = n == 0 ? firstPrompt.c_str() : n == 1 ? secondPrompt.c_str() : endPrompt.c_str();
                    if (n == 2) mask = kEndMask, menu = endMenu.c_str();
                } else {
                    prompt = n < 2 ? nodePrompt.c_str() : nextPrompt.c_str();
                    if (n >= 2) mask = kDoneMask;
                }
                ZVCoord p;
                Events result;
                {
                    // Only point entities answer the point positions of this pass.
                    ZVSystemMask pointsOnly;
                    (void)pointsOnly.AddEntity(ZVMask_Point);
                    result = cmd.doc.GetPos(prompt, method, p, nullptr, nullptr, 0, nullptr, 0, nullptr, mask,
                                            menu);
                    // Kept so that the entities at these two nodes can be excluded at the third
                    // prompt. By then they equal nodes[0] and nodes[1].
                    if (points && n < 2) (n == 0 ? first : second) = p;
                    // At the third prompt menu button 10 chains through all the candidates, while
                    // a position (answers 1 to 9) becomes the end of the chain.
                    if (points && n == 2 && (result == EvMenu10 || (result >= 1 && result <= 9))) {
                        const bool toEnd = result != EvMenu10;
                        if (toEnd) markers.Push(p, kMarker);
                        // Must run inside the scope of pointsOnly, since the selection goes by the
                        // masks in force.
                        const std::optional<std::vector<ZVCoord>> shown = DisplayedPoints(cmd.doc);
                        if (!shown) {
                            chain.Take(EvCancel);
                            continue;
                        }
                        std::vector<ZVCoord> candidates;
                        for (const ZVCoord& q : *shown) {
                            // Without this the first two nodes, being displayed points themselves,
                            // would enter the spline twice.
                            if (AtNode(q, first) || AtNode(q, second)) continue;
                            if (toEnd && q == p) continue;
                            candidates.push_back(q);
                        }
                        // Added last because Chain takes the last candidate for the end; the
                        // entity equal to it was skipped above so that it does not occur twice.
                        if (toEnd) candidates.push_back(p);
                        Chain(nodes, second, std::move(candidates), toEnd);
                        chain.GoTo(2);
                        continue;
                    }
                }
                if (result == EvMenu11 || result == EvAccept) {
                    // A closed spline is given its first node again as its last: nodes A, B, C
                    // become A, B, C, A.
                    if (closed && !nodes.empty()) nodes.push_back(nodes.front());
                    chain.GoTo(2);
                    continue;
                }
                if (result == EvBackup) {
                    // With no node the back-up goes to the chain; otherwise it removes the latest
                    // node and its marker, and the prompt for that node appears again.
                    if (n == 0) {
                        chain.Take(EvBackup);
                    } else if (n == 1) {
                        nodes.clear();
                        markers.Clear();
                    } else {
                        nodes.pop_back();
                        (void)markers.Pop();
                    }
                    continue;
                }
                if (ZVCommandChain::Ends(result)) {
                    chain.Take(result);
                    continue;
                }
                if (result < 1 || result > 9) continue;  // a button this pass does not offer
                // Only the second pick of the point variants is checked here, by exact comparison
                // with the first.
                if (points && n == 1 && p == nodes.front()) {
                    Command::Message(kSameNode, ZVMB::IconInformation);
                    continue;
                }
                markers.Push(p, kMarker);
                nodes.push_back(p);
                continue;
            }
            if (chain.Step() == 2) {
                if (closed) {
                    chain.GoTo(3);
                    continue;
                }
                const Events result = GetSplineEndVector(Command::Text(kStartVectorPrompt), threeD,
                                                         startGiven, startVector, method, cmd.doc);
                // Backing out of the start vector discards all the nodes and begins again at the
                // first, unlike a back-up within step 1, which removes one.
                if (result == EvBackup) {
                    nodes.clear();
                    markers.Clear();
                    chain.GoTo(1);
                } else {
                    chain.Take(result == 0 ? EvNone : result);
                }
                continue;
            }
            if (chain.Step() == 3) {
                if (closed) {
                    chain.GoTo(4);
                    continue;
                }
                const Events result = GetSplineEndVector(Command::Text(kEndVectorPrompt), threeD, endGiven,
                                                         endVector, method, cmd.doc);
                // A back-up here is left to the chain, which returns to step 2 and asks for the
                // start vector anew.
                chain.Take(result == 0 ? EvNone : result);
                continue;
            }
            // Step 4: the spline through the nodes, in the construction plane in 2D.
            chain.GoTo(1);
            // The default matrix serves for 3D and also in 2D when the construction plane cannot
            // be read.
            ZVMatrix m;
            if (!threeD && cmd.doc.GetActiveCPlaneMatrix(m) != 0) m = ZVMatrix();
            // The conversion into the plane's coordinates works on a copy, so after a failed build
            // the nodes are still world positions and can be used again.
            g_array<ZVCoord> local(nodes.begin(), nodes.end());
            if (!threeD)
                for (ZVCoord& q : local) m.Divide(q);
            g_array<double> coeffs;
            // A vector counts only if it was given and the spline is open; flags left from the
            // vector steps must not affect a closed one.
            if (ZVSpline::NodesToCoeffs(local, closed, threeD, startGiven && !closed, endGiven && !closed,
                                        startVector, endVector, coeffs) != 0) {
                Command::Message(kNoCoefficients, ZVMB::IconError);
                // The chain already stands at step 1 and the nodes are kept, so the user can
                // change them and try again. The same holds when no level is available.
                continue;
            }
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            ZVSpline* spline = zv_create::Build<ZVSpline>(cmd.doc, *level, m, threeD, closed, coeffs);
            // Recorded from the finished spline instead of from the inputs, so the text does not
            // depend on how the nodes were found.
            if (cmd.Recording()) cmd.Write(zv_create::ExportStatement(*spline));
            cmd.NoteState();
            nodes.clear();
            markers.Clear();
            startGiven = endGiven = false;
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Works in two levels: the outer loop shows the option menu, the inner one walks through the
// inputs of the chosen option. `given` and `vector` are reset first and set only at the very end,
// so any return before that leaves no vector behind.
Events GetSplineEndVector(std::string prompt, bool threeD, bool& given, ZVCoord& vector, int& method,
                          ZVPartDoc& doc) {
    given = false;
    vector = ZVCoord();
    int option = 1;
    double angle = 0.0, magnitude = 1.0;
    const ZVDefaultInt optionDefault("SplineVectorOption", option);
    const ZVDefaultDouble angleDefault("SplineVectorAngle", angle);
    const ZVDefaultDouble magnitudeDefault("SplineVectorMagnitude", magnitude);
    // The stored defaults are checked before use: numbers that are not finite and options outside
    // 1 to 5 fall back to the initial values.
    if (!std::isfinite(angle)) angle = 0.0;
    if (!std::isfinite(magnitude)) magnitude = 1.0;
    if (option < 1 || option > 5) option = 1;
    const std::string menu = Command::Text(ZVSplineCommands::kOptionMenu);
    const std::string firstPrompt = Command::Text(ZVSplineCommands::kFirstNodePrompt);
    const std::string secondPrompt = Command::Text(ZVSplineCommands::kSecondPositionPrompt);
    const std::string magnitudePrompt = Command::Text(ZVSplineCommands::kMagnitudePrompt);
    // Each option is a chain of inputs; back-up steps back through it to the option menu (step 0).
    for (;;) {
        int choice = option;
        const Events chosen = ZVPrompts::GetInput(prompt.c_str(), menu.c_str(), choice, nullptr,
                                                  threeD ? kOptionMask3D : kOptionMask);
        if (chosen == EvBackup || ZVCommandChain::Ends(chosen)) return chosen;
        if (chosen < 1 || chosen > 5 || (threeD && chosen == 5)) return EvEscape;
        // The option is kept as soon as it is chosen, even if its inputs are then abandoned; angle
        // and magnitude are kept only once the inputs are complete.
        option = chosen;
        if (option == 1) return EvNone;
        ZVCoord v, s, e;
        // Typed values go into copies, so a back-up to the menu starts again from the kept ones.
        double typedAngle = angle, typedMagnitude = magnitude;
        int step = 1;
        // The inputs of the option, in order; the magnitude last for 2, 3 and 5.
        const int last = option == 4 ? 1 : option == 2 ? 3 : 2;
        while (step >= 1 && step <= last) {
            Events result = EvNone;
            const bool askMagnitude = step == last && option != 4;
            if (askMagnitude) {
                result =
                    ZVPrompts::GetInput(magnitudePrompt.c_str(), typedMagnitude, nullptr, 0x1FFF, nullptr, 1);
            } else if (option == 2) {
                result = step == 1 ? doc.GetPos(firstPrompt.c_str(), method, s, "s")
                                   : doc.GetPos(secondPrompt.c_str(), method, e, "e");
                // Answers 1 to 11 of the position prompt all count as a position given; only the
                // events beyond them are handled further down.
                if (result >= 1 && result <= 11) result = EvNone;
                // The step is not advanced, so only the second position is asked again. The check
                // also guards the division by the length further down.
                if (result == EvNone && step == 2 && (e - s).Magnitude() < zv_create::kMinLength) {
                    Command::Message(ZVSplineCommands::kTooShort, ZVMB::IconError);
                    continue;
                }
                if (result == EvNone && step == 2) v = e - s;
            } else if (option == 3) {
                ZVSystemMask curves;
                for (const ZVMaskTypes type : {ZVMask_Line, ZVMask_Vector, ZVMask_Arc, ZVMask_Conic,
                                               ZVMask_Polyline, ZVMask_Spline, ZVMask_NURBS})
                    (void)curves.AddEntity(type);
                zv_ptr<ZVEntity> entity;
                ZVDrawInst* inst = nullptr;
                int segment = 1;
                double parameter = 0.0;
                const std::string entityPrompt = Command::Text(ZVSplineCommands::kEntityPrompt);
                result = doc.GetOneEntity(entityPrompt.c_str(), entity, inst, 0, &segment, &parameter);
                if (result == EvNone) {
                    ZVMatrix m;
                    (void)ZVMathEntity::BuildWorldMatrix(entity, inst, m);
                    ZVCoord d1, d2;
                    // Picks the nearer end of the segment: a parameter of 0.7 gives 1, while 0.3
                    // and exactly 0.5 give 0.
                    const double t = parameter > 0.5 ? 1.0 : 0.0;
                    // The value 33 stands for a failure when no entity was delivered, so that case
                    // takes the same refusal as a failed evaluation. Code 76 is accepted along
                    // with 0, provided the resulting vector is long enough.
                    const int rc =
                        entity.get() ? entity->Evaluate(false, false, segment, t, &m, nullptr, &d1, &d2) : 33;
                    v = d1 + d2;
                    if ((rc != 0 && rc != 76) || v.Magnitude() < zv_create::kMinLength) {
                        Command::Message(ZVSplineCommands::kNoDirection, ZVMB::IconError);
                        continue;
                    }
                }
            } else if (option == 4) {
                result = ZVPrompts::GetInput(Command::Text(ZVSplineCommands::kComponentsPrompt).c_str(), 4, v,
                                             nullptr, 0x1FFF, nullptr, 1, !threeD);
            } else {
                result = ZVPrompts::GetInput(Command::Text(ZVSplineCommands::kAnglePrompt).c_str(),
                                             typedAngle, nullptr, 0x1FFF, nullptr, 1);
            }
            if (ZVCommandChain::Ends(result)) return result;
            if (result == EvBackup) {
                // From step 1 this gives 0, which ends the inner loop and brings the option menu
                // back.
                --step;
                continue;
            }
            if (result != EvNone) continue;  // a button the input does not take: ask again
            ++step;
        }
        if (step == 0) continue;  // backed up to the option menu
        if (option == 5) {
            // The typed angle is in degrees: 90 becomes PI/2, is normalized, and turns a vector of
            // the typed length that starts along the x axis.
            v = ZVCoord(typedMagnitude, 0, 0);
            ZVMath::Rotate2DAxis(-ZVMath::Normalize(typedAngle * ZVMath::DegToRad), v);
            angle = typedAngle;
        }
        // Only the direction of the picked input is used. (3, 4, 0) has length 5, so a magnitude
        // of 2 scales it by 0.4 to (1.2, 1.6, 0); a negative magnitude reverses it. The components
        // of option 4 are taken as typed.
        if (option == 2 || option == 3) v = v * (typedMagnitude / v.Magnitude());
        if (option != 4) magnitude = typedMagnitude;
        if (!threeD) v.z(0.0);
        vector = v;
        given = true;
        return EvNone;
    }
}
