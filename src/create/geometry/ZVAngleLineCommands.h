#pragma once
// The line at an angle to a picked line (as long as it, turned in the construction plane, from a
// position), and the chamfer between two lines (trimmed or not).
class ZVDBController;

class ZVAngleLineCommands {
public:
    static constexpr unsigned kLineAngle = 41005;
    static constexpr unsigned kChamfer = 41234, kChamferNoTrim = 41235;
    static constexpr unsigned kAnglePrompt = 10318, kLinePrompt = 10080, kPositionPrompt = 10320;
    static constexpr unsigned kFirstDistancePrompt = 10193, kSecondDistancePrompt = 10194;
    static constexpr unsigned kFirstLinePrompt = 10195, kSecondLinePrompt = 10196, kNoIntersection = 655;

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    static bool OnLineAngle(ZVDBController& controller, unsigned id);
    static bool OnChamfer(ZVDBController& controller, unsigned id);

    static int s_angleMethod;
    // The label counter of 41005's text: two labels a pass, never reset.
    static int s_angleLabel;
};
