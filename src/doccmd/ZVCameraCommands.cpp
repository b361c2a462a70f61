/*
 * Runs the commands that change how a part is looked at, each as a lambda handed to the
 * controller's Run. The toggles and the intensity prompt work through document settings, the zoom
 * window through two picked corners. The rotation is a small state machine that lives for one run:
 * cursor positions become points on a unit sphere, two successive points become three angles, and
 * the angles turn the camera of the dragged view. The centre prompt's position method is the one
 * static kept here between runs.
 */
#include "doccmd/ZVCameraCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVPartController.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVModelViewCore.h"
#include "core/ZVCoord.h"
#include "display/HBaseView.h"
#include "entities/document/ZVPartDoc.h"
#include "select/ZVPrompts.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

int ZVCameraCommands::s_centreMethod = 0;

namespace {
using C = ZVCameraCommands;

constexpr unsigned long kAllButtons = 0x1FFF;
// The zoom window's corners: accept, back up, escape and the menu buttons.
constexpr unsigned long kCornerButtons = 0x17FF;
// The rotation's bar: menu buttons 1 (centre) and 2 (continuous), back up and escape.
constexpr unsigned long kRotateButtons = 0x1803;

// Relies on the order of the event values: whatever lies from EvBackup to EvDeactivate ends a
// prompt. Backing up is included, so the prompts that use this test pass it to
// ZVCommandChain::Leave, while the rotation handles it apart.
bool Ends(int e) {
    return e >= EvBackup && e <= EvDeactivate;
}

// Looks the pointer up in the document's list and calls nothing through it, so a view kept from an
// earlier event can be tested before it is used. Null answers false.
bool Shows(const ZVPartDoc& doc, const ZVPartView* view) {
    const std::vector<ZVPartView*>& views = doc.GetViews();
    return view && std::find(views.begin(), views.end(), view) != views.end();
}

// One run of the dynamic rotation: the mouse loop (step 1) and the centre prompt (step 2).
class Rotation {
public:
    Rotation(ZVPartDoc& doc, ZVMainFrameCore& frame, unsigned id) : doc_(doc), frame_(frame), id_(id) {}

    // centre_ picks the step on each pass. Centre may answer true with centre_ still set, and then
    // the position is asked for again; a false from either step ends the command.
    void Run() {
        frame_.SetPrompt(ZVWinApp::LoadString(C::kRotatePrompt));
        frame_.SetMenuText(ZVWinApp::LoadString(C::kRotateMenu), kRotateButtons);
        for (;;) {
            if (centre_) {
                if (!Centre()) return;
                continue;
            }
            if (!Step()) return;
        }
    }

private:
    // The model view the mouse works in: the one that took the last cursor record, else the part's
    // active view.
    ZVModelViewCore* ActiveModelView() const {
        if (auto* last = dynamic_cast<ZVModelViewCore*>(frame_.GetLastView()); last && Shows(doc_, last))
            return last;
        return dynamic_cast<ZVModelViewCore*>(doc_.GetPartView(-1));
    }
    // The view being turned, while the part still shows it.
    ZVModelViewCore* DragView() const { return Shows(doc_, drag_) ? drag_ : nullptr; }

    // Acts on the view in drag_, so it has to run before drag_ is pointed at another view. The
    // redraw follows only when SetHLRFastMode answers true.
    void LeaveFastMode() {
        ZVModelViewCore* view = DragView();
        HBaseView* h = view ? view->GetHView() : nullptr;
        if (h && h->SetHLRFastMode(false)) h->Update(false, false);
    }
    // Releases the mouse that ButtonDown captured, and only while a drag is on. Calling it with no
    // drag just clears the flags.
    void StopDrag() {
        if (ZVModelViewCore* view = DragView(); view && dragging_) view->CaptureMouse(false);
        dragging_ = moved_ = false;
    }

