// The part view without its window: construction, the view's graphics set-up, its camera and the
// conversions between client pixels, window, viewpoint and world, and the geometric queries
// (window corners, scale, exact extents, fitting, extending a line to the border).
//
// The rest is in ZVPartViewInput.cpp (mouse, wheel, keys, snapping, cursor), ZVPartViewZoom.cpp
// (zoom, pan, scale and their commands), ZVPartViewRender.cpp (render and thread modes) and
// ZVPartViewHistory.cpp (saved views, back and forward).
#include "app/views/ZVPartViewCore.h"

#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVCoord.h"
#include "core/ZVMath.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVEntity.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>

namespace {

// The camera's axes in world coordinates and the half sizes of what the window shows at the
// target (the field widened to the window's aspect).
struct ViewAxes {
    // After Axes succeeds, right, up and back are perpendicular unit vectors, with back pointing
    // from the target to the eye. Convert relies on this when it inverts the mapping with plain
    // dot products.
    ZVCoord target, right, up, back;
    double halfW = 1.0, halfH = 1.0;
};

ZVCoord ToCoord(const ZVGPoint& p) {
    return {p.x, p.y, p.z};
}

// Scales v to length one. A vector of zero, infinite or NaN length is refused and left as it was;
// the negated comparison is what catches NaN.
bool Unit(ZVCoord& v) {
    const double len = std::sqrt(v.MagnitudeSq());
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    v /= len;
    return true;
}

ZVCoord Cross(const ZVCoord& a, const ZVCoord& b) {
    return {a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x()};
}

// Builds the view axes from the camera. An eye at (0, 0, 10) over a target at the origin with up
// (0, 1, 0) gives back (0, 0, 1), right (1, 0, 0) and up (0, 1, 0). On false, the output may be
// partly filled and must not be used.
bool Axes(const ZVGCamera& c, int width, int height, ViewAxes& a) {
    if (width <= 0 || height <= 0 || !(c.fieldWidth > 0.0f) || !(c.fieldHeight > 0.0f)) return false;
    a.target = ToCoord(c.target);
    a.back = ToCoord(c.position) - a.target;
    if (!Unit(a.back)) return false;
    a.right = Cross(ToCoord(c.up), a.back);
    // The cross product vanishes when the up vector is zero or lies along the line of sight, and
    // then no sideways direction exists.
    if (!Unit(a.right)) return false;
    // Up is made anew from the other two axes, so the camera's own up vector need not be
    // perpendicular to the line of sight.
    a.up = Cross(a.back, a.right);
    const double fieldAspect = double(c.fieldWidth) / c.fieldHeight, windowAspect = double(width) / height;
    // The camera's field is widened on one side and never cut. A 100 by 100 field in an 800 by 400
    // window gives half sizes of 100 by 50; in a 400 by 800 window it gives 50 by 100.
    if (windowAspect > fieldAspect) {
        a.halfH = c.fieldHeight / 2.0;
        a.halfW = a.halfH * windowAspect;
    } else {
        a.halfW = c.fieldWidth / 2.0;
        a.halfH = a.halfW / windowAspect;
    }
    return true;
}

bool Finite(const ZVGPoint& p) {
    return p.IsFinite();
}

// The axes of the camera last asked for: a script or a drag converts point after point under one
// camera, and the axes need two roots each time they are made.
bool CachedAxes(const ZVGCamera& c, int width, int height, ViewAxes& a) {
    struct Last {
        ZVGCamera camera;
        int width = 0, height = 0;
        ViewAxes axes;
        bool valid = false;
    };
    // One entry per thread, so no lock is needed. The whole camera and the window size are
    // compared, which means nobody has to reset the entry when the camera changes.
    thread_local Last last;
    if (last.valid && last.width == width && last.height == height && last.camera == c) {
        a = last.axes;
        return true;
    }
    // A camera that fails is not stored, and the last good entry stays valid for its own camera
    // and size.
    if (!Axes(c, width, height, a)) return false;
    last = {c, width, height, a, true};
    return true;
}

}  // namespace

ZVPartViewCore::ZVPartViewCore(Kind kind, ZVPartDoc* document, ZVMainFrameCore* frame)
    : ZVPartView(kind), document_(document), frame_(frame) {}

