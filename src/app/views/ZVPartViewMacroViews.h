#pragma once
// The program's views as the macro interpreter's view statements move them: each operation does
// the work of the matching view command on a ZVPartViewCore (its history included) and records
// nothing. The application registers one at start-up (ZVMacroViews::Set).
//
// Turning the camera and the display views belong to the model viewports; a view that is no model
// viewport refuses them (29).
#include "app/views/ZVMacroViews.h"

class ZVPartViewMacroViews : public ZVMacroViews {
public:
    // The one the application registers.
    static ZVPartViewMacroViews& Instance();

    int Scroll(ZVPartView& view, double fx, double fy) override;
    int Zoom(ZVPartView& view, double factor) override;
    int Autoscale(ZVPartView& view) override;
    int SetScale(ZVPartView& view, double scale) override;
    int SetScale(ZVPartView& view, double scale, const ZVCoord& centre) override;
    int CentreOn(ZVPartView& view, const ZVCoord& centre) override;
    int ZoomWindow(ZVPartView& view, const ZVCoord& corner1, const ZVCoord& corner2) override;
    int Orbit(ZVPartView& view, double theta, double phi) override;
    int Roll(ZVPartView& view, double angle) override;
    int SetDisplayView(ZVPartView& view, int number) override;
    int SetDisplayPlane(ZVPartView& view, const ZVMatrix& plane) override;
    int SaveDisplayView(ZVPartView& view, const std::string& name) override;
    int ExtendToBorder(ZVPartView& view, ZVCoord& a, ZVCoord& b) override;
};
