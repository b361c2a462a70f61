#pragma once
// The NURBS spline command: through fit points or on control points. While the points are picked
// the spline follows the cursor with its next point (ZVNURBSCreateAnim); an options menu sets the
// degree (1 to 24), open or closed, and reverses the points.
class ZVDBController;

class ZVNURBSCommands {
public:
    static constexpr unsigned kFitPoints = 41108, kControlPoints = 41113;

    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kFirstPrompt = 10025, kNextPrompt = 10075, kPointMenu = 664;
    static constexpr unsigned kOptionsPrompt = 10200, kFitOptionsMenu = 15046, kControlOptionsMenu = 15048;
    static constexpr unsigned kDegreePrompt = 10203, kDegreeRange = 11006;
    static constexpr int kMaxDegree = 24;

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    // The handler of both ids; true when the command ran.
    static bool OnNURBS(ZVDBController& controller, unsigned id);

    // The command's remembered position method.
    static int s_method;
};
