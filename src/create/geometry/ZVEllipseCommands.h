#pragma once
// The ellipse commands: typed semi-axes and angle placed at picked centres, a centre and two
// points, and the box of three corners. Each asks the arc's start and end angles first (after the
// axes for the first), with a menu item for the whole ellipse.
class ZVCoord;
class ZVDBController;

class ZVEllipseCommands {
public:
    static constexpr unsigned kAxes = 41138, kCentrePoints = 41144, kBox = 41141;

    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kMajorPrompt = 10435, kMinorPrompt = 10436, kAxisAnglePrompt = 10437;
    static constexpr unsigned kStartPrompt = 10438, kStartMenu = 15033, kEndPrompt = 10031;
    static constexpr unsigned kCentrePrompt = 10032, kAxisEndPrompt = 10439, kSecondAxisPrompt = 10440;
    static constexpr unsigned kCornerPrompt1 = 4431, kCornerPrompt2 = 4432, kCornerPrompt3 = 4433;
    static constexpr unsigned kCollinear = 3116, kCoincide = 938, kNoSize = 10519;

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    // The handlers; true when the command ran.
    static bool OnEllipseAxes(ZVDBController& controller, unsigned id);
    static bool OnEllipseCenterPoints(ZVDBController& controller, unsigned id);
    static bool OnEllipseBox(ZVDBController& controller, unsigned id);

    // The remembered position methods.
    static int s_axesMethod;
    static int s_pointsMethod;
    static int s_boxMethod;
};

// Reorders three corners of a box in place: the corner opposite the longest of the three distances
// first, then the farther of the other two from it, then the nearer (ties broken in that order).
void OrderBoxCorners(ZVCoord& p1, ZVCoord& p2, ZVCoord& p3);
