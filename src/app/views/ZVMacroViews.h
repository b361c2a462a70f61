#pragma once
// What the macro interpreter's view statements (PANUP, ZOOM, DBLSCL, SCALE, WINDOW, ROTATEUP,
// SET DISPVIEW, ...) do to one view of a part. The interpreter finds the views through the part
// document (ZVPartDoc::GetPartView) and asks the program's views to move through this interface,
// so that it never depends on the windows. The program registers its implementation at start-up;
// a program that registers none (the headless macro runner) has no views to move, and the
// statements then change nothing.
//
// Each operation does what the matching view command does, history included, but records no
// macro text. It answers 0 when done; 29 when the view cannot do it (a display-view number that
// names no view, a layout view asked to turn); 55 when the program's views do not serve it.
#include <string>

class ZVCoord;
class ZVMatrix;
class ZVPartView;

class ZVMacroViews {
public:
    virtual ~ZVMacroViews() = default;

    // The registered implementation; null when there is none. Set does not take ownership: the
    // implementation must outlive its registration (Set(nullptr) ends it).
    static ZVMacroViews* Get() { return Slot(); }
    static void Set(ZVMacroViews* views) { Slot() = views; }

    // Moves the camera by fractions of the window's width (fx, to the right) and height (fy, down
    // on the screen); the arrows move by 0.1.
    virtual int Scroll(ZVPartView& view, double fx, double fy) = 0;
    // A factor above 1 enlarges the picture.
    virtual int Zoom(ZVPartView& view, double factor) = 0;
    // Fits the part into the window.
    virtual int Autoscale(ZVPartView& view) = 0;
    // The display scale, about the window's centre or about a point of the world.
    virtual int SetScale(ZVPartView& view, double scale) = 0;
    virtual int SetScale(ZVPartView& view, double scale, const ZVCoord& centre) = 0;
    // Makes a point of the world the window's centre, keeping the scale.
    virtual int CentreOn(ZVPartView& view, const ZVCoord& centre) = 0;
    // Shows the box of two world corners.
    virtual int ZoomWindow(ZVPartView& view, const ZVCoord& corner1, const ZVCoord& corner2) = 0;
    // Turns the camera about its target, in degrees: sideways (theta) and up (phi), or about the
    // line of sight (a positive angle turns clockwise).
    virtual int Orbit(ZVPartView& view, double theta, double phi) = 0;
    virtual int Roll(ZVPartView& view, double angle) = 0;
    // Shows a standard view (1-8) or a display view saved in the part (9 and up).
    virtual int SetDisplayView(ZVPartView& view, int number) = 0;
    // Shows the view along a plane's matrix, as the view's own temporary display view.
    virtual int SetDisplayPlane(ZVPartView& view, const ZVMatrix& plane) = 0;
    // Saves the shown orientation in the part as a display view of that name.
    virtual int SaveDisplayView(ZVPartView& view, const std::string& name) = 0;
    // Moves the two points of a line to where the line meets the view's border, as the line
    // commands extend their lines (EXTENDLINE). The points stay when the answer is not 0.
    virtual int ExtendToBorder(ZVPartView&, ZVCoord&, ZVCoord&) { return 55; }

private:
    static ZVMacroViews*& Slot() {
        static ZVMacroViews* views = nullptr;
        return views;
    }
};
