// Verify position and the three distance commands.
#include "verify/ZVVerifyCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVDataDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/commands/ZVTempDisplay.h"
#include "core/ZVMatrix.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "verify/ZVVerifyAnswers.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace {

using zv_verify::EntityAnswer;
using zv_verify::PositionAnswer;

// The temporary lines between measured points: dotted, width 1.
constexpr unsigned char kDotted = 2;
constexpr int kLineColour = 68;
// Only MinimumDistance draws with this colour, to set its plane line apart from the world line.
// DistanceToEntity gives its plane answer in numbers alone.
constexpr int kPlaneLineColour = 67;
// The markers of the measured points, and of their construction-plane counterparts.
constexpr int kMarker = 1;
constexpr int kPlaneMarker = 0;

// The point comes in by value because WorldToCPlaneDisplay converts it in place. The caller's
// world point stays as it was and can still be marked, drawn and shown.
ZVCoord ToPlane(const ZVPartDoc& doc, ZVCoord p) {
    doc.WorldToCPlaneDisplay(p);
    return p;
}

// A length as seen in the construction plane: its depth part left out.
double PlaneLength(const ZVCoord& d) {
    // The input must already be in plane coordinates, since z is dropped as the depth. A
    // difference of (3, 4, 12) gives 5 here, while its full magnitude is 13.
    return std::hypot(d.x(), d.y());
}

// Shared frame of the four commands: runs `body` through the controller as a command that changes
// nothing, and does nothing when there is no part document. `body` is a plain function pointer, so
// the lambdas passed in cannot capture; whatever they need beyond the three arguments has to be
// static or loaded inside them.
bool RunMeasure(ZVDBController& controller, unsigned id,
                void (*body)(ZVMainFrameCore&, ZVPartDoc&, unsigned)) {
    return controller.Run(id, ZVDBController::Form::Short, ZVDBController::Changes::Nothing,
                          [&controller, id, body] {
                              ZVPartDoc* doc = controller.GetPartDoc();
                              if (doc) body(*ZVMainFrameCore::Get(), *doc, id);
                          });
}

}  // namespace

// Asks for a position, shows it in world and plane coordinates, and asks again until the chain
// ends. Since there is a single prompt, the chain never has to be asked which step it is on.
bool ZVVerifyCommands::VerifyPosition(ZVDBController& controller, unsigned id) {
    return RunMeasure(controller, id, [](ZVMainFrameCore& frame, ZVPartDoc& doc, unsigned command) {
        // The method is a static member, as the lambda has no captures. The reference hands the
        // same variable to the reset and to every GetPos of the loop.
        int& method = s_verifyPositionMethod;
        ZVDBController::ResetPositionMethod(method);
        const std::string prompt = ZVWinApp::LoadString(kVerifyPositionPrompt);
        ZVCommandChain chain;
        while (chain.Running()) {
            ZVCoord p;
            const std::optional<Events> answer = PositionAnswer(doc.GetPos(prompt.c_str(), method, p));
            // An empty answer is no event for the chain, so it must not reach Take; the same
            // prompt simply comes again.
            if (!answer) continue;
            const Events result = *answer;
            // A step of 0 means the command is over. Breaking here keeps the display from opening
            // for a position that was not given, and Leave still runs below.
            if (chain.Take(result) == 0) break;
            ZVDataDisplay display(command);
            display.AddValues(kPosition, kWorldX, kDigits, p, false);
            display.AddValues(kPlanePosition, kPlaneX, kDigits, ToPlane(doc, p), false);
            (void)display.DoModal();
            chain.GoTo(1);
        }
        chain.Leave(frame, command);
    });
}

