#pragma once
// The angular dimension commands: 41298 between two picked lines, 41299 from a vertex and two
// further locations. The user then picks, with the cursor, the sector of the angle to dimension
// (the lines are shown extended across the view meanwhile), chooses the inner or outer angle (the
// choice is kept between runs) and places the text. Each dimension is one undo step and records
// its ANGDIM statement with the picked sector point, which replays to the same sector.
#include "app/frame/ZVInputEvent.h"

class ZVCoord;
class ZVDBController;
class ZVLocation;
class ZVPartDoc;
class ZVText;

template <typename T>
class g_ptr;

class ZVAngularDimCommands {
public:
    static constexpr unsigned kTwoLines = 41298, kVertex = 41299;
    static constexpr unsigned kFirstLinePrompt = 10225, kSecondLinePrompt = 10226, kSectorPrompt = 10227,
                              kInnerPrompt = 10228, kVertexPrompt = 10229, kFirstPrompt = 10230,
                              kSecondPrompt = 10231, kTextPrompt = 10046, kInnerMenu = 15008;
    static constexpr unsigned kUnusable = 866, kVertexLost = 842, kFirstLost = 843, kCoincide = 844,
                              kOtherInstance = 900, kParallel = 10232;

    static void Install();
    static void Uninstall();

    // Any other id enters the frame and leaves at once.
    static bool OnAngularDimension(ZVDBController& controller, unsigned id);

    // The sector pick: shows the two lines extended, asks for a point and orders the locations so
    // that each line's start-to-end direction bounds the picked sector. 0 when picked (the vertex
    // out), 13 when the lines do not cross (message 10232) or on back-up, 14-17 the ending events.
    // The plane is the text's (a dimension being attached again) or the active construction plane.
    static Events PickAngularDimQuadrant(ZVPartDoc& doc, g_ptr<ZVLocation>& start1, g_ptr<ZVLocation>& end1,
                                         g_ptr<ZVLocation>& start2, g_ptr<ZVLocation>& end2, ZVCoord& vertex,
                                         ZVText* text, bool recording);

    static int s_locationMethod;
    static int s_textMethod;
    static int s_inner;  // the inner/outer choice, 1 at start
};
