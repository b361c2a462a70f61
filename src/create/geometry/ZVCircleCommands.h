#pragma once
// The circle commands: a circle on two diameter ends, an arc or circle through three positions,
// and an arc or circle from a centre with a radius, a diameter or an edge position. Each pass
// builds one arc (a full circle is an arc of sweep 0) with the active attributes on the active
// level, in the construction plane where the command works in it, as one undo step.
class ZVDBController;

class ZVCircleCommands {
public:
    static constexpr unsigned kTwoPoints = 41046;
    static constexpr unsigned kArcThreePoints = 41033, kCircleThreePoints = 41048;
    static constexpr unsigned kArcRadius = 41026, kArcEdge = 41027, kArcDiameter = 41032;
    static constexpr unsigned kCircleRadius = 41042, kCircleEdge = 41043, kCircleDiameter = 41047;

    // Prompts and messages (catalog text ids).
    static constexpr unsigned kRadiusPrompt = 10028, kDiameterPrompt = 10029;
    static constexpr unsigned kStartPrompt = 10030, kEndPrompt = 10031;
    static constexpr unsigned kCentrePrompt = 10032, kEdgePrompt = 10033;
    static constexpr unsigned kFirstPrompt = 10034, kSecondPrompt = 10035, kThirdPrompt = 10036;
    static constexpr unsigned kCoincide = 938, kCollinear = 3116, kNoCircle = 939;
    static constexpr unsigned kSizeRange = 10519, kEdgeOnCentre = 10520;

    static void Install();
    static void Uninstall();

    static bool OnCircleTwoPoints(ZVDBController& controller, unsigned id);
    static bool OnCircleThreePoints(ZVDBController& controller, unsigned id);
    static bool OnCircleCenterSizeEdge(ZVDBController& controller, unsigned id);

    // The remembered position methods.
    static int s_twoPointsMethod;
    static int s_threePointsMethod;
    static int s_centreMethod;
    static int s_edgeMethod;
};
