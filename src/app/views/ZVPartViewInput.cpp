// The part view's input: mouse, wheel, keys and scroll bars become input events posted to the
// main frame, after the frame's records say where the cursor is (snapped to the snap grid when
// snapping applies) and which key went down or up. Also the cursor marker and the cursor shape.
#include "app/views/ZVPartViewCore.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVCoord.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVDispView.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr ZVClientPoint kNoPoint{-1, -1};
constexpr int kSnapActive = 140, kSnapIncrements = 141;

// The origin of the grid reduced into the first cell: the fractional part of origin / spacing,
// times the spacing.
double ReduceOrigin(double origin, double spacing) {
    double whole;
    return std::modf(origin / spacing, &whole) * spacing;
}

// Of (i - 1, i, i + 1) x spacing + origin, the candidate nearest to c; a later one replaces the
// choice only when strictly nearer.
double NearestCandidate(double c, double spacing, double origin) {
    const double i = std::trunc(c / spacing);
    double best = (i - 1.0) * spacing + origin;
    for (double k : {i, i + 1.0}) {
        const double x = k * spacing + origin;
        if (std::fabs(x - c) < std::fabs(best - c)) best = x;
    }
    return best;
}

}  // namespace

// ---- the custom cursor ------------------------------------------------------------------------

int ZVPartViewCore::CustomCursorPixels() {
    double size = ZVWinApp::s_dCursorSize;
    if (!(size >= 1e-8) || !std::isfinite(size)) size = 0.5;
    const double screen = ZVWinApp::s_dScreenSize;
    if (!(screen > 0.0) || !std::isfinite(screen)) return 0;
    const double pixels = size / screen;
    return pixels < 1e6 ? static_cast<int>(pixels) : 1000000;
}

bool ZVPartViewCore::CustomCursorIsLarge() {
    return CustomCursorPixels() > ZVWinApp::s_nSystemCursorWidth;
}

ZVPartViewCore::CursorShape ZVPartViewCore::GetCursorShape() const {
    if (window_ && !window_->IsInActiveFrame()) return CursorShape::Arrow;
    if (gridSnap_ || ZVWinApp::s_bCustomCursor) {
        if (gridSnap_ || CustomCursorIsLarge()) return CursorShape::Hidden;
        return CursorShape::Custom;
    }
    return CursorShape::Cursor494;
}

void ZVPartViewCore::DeleteCursorMarker() {
    if (cursorMarker_ == 0) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (db.KindOf(cursorMarker_) == ZVGKeyKind::Geometry) db.DeleteByKey(cursorMarker_);
    cursorMarker_ = 0;
}

// ---- the cursor update ---------------------------------------------------------------------------

bool ZVPartViewCore::ReadSnapIncrements(double& sx, double& sy, double& ox, double& oy) const {
    if (!document_ || document_->Get(kSnapIncrements, sx, sy, ox, oy) != 0) return false;
    // A zero or non-finite spacing has no grid to snap to.
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0.0 || sy == 0.0) return false;
    if (!std::isfinite(ox)) ox = 0.0;
    if (!std::isfinite(oy)) oy = 0.0;
    ox = ReduceOrigin(ox, sx);
    oy = ReduceOrigin(oy, sy);
    return true;
}

// The view looks at the construction plane at an angle: the grid point is the one nearest to where
// the line of sight under the cursor meets the plane, when it shows in the window.
bool ZVPartViewCore::SnapBySelection(const HPoint& pixel, HPoint& snapped, ZVCoord& world) {
    double sx, sy, ox, oy;
    if (!ReadSnapIncrements(sx, sy, ox, oy)) return false;
    ZVCoord w(pixel.x, pixel.y, 0.0);
    if (!Convert(Space::Pixels, Space::Window, w)) return false;
    ZVCoord c(std::nan(""), 0.0, 0.0);
    document_->ComputeCursorPoint(this, HPoint::FromDoubles(w.x(), w.y(), 0.0), c);
    if (!std::isfinite(c.x())) return false;
    document_->WorldToCPlane(c);
    ZVCoord grid(std::round((c.x() - ox) / sx) * sx + ox, std::round((c.y() - oy) / sy) * sy + oy, 0.0);
    document_->CPlaneToWorld(grid);
    ZVCoord p = grid;
    document_->ActiveToDisplay(p);
    ZVCoord inWindow = p;
    if (!Convert(Space::World, Space::Window, inWindow) || std::fabs(inWindow.x()) > 1.0 ||
        std::fabs(inWindow.y()) > 1.0)
        return false;
    if (!Convert(Space::World, Space::Pixels, p)) return false;
    snapped = HPoint::FromDoubles(p.x(), p.y(), 0.0);
    world = grid;
    return true;
}