ZVPartViewCore::~ZVPartViewCore() {
    // The input record names the view of the last click or cursor move; it must not name this one.
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) frame->ForgetView(this);
}

// Zero means there is no segment, here and in the two getters below; the methods that use these
// keys test for zero before opening anything.
long ZVPartViewCore::GetViewKey() const {
    return hview_ ? hview_->GetViewKey() : 0;
}
long ZVPartViewCore::GetSceneKey() const {
    return hview_ ? hview_->GetSceneKey() : 0;
}
long ZVPartViewCore::GetConstructionKey() const {
    return hview_ ? hview_->GetConstructionKey() : 0;
}

// Negative sizes become zero. With a zero width or height Convert fails, so no pixel conversion
// ever divides by zero.
void ZVPartViewCore::SetPixelSize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

void ZVPartViewCore::Update() {
    if (hview_) hview_->Update(true, true);
    if (window_) window_->RequestRepaint();
}

// ---- set-up ---------------------------------------------------------------------------------

void ZVPartViewCore::InitSegment() {
    // Needs hview_ to be there already: without a view key nothing is set up, neither the cursor
    // nor the part's drawing.
    const long viewKey = GetViewKey();
    if (viewKey == 0) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        ZVOpenSegment view(viewKey);
        if (view.Key() == kZVGFailed) return;
        db.SetColorByIndex("windows", 64);
        db.SetColorByIndex("window contrast", 74);
        db.SetWindowPattern("down");
        db.SetWindowFrame("off");
        // Opened while the view segment is still open, so the cursor becomes its child, and the
        // settings that follow go to the cursor and not to the view. At the end of the scope the
        // cursor closes first, then the view.
        ZVOpenSegment cursor("cursor");
        // The cursor must not be picked in place of the model under it, and only its marker is to
        // be seen.
        db.SetSelectability("everything = off");
        db.SetVisibility("everything = off, markers = on");
        db.SetHeuristics("quick moves");
        db.SetColorByIndex("markers", 65);
        cursorKey_ = cursor.Key() == kZVGFailed ? 0 : cursor.Key();
        // The callback is attached only when its name is registered, so a program without that
        // drawing code can still set up the view.
        if (db.HasCallbackName("DrawCursor")) db.SetCallback("draw dc marker = DrawCursor");
    }
    if (document_) {
        ZVDatabase* database = document_->GetDatabase();
        HBaseModel* model = document_->GetDisplayModel();
        // The part is drawn into the model's segment only while its database has no segment. A
        // further view of the same part finds one and does not draw the part twice.
        if (database && model && model->GetModelKey() && database->GetSegmentKey(false) == 0) {
            ZVOpenSegment open(model->GetModelKey());
            if (open.Key() != kZVGFailed) database->AddToHDB(false);
        }
    }
    if (const long scene = GetSceneKey(); scene && db.HasCallbackName("DrawText")) {
        ZVOpenSegment open(scene);
        if (open.Key() != kZVGFailed) db.SetCallback("draw 3d text = DrawText");
    }
}

void ZVPartViewCore::NoteState() {
    if (document_) document_->NoteState(true);
}

void ZVPartViewCore::FlushWindowspace() {
    const long key = GetConstructionKey();
    if (key == 0) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // Asked at every position prompt's start and end: most often there is nothing to flush.
    if (!db.HoldsItems(key)) return;
    {
        // The scope closes the construction segment before Update redraws the view.
        ZVOpenSegment open(key);
        if (open.Key() == kZVGFailed) return;
        db.FlushContents("...", "geometry");
    }
    Update();
}

void ZVPartViewCore::ShowCameraLight(bool on) {
    if (!hview_ || hview_->GetLightsKey() == 0) return;
    ZVOpenSegment open(hview_->GetLightsKey());
    if (open.Key() != kZVGFailed) ZVDisplayDB::Get().SetVisibility(on ? "lights = on" : "lights = off");
}

void ZVPartViewCore::SetLightScaling(double scaling) {
    // A value that is not finite would end up as "nan" or "inf" in the option text, so it is
    // refused here. A scaling of 0.5 is written as "light scaling = 0.500000".
    if (!hview_ || GetViewKey() == 0 || !std::isfinite(scaling)) return;
    char text[64];
    std::snprintf(text, sizeof text, "light scaling = %f", scaling);
    ZVOpenSegment open(GetViewKey());
    if (open.Key() != kZVGFailed) ZVDisplayDB::Get().SetDriverOptions(text);
}

