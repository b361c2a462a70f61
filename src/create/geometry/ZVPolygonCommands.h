#pragma once
// The polygon and rectangle commands, all in the active construction plane: a regular polygon of
// lines or of one closed polyline (filled on request), a rectangle between two corners (of lines,
// with rounded corners, or one closed polyline), and a rectangle of a typed size placed at an
// anchor point by one of nine anchor codes.
#include "core/ZVCoord.h"

#include <cstdint>
#include <functional>
#include <optional>

class ZVDBController;
class ZVPartDoc;

class ZVPolygonCommands {
public:
    static constexpr unsigned kPolygonLines = 41004, kPolygonPolyline = 41091;
    static constexpr unsigned kRectangle = 41074, kRoundedRectangle = 41075, kPolyRectangle = 41076;
    static constexpr unsigned kAnchorRectangle = 41077, kAnchorRoundedRectangle = 41078;
    static constexpr unsigned kAnchorPolyRectangle = 41079;

    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kSidesPrompt = 10262, kRotationPrompt = 10121, kSizePrompt = 10264;
    static constexpr unsigned kSizeMenu = 15027, kFillPrompt = 10200, kFillMenu = 15042,
                              kCentrePrompt = 10032;
    static constexpr unsigned kRadiusPrompt = 10388, kFirstCornerPrompt = 10385, kSecondCornerPrompt = 10386;
    static constexpr unsigned kRectangleSizePrompt = 10389, kAnchorMenu = 15032, kAnchorPrompt = 10387;
    static constexpr unsigned kTooFewSides = 10263, kRadiusTooSmall = 10390, kRadiusTooLarge = 10391;
    static constexpr unsigned kWidthTooSmall = 10392, kHeightTooSmall = 10393, kCornersTooClose = 10394;

    static void Install();
    static void Uninstall();

    static bool OnPolygon(ZVDBController& controller, unsigned id);
    static bool OnRectangleCorners(ZVDBController& controller, unsigned id);
    static bool OnPolyRectangleCorners(ZVDBController& controller, unsigned id);
    static bool OnRectangleAnchor(ZVDBController& controller, unsigned id);
    static bool OnPolyRectangleAnchor(ZVDBController& controller, unsigned id);

    // The rectangle of the lower-left corner (in the construction plane), width and height on the
    // active level, of lines or (rounded) of lines and corner arcs, recorded. 0, or 29 after message
    // 10391 when the radius exceeds half the width or the height (nothing built); the caller notes
    // the undo state.
    static int CreateRectangle(ZVCoord lowerLeft, double width, double height, bool rounded, double radius,
                               ZVPartDoc* doc);

    // The colour-choice dialog of the filled polygon: given the starting colour (0x00BBGGRR), the
    // chosen one or nothing when cancelled. The program installs the desktop's dialog; without one
    // the starting colour is taken.
    using ColourChoice = std::function<std::optional<std::uint32_t>(std::uint32_t start)>;
    static ColourChoice s_chooseColour;

    static int s_polygonMethod;
    static int s_cornersMethod;
    static int s_polyCornersMethod;
    static int s_anchorMethod;
    static int s_polyAnchorMethod;
    // The sizes of the anchor forms (x width, y height), kept for the run.
    static ZVCoord s_anchorSize;
    static ZVCoord s_polyAnchorSize;
    // The label counters of the two polygon texts.
    static int s_linesLabel;
    static int s_polylineLabel;
};
