#pragma once
// The linear dimensions of arcs: the radius (41284 horizontal, 41288 vertical, 41291 along a typed
// or shown axis) or the diameter (41285, 41289, 41292) of an arc or circle, measured between two
// locations on the arc that follow it (radial: the centre and the circle; diametral: two opposite
// points of the circle) at the axis angle. The typed angle is remembered ("EdgeDimAxisAngle").
// Each dimension is one undo step and records the locations and its LINDIM statement.
class ZVDBController;

class ZVEdgeDimCommands {
public:
    static constexpr unsigned kRadiusHorizontal = 41284, kDiameterHorizontal = 41285, kRadiusVertical = 41288,
                              kDiameterVertical = 41289, kRadiusAxis = 41291, kDiameterAxis = 41292;
    static constexpr unsigned kArcPrompt = 10215, kAnglePrompt = 10047, kAngleMenu = 15007,
                              kAxisFirstPrompt = 10049, kAxisSecondPrompt = 10050, kTextPrompt = 10046,
                              kWrongKind = 869;

    static void Install();
    static void Uninstall();

    // Any other id enters the frame and leaves at once.
    static bool OnEdgeDimension(ZVDBController& controller, unsigned id);

    static int s_axisMethod;
    static int s_textMethod;
};