// Two prompts driven by the chain's step: step 1 takes p1, step 2 takes p2, and reaching 3 means
// both are there to be measured. After the display the chain goes back to 1 for a new pair.
bool ZVVerifyCommands::Distance(ZVDBController& controller, unsigned id) {
    return RunMeasure(controller, id, [](ZVMainFrameCore& frame, ZVPartDoc& doc, unsigned command) {
        int& method = s_distanceMethod;
        ZVDBController::ResetPositionMethod(method);
        const std::string first = ZVWinApp::LoadString(kFirstPositionPrompt);
        const std::string second = ZVWinApp::LoadString(kSecondPositionPrompt);
        // Markers, lines and both points are declared outside the loop, because each prompt is a
        // separate pass and the first point has to last through the second prompt.
        ZVTempMarkerArray markers(&doc);
        ZVTempLineArray lines(&doc);
        ZVCoord p1, p2;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                // Clearing on entry to step 1 covers every way of getting there, so the marker of
                // an earlier first point does not stay beside the new one.
                markers.Clear();
                const std::optional<Events> answer = PositionAnswer(doc.GetPos(first.c_str(), method, p1));
                if (!answer) continue;
                const Events result = *answer;
                if (chain.Take(result) == 2) markers.Push(p1, kMarker);
                continue;
            }
            const std::optional<Events> answer = PositionAnswer(doc.GetPos(second.c_str(), method, p2));
            if (!answer) continue;
            const Events result = *answer;
            // Anything but 3 leaves the measurement out. The loop condition and the step test then
            // decide whether to end, to ask for p1 again or to repeat this prompt.
            if (chain.Take(result) != 3) continue;
            markers.Push(p2, kMarker);
            lines.Push(p1, p2, kDotted, kLineColour, 1);
            const ZVCoord d = p2 - p1;
            // Both points are converted as positions before the subtraction, so an offset common
            // to both cancels. The next value takes the other way: the finished world difference
            // is converted as a vector.
            const ZVCoord dPlane = ToPlane(doc, p2) - ToPlane(doc, p1);
            // A copy, because the conversion works in place and the unturned `d` is still shown
            // below.
            ZVCoord dTurned = d;
            doc.VectorWorldToCPlane(dTurned);

            ZVDataDisplay display(command);
            display.AddString(kDifference);
            display.AddValue(kPlaneDistance, kDigits, PlaneLength(dPlane));
            display.AddValues(0, kPlaneDeltaX, kDigits, dPlane, true);
            display.AddValue(kDistanceLine, kDigits, d.Magnitude());
            display.AddValues(0, kDeltaX, kDigits, d, false);
            display.AddValues(0, kPlaneDeltaX, kDigits, dTurned, false);
            (void)display.DoModal();
            // Step 1 clears only the markers, so the line has to be removed here or it would stay
            // through the next pair.
            lines.Clear();
            markers.Clear();
            chain.GoTo(1);
        }
        chain.Leave(frame, command);
    });
}

