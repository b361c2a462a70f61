// The angle between two lines, vectors or planes (ZVAngleRules), shown in the data display.
#include "verify/ZVVerifyCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVDataDisplay.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "services/ZVWinApp.h"
#include "verify/ZVAngleRules.h"
#include "verify/ZVVerifyAnswers.h"

#include <optional>
#include <string>

namespace {

using ZVAngleRules::Kind;
using ZVAngleRules::Pick;

// The pick's kind and world points; none for an entity of another kind or without end points.
std::optional<Pick> MakePick(const zv_ptr<ZVEntity>& entity, ZVDrawInst* inst, double parameter) {
    ZVEntity* e = entity.get();
    if (!e) return std::nullopt;
    ZVMatrix world;
    (void)ZVMathEntity::BuildWorldMatrix(entity, inst, world);
    Pick pick;
    pick.t = parameter;
    // A line or vector leaves the switch and takes its world end points from EndPts below; a plane
    // has none and returns from its own case.
    switch (e->GetMaskType()) {
        case ZVMask_Line:
            pick.kind = Kind::Line;
            break;
        case ZVMask_Vector:
            pick.kind = Kind::Vector;
            break;
        case ZVMask_Plane:
            pick.kind = Kind::Plane;
            // The local origin and the tip of the local z axis go through the same two transforms,
            // so q - p is the plane's normal in world space. Its length does not matter, because
            // Between divides by the lengths of both directions.
            pick.p = ZVCoord(0, 0, 0);
            pick.q = ZVCoord(0, 0, 1);
            e->ToWorld(pick.p);
            e->ToWorld(pick.q);
            pick.p *= world;
            pick.q *= world;
            return pick;
        default:
            return std::nullopt;
    }
    if (e->EndPts(pick.p, pick.q, &world) != 0) return std::nullopt;
    return pick;
}

// The angle under `label` normalised to degrees, the angle as given in radians, and its degrees,
// minutes and seconds. The angle labels are those of the entities' verify texts, which take the
// value and its number.
void ShowAngleValues(ZVDataDisplay& display, unsigned label, double angle) {
    // For example, 0.5 gives about 28.65 under the label, then 0.5, then 28 degrees, 38 minutes
    // and about 52 seconds.
    display.AddValue(label, ZVMath::Normalize(angle) * ZVMath::RadToDeg);
    display.AddValue(ZVVerifyCommands::kRadians, angle);
    int deg = 0, min = 0, sec = 0;
    ZVMath::RadToDegMinSecs(angle, deg, min, sec);
    display.AddValue(ZVVerifyCommands::kDegrees, deg);
    display.AddValue(ZVVerifyCommands::kMinutes, min);
    display.AddValue(ZVVerifyCommands::kSeconds, sec);
}

// The angles of the other sides of two crossing lines.
void ShowRelatedAngles(ZVDataDisplay& display, double t) {
    // For t of 60 degrees the three are 300, 120 and 240. The last is the reflex of the
    // supplement: 360 - 120 = 240.
    ShowAngleValues(display, ZVVerifyCommands::kReflexAngle, 2 * ZVMath::PI - t);
    ShowAngleValues(display, ZVVerifyCommands::kSupplementAngle, ZVMath::PI - t);
    ShowAngleValues(display, ZVVerifyCommands::kReflexAngle, t + ZVMath::PI);
}

void Report(ZVPartDoc& doc, unsigned command, const Pick& a, const Pick& b) {
    ZVDataDisplay display(command);
    const double t = ZVAngleRules::SpaceAngle(a, b);
    // Planes stop here with one angle, because PlaneAngle must not be given a plane.
    if (a.kind == Kind::Plane || b.kind == Kind::Plane) {
        ShowAngleValues(display, ZVVerifyCommands::kAngleLabel, t);
    } else {
        const bool lines = a.kind == Kind::Line && b.kind == Kind::Line;
        display.AddString(ZVVerifyCommands::kSpaceHeading);
        ShowAngleValues(display, ZVVerifyCommands::kAngleLabel, t);
        if (lines) ShowRelatedAngles(display, t);
        ZVMatrix plane;
        if (doc.GetActiveCPlaneMatrix(plane) == 0) {
            // No value comes back when a direction vanishes in the construction plane, as for a
            // line perpendicular to it; the second heading is then left out as well.
            if (const std::optional<double> seen = ZVAngleRules::PlaneAngle(a, b, plane)) {
                display.AddString(ZVVerifyCommands::kPlaneHeading);
                ShowAngleValues(display, ZVVerifyCommands::kAngleLabel, *seen);
                if (lines) ShowRelatedAngles(display, *seen);
            }
        }
    }
    (void)display.DoModal();
}

}  // namespace

// Runs a loop of two picks: step 1 stores the first in `a`, step 2 measures the second against it
// and shows the result, after which a new pair begins. The loop ends when the chain stops running,
// and Leave then finishes the command.
bool ZVVerifyCommands::Angle(ZVDBController& controller, unsigned id) {
    return controller.Run(
        id, ZVDBController::Form::Short, ZVDBController::Changes::Nothing, [&controller, id] {
            ZVPartDoc* doc = controller.GetPartDoc();
            if (!doc) return;
            ZVSystemMask mask;
            (void)mask.SetEntitiesQuietly({ZVMask_Line, ZVMask_Plane, ZVMask_Vector});
            const std::string first = ZVWinApp::LoadString(kFirstAnglePrompt);
            const std::string second = ZVWinApp::LoadString(kSecondAnglePrompt);
            ZVSelectionSet picked(true, true, ZVSelectionSet::kSelectedColour);
            std::optional<Pick> a;
            ZVCommandChain chain;
            while (chain.Running()) {
                zv_ptr<ZVEntity> entity;
                ZVDrawInst* inst = nullptr;
                int segment = 1;
                double parameter = 0.0;
                if (chain.Step() == 1) {
                    picked.DeSelectAll(true);
                    const std::optional<Events> answer = zv_verify::EntityAnswer(
                        doc->GetOneEntity(first.c_str(), entity, inst, 0, &segment, &parameter));
                    // Only when Take answers 2 is the first pick used; otherwise the loop's
                    // condition decides whether to ask again or end.
                    if (!answer || chain.Take(*answer) != 2) continue;
                    a = MakePick(entity, inst, parameter);
                    // The chain has already gone on to step 2, so an entity that cannot be
                    // measured has to send it back explicitly.
                    if (!a)
                        chain.GoTo(1);
                    else
                        picked.Select(entity, true);
                    continue;
                }
                const std::optional<Events> answer = zv_verify::EntityAnswer(
                    doc->GetOneEntity(second.c_str(), entity, inst, 0, &segment, &parameter));
                if (!answer || chain.Take(*answer) != 3) continue;
                const std::optional<Pick> b = MakePick(entity, inst, parameter);
                // A second pick that cannot be measured asks for the second again and keeps the
                // first, with its highlight.
                if (!b || !a) {
                    chain.GoTo(2);
                    continue;
                }
                picked.Select(entity, true);
                // The display is modal, so both entities stay selected while it is open and are
                // released only afterwards.
                Report(*doc, id, *a, *b);
                picked.DeSelectAll(true);
                chain.GoTo(1);
            }
            chain.Leave(*ZVMainFrameCore::Get(), id);
        });
}