// ---- camera and conversions -----------------------------------------------------------------

std::optional<ZVGCamera> ZVPartViewCore::SceneCamera() const {
    const long scene = GetSceneKey();
    if (scene == 0) return std::nullopt;
    return ZVDisplayDB::Get().NetCamera(scene);
}

// The gate that SetCamera and MoveCamera write through. The checks come before the segment is
// opened, so on false the scene keeps its camera. Infinity passes the test for a positive field,
// hence the separate finite tests.
bool ZVPartViewCore::PutSceneCamera(const ZVGCamera& camera) {
    const long scene = GetSceneKey();
    if (scene == 0) return false;
    // The matrix itself is not used; ViewMatrix is called only to learn whether the camera defines
    // a view.
    ZVGMatrix m;
    if (!Finite(camera.position) || !Finite(camera.target) || !Finite(camera.up) ||
        !std::isfinite(camera.fieldWidth) || !std::isfinite(camera.fieldHeight) ||
        !(camera.fieldWidth > 0.0f) || !(camera.fieldHeight > 0.0f) || !camera.ViewMatrix(m))
        return false;
    ZVOpenSegment open(scene);
    if (open.Key() == kZVGFailed) return false;
    ZVDisplayDB::Get().SetCamera(camera);
    return true;
}

// A null argument keeps that part of the present camera: the whole camera is read, changed and
// written back in one piece. Only x and y of the field are used, as its width and height.
void ZVPartViewCore::SetCamera(const HPoint* target, const HPoint* position, const HPoint* field,
                               const HPoint* up) {
    std::optional<ZVGCamera> camera = SceneCamera();
    if (!camera) return;
    if (target) camera->target = *target;
    if (position) camera->position = *position;
    if (field) camera->fieldWidth = field->x, camera->fieldHeight = field->y;
    if (up) camera->up = *up;
    // An unusable camera (not finite, position on the target, up along the view, no field) is
    // refused as a whole: the view keeps the camera it has.
    (void)PutSceneCamera(*camera);
}

void ZVPartViewCore::GetCamera(HPoint* target, HPoint* position, HPoint* field, HPoint* up) const {
    const std::optional<ZVGCamera> camera = SceneCamera();
    if (!camera) return;
    if (target) *target = camera->target;
    if (position) *position = camera->position;
    if (field) *field = HPoint(camera->fieldWidth, camera->fieldHeight, 0.0f);
    if (up) *up = camera->up;
}

// Pans by dx and dy, in world units, along the right and up axes of the view.
void ZVPartViewCore::MoveCamera(double dx, double dy) {
    std::optional<ZVGCamera> camera = SceneCamera();
    ViewAxes a;
    // The directions do not depend on the window size, so a size of one pixel stands in for a
    // missing one and panning works before the window has been sized.
    if (!camera || !Axes(*camera, std::max(width_, 1), std::max(height_, 1), a)) return;
    const ZVCoord d = a.right * dx + a.up * dy;
    const ZVGPoint delta = ZVGPoint::FromDoubles(d.x(), d.y(), d.z());
    // Eye and target move by the same rounded step, which keeps the viewing direction and
    // distance.
    camera->position = camera->position + delta;
    camera->target = camera->target + delta;
    (void)PutSceneCamera(*camera);
}