    // Step 1: one event of the mouse loop; false when the command ends.
    bool Step() {
        // The last argument is true only during a spin; each EvNone that comes back then turns the
        // view once more by the angles in last_.
        Events e = frame_.MessageLoop(true, false, false, 0, continuous_ && spinning_);
        // Quitting is turned into an event so that it still passes through the clean-up below the
        // switch instead of returning from here.
        if (frame_.QuitRequested()) e = EvCancel;  // the loop answers the exit code: the program ends
        // Accepting ends the rotation in the same way as backing up: the view is saved and Leave
        // is not called.
        if (e == EvAccept) e = EvBackup;
        switch (e) {
            case EvNone:
                if (spinning_) Apply();
                return true;
            case EvMenu1:
                // The fast mode is on exactly while a drag or a spin goes on: neither does at the
                // centre prompt.
                if (dragging_ || spinning_) LeaveFastMode();
                StopDrag();
                spinning_ = false;
                centre_ = true;
                return true;
            case EvMenu2:
                continuous_ = !continuous_;
                if (!continuous_) {
                    // During a drag the fast mode stays on, because the button's release switches
                    // it off.
                    if (spinning_ && !dragging_) LeaveFastMode();
                    spinning_ = false;
                }
                frame_.MenuHighlight(continuous_ ? 2 : 0);
                return true;
            case EvMouseMove:
                if (dragging_) {
                    // Set even when the move yields no angles; the release uses it to tell a drag
                    // from a plain click.
                    moved_ = true;
                    if (NewAngles()) Apply();
                } else if (!spinning_) {
                    FollowCursor(ActiveModelView());
                }
                return true;
            case EvMouseLeave:
                return true;
            case EvButtonDown:
                ButtonDown();
                return true;
            case EvButtonUp:
            case EvClick:
                if (dragging_) {
                    // A spin starts only after a press, a move and a release with the continuous
                    // mode on. A click without a move never starts one.
                    if (continuous_ && moved_) {
                        doc_.FlushWindowspace();
                        spinning_ = true;
                    }
                    if (ZVModelViewCore* view = DragView(); view && view->GetHView()) {
                        // A starting spin keeps the fast mode; otherwise the release ends it. The
                        // redraw comes in both cases.
                        if (!spinning_) view->GetHView()->SetHLRFastMode(false);
                        view->GetHView()->Update(false, false);
                    }
                }
                StopDrag();
                return true;
            default:
                break;
        }
        // Events without a case of their own arrive here. The view is saved and any drag or spin
        // stopped first, whether or not the event then ends the command; one that does not leaves
        // the rotation waiting for a new drag.
        if (ZVModelViewCore* view = ActiveModelView()) view->SaveCurrentView(true);
        if (spinning_ || dragging_) LeaveFastMode();
        StopDrag();
        spinning_ = false;
        if (e == EvBackup) return false;
        if (ZVCommandChain::Ends(e)) {
            ZVCommandChain::Leave(frame_, id_, e);
            return false;
        }
        return true;
    }

    void ButtonDown() {
        // A second press during a drag is ignored, so the starting point and the mouse capture
        // stay those of the first.
        if (dragging_) return;
        ZVModelViewCore* view = ActiveModelView();
        if (!view) return;
        // A spin in another view stops there.
        if (spinning_ && DragView() != view) LeaveFastMode();
        // A view with no saved views yet stores its present one, so that the state before the
        // first turn is kept.
        if (view->SavedViews().empty()) view->SaveCurrentView(false);
        // Set only after the old spin's fast mode was left above, since LeaveFastMode finds its
        // view through drag_.
        drag_ = view;
        HPoint at;
        (void)frame_.GetLastCoord(at);
        previousX_ = at.x, previousY_ = at.y;
        previous_ = C::TrackballPoint(at.x, at.y);
        if (HBaseView* h = view->GetHView()) {
            h->SetHLRFastMode(true);
            h->Update(false, false);
        }
        view->CaptureMouse(true);
        // A new press ends a running spin, so spinning_ and dragging_ are not both set while the
        // mouse moves.
        spinning_ = false;
        dragging_ = true;
    }

