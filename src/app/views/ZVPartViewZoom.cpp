// Zoom, pan and scale of a part view, the view commands that run them with their recorded ZVML
// lines, the scale and display-view panes, and OnViewCommand, through which the part window hands
// the pan, zoom and view-history commands to the view it shows.
#include "app/views/ZVPartViewCore.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVCoord.h"
#include "display/HBaseView.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVDispView.h"
#include "services/ZVMacroText.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <limits>

namespace {

enum : unsigned {
    kAutoscale = 43601,
    kBack = 43602,
    kForward = 43605,
    kPanDown = 43608,
    kPanLeft = 43609,
    kPanRight = 43610,
    kPanUp = 43611,
    kZoomDouble = 43624,
    kZoomHalf = 43625,
    kZoomIn = 43626,
    kZoomOut = 43627,
    kScalePane = 59151,
    kDispViewPane = 59155,
};

// What the panes show, shared by every view: a pane is rewritten only when its value changes.
struct Panes {
    // The largest double stands for nothing shown yet, so the first real scale differs from it and
    // gets written to the pane.
    double scale = std::numeric_limits<double>::max();
    unsigned long dispView = 0;
    bool layoutShown = false;
};
// Built on the first call and then the same object for each view, so switching views compares the
// new view's values with what the panes last showed.
Panes& PaneState() {
    static Panes panes;
    return panes;
}

// The result is dropped on purpose: a line that can't be written must not stop the view command
// that produced it.
void Record(const std::string& text) {
    (void)ZVWinApp::MacroWrite(text);
}

}  // namespace

// ---- primitive operations (no recording, no history) ---------------------------------------

void ZVPartViewCore::ZoomPercent(double factor) {
    // A zero factor would divide the field to infinity and a negative one would turn its sign, so
    // both are refused along with NaN and infinity.
    if (!hview_ || !std::isfinite(factor) || !(factor > 0.0)) return;
    std::optional<ZVGCamera> camera = SceneCamera();
    if (!camera) return;
    // A factor above 1 shrinks the field and so enlarges the model: with 2.0 a field 100 wide
    // becomes 50. The division runs in double and is narrowed to float at the end.
    camera->fieldWidth = static_cast<float>(camera->fieldWidth / factor);
    camera->fieldHeight = static_cast<float>(camera->fieldHeight / factor);
    // A field that would underflow or overflow the float range is refused: the view keeps its zoom.
    if (!PutSceneCamera(*camera)) return;
    Update();
}

void ZVPartViewCore::SetScale(double scale) {
    // The range is tested in the positive form so that NaN fails it too.
    if (!hview_ || !(scale >= 1e-10 && scale <= 1e10)) return;
    // Turns the absolute scale into a relative factor: from scale 2 to scale 4 the factor is 2. If
    // the current scale is 0 the quotient is not finite, and ZoomPercent refuses it.
    ZoomPercent(scale / GetScale());
}

void ZVPartViewCore::SetScale(double scale, const ZVCoord& centre) {
    if (!hview_) return;
    ZVCoord p = centre;
    // The viewpoint coordinates of the point serve directly as the camera's shift. This has to
    // come before the scaling, and when the point can't be converted the scale is still applied
    // around the present centre.
    if (Convert(Space::World, Space::Viewpoint, p)) MoveCamera(p.x(), p.y());
    SetScale(scale);
}

void ZVPartViewCore::DoScroll(double fx, double fy) {
    // Two opposite window corners, taken into viewpoint space, give the visible width and height,
    // so fx and fy are fractions of what is seen at the current zoom.
    ZVCoord a(-1.0, -1.0, 0.0), b(1.0, 1.0, 0.0);
    if (!std::isfinite(fx) || !std::isfinite(fy) || !Convert(Space::Window, Space::Viewpoint, a) ||
        !Convert(Space::Window, Space::Viewpoint, b))
        return;
    // The absolute value leaves the direction to the signs of fx and fy alone. In a view 200 wide,
    // fx = 0.1 moves the camera by 20.
    const double w = std::fabs(b.x() - a.x()), h = std::fabs(b.y() - a.y());
    MoveCamera(w * fx, h * fy);
    Update();
}

// The four scroll methods write their own macro line, unlike ZoomPercent, so the pan commands must
// not record it again. The 0.1 in the text and the step passed to DoScroll have to stay equal for
// a replay to match.
void ZVPartViewCore::ScrollUp() {
    Record("PANUP 0.1\n\n");
    DoScroll(0.0, -0.1);
}

