#pragma once
// The tangent circles: about a centre and tangent to a curve, tangent to (or through) three picked
// entities, and of a radius tangent to two
// picked entities, also as a fillet that trims the two (41218) or leaves them (41219).
class ZVDBController;

class ZVTanCircleCommands {
public:
    static constexpr unsigned kArcCentreTangent = 41029, kCircleCentreTangent = 41045;
    static constexpr unsigned kArcThreeTangents = 41034, kCircleThreeTangents = 41049;
    static constexpr unsigned kArcTwoTangents = 41028, kCircleTwoTangents = 41044;
    static constexpr unsigned kFillet = 41218, kFilletNoTrim = 41219;

    // Prompts and messages (catalog text ids).
    static constexpr unsigned kRadiusPrompt = 10028, kStartPrompt = 10030, kEndPrompt = 10031;
    static constexpr unsigned kFirstPrompt = 10085, kSecondPrompt = 10086, kThirdPrompt = 10101;
    static constexpr unsigned kOnePickPrompt = 10148, kFilletFirstPrompt = 10102, kFilletSecondPrompt = 10103;
    static constexpr unsigned kNoEntity = 896, kNoThreeTangent = 10521, kNoTwoTangent = 10522;
    static constexpr unsigned kClosed = 10235, kBothClosed = 10996;
    static constexpr unsigned kCurvePrompt = 10084, kCentrePrompt = 10032;
    static constexpr unsigned kNoEntityBehind = 10432, kNoFoot = 10518, kCentreOnCurve = 3116;

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    static bool OnCircleCenterTangent(ZVDBController& controller, unsigned id);
    static bool OnCircleThreeTangents(ZVDBController& controller, unsigned id);
    static bool OnCircleTwoTangents(ZVDBController& controller, unsigned id);

    static int s_centreMethod;
    // The label counter of the centre-and-tangent text; never reset.
    static int s_centreLabel;
};
