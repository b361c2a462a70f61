#pragma once
// The arc commands: an arc offset from a picked arc by a distance, an arc concentric with a picked
// arc through a position, an arc of a radius between two positions (one of four candidates, chosen
// by the user), an arc from two positions and its included angle, and an arc that leaves a
// curve's nearer end along its tangent and ends at a position.
class ZVDBController;

class ZVArcCommands {
public:
    static constexpr unsigned kOffset = 41031;
    static constexpr unsigned kConcentric = 41037;
    static constexpr unsigned kRadiusTwoPoints = 41036;
    static constexpr unsigned kStartEnd = 41030;
    static constexpr unsigned kTangentPoint = 41035;

    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kDistancePrompt = 10079, kArcPrompt = 10082, kSidePrompt = 10083;
    static constexpr unsigned kPointPrompt = 10081, kRadiusPrompt = 10028, kAnglePrompt = 10284;
    static constexpr unsigned kStartPrompt = 10025, kEndPrompt = 10026;
    static constexpr unsigned kCurvePrompt = 10084, kDirectionPrompt = 10650;
    static constexpr unsigned kChoicePrompt = 4429, kChoiceMenu = 15029;
    static constexpr unsigned kNotAnArc = 10432, kOffsetTooLarge = 10283, kNoLevel = 841;
    static constexpr unsigned kRadiusRange = 4427, kCoincide = 938, kNoArc = 4428;
    static constexpr unsigned kNoEnd = 10518, kAngleRange = 10519;

    static void Install();
    static void Uninstall();

    static bool OnArcOffsetDistance(ZVDBController& controller, unsigned id);
    static bool OnArcConcentricPoint(ZVDBController& controller, unsigned id);
    static bool OnArcRadiusTwoPoints(ZVDBController& controller, unsigned id);
    static bool OnArcStartEnd(ZVDBController& controller, unsigned id);
    static bool OnArcTangentPoint(ZVDBController& controller, unsigned id);

    // The remembered position methods of the commands that ask for positions.
    static int s_concentricMethod;
    static int s_radiusMethod;
    static int s_startEndMethod;
    static int s_tangentMethod;
    // The label counter of 41036's text: two labels a pass, never reset.
    static int s_radiusLabel;
};