// The spaces form a chain: pixels, window (-1 to 1, y upwards), viewpoint (world units along the
// view axes, from the target) and world. A point is raised to world and then lowered as far as
// needed. Its z is the distance from the target towards the eye and is not scaled on the way. On
// false, the point is unchanged. Equal spaces succeed even without a camera.
bool ZVPartViewCore::Convert(Space from, Space to, ZVCoord& point) const {
    if (from == to) return true;
    const std::optional<ZVGCamera> camera = SceneCamera();
    ViewAxes a;
    if (!camera || !CachedAxes(*camera, width_, height_, a)) return false;
    ZVCoord p = point;
    // Up to world ...
    switch (from) {
        case Space::Pixels:
            // Pixel y runs downwards and window y upwards. In an 800 by 600 window, pixel (400,
            // 300) becomes (0, 0) and pixel (800, 0) becomes (1, 1). The fallthroughs carry the
            // result on through the remaining steps up to world.
            p = ZVCoord(2.0 * p.x() / width_ - 1.0, 1.0 - 2.0 * p.y() / height_, p.z());
            [[fallthrough]];
        case Space::Window:
            if (from == Space::Pixels || from == Space::Window)
                p = ZVCoord(p.x() * a.halfW, p.y() * a.halfH, p.z());
            [[fallthrough]];
        case Space::Viewpoint:
            p = a.target + a.right * p.x() + a.up * p.y() + a.back * p.z();
            break;
        case Space::World:
            break;
    }
    // ... and down to the wanted space.
    if (to != Space::World) {
        const ZVCoord d = p - a.target;
        // The axes are perpendicular unit vectors, so dot products undo the sum that built the
        // world point.
        p = ZVCoord(d.Dot(a.right), d.Dot(a.up), d.Dot(a.back));
        if (to != Space::Viewpoint) {
            p = ZVCoord(p.x() / a.halfW, p.y() / a.halfH, p.z());
            // The reverse of the pixel step above: window (0.5, 0.5) in an 800 by 600 window gives
            // pixel (600, 150).
            if (to == Space::Pixels)
                p = ZVCoord((p.x() + 1.0) * 0.5 * width_, (1.0 - p.y()) * 0.5 * height_, p.z());
        }
    }
    // The caller's point is written only after this test, so an overflow never reaches it.
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z())) return false;
    point = p;
    return true;
}

// Needs only the window size and no camera, unlike Convert. Without a size the pixel values pass
// through unscaled.
HPoint ZVPartViewCore::ClientToWindow(ZVClientPoint point) const {
    ZVCoord p(point.x, point.y, 0.0);
    if (width_ > 0 && height_ > 0) p = ZVCoord(2.0 * p.x() / width_ - 1.0, 1.0 - 2.0 * p.y() / height_, 0.0);
    return HPoint::FromDoubles(p.x(), p.y(), 0.0);
}

HPoint ZVPartViewCore::WorldToWindow(const ZVCoord& point) const {
    ZVCoord p = point;
    if (!Convert(Space::World, Space::Window, p)) return {};
    return HPoint::FromDoubles(p.x(), p.y(), p.z());
}

// ---- geometric queries ---------------------------------------------------------------------

void ZVPartViewCore::GetWindowCorners(ZVCoord& lo, ZVCoord& hi) const {
    // The bottom left and top right corners, on the plane through the target. In a turned view lo
    // need not be smaller than hi in every coordinate. Both arguments stay untouched unless both
    // corners convert.
    ZVCoord a(-1.0, -1.0, 0.0), b(1.0, 1.0, 0.0);
    if (Convert(Space::Window, Space::World, a) && Convert(Space::Window, Space::World, b)) lo = a, hi = b;
}

