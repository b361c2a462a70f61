#pragma once
// The radius and diameter dimension commands: 41282 a radius, 41283 a diameter, 41290 a radius
// whose dimension line bends through two elbow points towards a reference centre placed inside the
// circle. The user picks the arc (the bent form then the reference centre and the elbows, each
// inside the circle) and places the text, which follows the cursor. The dimension lies in the
// construction plane when the arc is parallel to it, else in the view's plane when the arc is
// parallel to that, else in the arc's own plane. Each dimension is one undo step and records its
// CIRDIM block.
class ZVDBController;

class ZVCircularDimCommands {
public:
    static constexpr unsigned kRadius = 41282, kDiameter = 41283, kBentRadius = 41290;
    static constexpr unsigned kArcPrompt = 10215, kCentrePrompt = 10220, kFirstElbowPrompt = 10219,
                              kSecondElbowPrompt = 10218, kTextPrompt = 10046;
    static constexpr unsigned kOutside = 4791, kNoArc = 10217, kNotMade = 10432, kWrongKind = 869;

    static void Install();
    static void Uninstall();

    // Any other id enters the frame and leaves at once.
    static bool OnCircularDimension(ZVDBController& controller, unsigned id);

    static int s_positionMethod;
};
