#include "app/views/ZVPartViewMacroViews.h"

#include "app/views/ZVModelViewCore.h"
#include "app/views/ZVPartViewCore.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "platform/objstore/ZVStore.h"

namespace {

constexpr int kRefused = 29;
constexpr int kNotServed = 55;

ZVPartViewCore* Core(ZVPartView& view) {
    return dynamic_cast<ZVPartViewCore*>(&view);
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
    return Saved(view, [&](ZVPartViewCore& core) { core.SetScale(scale, centre); });
}

// As the pan command's pick: the point becomes the window's centre and the scale stays (a zoom by
// exactly 1 leaves the field as it is).
int ZVPartViewMacroViews::CentreOn(ZVPartView& view, const ZVCoord& centre) {
    return Saved(view, [&](ZVPartViewCore& core) { core.SetScale(core.GetScale(), centre); });
}

// As the zoom-window command, without its recorded line: the corners in viewpoint coordinates.
int ZVPartViewMacroViews::ZoomWindow(ZVPartView& view, const ZVCoord& corner1, const ZVCoord& corner2) {
    return Saved(view, [&](ZVPartViewCore& core) {
        ZVCoord c1 = corner1, c2 = corner2;
        using Space = ZVPartView::Space;
        if (core.Convert(Space::World, Space::Viewpoint, c1) &&
            core.Convert(Space::World, Space::Viewpoint, c2))
            core.ScaleWindow(c1, c2);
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

int ZVPartViewMacroViews::ExtendToBorder(ZVPartView& view, ZVCoord& a, ZVCoord& b) {
    ZVPartViewCore* core = Core(view);
    if (!core) return kNotServed;
    core->ExtendToBorder(a, b, 0);
    return 0;
}