// The window's own width divided by the width of the model it shows: 200 over 50 gives 4, so
// zooming in raises the scale. Whatever prevents the calculation gives 1.0, so callers can divide
// by the result.
double ZVPartViewCore::GetScale() const {
    if (!hview_ || width_ <= 0 || height_ <= 0) return 1.0;
    double u = 1.0;
    if (document_) document_->UnitConversion(u, 0, 1.0, false);
    const double w = width_ * ZVWinApp::s_dScreenSize * u;
    // Measured in viewpoint space, where x runs along the window. The difference in world x would
    // shrink as the view turns.
    ZVCoord a(-1.0, -1.0, 0.0), b(1.0, 1.0, 0.0);
    if (!Convert(Space::Window, Space::Viewpoint, a) || !Convert(Space::Window, Space::Viewpoint, b))
        return 1.0;
    const double scale = w / std::fabs(b.x() - a.x());
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

// Gathers the entities in the "/Extents" segment, measures them through the scene's camera and
// deletes the segment again. Entries that are not a ZVEntity are skipped.
bool ZVPartViewCore::GetModelExact(HPoint& size, HPoint& centre, weak_ptr_set<ZVEntity>& entities) {
    if (!hview_ || GetSceneKey() == 0) return false;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    long extents = 0;
    {
        ZVOpenSegment open("/Extents");
        if (open.Key() == kZVGFailed) return false;
        extents = open.Key();
        // FitWorld leaves its includes in this same segment, and they would be measured along with
        // the entities.
        db.FlushContents(".", "everything");
        for (auto it = entities.begin(); it.valid(); ++it) {
            ZVEntity* e = dynamic_cast<ZVEntity*>(*it);
            if (!e) continue;
            // An entity with a segment of its own is included; one drawn as geometry of its
            // level's segment (or not drawn yet) puts its geometry here.
            if (const long key = e->GetSegmentKey(false); key != 0 && db.KindOf(key) == ZVGKeyKind::Segment)
                db.IncludeSegmentByKey(key);
            else
                (void)static_cast<const ZVEntity*>(e)->AddToHDB();
        }
    }
    const bool found = HBaseView::GetModelExact(size, centre, extents, GetSceneKey(), nullptr);
    // The deletion also ends FitWorld's kept measurement: its next call finds the recorded segment
    // gone and builds a new one.
    db.DeleteByKey(extents);
    return found;
}

// Fits the camera to the displayed levels, taken from the active sheet in layout mode and from the
// part's database otherwise. Hidden levels and levels without a segment do not count.
void ZVPartViewCore::FitWorld() {
    if (!hview_) return;
    std::vector<long> keys;
    if (document_ && document_->InLayoutMode()) {
        if (const ZVLayout* layout = document_->GetActiveLayout()) {
            if (layout->GetSegmentKey()) keys.push_back(layout->GetSegmentKey());
            for (const ZVLevel* level : layout->GetLevels())
                if (level && level->IsDisplayed() && level->GetSegmentKey(false))
                    keys.push_back(level->GetSegmentKey(false));
        }
    } else if (document_ && document_->GetDatabase()) {
        for (const ZVLevel* level : document_->GetDatabase()->level_list().elements())
            if (level && level->IsDisplayed() && level->GetSegmentKey(false))
                keys.push_back(level->GetSegmentKey(false));
    }
    // Nothing displayed: the camera stays where it is.
    if (keys.empty()) return;
    // The displayed segments are measured together, through the scene's camera, in a segment
    // that includes each of them. The segment stays for the next fit while it includes the same
    // segments (whoever else measures through it flushes or deletes it, and so its includes):
    // unchanged, the fit is answered again without a walk.
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // Keys that no longer name a segment go before the comparison, so that fitLevels_ and
    // fitIncludes_ stay matched index by index.
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](long key) { return db.KindOf(key) != ZVGKeyKind::Segment; }),
               keys.end());
    const long existing = db.FindSegment("/Extents");
    // Both lists must agree in order, not only in content. Once keys equals fitLevels_, it is as
    // long as fitIncludes_, so keys[i] in the loop stays in range.
    bool same = existing != 0 && existing == fitExtents_ && keys == fitLevels_;
    for (size_t i = 0; same && i < fitIncludes_.size(); ++i)
        same = db.KindOf(fitIncludes_[i]) == ZVGKeyKind::Include &&
               db.ReferenceTarget(fitIncludes_[i]) == keys[i];
    if (!same) {
        ZVOpenSegment open("/Extents");
        if (open.Key() == kZVGFailed) return;
        fitExtents_ = open.Key();
        db.FlushContents(".", "everything");
        fitLevels_ = keys;
        fitIncludes_.clear();
        for (const long key : keys) fitIncludes_.push_back(db.IncludeSegmentByKey(key));
    }
    HPoint size, centre;
    // The camera is moved only when the measurement found something, and the light is updated only
    // after a fit that succeeded.
    if (HBaseView::GetModelExact(size, centre, fitExtents_, GetSceneKey(), nullptr) &&
        HBaseView::FitWorld(GetSceneKey(), fitExtents_, &size, &centre, false))
        hview_->UpdateDefaultLight();
}