bool ZVPartViewCore::SnapByProjection(const HPoint& pixel, HPoint& snapped, ZVCoord& world) const {
    ZVCoord lo(-1.0, -1.0, 0.0), hi(1.0, 1.0, 0.0), c(pixel.x, pixel.y, 0.0);
    if (!Convert(Space::Window, Space::World, lo) || !Convert(Space::Window, Space::World, hi) ||
        !Convert(Space::Pixels, Space::World, c))
        return false;
    document_->WorldToCPlane(lo);
    document_->WorldToCPlane(hi);
    document_->WorldToCPlane(c);
    double sx, sy, ox, oy;
    if (!ReadSnapIncrements(sx, sy, ox, oy)) return false;
    double x = NearestCandidate(c.x(), sx, ox), y = NearestCandidate(c.y(), sy, oy);
    // One step back inside when the nearest grid line lies beyond the window's edge.
    if (x < lo.x()) x += sx;
    if (x > hi.x()) x -= sx;
    if (y < lo.y()) y += sy;
    if (y > hi.y()) y -= sy;
    if (!(lo.x() < x && x < hi.x() && lo.y() < y && y < hi.y())) return false;
    ZVCoord grid(x, y, 0.0);
    document_->CPlaneToWorld(grid);
    ZVCoord p = grid;
    if (!Convert(Space::World, Space::Pixels, p)) return false;
    snapped = HPoint::FromDoubles(p.x(), p.y(), 0.0);
    world = grid;
    return true;
}

ZVClientPoint ZVPartViewCore::UpdateCoord(int event, unsigned flags, ZVClientPoint point) {
    gridSnap_ = false;
    bool snapped = false;
    if (document_) {
        int active = 0;
        const bool snapOn = document_->Get(kSnapActive, active) == 0 && active != 0;
        const int state = frame_ ? frame_->GetSnapState() : 0;
        if (state == 1 && snapOn) {
            const bool posSnap = ZVWinApp::GetSetting("Selection", "Position", true);
            const bool ctrl = (flags & kMkControl) != 0;
            gridSnap_ = posSnap == ctrl;
        } else if (state == 2) {
            gridSnap_ = snapOn;
        }
    }
    HPoint pixel = HPoint::FromDoubles(point.x, point.y, 0.0);
    ZVCoord world;
    if (gridSnap_ && hview_) {
        HPoint to;
        const ZVCPlane* plane = document_->GetActiveCPlane();
        const ZVDispView* shown = GetDispView();
        const bool selection =
            !document_->InLayoutMode() && plane && (!shown || shown->GetNumber() != plane->GetNumber());
        snapped = selection ? SnapBySelection(pixel, to, world) : SnapByProjection(pixel, to, world);
        if (snapped) pixel = to;
    }
    ZVCoord w(pixel.x, pixel.y, 0.0);
    if (!Convert(Space::Pixels, Space::Window, w)) w = ZVCoord(0.0, 0.0, 0.0);
    const HPoint window = HPoint::FromDoubles(w.x(), w.y(), 0.0);
    if (frame_) frame_->SetLastCoord(this, window);
    if (!snapped && document_) {
        if (frame_) frame_->GetLastWorldCoord(world);
        document_->ComputeCursorPoint(this, window, world);
    }
    if (frame_) {
        frame_->SetLastWorldCoord(this, world);
        if (event == EvButtonDown || event == EvButtonUp) {
            frame_->SetLastPick(this, window);
            frame_->SetLastWorldPick(this, world);
        }
    }
    const auto truncate = [](float v) {
        return std::fabs(v) < 2e9f ? static_cast<int>(v) : (v < 0 ? -2000000000 : 2000000000);
    };
    const ZVClientPoint result{truncate(pixel.x), truncate(pixel.y)};
    if (event == EvMouseMove && result != posted_) {
        bool changed = cursorMarker_ != 0;
        DeleteCursorMarker();
        if ((gridSnap_ || (ZVWinApp::s_bCustomCursor && CustomCursorIsLarge())) && cursorKey_ != 0) {
            ZVCoord at(window.x, window.y, 0.0);
            ZVOpenSegment open(cursorKey_);
            if (open.Key() != kZVGFailed && Convert(Space::Window, Space::World, at)) {
                const long key = ZVDisplayDB::Get().InsertMarker(HPoint::FromDoubles(at.x(), at.y(), 0.0));
                cursorMarker_ = key == kZVGFailed ? 0 : key;
                changed = changed || cursorMarker_ != 0;
            }
        }
        if (changed) Update();
    }
    return result;
}

