/*
 * Changes a part's input modes and records a statement for each change the part accepted. The
 * toggles share one handler that maps the command id to a setting, the grid and snap dialog edits
 * a copy of the values and writes it back on OK, and the depth command walks through up to two
 * prompts as a small state machine. Modes live in the part's settings, not here; the depth
 * command's position method alone is kept between runs.
 */
#include "doccmd/ZVModeCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVPartController.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVNumText.h"
#include "core/ZVCoord.h"
#include "doccmd/ZVDocDialogs.h"
#include "entities/document/ZVPartDoc.h"
#include "select/ZVPrompts.h"
#include "services/ZVWinApp.h"

#include <string>

int ZVModeCommands::s_depthMethod = 0;

namespace {
using C = ZVModeCommands;

constexpr unsigned long kAllButtons = 0x1FFF;
// The typed depth stays within single precision, as the graphics keep it.
constexpr double kDepthBound = 3.4028234663852886e38;

// Reads a setting as a flag. A read that fails counts as off, so a toggle then tries to switch the
// mode on.
int Flag(const ZVPartDoc& doc, int setting) {
    int v = 0;
    return doc.Get(setting, v, true) == 0 ? v : 0;
}

std::string Four(const double (&v)[4]) {
    return zv::FormatShortest(v[0]) + ", " + zv::FormatShortest(v[1]) + ", " + zv::FormatShortest(v[2]) + ", " +
           zv::FormatShortest(v[3]);
}
}  // namespace

void ZVModeCommands::Install() {
    Uninstall();
    for (unsigned id : {kWorldCoord, kConst3D, kGrid, kSnap}) ZVPartController::ProvideCommands(id, id, &OnToggle);
    ZVPartController::ProvideCommands(kGridSnapDialog, kGridSnapDialog, &OnGridSnapDialog);
    ZVPartController::ProvideCommands(kDepth, kDepth, &OnDepth);
}

void ZVModeCommands::Uninstall() {
    for (unsigned id : {kWorldCoord, kConst3D, kGrid, kSnap, kGridSnapDialog, kDepth})
        ZVPartController::WithdrawCommands(id, id);
}

void ZVModeCommands::OnToggle(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        // An id that is none of the first three is taken for the snap. That holds because Install
        // registers this handler for just these four ids; another toggle needs its own case here
        // and in the switch below.
        const int setting = id == kWorldCoord ? kWorldSetting
                            : id == kConst3D  ? kConst3DSetting
                            : id == kGrid     ? kGridSetting
                                              : kSnapSetting;
        const int now = Flag(*doc, setting) ? 0 : 1;
        // A value the part refuses ends the run here, so no statement is recorded for a change
        // that did not happen.
        if (doc->Set(setting, now, true) != 0) return;
        // The first two statements negate the setting they find, so a replay toggles as the
        // command did. Those for grid and snap carry the value reached: a grid that was on gives
        // now = 0 and records SET GRID, 0, which switches it off whatever state the replay meets.
        switch (id) {
            case kWorldCoord: controller.Record("SET WORLD_COORD, !@vwwld\n\n"); break;
            case kConst3D: controller.Record("SET CONST_3D, !@const\n\n"); break;
            case kGrid:
                doc->UpdateAllViews();
                controller.Record("SET GRID, " + std::to_string(now) + "\n\n");
                break;
            default:
                doc->UpdateAllViews();
                controller.Record("SET SNAP, " + std::to_string(now) + "\n\n");
                break;
        }
    });
}

void ZVModeCommands::OnGridSnapDialog(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        ZVDocDialogs::GridSnap v;
        v.grid = Flag(*doc, kGridSetting) != 0;
        v.snap = Flag(*doc, kSnapSetting) != 0;
        // g and s point into v, so the Set calls after the dialog read the values as the user left
        // them there. A cancelled dialog returns before the first Set.
        double* g = v.gridValues;
        double* s = v.snapValues;
        (void)doc->Get(kGridValues, g[0], g[1], g[2], g[3], true);
        (void)doc->Get(kSnapValues, s[0], s[1], s[2], s[3], true);
        if (!ZVDocDialogs::RunGridSnap(*doc, v)) return;
        // What the part refuses keeps its value; the statements say what the part holds then.
        (void)doc->Set(kGridSetting, v.grid ? 1 : 0, true);
        (void)doc->Set(kGridValues, g[0], g[1], g[2], g[3], true);
        (void)doc->Set(kSnapSetting, v.snap ? 1 : 0, true);
        (void)doc->Set(kSnapValues, s[0], s[1], s[2], s[3], true);
        // Filled from the part again, since v still holds what the user typed, including values
        // the part may have refused.
        ZVDocDialogs::GridSnap held;
        (void)doc->Get(kGridValues, held.gridValues[0], held.gridValues[1], held.gridValues[2], held.gridValues[3],
                       true);
        (void)doc->Get(kSnapValues, held.snapValues[0], held.snapValues[1], held.snapValues[2], held.snapValues[3],
                       true);
        controller.Record("SET GRID, " + std::to_string(Flag(*doc, kGridSetting) ? 1 : 0) + "\nSET GRIDINC, " +
                          Four(held.gridValues) + "\nSET SNAP, " + std::to_string(Flag(*doc, kSnapSetting) ? 1 : 0) +
                          "\nSET SNAPINC, " + Four(held.snapValues) + "\n\n");
        doc->UpdateAllViews();
    });
}

