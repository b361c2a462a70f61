// ZVPartDoc: what the document does through the views that show it: the cursor point on the
// construction plane, redraws, light settings, the colour map and the views' temporary geometry.
#include "entities/document/ZVPartDoc.h"

#include "core/ZVCoord.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/drawing/ZVPartView.h"

#include <algorithm>
#include <cmath>

// Shoots a line of sight through the cursor and intersects it with a plane. The point is written
// only at the very end, so on any failure the caller keeps the value it passed in.
void ZVPartDoc::ComputeCursorPoint(ZVCoord& point) const {
    // The view pointer was stored by an earlier call and its view may have left the document
    // since; it is looked up in the list before it is used.
    if (!cursorView_ || std::find(views_.begin(), views_.end(), cursorView_) == views_.end()) return;
    using Space = ZVPartView::Space;
    ZVCoord nearPoint(cursorWindow_.x, cursorWindow_.y, 0.0), eye(cursorWindow_.x, cursorWindow_.y, 0.0);
    if (!cursorView_->Convert(Space::Window, Space::World, nearPoint) ||
        !cursorView_->Convert(Space::Window, Space::Viewpoint, eye))
        return;
    // A second point further along the line of sight. Its distance is the near point's distance
    // from the origin, but at least 1: a cursor over the world origin still finds its point.
    const double along = std::max(std::sqrt(nearPoint.MagnitudeSq()), 1.0);
    // The step is taken in viewpoint space, where moving along z keeps to the line of sight. A
    // near point at (3, 4, 0) lies 5 from the origin, so the far point is 5 further along.
    ZVCoord farPoint(eye.x(), eye.y(), eye.z() - along);
    if (!cursorView_->Convert(Space::Viewpoint, Space::World, farPoint)) return;
    // Points closer than 1e-12 give no usable direction.
    if ((farPoint - nearPoint).MagnitudeSq() < 1e-24) return;
    ZVCoord hit;
    ZVMatrix plane;
    bool found = false;
    if (GetActiveCPlaneMatrix(plane) == 0) {
        // The line of sight is in display space, so the active part's plane has to be brought
        // there before the two can meet.
        ActiveToDisplay(plane);
        found = ZVMath::Intersect(plane, nearPoint, farPoint, hit) == 0;
    }
    // Without a construction plane, or when the line of sight does not meet it, the plane of the
    // view's display matrix serves instead.
    if (!found) {
        cursorView_->GetDisplayMatrix(plane);
        found = ZVMath::Intersect(plane, nearPoint, farPoint, hit) == 0;
    }
    if (!found) return;
    // The hit goes back to active space first; Handle2D can then be told not to convert, and it
    // flattens a hit from the fallback plane too.
    DisplayToActive(hit);
    Handle2D(hit, false);
    point = hit;
}

// View and window position are remembered, so the one-argument form can work out the point again
// for the same cursor position, for example after the plane has changed.
void ZVPartDoc::ComputeCursorPoint(ZVPartView* view, const HPoint& window, ZVCoord& point) {
    cursorView_ = view;
    cursorWindow_ = window;
    ComputeCursorPoint(point);
}

// Counts the request as well as redrawing; UpdateTempDisplay redraws the same views without
// counting.
void ZVPartDoc::UpdateAllViews() {
    ++viewUpdates_;
    for (ZVPartView* view : views_) view->UpdateView();
}

void ZVPartDoc::UpdateCameraLight() {
    ++displayUpdates_.cameraLight;
    for (ZVPartView* view : views_)
        if (view->IsModelView()) view->ShowCameraLight(record_.cameraLight);
}

void ZVPartDoc::UpdateLightIntensity() {
    ++displayUpdates_.lightIntensity;
    bool any = false;
    for (ZVPartView* view : views_) {
        if (!view->IsModelView()) continue;
        view->SetLightScaling(record_.lightScaling);
        any = true;
    }
    // The redraw is skipped when no model view took the new scaling or the model has no segment.
    if (any && displayModel_ && displayModel_->GetModelKey()) UpdateAllViews();
}

void ZVPartDoc::FlushWindowspace() {
    for (ZVPartView* view : views_) view->FlushWindowspace();
}

// The map goes onto the model's segment of the chosen document, and that document's views are
// redrawn, which need not be this one's. Colour values carry red in the lowest byte: 0x00FF8000
// becomes (0, 0.502, 1).
void ZVPartDoc::SetHPalette(bool inContext) const {
    const ZVPartDoc* doc = GetDoc(inContext);
    if (!doc->displayModel_ || !doc->displayModel_->GetModelKey()) return;
    std::vector<ZVGRgb> map(ZVGraphicsStartup::kColorMapSize);
    for (int i = 0; i < ZVGraphicsStartup::kColorMapSize; ++i) {
        const unsigned long c = doc->GetColorValue(static_cast<unsigned char>(i));
        map[i] = ZVGRgb{(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f};
    }
    {
        ZVOpenSegment open(doc->displayModel_->GetModelKey());
        if (open.Key() == kZVGFailed) return;
        ZVDisplayDB::Get().SetColorMap(map);
    }
    for (ZVPartView* view : doc->views_) view->UpdateView();
}
