#include "app/ZVPartViewMacroViews.h"

#include "app/ZVModelViewCore.h"
#include "app/ZVPartViewCore.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>

namespace {

constexpr int kRefused = 29;
constexpr int kNotServed = 55;

// A window thinner than this (in the camera's plane) keeps the camera's field.
constexpr double kThinWindow = 1e-5;

ZVPartViewCore* Core(ZVPartView& view) {
    return dynamic_cast<ZVPartViewCore*>(&view);
}

ZVCoord Coord(const HPoint& p) {
    return {p.x, p.y, p.z};
}
HPoint Point(const ZVCoord& c) {
    return HPoint::FromDoubles(c.x(), c.y(), c.z());
}

// The camera of a view with its plane: the target, and unit vectors to the right and up on the
// screen. "Viewpoint" coordinates of a world point are its offsets from the target along them.
struct CameraPlane {
    HPoint target, position, field, up;
    ZVCoord right, upward;

    bool Read(const ZVPartViewCore& core) {
        if (!core.GetHView()) return false;
        core.GetCamera(&target, &position, &field, &up);
        const ZVCoord toEye = Coord(position) - Coord(target);
        right = Coord(up).Cross(toEye);
        upward = toEye.Cross(right);
        const double r = right.Magnitude(), u = upward.Magnitude();
        if (!(r > 0.0 && u > 0.0) || !std::isfinite(r) || !std::isfinite(u)) return false;
        right /= r;
        upward /= u;
        return true;
    }
    // Viewpoint x and y of a world point.
    void ToViewpoint(const ZVCoord& world, double& x, double& y) const {
        const ZVCoord d = world - Coord(target);
        x = d.Dot(right);
        y = d.Dot(upward);
    }
    // Moves position and target together by (x, y, 0) in viewpoint coordinates.
    void Move(double x, double y) {
        const ZVCoord offset = right * x + upward * y;
        target = Point(Coord(target) + offset);
        position = Point(Coord(position) + offset);
    }
    void Write(ZVPartViewCore& core) const { core.SetCamera(&target, &position, &field, &up); }
};

// Makes a world point the window's centre; false when the view has no camera to move.
bool MoveCentre(ZVPartViewCore& core, const ZVCoord& centre) {
    CameraPlane camera;
    if (!camera.Read(core)) return false;
    double x = 0.0, y = 0.0;
    camera.ToViewpoint(centre, x, y);
    camera.Move(x, y);
    camera.Write(core);
    return true;
}

// The view's history holds the view before and after a change that fits, scales or centres.
template <class Change>
int Saved(ZVPartView& view, const Change& change) {
    ZVPartViewCore* core = Core(view);
    if (!core) return kNotServed;
    core->SaveCurrentView(false);
    change(*core);
    core->SaveCurrentView(true);
    return 0;
}

// Turning and display views belong to the model viewports: another part view refuses them (29),
// a view that is no part view of this program is not served (55).
ZVModelViewCore* Viewport(ZVPartView& view, int& refusal) {
    auto* viewport = dynamic_cast<ZVModelViewCore*>(&view);
    refusal = Core(view) ? kRefused : kNotServed;
    return viewport;
}

}  // namespace

ZVPartViewMacroViews& ZVPartViewMacroViews::Instance() {
    static ZVPartViewMacroViews views;
    return views;
}

int ZVPartViewMacroViews::Scroll(ZVPartView& view, double fx, double fy) {
    ZVPartViewCore* core = Core(view);
    if (!core) return kNotServed;
    core->DoScroll(fx, fy);
    core->MarkViewChanged();
    return 0;
}

int ZVPartViewMacroViews::Zoom(ZVPartView& view, double factor) {
    ZVPartViewCore* core = Core(view);
    if (!core) return kNotServed;
    core->ZoomPercent(factor);
    core->MarkViewChanged();
    return 0;
}

int ZVPartViewMacroViews::Autoscale(ZVPartView& view) {
    return Saved(view, [](ZVPartViewCore& core) { core.Autoscale(); });
}

