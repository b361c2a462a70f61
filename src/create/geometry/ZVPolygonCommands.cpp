/*
 * Draws regular polygons and rectangles in the active construction plane, as separate lines and
 * arcs or as one closed polyline, and writes matching macro text while a recording runs. A command
 * id reaches its handler through Dispatch, and the handler runs a loop of numbered steps in which
 * a prompt's answer moves the chain forward, back or out. Picks come in world coordinates and are
 * carried into the plane before measuring or building. The two forms of rectangle made of lines
 * share CreateRectangle, while the polyline forms build their own ring. Statics keep sizes and
 * label counters between runs, and NoteState follows a finished shape.
 */
#include "create/geometry/ZVPolygonCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// Optional hook that picks the fill colour. OnPolygon passes it the active colour as the start
// value. An empty result means the user cancelled, and with no hook set the active colour itself
// is used.
ZVPolygonCommands::ColourChoice ZVPolygonCommands::s_chooseColour;
int ZVPolygonCommands::s_polygonMethod = 0;
int ZVPolygonCommands::s_cornersMethod = 0;
int ZVPolygonCommands::s_polyCornersMethod = 0;
int ZVPolygonCommands::s_anchorMethod = 0;
int ZVPolygonCommands::s_polyAnchorMethod = 0;
// The last size typed for each anchor form. The handlers bind a reference to these and hand it to
// the size prompt, so the values outlive one run, and a size that was refused is still there when
// the question is asked again.
ZVCoord ZVPolygonCommands::s_anchorSize;
ZVCoord ZVPolygonCommands::s_polyAnchorSize;
// The next free label number for the line and the polyline polygon texts. Each recorded polygon
// uses six numbers, so a counter at 1 stands at 7 afterwards.
int ZVPolygonCommands::s_linesLabel = 1;
int ZVPolygonCommands::s_polylineLabel = 1;

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;
using zv_create::ValueAnswer;

constexpr int kMarker = 1;
constexpr int kRectangleBand = 10, kAnchorBand = 13;

// Finds the four corners from xStart to zEnd, which must already be in plane coordinates. Width
// and Height are absolute differences and the IF pairs pick the smaller x and y, as LowerLeft does
// in C++: a start of (5, 1) and an end of (2, 4) give Width 3, Height 3 and LowerLeft (2, 1). The
// depth comes from the start corner alone.
constexpr const char* kCornerText =
    "CLEAR Start, End, Height, Width\nDOUBLE Start[0], End[0]\nARRAY Start[3]\n"
    "ARRAY End[3]\nDOUBLE Width, Height\nWidth   =  abs(xEnd - xStart)\n"
    "Height  =  abs(yEnd - yStart)\nCLEAR LowerLeft, LowerRight, UpperLeft, UpperRight\n"
    "DOUBLE LowerLeft[0], LowerRight[0], UpperLeft[0], UpperRight[0]\n"
    "ARRAY LowerLeft[3]\nARRAY LowerRight[3]\nARRAY UpperLeft[3]\n"
    "ARRAY UpperRight[3]\nIF(xStart <= xEnd)\nLowerLeft[0] = xStart\n"
    "IF(xStart > xEnd)\nLowerLeft[0] = xEnd\nIF(yStart <= yEnd)\nLowerLeft[1] = yStart\n"
    "IF (yStart > yEnd)\nLowerLeft[1] = yEnd\nLowerLeft[2] = zStart\n"
    "LowerRight[0] = UpperRight[0] = UpperLeft[0] = LowerLeft[0]\n"
    "LowerRight[1] = UpperRight[1] = UpperLeft[1] = LowerLeft[1]\n"
    "LowerRight[2] = UpperRight[2] = UpperLeft[2] = LowerLeft[2]\n"
    "LowerRight[0] = LowerRight[0] + Width\nUpperLeft[1]  = UpperLeft[1]  + Height\n"
    "UpperRight[0] = UpperRight[0] + Width\nUpperRight[1] = UpperRight[1] + Height\n"
    "\n";
// Copies the corners into separate start and end points for the four sides, so it has to follow
// kCornerText. The copies matter for rounded rectangles: kShortenText then changes only the side
// ends and kArcText only the corners, and neither disturbs the other.
constexpr const char* kSideText =
    "CLEAR LowerStart, LowerEnd, UpperStart, UpperEnd, LeftStart, LeftEnd, RightStart, RightEnd\n"
    "DOUBLE LowerStart[0], LowerEnd[0], UpperStart[0], UpperEnd[0],LeftStart[0], LeftEnd[0], RightStart[0], "
    "RightEnd[0]\n"
    "ARRAY LowerStart[3]\nARRAY LowerEnd[3]\nARRAY UpperStart[3]\n"
    "ARRAY UpperEnd[3]\nARRAY LeftStart[3]\nARRAY LeftEnd[3]\nARRAY RightStart[3]\n"
    "ARRAY RightEnd[3]\nLowerStart[0]  = LowerLeft[0]\nLowerEnd[0]    = LowerRight[0]\n"
    "UpperStart[0]  = UpperLeft[0]\nUpperEnd[0]    = UpperRight[0]\n"
    "LowerStart[1]  = LowerLeft[1]\nLowerEnd[1]    = LowerRight[1]\n"
    "UpperStart[1]  = UpperLeft[1]\nUpperEnd[1]    = UpperRight[1]\n"
    "LowerStart[2]  = LowerLeft[2]\nLowerEnd[2]    = LowerRight[2]\n"
    "UpperStart[2]  = UpperLeft[2]\nUpperEnd[2]    = UpperRight[2]\n"
    "LeftStart[0]   = LowerLeft[0]\nRightStart[0]  = LowerRight[0]\n"
    "LeftEnd[0]     = UpperLeft[0]\nRightEnd[0]    = UpperRight[0]\n"
    "LeftStart[1]   = LowerLeft[1]\nRightStart[1]  = LowerRight[1]\n"
    "LeftEnd[1]     = UpperLeft[1]\nRightEnd[1]    = UpperRight[1]\n"
    "LeftStart[2]   = LowerLeft[2]\nRightStart[2]  = LowerRight[2]\n"
    "LeftEnd[2]     = UpperLeft[2]\nRightEnd[2]    = UpperRight[2]\n";
// Takes Radius off both ends of each side, in x for the lower and upper sides and in y for the
// left and right ones. The gaps left at the corners are where the arcs of kArcText go.
constexpr const char* kShortenText =
    "LowerStart[0] = LowerStart[0] + Radius\nLowerEnd[0]   = LowerEnd[0]   - Radius\n"
    "UpperStart[0] = UpperStart[0] + Radius\nUpperEnd[0]   = UpperEnd[0]   - Radius\n"
    "LeftStart[1]  = LeftStart[1]  + Radius\nLeftEnd[1]    = LeftEnd[1]    - Radius\n"
    "RightStart[1] = RightStart[1] + Radius\nRightEnd[1]   = RightEnd[1]   - Radius\n";