    // Step 3: the angles of the cursor's last move; false when there is nothing to turn by.
    bool NewAngles() {
        ZVModelViewCore* view = ActiveModelView();
        if (!view) return false;
        drag_ = view;
        HPoint at;
        (void)frame_.GetLastCoord(at);
        const C::Point now = C::TrackballPoint(at.x, at.y);
        const std::optional<C::Angles> angles =
            C::TrackballAngles(previous_, now, at.x - previousX_, at.y - previousY_);
        // Moved on before the angles are tested, so the next move is measured from this position
        // even when this one turned nothing.
        previous_ = now;
        previousX_ = at.x, previousY_ = at.y;
        if (!angles) return false;
        last_ = *angles;
        return true;
    }

    // Step 4: the drag view turns by the last angles, with one redraw.
    void Apply() {
        ZVModelViewCore* view = DragView();
        // The part no longer shows the view: the spin ends here, or EvNone would keep asking for
        // turns of nothing.
        if (!view) {
            spinning_ = false;
            return;
        }
        // The rubber band follows the cursor after a dragged turn but not during a spin, where the
        // cursor is not what turns the view.
        view->TurnCamera(last_.horizontal, last_.vertical, last_.roll, [this, view] {
            if (!spinning_) FollowCursor(view);
        });
    }

    void FollowCursor(ZVModelViewCore* view) {
        if (!view) return;
        ZVCoord cursor;
        (void)frame_.GetLastWorldCoord(cursor);
        doc_.UpdateRubberband(view, cursor);
    }

    // Step 2: the camera's target moves to a picked position. False when the command ends.
    bool Centre() {
        const std::string prompt = ZVWinApp::LoadString(C::kCentrePrompt);
        ZVCoord p;
        const Events e = doc_.GetPos(prompt.c_str(), C::s_centreMethod, p);
        if (frame_.QuitRequested()) return false;
        // Backing up from the centre prompt returns to the mouse loop; it does not end the
        // command.
        if (e == EvBackup) {
            centre_ = false;
            return true;
        }
        if (ZVCommandChain::Ends(e)) {
            ZVCommandChain::Leave(frame_, id_, e);
            return false;
        }
        // Only a position (methods 1 to 9) moves the centre; the menu buttons ask again.
        if (e < 1 || e > 9) return true;
        // The picked point is converted to display coordinates before it is compared with the
        // camera's target.
        doc_.ActiveToDisplay(p);
        auto* view = dynamic_cast<ZVPartViewCore*>(doc_.GetPartView(-1));
        // Without a view to move, centre_ stays set and the prompt comes back.
        if (!view || !view->GetHView()) return true;
        HPoint target, position;
        view->GetCamera(&target, &position, nullptr, nullptr);
        // The camera moves as a whole, so that its target comes to the point.
        const HPoint to = HPoint::FromDoubles(p.x(), p.y(), p.z());
        // The eye takes the same shift as the target, which keeps the direction and distance of
        // looking. With the target at (0, 0, 0), the eye at (0, 0, 10) and the point (5, 2, 0),
        // the eye goes to (5, 2, 10).
        const HPoint eye = HPoint::FromDoubles(double(position.x) + (p.x() - target.x),
                                               double(position.y) + (p.y() - target.y),
                                               double(position.z) + (p.z() - target.z));
        view->SetCamera(&to, &eye, nullptr, nullptr);
        view->MarkViewChanged();
        view->GetHView()->Update(false, false);
        view->Update();
        centre_ = false;
        return true;
    }

    ZVPartDoc& doc_;
    ZVMainFrameCore& frame_;
    const unsigned id_;
    bool centre_ = false;
    bool dragging_ = false, moved_ = false, continuous_ = false, spinning_ = false;
    // May outlive the view it points to; read it through DragView, which checks that the part
    // still shows it.
    ZVModelViewCore* drag_ = nullptr;
    C::Point previous_;
    float previousX_ = 0, previousY_ = 0;
    // Kept after the release, because a spin repeats the last turn of the drag.
    C::Angles last_;
};

}  // namespace