int ZVPartViewMacroViews::SetScale(ZVPartView& view, double scale) {
    return Saved(view, [&](ZVPartViewCore& core) { core.SetScale(scale); });
}

int ZVPartViewMacroViews::SetScale(ZVPartView& view, double scale, const ZVCoord& centre) {
    return Saved(view, [&](ZVPartViewCore& core) {
        if (MoveCentre(core, centre)) core.SetScale(scale);
    });
}

int ZVPartViewMacroViews::CentreOn(ZVPartView& view, const ZVCoord& centre) {
    return Saved(view, [&](ZVPartViewCore& core) {
        if (MoveCentre(core, centre)) core.Update();
    });
}

// The window's centre becomes the camera's, and its size the camera's field unless it is thinner
// than kThinWindow either way.
int ZVPartViewMacroViews::ZoomWindow(ZVPartView& view, const ZVCoord& corner1, const ZVCoord& corner2) {
    return Saved(view, [&](ZVPartViewCore& core) {
        CameraPlane camera;
        if (!camera.Read(core)) return;
        double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
        camera.ToViewpoint(corner1, x1, y1);
        camera.ToViewpoint(corner2, x2, y2);
        camera.Move((x1 + x2) * 0.5, (y1 + y2) * 0.5);
        const double width = std::fabs(x1 - x2), height = std::fabs(y1 - y2);
        if (width > kThinWindow && height > kThinWindow)
            camera.field = HPoint::FromDoubles(width, height, 0.0);
        camera.Write(core);
        core.Update();
    });
}

int ZVPartViewMacroViews::Orbit(ZVPartView& view, double theta, double phi) {
    int refusal = 0;
    ZVModelViewCore* viewport = Viewport(view, refusal);
    if (!viewport) return refusal;
    viewport->OrbitCamera(theta, phi);
    viewport->MarkViewChanged();
    return 0;
}

int ZVPartViewMacroViews::Roll(ZVPartView& view, double angle) {
    int refusal = 0;
    ZVModelViewCore* viewport = Viewport(view, refusal);
    if (!viewport) return refusal;
    viewport->RollCamera(angle);
    viewport->MarkViewChanged();
    return 0;
}

// As the display-view menu shows a view: the history holds the views before and after.
int ZVPartViewMacroViews::SetDisplayView(ZVPartView& view, int number) {
    int refusal = 0;
    ZVModelViewCore* viewport = Viewport(view, refusal);
    if (!viewport) return refusal;
    if (number < 1) return kRefused;
    viewport->SaveCurrentView(false);
    const int rc = viewport->SetDisplayView(static_cast<unsigned>(number), false);
    viewport->SaveCurrentView(true);
    return rc == 0 ? 0 : kRefused;
}

// The viewport's own camera-following view takes the plane's orientation.
int ZVPartViewMacroViews::SetDisplayPlane(ZVPartView& view, const ZVMatrix& plane) {
    int refusal = 0;
    ZVModelViewCore* viewport = Viewport(view, refusal);
    if (!viewport) return refusal;
    viewport->SaveCurrentView(false);
    viewport->OrientView(plane, false);
    viewport->SaveCurrentView(true);
    return 0;
}

// The orientation shown becomes a display view of the part, numbered after the part's others, and
// the viewport shows it.
int ZVPartViewMacroViews::SaveDisplayView(ZVPartView& view, const std::string& name) {
    int refusal = 0;
    ZVModelViewCore* viewport = Viewport(view, refusal);
    if (!viewport) return refusal;
    ZVPartDoc* doc = viewport->GetDocument();
    ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
    if (!db) return kRefused;
    ZVMatrix m;
    viewport->GetDisplayMatrix(m);
    ZVStore& store = doc->GetGDoc(false);
    auto* saved = store.create<ZVDispView>(nullptr, name.c_str(), store.create<ZVPlane>(m));
    db->AddDispView(saved);
    return viewport->SetDisplayView(static_cast<unsigned>(saved->GetNumber()), false) == 0 ? 0 : kRefused;
}