// ---- the window's messages -------------------------------------------------------------------------

namespace {
// Runs a handler body in the main frame's exception frame (plainly when there is no frame).
template <class F>
void Guarded(ZVMainFrameCore* frame, F&& body) {
    if (frame)
        (void)frame->ExceptionFrame(body);
    else
        body();
}
}  // namespace

void ZVPartViewCore::OnMouseMove(unsigned flags, ZVClientPoint point) {
    if (!frame_ || document_ != frame_->Window().ActivePartDoc() || point == tracking_) return;
    Guarded(frame_, [&] {
        const ZVClientPoint p = UpdateCoord(EvMouseMove, flags, point);
        if (p != posted_) {
            frame_->PostEvent(EvMouseMove);
            posted_ = p;
        }
        if (tracking_ == kNoPoint && window_) window_->TrackLeave();
        tracking_ = point;
    });
}

void ZVPartViewCore::OnMouseLeave() {
    Guarded(frame_, [&] {
        tracking_ = posted_ = kNoPoint;
        if (cursorMarker_ != 0) {
            DeleteCursorMarker();
            Update();
        }
        if (document_)
            document_->FlushWindowspace();
        else
            FlushWindowspace();
        if (frame_) frame_->PostEvent(EvMouseLeave);
    });
}

void ZVPartViewCore::OnLButtonDown(unsigned flags, ZVClientPoint point) {
    Guarded(frame_, [&] {
        UpdateCoord(EvButtonDown, flags, point);
        if (frame_) frame_->PostEvent(EvButtonDown);
        buttonDown_ = true;
    });
}

void ZVPartViewCore::OnLButtonUp(unsigned flags, ZVClientPoint point) {
    Guarded(frame_, [&] {
        UpdateCoord(EvButtonUp, flags, point);
        if (frame_) {
            frame_->PostEvent(EvButtonUp);
            if (buttonDown_) frame_->PostEvent(EvClick);
        }
        buttonDown_ = false;
    });
}

bool ZVPartViewCore::OnMouseWheel(unsigned, int delta, ZVClientPoint point) {
    Guarded(frame_, [&] {
        // One notch (120) zooms by 0.9; ten notches or more at once by 0.25.
        const double magnitude = std::fabs(static_cast<double>(delta));
        double f = 1.0 - magnitude / 1200.0;
        if (f < 0.25) f = 0.25;
        if (delta == 0) return;
        // About the cursor: the point under it stays put. Without a cursor in the window, about
        // the centre.
        ZVCoord before(point.x, point.y, 0.0);
        const bool aboutCursor = point.x >= 0 && point.y >= 0 && point.x <= width_ && point.y <= height_ &&
                                 Convert(Space::Pixels, Space::Viewpoint, before);
        ZoomPercent(delta > 0 ? f : 1.0 / f);
        ZVCoord after(point.x, point.y, 0.0);
        if (aboutCursor && Convert(Space::Pixels, Space::Viewpoint, after)) {
            MoveCamera(before.x() - after.x(), before.y() - after.y());
            Update();
        }
    });
    return true;
}

void ZVPartViewCore::OnKeyDown(unsigned key) {
    Guarded(frame_, [&] {
        if (!frame_) return;
        if (key == frame_->ToggleKey()) {
            frame_->PostEvent(EvToggle);
            return;
        }
        frame_->SetLastKeyDown(key);
        frame_->PostEvent(EvKeyDown);
        frame_->PostEvent(EvKeyPress);
        // With no command waiting for keys the arrow keys pan the view, as the View menu's pans
        // do; a waiting prompt gets them as keys only.
        if (frame_->InMessageLoop()) return;
        constexpr unsigned kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
        if (key == kLeft) OnViewPanLeft();
        else if (key == kRight) OnViewPanRight();
        else if (key == kUp) OnViewPanUp();
        else if (key == kDown) OnViewPanDown();
    });
}

void ZVPartViewCore::OnKeyUp(unsigned key) {
    Guarded(frame_, [&] {
        if (!frame_) return;
        frame_->SetLastKeyUp(key);
        frame_->PostEvent(EvKeyUp);
    });
}

void ZVPartViewCore::OnHScroll(unsigned code) {
    Guarded(frame_, [&] {
        if (code == kScrollLineBack) ScrollLeft();
        if (code == kScrollLineForward) ScrollRight();
    });
}

void ZVPartViewCore::OnVScroll(unsigned code) {
    Guarded(frame_, [&] {
        if (code == kScrollLineBack) ScrollUp();
        if (code == kScrollLineForward) ScrollDown();
    });
}