constexpr const char* kHorizontalText =
    "LINE LowerStart[0], LowerStart[1], LowerStart[2],LowerEnd[0], LowerEnd[1], LowerEnd[2], 0\n"
    "LINE UpperStart[0], UpperStart[1], UpperStart[2],UpperEnd[0], UpperEnd[1], UpperEnd[2], 0\n";
constexpr const char* kVerticalText =
    "LINE LeftStart[0], LeftStart[1], LeftStart[2],LeftEnd[0], LeftEnd[1], LeftEnd[2], 0\n"
    "LINE RightStart[0], RightStart[1], RightStart[2],RightEnd[0], RightEnd[1], RightEnd[2], 0\n";
// Moves each corner inward by Radius in x and y, which turns it into an arc centre, then draws the
// four quarter arcs with angles in degrees. The corners are overwritten here, so this text must
// come after kSideText has copied them.
constexpr const char* kArcText =
    "LowerLeft[0]   = LowerLeft[0]   + Radius\nLowerLeft[1]   = LowerLeft[1]   + Radius\n"
    "LowerRight[0]  = LowerRight[0]  - Radius\nLowerRight[1]  = LowerRight[1]  + Radius\n"
    "UpperLeft[0]   = UpperLeft[0]   + Radius\nUpperLeft[1]   = UpperLeft[1]   - Radius\n"
    "UpperRight[0]  = UpperRight[0]  - Radius\nUpperRight[1]  = UpperRight[1]  - Radius\n"
    "ARC LowerLeft[0],  LowerLeft[1],  LowerLeft[2],  Radius, 180, 270, 0\n"
    "ARC LowerRight[0], LowerRight[1], LowerRight[2], Radius, 270, 360, 0\n"
    "ARC UpperLeft[0],  UpperLeft[1],  UpperLeft[2],  Radius,  90, 180, 0\n"
    "ARC UpperRight[0], UpperRight[1], UpperRight[2], Radius,   0,  90, 0\n";
// Builds the polyline's twelve numbers, three for each of four vertices. Every vertex starts as
// the lower-left corner; Width is then added to x of the second and third (indices 3 and 6) and
// Height to y of the third and fourth (indices 7 and 10). The order is therefore lower left, lower
// right, upper right, upper left, the same as the C++ ring.
constexpr const char* kPolyCornersText =
    "CLEAR PolyCoords, NUMPOINTS, Width, Height\nINT NUMPOINTS, nStyle\n"
    "NUMPOINTS = 4\nnStyle = 2\nDOUBLE Width, Height\nDOUBLE PolyCoords[0]\n"
    "ARRAY PolyCoords[12]\nWidth  = abs(xEnd - xStart)\nHeight = abs(yEnd - yStart)\n"
    "IF(xStart <= xEnd)\nPolyCoords[0] = xStart\nIF(xStart > xEnd)\n"
    "PolyCoords[0] = xEnd\nIF(yStart <= yEnd)\nPolyCoords[1] = yStart\n"
    "IF (yStart > yEnd) \nPolyCoords[1] = yEnd\nPolyCoords[2] = zStart\n"
    "PolyCoords[3]  = PolyCoords[0]\nPolyCoords[4]  = PolyCoords[1]\n"
    "PolyCoords[5]  = PolyCoords[2]\nPolyCoords[6]  = PolyCoords[0]\n"
    "PolyCoords[7]  = PolyCoords[1]\nPolyCoords[8]  = PolyCoords[2]\n"
    "PolyCoords[9]  = PolyCoords[0]\nPolyCoords[10] = PolyCoords[1]\n"
    "PolyCoords[11] = PolyCoords[2]\nPolyCoords[3]  = PolyCoords[3]  + Width\n"
    "PolyCoords[6]  = PolyCoords[6]  + Width\nPolyCoords[7]  = PolyCoords[7]  + Height\n"
    "PolyCoords[10] = PolyCoords[10] + Height\nPOLYLINE NUMPOINTS, PolyCoords, nStyle, 0\n";
// Repeats the geometry of OnPolygon in degrees. The placeholders are filled by position, so a
// change here must be matched in the Fill call. The script jumps down to the nOption test, goes
// back up for option 2 or 3 to replace dLen, and then joins the common part. The first vertex is
// stored before the loop, so the loop adds nSides - 1 more: six sides need an array of 18 numbers.
constexpr const char* kPolygonPolylineText =
    "WorldToCPlane xCenter, yCenter, zCenter\n// Angle between 2 sides\n"
    "CLEAR dAngleSides\nDOUBLE dAngleSides\ndAngleSides = ((nSides - 2) * 90) / nSides\n"
    "\n// rot angle for next coord of polygon\nCLEAR dAngleRot\nDOUBLE dAngleRot\n"
    "dAngleRot = 360 / nSides\n\n// angle of start coord of polygon\n"
    "double dAngleStart = 360 - dAngleSides + dRotation\nCLEAR dLen\n"
    "DOUBLE dLen = dRadius\nGOTO %s\n:%s\ndLen = dRadius / sin(dAngleSides)\n"
    "GOTO %s\n:%s\ndLen = dRadius / (2 * sin(180 / nSides))\nGOTO %s\n"
    ":%s\nIF(2 == nOption)\n    GOTO %s\nIF(3 == nOption)\n    GOTO %s\n"
    ":%s\n\n// Create the first coordinate in the CPlane\nCLEAR xCoord, yCoord, zCoord\n"
    "DOUBLE xCoord = xCenter + dLen\nDOUBLE yCoord = yCenter\nDOUBLE zCoord = zCenter\n"
    "\nRotate2DAxisOffset dAngleStart, xCoord, yCoord, zCoord, xCenter, yCenter, zCenter\n"
    "\nCLEAR anPoints\nDOUBLE anPoints[0]\nARRAY anPoints[%i]\nanPoints[0] = xCoord\n"
    "anPoints[1] = yCoord\nanPoints[2] = zCoord\nCLEAR i\nINT i = 0\n"
    "GOTO %s\n:%s\nRotate2DAxisOffset dAngleRot, xCoord, yCoord, zCoord, xCenter, yCenter, zCenter\n"
    "anPoints[(i*3) + 3] = xCoord\nanPoints[(i*3) + 4] = yCoord\nanPoints[(i*3) + 5] = zCoord\n"
    "i = i + 1\n:%s\nIF(i < (nSides - 1))\n    GOTO %s\n\nPOLYLINE %i, anPoints, 2, 0\n";
