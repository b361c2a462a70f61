#pragma once
// The point commands: at a position, at a spline's nodes, dividing a curve into equal parts, at
// equal distances along a curve, at one distance along a curve, at an angle on an arc's circle, and
// midway between two positions. The points of a pass are one undo step; a pass that makes no point
// (no level) records nothing and notes nothing.
class ZVDBController;

class ZVPointCommands {
public:
    static constexpr unsigned kPosition = 41058, kSplineNodes = 41059, kDivide = 41065;
    static constexpr unsigned kRepeatDistance = 41062, kDistance = 41064, kArcAngle = 41061,
                              kMidpoint = 41060;

    // Prompts and messages (catalog text ids).
    static constexpr unsigned kPositionPrompt = 10379, kSplineFormat = 10012, kSplineName = 343;
    static constexpr unsigned kPartsPrompt = 10116, kCurvePrompt = 10105, kRepeatPrompt = 10382;
    static constexpr unsigned kDistancePrompt = 10381, kArcPrompt = 10380, kAnglePrompt = 10318;
    static constexpr unsigned kFirstPrompt = 10034, kSecondPrompt = 10035;
    static constexpr unsigned kTooFewParts = 10383, kBadDistance = 10384, kWrongKind = 10432;

    static void Install();
    static void Uninstall();

    static bool OnPointPosition(ZVDBController& controller, unsigned id);
    static bool OnPointSplineNodes(ZVDBController& controller, unsigned id);
    static bool OnPointDivide(ZVDBController& controller, unsigned id);
    static bool OnPointDistanceRepeat(ZVDBController& controller, unsigned id);
    static bool OnPointDistance(ZVDBController& controller, unsigned id);
    static bool OnPointArcAngle(ZVDBController& controller, unsigned id);
    static bool OnPointMidpoint(ZVDBController& controller, unsigned id);

    static int s_positionMethod;
    static int s_midpointMethod;
    // The number of parts of 41065 and the distance of 41064, kept for the run.
    static int s_parts;
    static double s_distance;
    // The label counters of the recorded texts; 41062 and 41065 share theirs, so that one
    // recording never makes a label twice.
    static int s_splineLabel;
    static int s_numberLabel;
    static int s_arcLengthLabel;
};