// ---- the trackball ------------------------------------------------------------------------------

ZVCameraCommands::Point ZVCameraCommands::TrackballPoint(float x, float y) {
    // Inside the circle the point is lifted onto the sphere: (0.6, 0) gets z 0.8. Outside it is
    // pulled back to the rim: (3, 4) has r 5 and becomes (0.6, 0.8, 0). The first test also keeps
    // the square root below from a negative argument.
    const float r = std::sqrt(x * x + y * y);
    if (r > 1.0f) return {x / r, y / r, 0.0f};
    return {x, y, std::sqrt(1.0f - r * r)};
}

std::optional<ZVCameraCommands::Angles> ZVCameraCommands::TrackballAngles(const Point& from, const Point& to,
                                                                          float dx, float dy) {
    Point axis{from.y * to.z - from.z * to.y, from.z * to.x - from.x * to.z, from.x * to.y - from.y * to.x};
    // Parallel points have a zero cross product. A move straight outwards beyond the rim is such a
    // case: (2, 0) and (3, 0) both map to (1, 0, 0).
    if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f) return std::nullopt;
    // The turn grows with the length of the cursor's move and not with the angle between the two
    // points: a move of 0.6 gives 54.
    const float speed = std::sqrt(dx * dx + dy * dy) * 90.0f;
    // The window's y runs up and its z towards the eye: the camera turns the other way about them.
    axis.y = -axis.y;
    axis.z = -axis.z;
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Components that are not zero can still vanish when squared in single precision, and the
    // division below would then spread infinities or NaN. The negated comparison catches a NaN
    // length as well.
    if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
    axis = {axis.x / length, axis.y / length, axis.z / length};
    // Each component's share of the turn: the angle between the axis and the axis without that
    // component (none when the two are within a thousandth of parallel).
    const auto share = [&](float cx, float cy, float cz) {
        // For a unit axis this is 1 minus the square of the component left out: 1 when that
        // component is 0, and 0 when it is the whole axis.
        const float d = axis.x * cx + axis.y * cy + axis.z * cz;
        const float m = std::fabs(d);
        // The band around 1 drops components smaller than about 0.03 and keeps acos from an
        // argument that rounding has pushed just above 1, which would give NaN.
        const float angle = m >= 0.999f && m <= 1.001f ? 0.0f : std::acos(d);
        return angle * speed;
    };
    const float rx = share(0.0f, axis.y, axis.z), ry = share(axis.x, 0.0f, axis.z),
                rz = share(axis.x, axis.y, 0.0f);
    Angles a;
    // The shares carry no sign, so it comes from the axis. A move from the middle to (0.6, 0)
    // gives the axis (0, -1, 0) after the flip and speed 54: horizontal is 1.5708 * 54, about
    // 84.8, and the others are 0. The same move upwards gives vertical about -84.8.
    a.vertical = axis.x >= 0.0f ? rx : -rx;
    a.horizontal = axis.y < 0.0f ? ry : -ry;
    a.roll = axis.z < 0.0f ? rz : -rz;
    return a;
}

// ---- the commands -------------------------------------------------------------------------------

void ZVCameraCommands::Install() {
    // Withdrawing first lets Install be called again without providing the handlers twice.
    Uninstall();
    ZVPartController::ProvideCommands(kCameraLight, kLightMarkers, &OnToggle);
    ZVPartController::ProvideCommands(kIntensity, kIntensity, &OnIntensity);
    ZVPartController::ProvideCommands(kRotate, kRotate, &OnRotate);
    ZVPartController::ProvideCommands(kZoomWindow, kZoomWindow, &OnZoomWindow);
}

void ZVCameraCommands::Uninstall() {
    ZVPartController::WithdrawCommands(kCameraLight, kLightMarkers);
    ZVPartController::WithdrawCommands(kIntensity, kIntensity);
    ZVPartController::WithdrawCommands(kRotate, kRotate);
    ZVPartController::WithdrawCommands(kZoomWindow, kZoomWindow);
}