// Shares the angle and length part with kPolygonPolylineText but draws a LINE in each turn, from
// the previous point to the rotated one. The loop runs nSides times rather than nSides - 1,
// because the last line has to return to the first vertex. It takes thirteen labels and no counts,
// since no array is declared.
constexpr const char* kPolygonLinesText =
    "WorldToCPlane xCenter, yCenter, zCenter\n// Angle between 2 sides\n"
    "CLEAR dAngleSides\nDOUBLE dAngleSides\ndAngleSides = ((nSides - 2) * 90) / nSides\n"
    "\n// rot angle for next coord of polygon\nCLEAR dAngleRot\nDOUBLE dAngleRot\n"
    "dAngleRot = 360 / nSides\n\n// angle of start coord of polygon\n"
    "double dAngleStart = 360 - dAngleSides + dRotation\nCLEAR dLen\n"
    "DOUBLE dLen = dRadius\n    GOTO %s\n:%s\ndLen = dRadius / sin(dAngleSides)\n"
    "    GOTO %s\n:%s\ndLen = dRadius / (2 * sin(180 / nSides))\nGOTO %s\n"
    ":%s\nIF(2 == nOption)\n    GOTO %s\nIF(3 == nOption)\n    GOTO %s\n"
    ":%s\n\n// Create the first coordinate in the CPlane\nCLEAR xSCoord, ySCoord, zSCoord\n"
    "DOUBLE xSCoord = xCenter + dLen\nDOUBLE ySCoord = yCenter\nDOUBLE zSCoord = zCenter\n"
    "\nRotate2DAxisOffset dAngleStart, xSCoord, ySCoord, zSCoord, xCenter, yCenter, zCenter\n"
    "\nCLEAR xECoord, yECoord, zECoord\nDOUBLE xECoord = xSCoord\n"
    "DOUBLE yECoord = ySCoord\nDOUBLE zECoord = zSCoord\nCLEAR i\n"
    "INT i = 0\nGOTO %s\n:%s\nRotate2DAxisOffset dAngleRot, xECoord, yECoord,zECoord, xCenter, yCenter, "
    "zCenter\n"
    "\nLINE xSCoord, ySCoord, zSCoord, xECoord, yECoord, zECoord, 0\n"
    "\nxSCoord = xECoord\nySCoord = yECoord\nzSCoord = zECoord\n\n"
    "i = i + 1\n:%s\nIF(i < nSides)\n    GOTO %s\n\n";