void ZVPartViewCore::ScrollDown() {
    Record("PANDOWN 0.1\n\n");
    DoScroll(0.0, 0.1);
}

void ZVPartViewCore::ScrollLeft() {
    Record("PANLEFT 0.1\n\n");
    DoScroll(-0.1, 0.0);
}

void ZVPartViewCore::ScrollRight() {
    Record("PANRIGHT 0.1\n\n");
    DoScroll(0.1, 0.0);
}

void ZVPartViewCore::Autoscale() {
    if (!hview_) return;
    FitWorld();
    Update();
}

// Takes corners in viewpoint coordinates, in either order. Corners (10, 20) and (30, 60) shift the
// camera by (20, 40) and set a field of 20 by 40.
void ZVPartViewCore::ScaleWindow(ZVCoord c1, ZVCoord c2) {
    if (!hview_) return;
    const ZVCoord mid = (c1 + c2) * 0.5;
    // Checked before the camera is touched, so corners that are not finite leave the view as it
    // was.
    if (!std::isfinite(mid.x()) || !std::isfinite(mid.y())) return;
    MoveCamera(mid.x(), mid.y());
    const double w = std::fabs(c1.x() - c2.x()), h = std::fabs(c1.y() - c2.y());
    // A rectangle without width or height, such as a plain click, would give an empty field. It
    // just recentres the view and keeps the zoom.
    if (w > 1e-5 && h > 1e-5) {
        const HPoint field = HPoint::FromDoubles(w, h, 0.0);
        SetCamera(nullptr, nullptr, &field, nullptr);
    }
    Update();
}

void ZVPartViewCore::ZoomWindow(const ZVCoord& a, const ZVCoord& b) {
    ZVCoord c1 = a, c2 = b;
    // Both corners are converted before the camera moves, because viewpoint coordinates hold for
    // the current camera alone.
    if (!Convert(Space::World, Space::Viewpoint, c1) || !Convert(Space::World, Space::Viewpoint, c2)) return;
    ScaleWindow(c1, c2);
    if (ZVWinApp::IsRecording()) {
        std::string line = "WINDOW ";
        // The world points as passed in are recorded, not the converted copies, so the line
        // doesn't depend on the camera at the time: first x, y, z of a, then of b.
        for (double v : {a.x(), a.y(), a.z(), b.x(), b.y(), b.z()}) line += FormatMacroNumber(v, 0) + ", ";
        Record(line + "nVP\n\n");
    }
}

void ZVPartViewCore::ZoomWindow(const HPoint& a, const HPoint& b) {
    ZoomWindow(ZVCoord(a.x, a.y, a.z), ZVCoord(b.x, b.y, b.z));
}

// ---- view commands ------------------------------------------------------------------------------

// The frame of a view command: it runs at once, also inside a command that waits for input (which
// then goes on where it was): the recorded description, the status text and the history entry.
void ZVPartViewCore::RunViewCommand(unsigned id, const std::function<void()>& work) {
    // Without a frame the work runs bare, with none of the command handling around it. The lambdas
    // passed in therefore can't rely on frame_ being set.
    if (frame_)
        (void)frame_->RunHandler(id, ZVPreamble::None, work, ZVCommandFrame::Light);
    else
        work();
}

void ZVPartViewCore::OnViewPanUp() {
    RunViewCommand(kPanUp, [this] {
        ScrollUp();
        // Comes after the scroll, so that the view being marked is already the moved one; the
        // other pan and zoom commands keep this order.
        MarkViewChanged();
    });
}

void ZVPartViewCore::OnViewPanDown() {
    RunViewCommand(kPanDown, [this] {
        ScrollDown();
        MarkViewChanged();
    });
}

void ZVPartViewCore::OnViewPanLeft() {
    RunViewCommand(kPanLeft, [this] {
        ScrollLeft();
        MarkViewChanged();
    });
}

void ZVPartViewCore::OnViewPanRight() {
    RunViewCommand(kPanRight, [this] {
        ScrollRight();
        MarkViewChanged();
    });
}

void ZVPartViewCore::OnViewZoomIn() {
    RunViewCommand(kZoomIn, [this] {
        ZoomPercent(1.1);
        MarkViewChanged();
        Record("ZOOM 1.1\n\n");
    });
}

void ZVPartViewCore::OnViewZoomOut() {
    RunViewCommand(kZoomOut, [this] {
        // The reciprocal of the zoom-in step, so one step in and one step out return to the same
        // field apart from rounding. A factor of 0.9 would drift, since 1.1 * 0.9 is 0.99.
        ZoomPercent(1.0 / 1.1);
        MarkViewChanged();
        Record("ZOOM " + FormatMacroNumber(1.0 / 1.1, 0) + "\n\n");
    });
}

