#pragma once
// The lines whose ends touch curves: tangent to a curve or perpendicular to it at the first end,
// and at the other end tangent or perpendicular to a second curve, or through a position.
class ZVDBController;

class ZVTanLineCommands {
public:
    static constexpr unsigned kTangentTangent = 40997, kPerpendicularPerpendicular = 40998;
    static constexpr unsigned kTangentPosition = 41002, kPerpendicularPosition = 41003;
    static constexpr unsigned kTangentPerpendicular = 41007, kPerpendicularTangent = 41010;
    static constexpr unsigned kPositionPrompt = 10081, kNoLine = 10526;

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    static bool OnLineTanPerp(ZVDBController& controller, unsigned id);

    static int s_positionMethod;
};
