#pragma once
// The cubic spline commands: open and closed, in the plane or in space, through positions or
// point entities; and the end-vector prompt that the spline edit page asks as well.
#include "app/frame/ZVInputEvent.h"

#include <string>

class ZVCoord;
class ZVDBController;
class ZVPartDoc;

class ZVSplineCommands {
public:
    // The six commands: space, closed, through point entities.
    static constexpr unsigned kOpen2D = 41106, kOpen3D = 41107, kClosed2D = 41111, kClosed3D = 41112;
    static constexpr unsigned kPoints2D = 41115, kPoints3D = 41116;

    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kNodePrompt = 10324, kNextNodePrompt = 10747;
    static constexpr unsigned kFirstNodePrompt = 10025, kSecondNodePrompt = 10035, kEndPrompt = 10326;
    static constexpr unsigned kEndMenu = 15036;
    static constexpr unsigned kStartVectorPrompt = 10327, kEndVectorPrompt = 10328;
    static constexpr unsigned kSecondPositionPrompt = 10026, kMagnitudePrompt = 10329;
    static constexpr unsigned kEntityPrompt = 10105, kComponentsPrompt = 10293, kAnglePrompt = 10318;
    static constexpr unsigned kOptionMenu = 15031;
    static constexpr unsigned kSameNode = 10433;  // the second node equals the first
    static constexpr unsigned kNoCoefficients = 11049;
    static constexpr unsigned kTooShort = 938;       // two positions of a vector coincide
    static constexpr unsigned kNoDirection = 10519;  // the picked curve gives no direction there

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    // The handler of the six ids; true when the command ran.
    static bool OnSpline(ZVDBController& controller, unsigned id);

    // The family's remembered position method.
    static int s_method;
};

// Asks for a spline's end vector: none (1), from two positions (2), from a picked curve's nearer
// end, its first plus second derivative (3), typed components (4), or an angle clockwise from the
// x axis (5, in 2D only); options 2, 3 and 5 then ask the vector's length. Answers 0 when done
// (`given` says whether a vector was given), 13 after a back-up out of the option menu, 14-17 for
// an ending event, 14 for an option of none of these. In 2D the vector's z is 0. The option, the
// angle and the length are remembered in "Defaults" ("SplineVectorOption", "SplineVectorAngle",
// "SplineVectorMagnitude"). Two coincident positions (938) and a curve without a direction at its
// end (10519) are refused and asked again.
Events GetSplineEndVector(std::string prompt, bool threeD, bool& given, ZVCoord& vector, int& method,
                          ZVPartDoc& doc);