void ZVPartViewCore::OnViewZoomDouble() {
    RunViewCommand(kZoomDouble, [this] {
        ZoomPercent(2.0);
        MarkViewChanged();
        Record("DBLSCL nVP\n\n");
    });
}

void ZVPartViewCore::OnViewZoomHalf() {
    RunViewCommand(kZoomHalf, [this] {
        ZoomPercent(0.5);
        MarkViewChanged();
        Record("HALF nVP\n\n");
    });
}

void ZVPartViewCore::OnViewAutoscale() {
    RunViewCommand(kAutoscale, [this] {
        if (frame_) frame_->Window().ShowWaitCursor(true);
        // The fit is bracketed by two saves, one before and one after it, where the other commands
        // call MarkViewChanged once.
        SaveCurrentView(false);
        Autoscale();
        SaveCurrentView(true);
        if (frame_) frame_->Window().ShowWaitCursor(false);
        Record("AUTO nVP\n\n");
    });
}

bool ZVPartViewCore::OnViewCommand(unsigned id) {
    switch (id) {
        case kPanUp:
            OnViewPanUp();
            return true;
        case kPanDown:
            OnViewPanDown();
            return true;
        case kPanLeft:
            OnViewPanLeft();
            return true;
        case kPanRight:
            OnViewPanRight();
            return true;
        case kZoomIn:
            OnViewZoomIn();
            return true;
        case kZoomOut:
            OnViewZoomOut();
            return true;
        case kBack:
            OnViewBack();
            return true;
        case kForward:
            OnViewForward();
            return true;
        default:
            // The short circuit keeps foreign ids away from OnOleCommand, whose own result then
            // decides whether the command counts as handled.
            return IsOleCommand(id) && OnOleCommand(id);
    }
}

bool ZVPartViewCore::OnUpdateCommand(ZVCmdUI& ui, std::string* text) {
    switch (ui.id) {
        // The zoom, pan and fit commands have no condition: they run whenever a view is there,
        // also inside a command that waits.
        case kPanUp:
        case kPanDown:
        case kPanLeft:
        case kPanRight:
        case kZoomIn:
        case kZoomOut:
        case kZoomDouble:
        case kZoomHalf:
        case kAutoscale:
        case kZoomScale:
        case kPan:
            ui.Enable(true);
            return true;
        case kBack:
            OnUpdateViewBack(ui);
            return true;
        case kForward:
            OnUpdateViewForward(ui);
            return true;
        case kScalePane:
            OnUpdateScale(ui, text);
            return true;
        case kDispViewPane:
            OnUpdateDispView(ui, text);
            return true;
        default:
            if (IsOleCommand(ui.id)) return OnUpdateOleCommand(ui);
            // An id that belongs to no group here returns false with ui untouched.
            if (!IsRenderCommand(ui.id)) return false;
            OnUpdateRender(ui);
            return true;
    }
}

// ---- status panes -------------------------------------------------------------------------------

void ZVPartViewCore::ResetPanes() {
    // Puts the starting values back, so the next scale update writes its pane even if the scale is
    // the same as before.
    PaneState() = Panes{};
}

void ZVPartViewCore::OnUpdateScale(ZVCmdUI& ui, std::string* text) {
    ui.Enable(true);
    Panes& panes = PaneState();
    const double scale = GetScale();
    // Leaves text as it was when nothing changed; the caller's string is written just for a new
    // value.
    if (scale == panes.scale) return;
    panes.scale = scale;
    if (text) *text = ZVWinApp::FormatString(369, {scale});
}

void ZVPartViewCore::OnUpdateDispView(ZVCmdUI& ui, std::string* text) {
    Panes& panes = PaneState();
    if (document_ && document_->InLayoutMode()) {
        if (!panes.layoutShown && text) *text = ZVWinApp::LoadString(59162);
        // Remembers that the pane holds the layout text, which is then loaded once and not on each
        // update.
        panes.layoutShown = true;
        (void)ui;
        return;
    }
    const ZVDispView* view = GetDispView();
    const unsigned long number = view ? view->GetNumber() : 0;
    // After layout mode the number must be written again even if it is the same: going from
    // display view 3 to layout and back to 3 leaves dispView at 3, and layoutShown is what forces
    // the rewrite.
    if (!panes.layoutShown && number == panes.dispView) return;
    if (text) *text = ZVWinApp::FormatString(59161, {static_cast<long long>(number)});
    panes.layoutShown = false;
    panes.dispView = number;
}
