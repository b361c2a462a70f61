/*
 * Divides a picked curve into equal parts and builds new lines or arcs along it, leaving the curve
 * itself in place. Both command ids share one handler, a chain of steps: the count, the pick, the
 * two angles of an arc, then a last step that divides, marks the points and asks for confirmation
 * before anything is built. A finished curve leads back to the pick, so one run can treat several
 * curves with the same count.
 */
#include "create/geometry/ZVAutoSegmentCommands.h"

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
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/object/zv_experiment.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using zv_create::Command;
using A = ZVAutoSegmentCommands;

constexpr unsigned long kValueMask = 0x1FFF;
constexpr double kZero = 4.440892098500626e-16;  // 2^-51

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)A::OnAutoSegment(controller, id);
}

}  // namespace

void ZVAutoSegmentCommands::Install() {
    zv_create::Provide({kPieces, kChords}, &Dispatch);
}

void ZVAutoSegmentCommands::Uninstall() {
    zv_create::Withdraw({kPieces, kChords});
}

bool ZVAutoSegmentCommands::OnAutoSegment(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int count = 2;
        double start = 0.0, end = 0.0;
        const ZVDefaultInt countDefault("AutoSegmentCount", count);
        const ZVDefaultDouble startDefault("AutoSegmentStart", start);
        const ZVDefaultDouble endDefault("AutoSegmentEnd", end);
        // Checked after countDefault is made, since that object may have put a remembered value
        // into count.
        if (count < 1) count = 2;
        const bool chords = cmd.id == kChords;
        zv_ptr<ZVEntity> curve;
        ZVDrawInst* inst = nullptr;
        ZVArc* arc = nullptr;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step == 1) {
                int typed = count;
                const Events r = ZVPrompts::GetInput(Command::Text(kCountPrompt).c_str(), typed,
                                                     "NumSegments", kValueMask, nullptr, 1);
                // No piece at all would divide by zero: refused before any point is read.
                if (r == EvNone && typed < 1) {
                    Command::Message(kCountBelowOne, ZVMB::IconError);
                    continue;
                }
                // The chain reaches step 2 only on an accepted answer, so any other answer leaves
                // the former count standing.
                if (chain.Take(r) == 2) count = typed;
                continue;
            }
            if (step == 2) {
                ZVSystemMask mask;
                (void)mask.AddEntity(ZVMask_Line);
                (void)mask.AddEntity(ZVMask_Arc);
                if (chords)
                    for (const ZVMaskTypes type : {ZVMask_Spline, ZVMask_Conic, ZVMask_NURBS})
                        (void)mask.AddEntity(type);
                const std::string prompt = Command::Text(kCurvePrompt);
                const Events r = cmd.doc.GetOneEntity(prompt.c_str(), curve, inst, 0);
                if (chain.Take(r) != 3) continue;
                arc = dynamic_cast<ZVArc*>(curve.get());
                if (arc) {
                    // The angles offered come from the picked arc, in degrees, and replace those
                    // of an earlier pick. An arc that starts at 30 degrees and spans 90 offers 30
                    // and 120.
                    start = ZVMath::Normalize(arc->GetSAngle()) * ZVMath::RadToDeg;
                    end = start + arc->GetDeltaAngle() * ZVMath::RadToDeg;
                }
                continue;
            }
            if (step == 3 || step == 4) {
                // Only an arc has angles to ask for. Other curves skip both steps in the direction
                // of travel: to the pick after a backup, otherwise on to the division.
                if (!arc) {
                    chain.GoTo(chain.Last() == EvBackup ? 2 : 5);
                    continue;
                }
                double& angle = step == 3 ? start : end;
                chain.Take(ZVPrompts::GetInput(Command::Text(step == 3 ? kStartPrompt : kEndPrompt).c_str(),
                                               angle, step == 3 ? "StartAngle" : "EndAngle", kValueMask,
                                               nullptr, 1));
                continue;
            }
            // The division points, in the world.
            if (!curve.get() || (arc && curve.get() != arc)) {
                Command::Message(A::kArcGone, ZVMB::OK);
                chain.GoTo(2);
                continue;
            }
            ZVMatrix w;
            (void)ZVMathEntity::BuildWorldMatrix(curve, inst, w);
            std::vector<ZVCoord> points;
            int rc = 0;
            const double s = ZVMath::Normalize(start * ZVMath::DegToRad);
            // The end angle becomes a sweep from the start: 30 and 120 degrees give a quarter
            // turn, which a count of 3 cuts into pieces of 30 degrees.
            const double sweep = ZVMath::Normalize((end - start) * ZVMath::DegToRad);
            if (arc) {
                // The arc's own range is changed for the division only, and taken back.
                zv_experiment preview(&cmd.doc);
                arc->SetStart(s);
                arc->SetDelta(sweep);
                rc = arc->SegmentCurve(count, points, nullptr, &w);
            } else {
                rc = curve->SegmentCurve(count, points, nullptr, &w);
            }
            // A division into count parts has count + 1 points. The line loop below reads points[k
            // + 1] up to k = count - 1, so a shorter list must not get through.
            if (rc != 0 || points.size() != static_cast<std::size_t>(count) + 1) {
                Command::Message(kCannotDivide, ZVMB::IconError);
                chain.Take(EvCancel);
                continue;
            }
            Events answer;
            {
                ZVTempMarkerArray markers(&cmd.doc);
                // A full circle's last point is its first.
                const double own = arc ? arc->GetDAngle() : 1.0;
                const bool full = arc && (own == 0.0 || own == ZVMath::PI2_0);
                for (std::size_t k = 0; k < points.size() - (full ? 1 : 0); ++k) markers.Push(points[k], 1);
                int choice = 0;
                answer =
                    ZVPrompts::GetInput(Command::Text(kConfirmPrompt).c_str(),
                                        Command::Text(kConfirmMenu).c_str(), choice, "Correct", kValueMask);
            }
            if (answer == EvMenu2 || answer == EvBackup) {
                chain.GoTo(arc ? 4 : 2);
                continue;
            }
            if (ZVCommandChain::Ends(answer)) {
                chain.Take(answer);
                continue;
            }
            // Set before the level is fetched, so that a missing level and a finished build both
            // lead back to the pick.
            chain.GoTo(2);
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            std::vector<ZVEntity*> built;
            if (arc && !chords) {
                double d = sweep / count;
                // A sweep of zero stands for the full circle, so the pieces share a whole turn:
                // with a count of 4 each gets 90 degrees instead of none.
                if (ZVMath::CompareToZero(d, kZero) == 0) d = ZVMath::PI2_0 / count;
                ZVMatrix m;
                arc->GetNetMatrix(m);
                m *= w;
                double at = s;
                for (int k = 0; k < count; ++k, at += d)
                    built.push_back(zv_create::Build<ZVArc>(cmd.doc, *level, m, arc->GetRadius(), at, d));
            } else {
                // Line k joins points k and k + 1, so neighbouring lines share exactly the same
                // end point.
                for (int k = 0; k < count; ++k)
                    built.push_back(zv_create::Build<ZVLine>(cmd.doc, *level,
                                                             points[static_cast<std::size_t>(k)],
                                                             points[static_cast<std::size_t>(k) + 1]));
            }
            if (cmd.Recording())
                for (ZVEntity* e : built) cmd.Write(zv_create::ExportStatement(*e));
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
