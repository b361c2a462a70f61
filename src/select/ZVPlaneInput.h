#pragma once
// The plane and direction input that commands ask through the part document (ZVPartDoc::
// DefinePlane, DefineDirection): a chain of prompts in the main frame's input loop.
//
// A plane comes from a picked plane-like entity (a plane itself, a planar solid face, a line or
// vector with a second one, any other curve, text or object whose own plane it follows) or from
// one of five methods on the menu: 1 three points, 2 a line and a point, 3 a planar solid face,
// 4 a construction plane at a depth, 5 an origin and a direction point. A direction comes from two
// points, typed values, a display view or an entity's axis.
//
// Every refusal (coincident or collinear points, a curve that is not flat, a face that is not
// planar, a construction plane or view that does not exist, definers that give no plane) is shown
// and the same step asked again: no plane with a degenerate matrix and no direction of zero length
// (when a unit one was asked for) ever comes back. 13 backs up one step, 14 to 17 end the call.
// The input state, masks, selection switches, highlights and markers are all scopes: whatever
// way the call leaves, they are as before.
#include "app/frame/ZVInputEvent.h"
#include "core/ZVCoord.h"
#include "platform/objstore/g_ptr_base.h"

#include <string>

class ZVPartDoc;
class ZVPlane;

class ZVPlaneInput {
public:
    // Message texts and prompts.
    static constexpr unsigned kPlanePrompt = 10237, kPlaneMenu = 15016;
    static constexpr unsigned kFirstPoint = 10238, kSecondPoint = 10239, kThirdPoint = 10240;
    static constexpr unsigned kLinePrompt = 10241, kSecondLine = 10242;
    static constexpr unsigned kCPlaneNumber = 10243, kDepthChoice = 10244, kDepthMenu = 15017;
    static constexpr unsigned kDepthValue = 10245, kDepthPosition = 10246;
    static constexpr unsigned kOriginPoint = 10892, kDirectionPoint = 10893;
    static constexpr unsigned kDirectionPrompt = 10182, kDirectionMenu = 15019;
    static constexpr unsigned kDirFirst = 10034, kDirSecond = 10035, kKeyIn = 10038;
    static constexpr unsigned kKeyInX = 10020, kKeyInY = 10021, kKeyInZ = 10022;
    static constexpr unsigned kViewNumber = 10175, kAxisEntity = 10176;
    static constexpr unsigned kCoincident = 938, kNotPlanarFace = 3231, kSpline3D = 661, kCollinear = 3116;
    static constexpr unsigned kNoPlaneTwoEntities = 10895, kNoPlaneOnEntity = 10896;
    static constexpr unsigned kNoCPlane = 10499, kCPlaneGone = 10500, kNoDispView = 10174;
    static constexpr unsigned long kDefaultButtons = 6143;

    // See ZVPartDoc::DefinePlane. `plane` is set only on 0.
    static Events DefinePlane(ZVPartDoc& doc, g_ptr<ZVPlane>& plane, const char* prompt, const char* menu,
                              unsigned long buttons, std::string* text);
    // See ZVPartDoc::DefineDirection. `direction` changes only on 0.
    static Events DefineDirection(ZVPartDoc& doc, ZVCoord& direction, bool normalise, const char* prompt);
};