// A text with its "%s", "%i" and "%d" filled in order.
std::string Fill(const char* text, std::initializer_list<std::string> values) {
    std::string out;
    auto next = values.begin();
    for (const char* c = text; *c; ++c) {
        // A placeholder is replaced only while values remain; after that it is copied through
        // unchanged, and surplus values are ignored. Since c[1] is at worst the terminating zero,
        // a percent sign at the end of the text is copied like any other character.
        if (c[0] == '%' && (c[1] == 's' || c[1] == 'i' || c[1] == 'd') && next != values.end()) {
            out += *next++;
            // Inserted values go straight to the output and are not scanned again, so a percent
            // sign inside a value is not taken for a placeholder. The extra step passes over the
            // placeholder's letter.
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

// The callback that Install registers. Ids that differ only in shape details share a handler,
// which tells them apart through cmd.id. The handlers' bool results are dropped because the
// callback returns nothing, and an unknown id does nothing.
void Dispatch(ZVDBController& controller, unsigned id) {
    switch (id) {
        case ZVPolygonCommands::kPolygonLines:
        case ZVPolygonCommands::kPolygonPolyline:
            (void)ZVPolygonCommands::OnPolygon(controller, id);
            break;
        case ZVPolygonCommands::kRectangle:
        case ZVPolygonCommands::kRoundedRectangle:
            (void)ZVPolygonCommands::OnRectangleCorners(controller, id);
            break;
        case ZVPolygonCommands::kPolyRectangle:
            (void)ZVPolygonCommands::OnPolyRectangleCorners(controller, id);
            break;
        case ZVPolygonCommands::kAnchorRectangle:
        case ZVPolygonCommands::kAnchorRoundedRectangle:
            (void)ZVPolygonCommands::OnRectangleAnchor(controller, id);
            break;
        case ZVPolygonCommands::kAnchorPolyRectangle:
            (void)ZVPolygonCommands::OnPolyRectangleAnchor(controller, id);
            break;
        default:
            break;
    }
}

// One list for both Install and Uninstall, so the ids withdrawn are the ids provided. A new
// command needs an entry here and a case in Dispatch: with only the entry, its id would arrive and
// fall into the default branch.
#define ZV_POLYGON_IDS                                                                                    \
    ZVPolygonCommands::kPolygonLines, ZVPolygonCommands::kPolygonPolyline, ZVPolygonCommands::kRectangle, \
        ZVPolygonCommands::kRoundedRectangle, ZVPolygonCommands::kPolyRectangle,                          \
        ZVPolygonCommands::kAnchorRectangle, ZVPolygonCommands::kAnchorRoundedRectangle,                  \
        ZVPolygonCommands::kAnchorPolyRectangle

ZVMatrix PlaneMatrix(const ZVPartDoc& doc) {
    ZVMatrix plane;
    // A nonzero result means the active plane could not be read. A freshly made matrix is then
    // returned, not the local one, which the failed call may have touched.
    if (doc.GetActiveCPlaneMatrix(plane) != 0) return ZVMatrix();
    return plane;
}

// The lower-left corner of two corners in the plane: the smaller x and y, ties to the first, the
// first corner's depth.
ZVCoord LowerLeft(const ZVCoord& a, const ZVCoord& b) {
    // For a = (5, 1, 2) and b = (2, 4, 9) this gives (2, 1, 2): the smaller x comes from b, the
    // smaller y and the depth from a. Both corners must already be in plane coordinates, or
    // smaller would not mean left and lower in the plane.
    return ZVCoord(b.x() < a.x() ? b.x() : a.x(), b.y() < a.y() ? b.y() : a.y(), a.z());
}

// The anchor code's shift of the anchor position to the lower-left corner.
ZVCoord AnchorShift(int code, double w, double h) {
    // The codes form a three by three grid with 1, 2, 3 along the top and 7, 8, 9 along the
    // bottom, so the column decides dx and the row decides dy. For a size of 4 by 2, code 5 (the
    // middle) gives (-2, -1), code 3 (upper right) gives (-4, -2), and code 7 (lower left) gives
    // no shift. A code outside 1 to 9 also gives no shift.
    double dx = 0, dy = 0;
    if (code == 2 || code == 5 || code == 8) dx = -w / 2;
    if (code == 3 || code == 6 || code == 9) dx = -w;
    if (code == 1 || code == 2 || code == 3) dy = -h;
    if (code == 4 || code == 5 || code == 6) dy = -h / 2;
    return ZVCoord(dx, dy, 0);
}

// The anchor statements of the polyline rectangle, for the shifts the code has.
std::string AnchorText(int code, const char* x, const char* y) {
    // Uses the same grid as AnchorShift, and the two must stay in step or a played macro would put
    // the rectangle elsewhere. Code 5 yields two statements, code 1 only the one for y, and code 7
    // an empty string. The statements still test nOption, so the script must have set it before
    // they run.
    const std::string sx(x), sy(y);
    std::string out;
    if (code == 2 || code == 5 || code == 8)
        out +=
            "IF((nOption == 2) || (nOption == 5) || (nOption == 8))\n" + sx + " = " + sx + " - xSize * 0.5\n";
    if (code == 3 || code == 6 || code == 9)
        out += "IF((nOption == 3) || (nOption == 6) || (nOption == 9))\n" + sx + " = " + sx + " - xSize\n";
    if (code == 1 || code == 2 || code == 3)
        out += "IF((nOption == 1) || (nOption == 2) || (nOption == 3))\n" + sy + " = " + sy + " - ySize\n";
    if (code == 4 || code == 5 || code == 6)
        out +=
            "IF((nOption == 4) || (nOption == 5) || (nOption == 6))\n" + sy + " = " + sy + " - ySize * 0.5\n";
    return out;
}

// Without a controller the application-wide recording state is asked. CreateRectangle relies on
// this, since it is given a document but no controller.
bool Recording(const ZVDBController* controller) {
    return controller ? controller->Recording() : ZVWinApp::IsRecording();
}

}  // namespace

void ZVPolygonCommands::Install() {
    zv_create::Provide({ZV_POLYGON_IDS}, &Dispatch);
}

void ZVPolygonCommands::Uninstall() {
    zv_create::Withdraw({ZV_POLYGON_IDS});
}

// Builds the rectangle from plane coordinates and returns 0, or 29 when it refuses. The callers
// check that width and height are large enough, and they call NoteState after a 0, so that the
// whole rectangle is noted once. The macro text is written in pieces beside the geometry, and the
// pieces depend on each other's variables, so their order must be kept. A radius is looked at only
// when rounded is set.
int ZVPolygonCommands::CreateRectangle(ZVCoord lowerLeft, double width, double height, bool rounded,
                                       double radius, ZVPartDoc* doc) {
    if (!doc) return 29;
    ZVDBController* controller = nullptr;
    const bool recording = Recording(controller);
    const auto write = [&](const std::string& text) {
        if (recording) (void)ZVWinApp::MacroWrite(text);
    };
    // The corners are positions picked in the world: carried into the plane first.
    write("WORLDTOCPLANE xStart, yStart, zStart\nWORLDTOCPLANE xEnd, yEnd, zEnd\n");
    write(kCornerText);
    // Whether the lower and upper sides, and the left and right sides, still have a straight part.
    // Without rounding both do.
    bool horizontal = true, vertical = true;
    if (rounded) {
        // A radius of exactly half a side is allowed; the two arcs then meet and the straight line
        // between them would have no length, so it is left out. For a 4 by 2 rectangle with radius
        // 1, the horizontal lines run from x = 1 to x = 3, the vertical ones are dropped, and the
        // result is a slot with round ends. The comparison with tolerance keeps rounding noise
        // from producing a tiny line.
        if (radius > width * 0.5 || radius > height * 0.5) {
            Command::Message(kRadiusTooLarge, ZVMB::IconError);
            return 29;
        }
        horizontal = ZVMath::CompareDoubles(radius, width * 0.5) != 0;
        vertical = ZVMath::CompareDoubles(radius, height * 0.5) != 0;
    }
    ZVLevel* level = doc->GetActiveLevel(true, true);
    if (!level) {
        Command::Message(ZVDBController::kNoLevelMessage, ZVMB::IconError);
        return 29;
    }
    const ZVMatrix plane = PlaneMatrix(*doc);
    const ZVCoord ll = lowerLeft, lr = ll + ZVCoord(width, 0, 0), ul = ll + ZVCoord(0, height, 0),
                  ur = ll + ZVCoord(width, height, 0);
    write(kSideText);
    // With square corners the cut is 0, so the same line code below serves both forms and the
    // sides run from corner to corner.
    const double cut = rounded ? radius : 0;
    if (rounded) write(kShortenText);
    if (horizontal) {
        (void)zv_create::Build<ZVLine>(*doc, *level, plane, ll + ZVCoord(cut, 0, 0), lr - ZVCoord(cut, 0, 0));
        (void)zv_create::Build<ZVLine>(*doc, *level, plane, ul + ZVCoord(cut, 0, 0), ur - ZVCoord(cut, 0, 0));
        write(kHorizontalText);
    }
    if (vertical) {
        (void)zv_create::Build<ZVLine>(*doc, *level, plane, ll + ZVCoord(0, cut, 0), ul - ZVCoord(0, cut, 0));
        (void)zv_create::Build<ZVLine>(*doc, *level, plane, lr + ZVCoord(0, cut, 0), ur - ZVCoord(0, cut, 0));
        write(kVerticalText);
    }
    if (rounded) {
        // A quarter turn, used as the sweep of each arc and also as the start angle of the
        // upper-left one. The arcs start at 180, 270, 90 and 0 degrees for lower left, lower
        // right, upper left and upper right, as in kArcText, with each centre moved inward by the
        // radius.
        const double q = ZVMath::PI0_5;
        (void)zv_create::Build<ZVArc>(*doc, *level, plane, ll + ZVCoord(radius, radius, 0), radius,
                                      ZVMath::PI, q);
        (void)zv_create::Build<ZVArc>(*doc, *level, plane, lr + ZVCoord(-radius, radius, 0), radius,
                                      ZVMath::PI1_5, q);
        (void)zv_create::Build<ZVArc>(*doc, *level, plane, ul + ZVCoord(radius, -radius, 0), radius, q, q);
        (void)zv_create::Build<ZVArc>(*doc, *level, plane, ur + ZVCoord(-radius, -radius, 0), radius, 0.0, q);
        write(kArcText);
    }
    return 0;
}

// Asks for the number of sides, the rotation, the size, the fill (polyline form only) and the
// centre as steps 1 to 5; reaching 6 means a centre was given. The chain then returns to step 5,
// so the same polygon can be placed again and again until the user backs up or ends the command.
bool ZVPolygonCommands::OnPolygon(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_polygonMethod;
        zv_create::ResetPositionMethod(method);
        const bool polyline = cmd.id == kPolygonPolyline;
        int sides = 6, option = 1, filledOption = 1;
        double angle = 0.0, size = 0.5, length = 1.0;
        // The stored defaults are tied to the variables by reference and may replace the starting
        // values just set, which is why the angle and the size are tested afterwards. The number
        // of sides needs no test here, because step 1 refuses fewer than three before anything is
        // drawn.
        const ZVDefaultInt keepSides("PolygonSides", sides);
        const ZVDefaultInt keepOption("PolygonOption", option);
        const ZVDefaultDouble keepAngle("PolygonAngle", angle);
        const ZVDefaultDouble keepSize("PolygonRadius", size);
        const ZVDefaultDouble keepLength("PolygonLength", length);
        const ZVDefaultInt keepFilled("PolygonFilledOption", filledOption);
        if (!std::isfinite(angle)) angle = 0.0;
        if (!std::isfinite(size)) size = 0.5;
        const std::string sidesPrompt = Command::Text(kSidesPrompt),
                          rotationPrompt = Command::Text(kRotationPrompt);
        const std::string sizePrompt = Command::Text(kSizePrompt), sizeMenu = Command::Text(kSizeMenu);
        const std::string fillPrompt = Command::Text(kFillPrompt), fillMenu = Command::Text(kFillMenu);
        const std::string centrePrompt = Command::Text(kCentrePrompt);
        bool filled = false;
        std::uint32_t fillColour = 0;
        // Remembers whether the last move went backwards, so that a step which does not apply can
        // be passed over in the direction the user was going.
        bool back = false;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            // The line form has no fill question. Moving forward from the size leads straight to
            // the centre.
            if (step == 4 && !polyline) {
                chain.GoTo(back ? 3 : 5);
                continue;
            }
            int next = step;
            if (step == 1) {
                // The prompt works on a copy, so backing out or typing a refused number leaves the
                // accepted value alone. The rotation and size steps do the same.
                int n = sides;
                const std::optional<Events> answer =
                    ValueAnswer(ZVPrompts::GetInput(sidesPrompt.c_str(), n, "nSides", 0x1FFF, nullptr, 1));
                if (!answer) continue;
                next = chain.Take(*answer);
                // Take has already moved the chain to step 2 by now, so a refused number has to
                // send it back to step 1 explicitly. Other outcomes, such as ending the command,
                // skip the test, so the user is not held up by a bad number.
                if (next == 2 && n < 3) {
                    Command::Message(kTooFewSides, ZVMB::IconError);
                    chain.GoTo(1);
                    continue;
                }
                if (next == 2) sides = n;
            } else if (step == 2) {
                double a = angle;
                const std::optional<Events> answer = ValueAnswer(
                    ZVPrompts::GetInput(rotationPrompt.c_str(), a, "dRotation", 0x1FFF, nullptr, 1));
                if (!answer) continue;
                next = chain.Take(*answer);
                if (next == 3) angle = std::isfinite(a) ? a : 0.0;
            } else if (step == 3) {
                double s = size;
                // A stored option outside 1 to 3 is shown as 1. The same rule is applied again
                // when the radius is worked out, so the option shown is the one used.
                const int shown = option >= 1 && option <= 3 ? option : 1;
                const Events result =
                    ZVPrompts::GetInput(sizePrompt.c_str(), s, "dRadius", 0x1FFF, sizeMenu.c_str(), shown);
                // A menu button changes only what the size means. The chain has not moved, so the
                // same question comes up again with the new option marked.
                if (result >= EvMenu1 && result <= 3) {
                    option = result;
                    continue;
                }
                const std::optional<Events> answer = ValueAnswer(result);
                if (!answer) continue;
                next = chain.Take(*answer);
                if (next == 4) {
                    if (!std::isfinite(s) || s > zv_create::kMaxLength) {
                        Command::Message(10519, ZVMB::IconError);
                        chain.GoTo(3);
                        continue;
                    }
                    size = s;
                    // The polygon texts branch on nOption, so it is written as soon as a size is
                    // accepted, ahead of the text that reads it.
                    cmd.Write("CLEAR nOption\nINT nOption = " + std::to_string(shown) + "\n");
                }
            } else if (step == 4) {
                int choice = filledOption;
                const Events result =
                    ZVPrompts::GetInput(fillPrompt.c_str(), fillMenu.c_str(), choice, nullptr, 0x1FFF);
                if (ZVCommandChain::Ends(result) || result == EvBackup) {
                    next = chain.Take(result);
                } else if (result == EvMenu1) {
                    // The first button means no fill. Since GoTo moves the chain but not next,
                    // next is set by hand as well; otherwise the direction test at the end of the
                    // loop would compare the wrong step.
                    filled = false;
                    filledOption = 1;
                    chain.GoTo(5);
                    next = 5;
                } else {
                    const std::uint32_t start =
                        static_cast<std::uint32_t>(cmd.doc.GetColorValue(cmd.doc.GetActiveColor(true)));
                    const std::optional<std::uint32_t> colour =
                        s_chooseColour ? s_chooseColour(start) : start;
                    // The stored choice is changed only below this point, so cancelling the colour
                    // leaves both the earlier fill and the earlier option as they were.
                    if (!colour) continue;  // cancelled: the question again
                    filled = true;
                    fillColour = *colour;
                    // Button numbers from 2 to 11 are remembered as they are. Any other result
                    // that gets here is stored as 2, so the stored value stays a fill choice.
                    filledOption = result >= EvMenu1 && result <= 11 ? int(result) : 2;
                    chain.GoTo(5);
                    next = 5;
                }
            } else {
                ZVCoord centre;
                next = chain.Take(
                    PositionAnswer(cmd.doc.GetPos(centrePrompt.c_str(), method, centre, "Center")));
                if (next == 6) {
                    // Set before the level is looked up, so that both a missing level and a
                    // finished polygon lead back to the centre question.
                    chain.GoTo(5);
                    ZVLevel* level = cmd.Level();
                    if (!level) continue;
                    ZVCoord m = centre;
                    cmd.doc.WorldToCPlane(m);
                    const int n = sides;
                    // Half of the angle between two neighbouring sides, in radians. For six sides
                    // it is 4 * 90 / 6 = 60 degrees, and for four sides 45 degrees.
                    const double half = (n - 2) * ZVMath::PI0_5 / n;
                    const double stepAngle = ZVMath::PI2_0 / n;
                    // Starting at minus the half angle lays one side parallel to the plane's x
                    // axis when the rotation is 0. A square starts at 315 degrees and a hexagon at
                    // 300. The full turn is added so that subtracting the half angle does not by
                    // itself make the result negative.
                    const double a0 = ZVMath::Normalize(angle * ZVMath::DegToRad) + (ZVMath::PI2_0 - half);
                    const int opt = option >= 1 && option <= 3 ? option : 1;
                    // The distance from the centre to a vertex. Option 1 takes the size as that
                    // distance, option 2 as the distance from the centre to the middle of a side,
                    // and option 3 as the length of a side. For a hexagon of size 0.5 the results
                    // are 0.5, about 0.577, and 0.5 again, since a hexagon's side equals its
                    // radius.
                    const double r = opt == 1   ? size
                                     : opt == 2 ? size / std::sin(half)
                                                : size / (2 * std::sin(ZVMath::PI / n));
                    std::vector<ZVCoord> vertices;
                    ZVCoord p = m + ZVCoord(r, 0, 0);
                    ZVMath::Rotate2DAxisOffset(a0, p, m);
                    vertices.push_back(p);
                    // Each turn rotates the previous point by one more step, which gives n + 1
                    // points in all. The last has gone full circle and lies on the first again,
                    // apart from rounding, so the line form can join points i and i + 1 without a
                    // special case for the closing side.
                    for (int i = 0; i < n; ++i) {
                        ZVMath::Rotate2DAxisOffset(stepAngle, p, m);
                        vertices.push_back(p);
                    }
                    const ZVMatrix plane = PlaneMatrix(cmd.doc);
                    // Hands out six consecutive labels and moves the given counter on. A counter
                    // at 7 gives Polygon7 to Polygon12 and is left at 13.
                    const auto label = [](int& counter) {
                        std::vector<std::string> l;
                        for (int i = 0; i < 6; ++i) l.push_back("Polygon" + std::to_string(counter + i));
                        counter += 6;
                        return l;
                    };
                    if (polyline) {
                        // The polyline is closed by its own flag, so the repeated last point is
                        // dropped; keeping it would add a side of no length.
                        std::vector<ZVCoord> ring(vertices.begin(), vertices.end() - 1);
                        ZVEntityAttrib attrib;
                        cmd.doc.HandleAttrib(attrib, nullptr, true);
                        auto* poly =
                            cmd.doc.GetGDoc().create<ZVPolyline>(nullptr, attrib, plane, ring, true, filled);
                        // The colour is set before the polyline is added to the level, so the
                        // level receives it complete. Build is not used here because the pointer
                        // is needed in between.
                        if (filled) poly->SetFillColor(fillColour);
                        level->add_entity(poly);
                        if (cmd.Recording()) {
                            // The labels have fixed roles: l[0] and l[1] mark the length formulas
                            // for options 2 and 3, l[2] the option test, l[3] the common part
                            // after it, l[4] the loop test and l[5] the loop body. The values
                            // stand in the order in which the placeholders appear in the text,
                            // with the array size 3 * n and the vertex count n at their places.
                            const std::vector<std::string> l = label(s_polylineLabel);
                            cmd.Write(Fill(kPolygonPolylineText, {l[2], l[0], l[3], l[1], l[3], l[2], l[0],
                                                                  l[1], l[3], std::to_string(3 * n), l[4],
                                                                  l[5], l[4], l[5], std::to_string(n)}));
                        }
                    } else {
                        for (int i = 0; i < n; ++i)
                            (void)zv_create::Build<ZVLine>(cmd.doc, *level, plane, vertices[std::size_t(i)],
                                                           vertices[std::size_t(i) + 1]);
                        if (cmd.Recording()) {
                            // Same label roles as in the polyline text, but taken from the counter
                            // of the line form and without the two counts.
                            const std::vector<std::string> l = label(s_linesLabel);
                            cmd.Write(Fill(kPolygonLinesText, {l[2], l[0], l[3], l[1], l[3], l[2], l[0], l[1],
                                                               l[3], l[4], l[5], l[4], l[5]}));
                        }
                    }
                    // Called once for the finished polygon and not once per line, so that its
                    // sides are noted together.
                    cmd.NoteState();
                    continue;
                }
                // Backing up from the centre would land on the fill step, which the line form
                // lacks, so it goes straight on to the size.
                if (next == 4 && !polyline) {
                    chain.GoTo(3);
                    next = 3;
                }
            }
            back = next < step;
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Asks for the radius (rounded form only), the first corner and the second corner as steps 1 to 3.
// Reaching 4 means both corners are known. After a rectangle is built the chain returns to the
// first corner, and the radius stays in force.
bool ZVPolygonCommands::OnRectangleCorners(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_cornersMethod;
        zv_create::ResetPositionMethod(method);
        const bool rounded = cmd.id == kRoundedRectangle;
        double radius = 0.1;
        const ZVDefaultDouble keepRadius("RectangleRadius", radius);
        if (!std::isfinite(radius)) radius = 0.1;
        const std::string radiusPrompt = Command::Text(kRadiusPrompt),
                          first = Command::Text(kFirstCornerPrompt);
        const std::string second = Command::Text(kSecondCornerPrompt);
        ZVCoord a, b;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step == 1) {
                if (!rounded) {
                    // The plain form has no radius question. Arriving here by backing up from the
                    // first corner goes on to step 0, ahead of the first question; going to step 2
                    // in that case would bring the user straight back to the corner just left.
                    chain.GoTo(chain.Last() == EvBackup ? 0 : 2);
                    continue;
                }
                double r = radius;
                const std::optional<Events> answer =
                    ValueAnswer(ZVPrompts::GetInput(radiusPrompt.c_str(), r, "Radius", 0x1FFF, nullptr, 1));
                if (!answer || chain.Take(*answer) != 2) continue;
                radius = r;
                // Written as a negated comparison so that a value that is not a number is refused
                // too, since every comparison with it is false. The chain already stands at step 2
                // and is sent back to ask again.
                if (!(r > zv_create::kMinLength) || r > zv_create::kMaxLength) {
                    Command::Message(kRadiusTooSmall, ZVMB::IconError);
                    chain.GoTo(1);
                }
                continue;
            }
            if (step == 2) {
                (void)chain.Take(PositionAnswer(cmd.doc.GetPos(first.c_str(), method, a, "Start")));
                continue;
            }
            Events result;
            {
                // The marker on the first corner lives only as long as this block, so it is gone
                // before a message appears or the rectangle is built. The band starts from the
                // same corner in world coordinates.
                const ZVTempMarker marker(&cmd.doc, a, kMarker);
                const std::vector<ZVCoord> band{a};
                result = PositionAnswer(
                    cmd.doc.GetPos(second.c_str(), method, b, "End", nullptr, kRectangleBand, &band));
            }
            if (chain.Take(result) != 4) continue;
            // Puts the chain back on the second corner before any test, so each refusal below can
            // simply continue and keep the first corner. Only a finished rectangle moves on to a
            // new first corner.
            chain.GoTo(3);
            // Copies are converted, because a must stay in world coordinates for the marker and
            // the band if the second corner is asked again.
            ZVCoord pa = a, pb = b;
            cmd.doc.WorldToCPlane(pa);
            cmd.doc.WorldToCPlane(pb);
            // Measured in the plane and without sign, so the corners may be picked in any order
            // and along either diagonal.
            const double w = std::fabs(pb.x() - pa.x()), h = std::fabs(pb.y() - pa.y());
            if (w < zv_create::kMinLength) {
                Command::Message(kWidthTooSmall, ZVMB::IconError);
                continue;
            }
            if (h < zv_create::kMinLength) {
                Command::Message(kHeightTooSmall, ZVMB::IconError);
                continue;
            }
            if (CreateRectangle(LowerLeft(pa, pb), w, h, rounded, radius, &cmd.doc) != 0) continue;
            cmd.NoteState();
            chain.GoTo(2);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// The polyline form of the two-corner rectangle, with the first corner as step 1 and the second as
// step 2; reaching 3 means both are known. It builds one closed polyline itself and does not go
// through CreateRectangle.
bool ZVPolygonCommands::OnPolyRectangleCorners(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_polyCornersMethod;
        zv_create::ResetPositionMethod(method);
        const std::string first = Command::Text(kFirstCornerPrompt),
                          second = Command::Text(kSecondCornerPrompt);
        ZVCoord a, b;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                (void)chain.Take(PositionAnswer(cmd.doc.GetPos(first.c_str(), method, a, "Start")));
                continue;
            }
            Events result;
            {
                const ZVTempMarker marker(&cmd.doc, a, kMarker);
                const std::vector<ZVCoord> band{a};
                result = PositionAnswer(
                    cmd.doc.GetPos(second.c_str(), method, b, "End", nullptr, kRectangleBand, &band));
            }
            if (chain.Take(result) != 3) continue;
            chain.GoTo(2);
            ZVCoord pa = a, pb = b;
            cmd.doc.WorldToCPlane(pa);
            cmd.doc.WorldToCPlane(pb);
            const double w = std::fabs(pb.x() - pa.x()), h = std::fabs(pb.y() - pa.y());
            if (w < zv_create::kMinLength || h < zv_create::kMinLength) {
                Command::Message(kCornersTooClose, ZVMB::IconError);
                continue;
            }
            const ZVCoord p0 = LowerLeft(pa, pb);
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            // The four corners run counterclockwise from the lower left without repeating the
            // first, in the same order as kPolyCornersText, so a played macro gives the same
            // vertex order.
            const std::vector<ZVCoord> ring{p0, p0 + ZVCoord(w, 0, 0), p0 + ZVCoord(w, h, 0),
                                            p0 + ZVCoord(0, h, 0)};
            (void)zv_create::Build<ZVPolyline>(cmd.doc, *level, PlaneMatrix(cmd.doc), ring, true, false);
            // The recorded picks are world positions, while kPolyCornersText compares and adds
            // plane coordinates. The conversion therefore has to be written first.
            cmd.Write("WORLDTOCPLANE xStart, yStart, zStart\nWORLDTOCPLANE xEnd, yEnd, zEnd\n");
            cmd.Write(kPolyCornersText);
            cmd.NoteState();
            chain.GoTo(1);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

namespace {

// The size prompt of the anchor forms: the value taken (0), a menu button that set the anchor code
// (the step repeats), or the ending event.
Events AskSize(Command& cmd, ZVCoord& size, int& code) {
    // Written before each prompt, so nOption has a value for the statements of AnchorText even
    // when the user types a size and never presses an anchor button.
    cmd.Write("CLEAR nOption\nINT nOption = " + std::to_string(code) + "\n");
    const std::string prompt = Command::Text(ZVPolygonCommands::kRectangleSizePrompt);
    const std::string menu = Command::Text(ZVPolygonCommands::kAnchorMenu);
    return ZVPrompts::GetInput(prompt.c_str(), 4, size, "Size", 0x1FFF, menu.c_str(), code, true);
}

}  // namespace

// Asks for the radius (rounded form only), the size and the anchor position as steps 1 to 3;
// reaching 4 means the anchor was given. The chain then stays on the anchor question, so
// rectangles of one size can be placed in a row. The radius is stored under the same name as in
// the two-corner command, and the anchor code under the same name as in the polyline anchor
// command.
bool ZVPolygonCommands::OnRectangleAnchor(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_anchorMethod;
        zv_create::ResetPositionMethod(method);
        const bool rounded = cmd.id == kAnchorRoundedRectangle;
        double radius = 0.1;
        int code = 7;
        const ZVDefaultDouble keepRadius("RectangleRadius", radius);
        const ZVDefaultInt keepCode("RectangleAnchor", code);
        if (!std::isfinite(radius)) radius = 0.1;
        // A stored code outside the grid falls back to 7, the lower-left corner, which needs no
        // shift. The band also depends on this, as it is given code - 1.
        if (code < 1 || code > 9) code = 7;
        const std::string radiusPrompt = Command::Text(kRadiusPrompt),
                          anchorPrompt = Command::Text(kAnchorPrompt);
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step == 1) {
                if (!rounded) {
                    chain.GoTo(chain.Last() == EvBackup ? 0 : 2);
                    continue;
                }
                // The answer is recorded as rad and not as Radius, because the text written after
                // the anchor clears Radius and then sets it from rad.
                double r = radius;
                const std::optional<Events> answer =
                    ValueAnswer(ZVPrompts::GetInput(radiusPrompt.c_str(), r, "rad", 0x1FFF, nullptr, 1));
                if (!answer || chain.Take(*answer) != 2) continue;
                radius = r;
                if (!(r > zv_create::kMinLength) || r > zv_create::kMaxLength) {
                    Command::Message(kRadiusTooSmall, ZVMB::IconError);
                    chain.GoTo(1);
                }
                continue;
            }
            ZVCoord& size = s_anchorSize;
            if (step == 2) {
                const Events result = AskSize(cmd, size, code);
                // An anchor button changes the code and leaves the chain on the size question,
                // which is then shown with the new button.
                if (result >= EvMenu1 && result <= 9) {
                    code = result;
                    // While the application is paused the line takes @key, so the recording then
                    // holds no fixed anchor number.
                    cmd.Write(ZVWinApp::IsPaused() ? "nOption = @key\n"
                                                   : "nOption = " + std::to_string(code) + "\n");
                    continue;
                }
                const std::optional<Events> answer = ValueAnswer(result);
                if (!answer || chain.Take(*answer) != 3) continue;
                // Two arcs must fit along each side, so with radius 0.5 both width and height must
                // be at least 1. Exactly 1 is accepted, and CreateRectangle then leaves out the
                // lines of no length. Checking here means the user corrects the size before being
                // asked for an anchor.
                const double minimum = rounded ? 2 * radius : 0;
                if (!(size.x() > zv_create::kMinLength) || size.x() < minimum ||
                    size.x() > zv_create::kMaxLength) {
                    Command::Message(kWidthTooSmall, ZVMB::IconError);
                    chain.GoTo(2);
                } else if (!(size.y() > zv_create::kMinLength) || size.y() < minimum ||
                           size.y() > zv_create::kMaxLength) {
                    Command::Message(kHeightTooSmall, ZVMB::IconError);
                    chain.GoTo(2);
                }
                continue;
            }
            ZVCoord a;
            // Unlike in the corner commands, the band is given the size as a vector and not a
            // picked point, along with the anchor code counted from 0.
            const std::vector<ZVCoord> band{ZVCoord(size.x(), size.y(), 0)};
            if (chain.Take(PositionAnswer(cmd.doc.GetPos(anchorPrompt.c_str(), method, a, "a", nullptr,
                                                         kAnchorBand, &band, code - 1))) != 4)
                continue;
            chain.GoTo(3);
            ZVCoord p = a;
            cmd.doc.WorldToCPlane(p);
            const ZVCoord lowerLeft = p + AnchorShift(code, size.x(), size.y());
            // The two-corner texts of the builder read xStart ... zEnd and Radius: set from this
            // command's own variables (the anchor, its shift by the code, the size), in the world.
            cmd.Write(
                "CLEAR xStart, yStart, zStart, xEnd, yEnd, zEnd, Radius, adCorner\n"
                "DOUBLE xStart = xa, yStart = ya, zStart = za, xEnd, yEnd, zEnd, Radius = " +
                std::string(rounded ? "rad" : "0") + "\nWORLDTOCPLANE xStart, yStart, zStart\n" +
                AnchorText(code, "xStart", "yStart") +
                "DOUBLE adCorner[0]\nARRAY adCorner[3] = { xStart + xSize, yStart + ySize, zStart }\n"
                "CPLANETOWORLD adCorner\nxEnd = adCorner[0]\nyEnd = adCorner[1]\nzEnd = adCorner[2]\n"
                "ARRAY adCorner[3] = { xStart, yStart, zStart }\nCPLANETOWORLD adCorner\n"
                "xStart = adCorner[0]\nyStart = adCorner[1]\nzStart = adCorner[2]\n");
            // This must come after the text above, because CreateRectangle writes the texts that
            // read xStart to zEnd and Radius and that carry the corners into the plane again. If
            // it refuses, the chain is still on the anchor question.
            if (CreateRectangle(lowerLeft, size.x(), size.y(), rounded, radius, &cmd.doc) != 0) continue;
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// The polyline form of the anchored rectangle, with the size as step 1 and the anchor as step 2;
// reaching 3 means the anchor was given. Like the line form it keeps asking for anchors, but it
// has its own stored size.
bool ZVPolygonCommands::OnPolyRectangleAnchor(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_polyAnchorMethod;
        zv_create::ResetPositionMethod(method);
        int code = 7;
        const ZVDefaultInt keepCode("RectangleAnchor", code);
        if (code < 1 || code > 9) code = 7;
        const std::string anchorPrompt = Command::Text(kAnchorPrompt);
        ZVCoord& size = s_polyAnchorSize;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                const Events result = AskSize(cmd, size, code);
                // Backing up and ending are left out of the size test, so the user can leave the
                // command while the fields hold an unusable size.
                if (!(result >= EvBackup && result <= EvDeactivate)) {
                    if (!(size.x() > zv_create::kMinLength) || size.x() > zv_create::kMaxLength) {
                        Command::Message(kWidthTooSmall, ZVMB::IconError);
                        continue;
                    }
                    if (!(size.y() > zv_create::kMinLength) || size.y() > zv_create::kMaxLength) {
                        Command::Message(kHeightTooSmall, ZVMB::IconError);
                        continue;
                    }
                }
                if (result >= EvMenu1 && result <= 9) {
                    code = result;
                    cmd.Write(ZVWinApp::IsPaused() ? "nOption = @key\n"
                                                   : "nOption = " + std::to_string(code) + "\n");
                    continue;
                }
                const std::optional<Events> answer = ValueAnswer(result);
                if (answer) (void)chain.Take(*answer);
                continue;
            }
            ZVCoord a;
            const std::vector<ZVCoord> band{ZVCoord(size.x(), size.y(), 0)};
            if (chain.Take(PositionAnswer(cmd.doc.GetPos(anchorPrompt.c_str(), method, a, "Anchor", nullptr,
                                                         kAnchorBand, &band, code - 1))) != 3)
                continue;
            chain.GoTo(2);
            ZVCoord p = a;
            cmd.doc.WorldToCPlane(p);
            // For an anchor at (1, 1) in the plane, a size of 4 by 2 and code 5, this is (-1, 0),
            // and the ring below runs through (3, 0) and (3, 2) to (-1, 2).
            const ZVCoord p0 = p + AnchorShift(code, size.x(), size.y());
            // The anchor is carried into the plane, as the command does, and the polyline drawn there.
            cmd.Write(
                "WORLDTOCPLANE xAnchor, yAnchor, zAnchor\nCLEAR dWidth, dHeight\ndWidth  = xSize\ndHeight = "
                "ySize\n");
            cmd.Write(AnchorText(code, "xAnchor", "yAnchor"));
            // Starts all four vertices at the shifted anchor and then adds the width and height to
            // those that need them. It reads xAnchor and yAnchor after the shift and dWidth and
            // dHeight as set above, so it has to be written last.
            cmd.Write(
                "CLEAR PolyCoords, NUMPOINTS, Width, Height\nINT NUMPOINTS, nStyle\nNUMPOINTS = 4\nnStyle = "
                "2\n"
                "DOUBLE Width, Height\nDOUBLE PolyCoords[0]\nARRAY PolyCoords[12]\nPolyCoords[0]  = xAnchor\n"
                "PolyCoords[1]  = yAnchor\nPolyCoords[2]  = zAnchor\nPolyCoords[3]  = PolyCoords[0]\n"
                "PolyCoords[4]  = PolyCoords[1]\nPolyCoords[5]  = PolyCoords[2]\nPolyCoords[6]  = "
                "PolyCoords[0]\n"
                "PolyCoords[7]  = PolyCoords[1]\nPolyCoords[8]  = PolyCoords[2]\nPolyCoords[9]  = "
                "PolyCoords[0]\n"
                "PolyCoords[10] = PolyCoords[1]\nPolyCoords[11] = PolyCoords[2]\n"
                "PolyCoords[3]  = PolyCoords[3]  + dWidth\nPolyCoords[6]  = PolyCoords[6]  + dWidth\n"
                "PolyCoords[7]  = PolyCoords[7]  + dHeight\nPolyCoords[10] = PolyCoords[10] + dHeight\n"
                "POLYLINE NUMPOINTS, PolyCoords, nStyle, 0\n");
            ZVLevel* level = cmd.Level();
            if (!level) continue;
            const std::vector<ZVCoord> ring{p0, p0 + ZVCoord(size.x(), 0, 0),
                                            p0 + ZVCoord(size.x(), size.y(), 0),
                                            p0 + ZVCoord(0, size.y(), 0)};
            (void)zv_create::Build<ZVPolyline>(cmd.doc, *level, PlaneMatrix(cmd.doc), ring, true, false);
            cmd.NoteState();
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