// Step 1 takes the point, step 2 the entity. The nearest point is then looked for twice, once in
// space and once with the construction plane's matrix, and both answers go into one display.
bool ZVVerifyCommands::DistanceToEntity(ZVDBController& controller, unsigned id) {
    return RunMeasure(controller, id, [](ZVMainFrameCore& frame, ZVPartDoc& doc, unsigned command) {
        // Only geometry can be measured to, for the whole command.
        ZVSystemMask geometry;
        (void)geometry.AddGeometry(false);
        int& method = s_distanceToEntityMethod;
        ZVDBController::ResetPositionMethod(method);
        const std::string positionPrompt = ZVWinApp::LoadString(kMeasureFromPrompt);
        const std::string entityPrompt = ZVWinApp::LoadString(kMeasureToEntityPrompt);
        ZVTempMarkerArray markers(&doc);
        ZVTempLineArray lines(&doc);
        ZVCoord p;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                markers.Clear();
                const std::optional<Events> answer =
                    PositionAnswer(doc.GetPos(positionPrompt.c_str(), method, p));
                if (!answer) continue;
                const Events result = *answer;
                if (chain.Take(result) == 2) markers.Push(p, kMarker);
                continue;
            }
            // Fresh for each pass, so a pick whose measurement failed is not carried into the next
            // prompt.
            zv_ptr<ZVEntity> picked;
            ZVDrawInst* inst = nullptr;
            const std::optional<Events> answer =
                EntityAnswer(doc.GetOneEntity(entityPrompt.c_str(), picked, inst, 0));
            if (!answer) continue;
            const Events result = *answer;
            if (chain.Take(result) != 3) continue;
            chain.GoTo(2);  // a failed measurement asks for the entity again
            ZVEntity* e = picked.get();
            if (!e) continue;
            // Built from the picked entity and the drawing instance it was picked through, and
            // given to both NearPt calls so that they measure the entity in the same place.
            ZVMatrix world;
            (void)ZVMathEntity::BuildWorldMatrix(picked, inst, world);
            ZVCoord n, nPlane;
            int segment = 0;
            double t = 0, r = 0, rPlane = 0;
            // Return codes 0 and 76 both count as an answer. Any other goes back to the entity
            // prompt, with the point and its marker kept because the chain already stands at step
            // 2.
            if (const int rc = e->NearPt(p, true, n, segment, t, r, false, false, nullptr, &world);
                rc != 0 && rc != 76)
                continue;
            ZVMatrix plane;
            // Without an active plane matrix the second search gets a null plane like the first,
            // so it measures in space again.
            const bool hasPlane = doc.GetActiveCPlaneMatrix(plane) == 0;
            t = 0;
            if (const int rc = e->NearPt(p, true, nPlane, segment, t, rPlane, false, false,
                                         hasPlane ? &plane : nullptr, &world);
                rc != 0 && rc != 76)
                continue;
            // Drawn only after both searches have answered, so a failure leaves no line behind. It
            // runs to the world answer `n`.
            lines.Push(p, n, kDotted, kLineColour, 1);

            // `nPlane` comes from its own search and may be another point of the entity than `n`.
            // The plane rows therefore use `nc`, and the world rows use `n` with `r`.
            const ZVCoord pc = ToPlane(doc, p), nc = ToPlane(doc, nPlane);
            ZVDataDisplay display(command);
            display.AddValue(kPlaneDistance, kDigits, rPlane);
            display.AddValues(kFirstPlanePoint, kPlaneX, kDigits, pc, true);
            display.AddValues(kSecondPlanePoint, kPlaneX, kDigits, nc, true);
            display.AddValue(kDistanceLine, kDigits, r);
            display.AddValues(kFirstPoint, kWorldX, kDigits, p, false);
            display.AddValues(kSecondPoint, kWorldX, kDigits, n, false);
            display.AddString(kDifference);
            display.AddValues(kFirstPoint, kPlaneX, kDigits, pc, false);
            display.AddValues(kSecondPoint, kPlaneX, kDigits, nc, false);
            display.AddValues(kDifference, kPlaneDeltaX, kDigits, nc - pc, false);
            (void)display.DoModal();
            lines.Clear();
            markers.Clear();
            chain.GoTo(1);
        }
        chain.Leave(frame, command);
    });
}