// Moves a and b to where their line crosses the window border. Type 1 takes the crossings with the
// left and right edges, type 2 those with the bottom and top, and type 0 chooses the edges from
// the slope seen in the window. Both points come and go in active coordinates and are changed
// together or not at all.
void ZVPartViewCore::ExtendToBorder(ZVCoord& a, ZVCoord& b, int type) const {
    if (!document_) return;
    ZVCoord da = a, db = b;
    document_->ActiveToDisplay(da);
    document_->ActiveToDisplay(db);
    // For types 1 and 2 both window points are the same, so the comparisons below find them equal:
    // a goes to the left or bottom edge and b to the right or top one.
    ZVCoord wa = da, wb = type == 0 ? db : da;
    if (!Convert(Space::World, Space::Window, wa) || !Convert(Space::World, Space::Window, wb)) return;
    // Two points that coincide in the window, for example on a line along the line of sight, give
    // no direction to extend.
    if (type == 0 && std::fabs(wa.x() - wb.x()) < 1e-12 && std::fabs(wa.y() - wb.y()) < 1e-12) return;
    ZVCoord tl(-1, 1, 0), tr(1, 1, 0), bl(-1, -1, 0), br(1, -1, 0);
    if (!Convert(Space::Window, Space::World, tl) || !Convert(Space::Window, Space::World, tr) ||
        !Convert(Space::Window, Space::World, bl) || !Convert(Space::Window, Space::World, br))
        return;
    ZVMatrix m;
    GetDisplayMatrix(m);
    // Intersect answers 0 when it found a crossing; p is used only then.
    auto meet = [&](const ZVCoord& c, const ZVCoord& d, ZVCoord& p) {
        return ZVMath::Intersect(da, db, c, d, p, nullptr, nullptr, &m) == 0;
    };
    ZVCoord ra = a, rb = b;
    bool done = false;
    if (type == 2 || (type == 0 && wa.x() == wb.x())) {
        ZVCoord top, bottom;
        if (meet(tl, tr, top) && meet(bl, br, bottom)) {
            if (wa.y() > wb.y())
                ra = top, rb = bottom;
            else
                ra = bottom, rb = top;
            done = true;
        }
    } else if (type == 1 || (type == 0 && wa.y() == wb.y())) {
        ZVCoord left, right;
        if (meet(tl, bl, left) && meet(tr, br, right)) {
            if (wa.y() > wb.y())
                ra = right, rb = left;
            else
                ra = left, rb = right;
            done = true;
        }
    } else {
        // The line in window coordinates is y = s * x + t. Equal x or equal y went to the branches
        // above for type 0, so s is neither infinite nor zero here.
        const double s = (wb.y() - wa.y()) / (wb.x() - wa.x()), t = wa.y() - wa.x() * s;
        std::vector<ZVCoord> found;
        auto edge = [&](double value, const ZVCoord& c, const ZVCoord& d) {
            // At most two crossings are kept. A diagonal through two corners is complete after the
            // bottom and top edges, and the left and right ones would only repeat its corners. The
            // negated range test also rejects NaN.
            if (found.size() >= 2 || !(value >= -1.0 && value <= 1.0)) return;
            ZVCoord p;
            if (meet(c, d, p)) found.push_back(p);
        };
        edge((-t - 1.0) / s, bl, br);
        edge((1.0 - t) / s, tl, tr);
        // With window points (0, 0) and (0.5, 0.25), s is 0.5 and t is 0. The bottom and top edges
        // would be met at x -2 and 2, outside the window; the left and right ones are met at y
        // -0.5 and 0.5 and are kept.
        edge(t - s, tl, bl);
        edge(t + s, tr, br);
        if (found.size() == 2) {
            const ZVCoord& p = found[0];
            const ZVCoord& q = found[1];
            ZVCoord wp = p, wq = q;
            double angle = 0.0;
            if (Convert(Space::World, Space::Window, wp) && Convert(Space::World, Space::Window, wq)) {
                angle = std::atan2(wq.y() - wp.y(), wq.x() - wp.x());
                if (angle < 0.0) angle += 2.0 * std::acos(-1.0);
            }
            // In that example p is the left crossing and q the right one, the angle is about 0.46,
            // and a gets the left end. On a falling line a gets the second crossing found.
            if (s > 0.0 && angle > 0.0)
                ra = p, rb = q;
            else
                ra = q, rb = p;
            done = true;
        }
    }
    // With fewer than two crossings the caller's points stay as they were.
    if (!done) return;
    document_->DisplayToActive(ra);
    document_->DisplayToActive(rb);
    a = ra;
    b = rb;
}