void ZVModeCommands::OnDepth(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        ZVDBController::ResetPositionMethod(s_depthMethod);
        const std::string prompt = ZVWinApp::LoadString(kDepthPrompt);
        const std::string menu = ZVWinApp::LoadString(kDepthMenu);
        const std::string posPrompt = ZVWinApp::LoadString(kDepthPosPrompt);
        const std::string incPrompt = ZVWinApp::LoadString(kDepthIncPrompt);
        const double low = -kDepthBound, high = kDepthBound;
        // step is the prompt to show: 1 the typed depth, 2 the position, 3 the increment. choice
        // is the menu entry taken at step 1 and decides which of the other two asks.
        int step = 1;
        int choice = 0;
        double depth = 0.0;
        for (;;) {
            if (step == 1) {
                // Read again whenever step 1 is entered. depth keeps the stored value for the sums
                // in the later steps, while typed takes the user's edit.
                if (doc->Get(kDepthSetting, depth, true) != 0) depth = 0.0;
                double typed = depth;
                const Events r =
                    ZVPrompts::GetInput(prompt.c_str(), typed, "depth", kAllButtons, menu.c_str(), 0, &low, &high);
                if (r == EvNone) {
                    // The statement refers to the typed value by the name given to the prompt
                    // above, so the two have to change together.
                    if (doc->Set(kDepthSetting, typed, true) == 0) controller.Record("SET DEPTH, depth\n\n");
                    return;
                }
                if (r == EvBackup) return;
                if (ZVCommandChain::Ends(r)) {
                    ZVCommandChain::Leave(*frame, id, r);
                    return;
                }
                // What is left is a menu entry: 1 by position, 2 by increment. Another value falls
                // through step 2 and ends the command at step 3.
                choice = r;
                step = 2;
                continue;
            }
            if (step == 2) {
                if (choice != 1) {
                    step = 3;
                    continue;
                }
                // The pick is taken in space: 3D construction is switched on for it alone.
                const bool switched = Flag(*doc, C::kConst3DSetting) == 0;
                if (switched) (void)doc->Set(C::kConst3DSetting, 1, true);
                ZVCoord p;
                const Events r = doc->GetPos(posPrompt.c_str(), s_depthMethod, p, "p");
                // Fetched again because the part may have gone while the user was picking; the
                // command then stops, with nothing to restore.
                ZVPartDoc* still = controller.GetPartDoc();
                // Put back before the result is looked at, so that a back-up or an ending event
                // also leaves 3D construction as it was.
                if (switched && still) (void)still->Set(C::kConst3DSetting, 0, true);
                if (!still) return;
                if (r == EvBackup) {
                    step = 1;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) {
                    ZVCommandChain::Leave(*frame, id, r);
                    return;
                }
                // The picked point's z in construction plane coordinates is added to the depth in
                // force: z = 2.5 with a depth of 10 gives 12.5.
                doc->WorldToCPlane(p);
                if (doc->Set(kDepthSetting, p.z() + depth, true) != 0) return;
                // The statements convert the recorded position, so that the replay needs no snap.
                controller.Record("WORLDTOCPLANE xp, yp, zp\nSET DEPTH, zp + @depth\n\n");
                return;
            }
            if (choice != 2) return;
            double increment = 0.0;
            const Events r = ZVPrompts::GetInput(incPrompt.c_str(), increment, "depth", kAllButtons, nullptr, 1);
            if (r == EvBackup) {
                step = 1;  // the position step passes a back-up of choice 2 on to the first prompt
                continue;
            }
            if (ZVCommandChain::Ends(r)) {
                ZVCommandChain::Leave(*frame, id, r);
                return;
            }
            // Adds to the depth read at step 1: 10 with an increment of -4 gives 6. In the
            // statement @depth is the setting and depth the typed increment.
            if (doc->Set(kDepthSetting, depth + increment, true) == 0) controller.Record("SET DEPTH, @depth + depth\n\n");
            return;
        }
    });
}