// Picks two entities in two chain steps and measures between them twice, in space and in the
// construction plane. Unlike the other distance commands it still gives a plane result when the
// plane measurement fails.
bool ZVVerifyCommands::MinimumDistance(ZVDBController& controller, unsigned id) {
    return RunMeasure(controller, id, [](ZVMainFrameCore& frame, ZVPartDoc& doc, unsigned command) {
        ZVSystemMask geometry;
        (void)geometry.AddGeometry(false);
        const std::string insert = ZVWinApp::LoadString(kEntityInsert);
        const std::string first = ZVWinApp::FormatString(kFirstEntityPrompt, {insert});
        const std::string second = ZVWinApp::FormatString(kSecondEntityPrompt, {insert});
        // The first entity stays highlighted and cannot be picked again as the second.
        ZVSelectionSet picked(true, true, ZVSelectionSet::kSelectedColour);
        ZVTempMarkerArray markers(&doc);
        ZVTempLineArray lines(&doc);
        zv_ptr<ZVEntity> e1;
        ZVDrawInst* inst1 = nullptr;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                // Drops the highlight of both entities of the last round. This must come before
                // the prompt, as a selected entity cannot be picked.
                picked.DeSelectAll(true);
                e1 = 0;
                inst1 = nullptr;
                const std::optional<Events> answer =
                    EntityAnswer(doc.GetOneEntity(first.c_str(), e1, inst1, 0));
                if (!answer) continue;
                const Events result = *answer;
                if (chain.Take(result) == 2) picked.Select(e1, true);
                continue;
            }
            zv_ptr<ZVEntity> e2;
            ZVDrawInst* inst2 = nullptr;
            const std::optional<Events> answer = EntityAnswer(doc.GetOneEntity(second.c_str(), e2, inst2, 0));
            if (!answer) continue;
            const Events result = *answer;
            if (chain.Take(result) != 3) continue;
            // Set before the checks, so that each `continue` below asks for the second entity
            // again and keeps the first.
            chain.GoTo(2);
            if (!e1.get() || !e2.get()) continue;
            picked.Select(e2, true);

            double r = 0, rPlane = 0;
            ZVCoord q1, q2, q1Plane, q2Plane;
            int s1 = 0, s2 = 0;
            double t1 = 0, t2 = 0;
            int rc = ZVMathEntity::MinDist(e1, inst1, e2, inst2, r, q1, s1, t1, q2, s2, t2, false, nullptr);
            if (rc != 0 && rc != 76) {
                // Only the second entity is released: it becomes pickable again, while the first
                // stays highlighted for the repeated prompt.
                picked.DeSelect(e2.get(), true);
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNoMinimumDistance);
                continue;
            }
            markers.Push(q1, kMarker);
            markers.Push(q2, kMarker);
            lines.Push(q1, q2, kDotted, kLineColour, 1);
            ZVMatrix plane;
            const bool hasPlane = doc.GetActiveCPlaneDisplayMatrix(plane) == 0;
            // The second measurement starts from the same zeros as the first, not from the
            // segments and parameters that one left.
            s1 = s2 = 0;
            t1 = t2 = 0;
            rc = ZVMathEntity::MinDist(e1, inst1, e2, inst2, rPlane, q1Plane, s1, t1, q2Plane, s2, t2, false,
                                       hasPlane ? &plane : nullptr);
            if (rc != 0 && rc != 76) {
                // Without an answer in the plane, the plane shows the points of the world answer.
                rPlane = PlaneLength(ToPlane(doc, q2) - ToPlane(doc, q1));
                q1Plane = q1;
                q2Plane = q2;
            }
            // After the fallback these lie on the two world markers; otherwise they may be
            // elsewhere on the entities.
            markers.Push(q1Plane, kPlaneMarker);
            markers.Push(q2Plane, kPlaneMarker);
            lines.Push(q1Plane, q2Plane, kDotted, kPlaneLineColour, 1);

            const ZVCoord c1 = ToPlane(doc, q1Plane), c2 = ToPlane(doc, q2Plane);
            ZVDataDisplay display(command);
            display.AddValue(kPlaneDistance, kDigits, rPlane);
            display.AddValues(kFirstPlanePoint, kPlaneX, kDigits, c1, true);
            display.AddValues(kSecondPlanePoint, kPlaneX, kDigits, c2, true);
            display.AddValues(kDifference, kDeltaX, kDigits, c2 - c1, true);
            display.AddValue(kDistanceLine, kDigits, r);
            display.AddValues(kFirstPoint, kWorldX, kDigits, q1, false);
            display.AddValues(kSecondPoint, kWorldX, kDigits, q2, false);
            display.AddValues(kDifference, kDeltaX, kDigits, q2 - q1, false);
            // Has to come before DoModal, which returns only when the dialog is closed, so that
            // markers and lines are up to date while the values are read.
            doc.UpdateTempDisplay();
            (void)display.DoModal();
            lines.Clear();
            markers.Clear();
            picked.DeSelectAll(true);
            chain.GoTo(1);
        }
        chain.Leave(frame, command);
    });
}
