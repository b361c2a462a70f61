#pragma once
// The input modes of a part: world coordinates and 3D construction (quick toggles), the grid and
// the snap (a dialog and quick toggles), and the construction depth (typed, from a position or by
// an increment). Each records the statement that repeats it.
class ZVPartController;

class ZVModeCommands {
public:
    static constexpr unsigned kWorldCoord = 43731, kConst3D = 43640, kGridSnapDialog = 43606, kGrid = 43621,
                              kSnap = 43622, kDepth = 43604;
    // Settings by id: 3D construction, world coordinates, depth, grid on and values, snap on and
    // values.
    static constexpr int kConst3DSetting = 0, kWorldSetting = 158, kDepthSetting = 26, kGridSetting = 71,
                         kGridValues = 72, kSnapSetting = 140, kSnapValues = 141;
    // The depth command's texts: the value prompt, its menu (By Position|By Increment), the
    // position and increment prompts.
    static constexpr unsigned kDepthPrompt = 10485, kDepthMenu = 15034, kDepthPosPrompt = 10486,
                              kDepthIncPrompt = 10488;

    static void Install();
    static void Uninstall();

    static void OnToggle(ZVPartController& controller, unsigned id);
    static void OnGridSnapDialog(ZVPartController& controller, unsigned id);
    static void OnDepth(ZVPartController& controller, unsigned id);

    // The depth command's position method, kept for the run.
    static int s_depthMethod;
};
