#pragma once
// The Display page of Tools-Options without its controls: the pick window, marker and cursor
// sizes, the graphics driver of new windows, the axis triads, how hidden levels leave the graphics
// tree, and the physical size of the screen. Applying writes them and puts them into the running
// program: the marker size of the graphics root, the cursor and pick-window sizes, the axis
// display and the screen's inches per pixel.
#include "app/frame/ZVPageModel.h"

class ZVDisplayOptions : public ZVPageModel {
public:
    enum Control {
        kWindowSize = 5267,
        kMarkerSize = 1028,
        kCustomCursor = 2569,
        kCursorSize = 1471,
        kCursorSizeLabel = 5268,
        kGraphicsType = 1646,
        kRestrictDetail = 5265,
        kWorldAxisAtCorner = 5269,
        kWorldAxisInModel = 5270,
        kCPlaneAxisAtCorner = 5271,
        kCPlaneAxisInModel = 5272,
        kPurgeLevels = 5273,
        kScreenSizeDefault = 5276,
        kScreenSizeTyped = 5277,
        kScreenWidth = 5274,
        kScreenHeight = 5275,
    };
    static constexpr double kMinSize = 1e-8, kMaxSize = 1e10;
    static constexpr double kDefaultMarkerSize = 0.03;

    double windowSize = 10.0;
    double markerSize = kDefaultMarkerSize;
    bool customCursor = false;
    double cursorSize = 0.5;  // inches
    int graphicsType = 1;     // 0 and 1 OpenGL, 2 the software renderer where a window offers it
    bool restrictDetailEntities = false;
    bool worldAxisAtCorner = true;
    bool worldAxisInModel = false;
    bool cplaneAxisAtCorner = true;
    bool cplaneAxisInModel = false;
    bool purgeLevels = false;
    int screenSizeOpt = 0;                           // 1: the typed physical size
    double screenWidth = 20.0, screenHeight = 20.0;  // centimetres

    // The screen's width in pixels, for the inches per pixel of a typed size (0: not known, the
    // value in use stays).
    int screenPixelsWide = 0;

    void Load() override;
    bool IsEnabled(int controlId) const override;
    // False, storing nothing, for a size out of range, a graphics type other than 0 to 2 or a
    // screen size that is not positive.
    bool Apply() override;
};