void ZVCameraCommands::OnToggle(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        const int setting = id == kCameraLight ? kCameraLightSetting : kMarkersSetting;
        int on = 0;
        if (doc->Get(setting, on, true) != 0) return;
        const int now = on ? 0 : 1;
        // The line is recorded only after both the read and the write succeeded. It carries the
        // new value and not the word toggle, so a replay reaches the same state whatever the
        // setting was before.
        if (doc->Set(setting, now, true) != 0) return;
        doc->UpdateAllViews();
        controller.Record((id == kCameraLight ? "SET CAMERA, " : "SET LIGHT MARKERS, ") +
                          std::to_string(now) + "\n\n");
    });
}

void ZVCameraCommands::OnIntensity(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const std::string prompt = ZVWinApp::LoadString(kIntensityPrompt);
        for (;;) {
            // Read afresh on each pass, so the prompt offers the value that the last entry left in
            // the setting.
            double value = 1.0;
            (void)doc->Get(kIntensitySetting, value, true);
            const Events r = ZVPrompts::GetInput(prompt.c_str(), value, nullptr, kAllButtons, nullptr, 1);
            // These two end the command without ZVCommandChain::Leave; the remaining ending events
            // go through it.
            if (r == EvNotActive || frame->QuitRequested()) return;
            if (Ends(r)) {
                ZVCommandChain::Leave(*frame, id, r);
                return;
            }
            // Only a brightness above nothing is taken; the prompt comes back either way.
            if (value > 0.0 && std::isfinite(value) && doc->Set(kIntensitySetting, value, true) == 0)
                doc->UpdateAllViews();
        }
    });
}

void ZVCameraCommands::OnZoomWindow(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        frame->SetMenuText(std::string(), kAllButtons);
        const std::string prompt = ZVWinApp::LoadString(kCornerPrompt);
        for (;;) {
            std::vector<ZVCoord> corners;
            const Events r =
                doc->GetWindow(prompt.c_str(), prompt.c_str(), nullptr, kCornerButtons, 0, corners);
            // Tested before Ends, so that these leave quietly whatever their place in the event
            // order.
            if (r == EvAccept || r == EvNotActive || frame->QuitRequested()) return;
            if (Ends(r)) {
                ZVCommandChain::Leave(*frame, id, r);
                return;
            }
            // Anything but a finished window with both corners asks again.
            if (r != EvNone || corners.size() < 2) continue;
            ZVPartView* active = doc->GetPartView(-1);
            auto* view = dynamic_cast<ZVPartViewCore*>(active);
            if (!view) return;
            if (controller.Recording()) {
                // The viewport by its place among the part's views, as the viewport prompt names it.
                int number = 0, n = 0;
                // Views of other kinds are skipped in the count, which starts at 1: if the second
                // of three views is not a ZVPartViewCore and the third is active, the number is 2.
                for (ZVPartView* v : doc->GetViews()) {
                    if (!dynamic_cast<ZVPartViewCore*>(v)) continue;
                    ++n;
                    if (v == active) number = n;
                }
                controller.Record("CLEAR nVP\nINT nVP = " + std::to_string(number) + "\n");
            }
            // Saved once before and once after the zoom, so that both the old and the new view are
            // kept.
            view->SaveCurrentView(false);
            ZVCoord a = corners[0], b = corners[1];
            doc->ActiveToDisplay(a);
            doc->ActiveToDisplay(b);
            view->ZoomWindow(a, b);
            view->SaveCurrentView(true);
            return;
        }
    });
}

void ZVCameraCommands::OnRotate(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        // Done before the run starts, as Centre passes the static straight to GetPos and leaves
        // the chosen method in it.
        ZVDBController::ResetPositionMethod(s_centreMethod);
        Rotation(*doc, *frame, id).Run();
    });
}
