/*
 * Keeps a model viewport's camera and the display view it shows in step. The state is shared by
 * shown_, temporary_ and temporaryMatrix_: either a numbered view is shown, or the viewport has
 * its own view that follows the camera, or neither. Camera moves store the camera first and then
 * call Update(true), which drops the numbered view. Code that wants a number to stay must
 * therefore set it after the camera has moved, as SetDispView, SetToCurrentView and Serialize do.
 * While a view is shown, a callback registered on it turns the viewport again when that view
 * changes.
 */
#include "app/views/ZVModelViewCore.h"

#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVModellingMatrix.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVStandardViews.h"
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/storage/ZVArchive.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

constexpr int kInvalid = 29;
constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x = 0, y = 0, z = 0;
};
// Camera points hold single-precision floats; the arithmetic here runs in double, and P takes the
// result back.
Vec V(const ZVGPoint& p) { return {p.x, p.y, p.z}; }
ZVGPoint P(const Vec& v) { return ZVGPoint::FromDoubles(v.x, v.y, v.z); }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }
// The negated comparison also catches NaN. On false the vector is left as it was, so callers must
// give up rather than use it as a unit vector.
bool Normalise(Vec& a) {
    const double l = Length(a);
    if (!(l > 0.0) || !std::isfinite(l)) return false;
    a = a * (1.0 / l);
    return true;
}

// A camera the graphics system can draw through: finite, the eye off the target, an up vector
// that is not along the line of sight, a field of some size.
bool Usable(const ZVGCamera& c) {
    if (!c.position.IsFinite() || !c.target.IsFinite() || !c.up.IsFinite()) return false;
    if (!std::isfinite(c.fieldWidth) || !std::isfinite(c.fieldHeight)) return false;
    if (!(c.fieldWidth > 0.0f) || !(c.fieldHeight > 0.0f)) return false;
    Vec d = V(c.position) - V(c.target), u = V(c.up);
    if (!Normalise(d) || !Normalise(u)) return false;
    // Both vectors have length 1 here, so the cross product's length is the sine of the angle
    // between them; an up vector parallel or opposite to the line of sight gives 0.
    return Length(Cross(u, d)) > 1e-6;
}

// The bits themselves are stored, so a value comes back exactly, even a NaN or an infinity; Usable
// turns those away after reading.
void WriteFloat(ZVArchive& ar, float v) { ar.WriteDWord(std::bit_cast<std::uint32_t>(v)); }
float ReadFloat(ZVArchive& ar) { return std::bit_cast<float>(ar.ReadDWord()); }

}  // namespace

ZVModelViewCore::ZVModelViewCore(ZVPartDoc* document, ZVMainFrameCore* frame)
    : ZVPartViewCore(Kind::Model, document, frame) {
    if (document_) document_->AddView(this);
}

ZVModelViewCore::~ZVModelViewCore() {
    // Has to come while shown_ and document_ are still set, because Unregister decides by them
    // whether the view may be touched.
    Unregister();
    if (document_) document_->RemoveView(this);
}

// The viewport's place in the document's list, counted from 1; 0 without a document or when the
// list ends before this view is found.
int ZVModelViewCore::GetViewportNumber() const {
    if (!document_) return 0;
    for (int i = 0;; ++i) {
        const ZVPartView* view = document_->GetPartView(i);
        if (!view) return 0;
        if (view == this) return i + 1;
    }
}

// ---- display views ------------------------------------------------------------------------------

int ZVModelViewCore::SetDisplayView(unsigned number, bool fit) {
    if (number == 0) return kInvalid;
    // Nothing moves when the view is already shown. After a camera move temporary_ is set, so
    // choosing the same number again does turn the camera back.
    if (!temporary_ && shown_ && shown_->GetNumber() == number) return 0;
    if (number <= 8) {
        ZVDispView* view = ZVStandardViews::DispView(number);
        if (!view) return kInvalid;
        // The standard views 1 to 8 are never fitted, whatever the caller asked for; only saved
        // views pass fit on.
        return SetDispView(view, false);
    }
    ZVDispView* view = document_ && document_->GetDatabase() ? document_->GetDatabase()->GetDispView(number) : nullptr;
    if (!view) return kInvalid;
    return SetDispView(view, fit);
}

int ZVModelViewCore::SetDispView(ZVDispView* view, bool fit) {
    Unregister();
    // No view at all: the camera stays where it is and the segment is marked with -1.
    if (!view) {
        shown_ = nullptr;
        temporary_ = false;
        MarkViewSegment();
        return 0;
    }
    ZVMatrix m;
    if (ZVPlane* plane = view->GetPlane()) plane->ToWorld(m);
    OrientView(m, false);
    if (fit && hview_) FitForDisplayView();
    if (hview_) hview_->Update(true, true);
    // Set only now, because OrientView runs Update(true), which clears shown_ and sets temporary_.
    // Assigned earlier, the view would be lost again.
    shown_ = view;
    temporary_ = false;
    Register(view);
    MarkViewSegment();
    if (hview_) hview_->Update(false, false);
    ZVPartViewCore::Update();
    return 0;
}

void ZVModelViewCore::FitForDisplayView() { FitWorld(); }

// Runs when the shown view has changed: showing it again takes over its plane's new orientation,
// without fitting.
void ZVModelViewCore::UpdateToView() {
    if (shown_) {
        ZVDispView* view = shown_;
        SetDispView(view, false);
    }
}

void ZVModelViewCore::UpdateCallback(GAtom*, void*, void* context) {
    if (context) static_cast<ZVModelViewCore*>(context)->UpdateToView();
}

// The callback and this form the pair that Unregister must pass again to remove it; the context is
// also how UpdateCallback finds its viewport.
void ZVModelViewCore::Register(ZVDispView* view) {
    if (view) view->add_update_callback(&ZVModelViewCore::UpdateCallback, this);
}

void ZVModelViewCore::Unregister() {
    if (!shown_) return;
    // A saved view of a part that is gone went with the part, its callbacks too; the standard
    // views stay for the program's life.
    bool standard = false;
    // Only the pointers are compared, since without a document shown_ may point to a view that no
    // longer exists. shown_ itself is not cleared here; the callers do that.
    for (unsigned n = 1; n <= 8 && !standard; ++n) standard = ZVStandardViews::DispView(n) == shown_;
    if (document_ || standard) shown_->remove_update_callback(&ZVModelViewCore::UpdateCallback, this);
}

void ZVModelViewCore::MarkViewSegment() {
    const long key = GetViewKey();
    if (key == 0) return;
    ZVOpenSegment open(key);
    if (open.Key() == kZVGFailed) return;
    // The index tells three states apart: 0 for the viewport's own view, the view's number for a
    // shown one, and -1 for none.
    const long long number = temporary_ ? 0 : shown_ ? static_cast<long long>(shown_->GetNumber()) : -1;
    ZVDisplayDB::Get().SetUserIndex(ZVUserIndex::kViewDispView, ZVGUserValue::Int(number));
}

// Names the shown view without moving the camera, for callers that have already put the camera in
// place. Number 0, or a number the database does not know, leaves no view shown.
void ZVModelViewCore::BindNumber(unsigned long number) {
    Unregister();
    shown_ = nullptr;
    temporary_ = false;
    if (number >= 1 && number <= 8)
        shown_ = ZVStandardViews::DispView(static_cast<unsigned>(number));
    else if (number > 8 && document_ && document_->GetDatabase())
        shown_ = document_->GetDatabase()->GetDispView(static_cast<unsigned>(number));
    Register(shown_);
    MarkViewSegment();
}

// Gives 0 both for the viewport's own view and for no view; the two differ only in temporary_.
unsigned long ZVModelViewCore::GetViewNumber() const { return !temporary_ && shown_ ? shown_->GetNumber() : 0; }

ZVDispView* ZVModelViewCore::GetDispView() const { return temporary_ ? nullptr : shown_; }

void ZVModelViewCore::GetDisplayMatrix(ZVMatrix& m) const {
    // This matrix was taken from the camera by the last Update(true), so a camera changed without
    // that call is not seen here.
    if (temporary_) {
        m = temporaryMatrix_;
    } else if (shown_) {
        m = ZVMatrix();
        if (ZVPlane* plane = shown_->GetPlane()) plane->ToWorld(m);
        // Only the orientation counts; the origin of the view's plane is dropped.
        m.TranslateTo(0.0, 0.0, 0.0);
    } else if (hview_) {
        GetHoopsDisplayMatrix(m);
    } else {
        ZVPartViewCore::GetDisplayMatrix(m);
    }
}

// Builds the orientation from the camera: the rows are right, up and the direction from target to
// eye. With the eye at (0,0,10), the target at the origin and up (0,1,0) they become (1,0,0),
// (0,1,0) and (0,0,1). Without a camera, or when the vectors give no direction, m stays as the
// caller passed it.
void ZVModelViewCore::GetHoopsDisplayMatrix(ZVMatrix& m) const {
    const std::optional<ZVGCamera> camera = SceneCamera();
    if (!camera) return;
    // The subtraction in single precision, as the camera is kept.
    ZVGPoint up = camera->up, sight = camera->position - camera->target;
    // Clears rounding remains so that a view along an axis gives exact axes: a component of
    // 0.000003 becomes 0. The limit applies to the raw vectors, before they are scaled to length
    // 1.
    for (float* c : {&up.x, &up.y, &up.z, &sight.x, &sight.y, &sight.z})
        if (std::fabs(*c) < 1e-5f) *c = 0.0f;
    Vec u = V(up), d = V(sight);
    if (!Normalise(u) || !Normalise(d)) return;
    Vec x = Cross(u, d);
    if (!Normalise(x)) return;
    // Up is computed anew from the other two axes, so the camera's up vector need not be square to
    // the line of sight.
    Vec y = Cross(d, x);
    if (!Normalise(y)) return;
    const double rows[4][4] = {{x.x, x.y, x.z, 0}, {y.x, y.y, y.z, 0}, {d.x, d.y, d.z, 0}, {0, 0, 0, 1}};
    m = rows;
}

// This and the next three methods change their argument in place and fetch the matrix at each
// call, so their results follow the view shown at that moment.
void ZVModelViewCore::ToWorld(ZVCoord& p) {
    ZVMatrix m;
    GetDisplayMatrix(m);
    m.Multiply(p);
}
void ZVModelViewCore::FromWorld(ZVCoord& p) {
    ZVMatrix m;
    GetDisplayMatrix(m);
    m.Divide(p);
}
void ZVModelViewCore::VectorToWorld(ZVCoord& v) {
    ZVMatrix m;
    GetDisplayMatrix(m);
    m.VectorMultiply(v);
}
void ZVModelViewCore::VectorFromWorld(ZVCoord& v) {
    ZVMatrix m;
    GetDisplayMatrix(m);
    m.VectorDivide(v);
}

// ---- camera moves --------------------------------------------------------------------------------

int ZVModelViewCore::OrientView(const ZVMatrix& m, bool update) {
    // Turns the camera to the matrix while keeping its target and distance. Rows 1 and 2 are used
    // as up and eye direction, matching what GetHoopsDisplayMatrix produces. Without a camera
    // nothing happens, and the result is still 0.
    std::optional<ZVGCamera> camera = SceneCamera();
    if (!camera) return 0;
    double v[4][4];
    m.GetValues(v);
    const Vec target = V(camera->target);
    double distance = Length(V(camera->position) - target);
    // An eye lying on its target gives no distance to keep; 1 still yields a line of sight.
    if (!(distance > 0.0) || !std::isfinite(distance)) distance = 1.0;
    // With the target at the origin, a distance of 50 and row 2 (1,0,0), the eye goes to (50,0,0).
    camera->position = P(target + Vec{v[2][0], v[2][1], v[2][2]} * distance);
    camera->up = P(Vec{v[1][0], v[1][1], v[1][2]});
    PutSceneCamera(*camera);
    GridFollowsCamera();
    if (update) {
        Update(true);
        hview_->Update(true, true);
    } else {
        // SetDispView takes this branch because it may still fit the view before it redraws.
        hview_->UpdateDefaultLight();
        Update(true);
    }
    ZVPartViewCore::Update();
    return 0;
}

namespace {
// The camera orbits about its target: theta sideways (the eye moves right), phi up (the eye moves
// up), in degrees. False when the camera has no direction to turn.
bool Orbit(ZVGCamera& camera, double theta, double phi) {
    const Vec target = V(camera.target);
    Vec offset = V(camera.position) - target;
    const double distance = Length(offset);
    Vec d = offset, u = V(camera.up);
    if (!Normalise(d) || !Normalise(u)) return false;
    Vec right = Cross(u, d);
    if (!Normalise(right)) return false;
    // Squares up with the other two axes, so that the turns below keep lengths and angles.
    u = Cross(d, right);
    // Sideways: the eye turns about the up direction towards the right.
    const double t = theta * kPi / 180.0, p = phi * kPi / 180.0;
    // With d (0,0,1) and right (1,0,0), 90 degrees bring the eye direction to (1,0,0).
    Vec d1 = d * std::cos(t) + right * std::sin(t);
    // Up: the eye turns about the new right direction towards the up direction.
    Vec d2 = d1 * std::cos(p) + u * std::sin(p);
    // Up turns by the same angle as the eye, so it stays square to the line of sight, even when
    // the eye passes over the top.
    Vec u2 = u * std::cos(p) - d1 * std::sin(p);
    camera.position = P(target + d2 * distance);
    camera.up = P(u2);
    return true;
}

// The camera turns about its line of sight; a positive angle (degrees) turns the picture clockwise.
bool Roll(ZVGCamera& camera, double angle) {
    Vec d = V(camera.position) - V(camera.target), u = V(camera.up);
    if (!Normalise(d) || !Normalise(u)) return false;
    Vec right = Cross(u, d);
    if (!Normalise(right)) return false;
    u = Cross(d, right);
    // The camera turns counter-clockwise, so the picture turns clockwise.
    const double a = angle * kPi / 180.0;
    // With up (0,1,0) and right (1,0,0), 90 degrees give up (-1,0,0). Position and target do not
    // change.
    camera.up = P(u * std::cos(a) - right * std::sin(a));
    return true;
}
}  // namespace

void ZVModelViewCore::OrbitCamera(double theta, double phi) {
    // CameraMoved uses hview_ without testing it, so each of its callers tests it first.
    if (!hview_) return;
    std::optional<ZVGCamera> camera = SceneCamera();
    if (!camera || !Orbit(*camera, theta, phi)) return;
    CameraMoved(*camera);
}

void ZVModelViewCore::RollCamera(double angle) {
    if (!hview_) return;
    std::optional<ZVGCamera> camera = SceneCamera();
    if (!camera || !Roll(*camera, angle)) return;
    CameraMoved(*camera);
}

void ZVModelViewCore::TurnCamera(double horizontal, double vertical, double roll,
                                 const std::function<void()>& beforeRedraw) {
    if (!hview_) return;
    std::optional<ZVGCamera> camera = SceneCamera();
    if (!camera) return;
    // Each turn is kept in single precision before the next, as the camera holds it.
    if (!Orbit(*camera, horizontal, 0.0)) return;
    ZVGCamera turned = *camera;
    // A turn that fails is left out and the turns before it stand; only a failing first turn
    // abandons the whole move.
    if (Orbit(turned, 0.0, vertical)) *camera = turned;
    if (Roll(turned = *camera, roll)) *camera = turned;
    CameraMoved(*camera, beforeRedraw);
}

void ZVModelViewCore::CameraMoved(const ZVGCamera& camera, const std::function<void()>& beforeRedraw) {
    // Must come first: the grid and Update both read the camera back from the scene.
    PutSceneCamera(camera);
    GridFollowsCamera();
    Update(true);
    // At this point the camera, the grid and the view's state are already the new ones, but the
    // picture is not yet redrawn.
    if (beforeRedraw) beforeRedraw();
    hview_->Update(true, true);
    ZVPartViewCore::Update();
}

void ZVModelViewCore::GridFollowsCamera() {
    // With an active construction plane the grid stays on it; without one it lies in the view.
    if (!document_ || document_->GetActiveCPlane()) return;
    ZVMatrix m;
    GetHoopsDisplayMatrix(m);
    if (HBaseModel* model = document_->GetDisplayModel(); model && model->GetGridKey() != 0)
        AddToHDB(m, model->GetGridKey());
    // The snap follows even when the model has no grid segment to turn.
    document_->UpdateGridSnap(true, true);
}

void ZVModelViewCore::Update(bool changed) {
    if (!changed) return;
    ZVMatrix m;
    GetHoopsDisplayMatrix(m);
    // The first camera change ends the numbered view: its callback goes before shown_ is cleared,
    // so later changes to that view no longer turn this viewport. Further changes only renew the
    // matrix, as the segment is already marked with 0.
    if (!temporary_) {
        Unregister();
        shown_ = nullptr;
        temporary_ = true;
        temporaryMatrix_ = m;
        MarkViewSegment();
    } else {
        temporaryMatrix_ = m;
    }
}

// ---- commands ------------------------------------------------------------------------------------

void ZVModelViewCore::Rotate(unsigned id, const char* text, double theta, double phi, double roll) {
    RunViewCommand(id, [&] {
        // A roll excludes the other two turns: with roll nonzero, theta and phi are ignored.
        if (roll != 0.0)
            RollCamera(roll);
        else
            OrbitCamera(theta, phi);
        MarkViewChanged();
        ZVWinApp::MacroWrite(text);
    });
}

// The angle stands twice in each of these commands, in the recorded text and as a number; both
// must change together or a replay turns differently.
void ZVModelViewCore::OnViewRotateUp() { Rotate(kRotateUp, "ROTATEUP 10\n\n", 0, 10, 0); }
void ZVModelViewCore::OnViewRotateDown() { Rotate(kRotateDown, "ROTATEDOWN 10\n\n", 0, -10, 0); }
// A positive theta moves the eye to the right, which makes the model appear to turn left; hence
// the sign.
void ZVModelViewCore::OnViewRotateLeft() { Rotate(kRotateLeft, "ROTATELEFT 10\n\n", 10, 0, 0); }
void ZVModelViewCore::OnViewRotateRight() { Rotate(kRotateRight, "ROTATERIGHT 10\n\n", -10, 0, 0); }
void ZVModelViewCore::OnViewRotateClock() { Rotate(kRotateClock, "ROTATECW 10\n\n", 0, 0, 10); }
void ZVModelViewCore::OnViewRotateCntClock() { Rotate(kRotateCntClock, "ROTATECCW 10\n\n", 0, 0, -10); }

std::vector<std::pair<unsigned, std::string>> ZVModelViewCore::DispViewMenuItems() const {
    std::vector<std::pair<unsigned, std::string>> items;
    const std::string format = ZVWinApp::LoadString(347);
    auto add = [&](unsigned number, const char* name) {
        items.emplace_back(number, ZVLanguageCatalog::FormatText(format, {std::to_string(number), std::string(name)}));
    };
    for (unsigned n = 1; n <= 8; ++n) {
        const ZVDispView* view = ZVStandardViews::DispView(n);
        // The built-in name stands in when there is no standard view object, so the menu lists all
        // eight numbers either way.
        add(n, view ? view->GetName() : ZVMatrix::ViewName(static_cast<int>(n)));
    }
    if (document_ && document_->GetDatabase())
        for (const ZVDispView* view : document_->GetDatabase()->dispview_list().elements())
            if (view) add(static_cast<unsigned>(view->GetNumber()), view->GetName());
    return items;
}

void ZVModelViewCore::OnDispViewChosen(unsigned number) {
    RunViewCommand(kViewChange, [&] {
        if (number == 0) return;
        SaveCurrentView(false);
        // Recorded only when the view could be shown, which includes one that was shown already.
        // The closing SaveCurrentView(true) runs in either case.
        if (SetDisplayView(number, false) == 0) {
            // The longest text has 14 characters, 10 digits, 2 line ends and the terminator, 27 in
            // all.
            char text[48];
            std::snprintf(text, sizeof text, "SET DISPVIEW, %u\n\n", number);
            ZVWinApp::MacroWrite(text);
        }
        SaveCurrentView(true);
    });
}

void ZVModelViewCore::SetToCurrentView() {
    ZVPartViewCore::SetToCurrentView();
    if (current_ < 0 || current_ >= static_cast<int>(saved_.size())) return;
    // Follows the base class's restoring, since a camera change reported through Update(true)
    // after it would drop the number again.
    BindNumber(saved_[static_cast<std::size_t>(current_)].viewNumber);
    if (hview_) hview_->Update(false, false);
}

// ---- record --------------------------------------------------------------------------------------

bool ZVModelViewCore::Serialize(ZVArchive& ar) {
    // The record has a fixed size: the number and 11 floats, 4 + 11 * 4 = 48 bytes.
    // ZVModelFrameRecord::Read skips kRecordBytes for a position without a viewport, so that
    // constant must change along with the fields here.
    if (ar.IsStoring()) {
        // Without a scene camera the default one is written, so that the record keeps its size.
        const ZVGCamera camera = SceneCamera().value_or(ZVGCamera{});
        ar.WriteInt(static_cast<std::int32_t>(GetViewNumber()));
        for (float v : {camera.position.x, camera.position.y, camera.position.z, camera.target.x, camera.target.y,
                        camera.target.z, camera.up.x, camera.up.y, camera.up.z, camera.fieldWidth, camera.fieldHeight})
            WriteFloat(ar, v);
        return true;
    }
    const std::uint32_t number = ar.ReadDWord();
    float v[11];
    for (float& f : v) f = ReadFloat(ar);
    // Nothing has been changed up to here, so a record that ends early leaves the viewport as it
    // was.
    if (ar.Failed()) return false;
    ZVGCamera camera;
    camera.position = {v[0], v[1], v[2]};
    camera.target = {v[3], v[4], v[5]};
    camera.up = {v[6], v[7], v[8]};
    camera.fieldWidth = v[9];
    camera.fieldHeight = v[10];
    // The projection is not part of the record; reading always sets a parallel one.
    camera.perspective = false;
    // All of the record's bytes are already read, so the next viewport's record still starts at
    // the right place.
    if (!Usable(camera)) return false;
    const long scene = GetSceneKey();
    if (scene == 0) return true;
    PutSceneCamera(camera);
    // Makes the viewport show its own view, which is the final state for a stored number 0. Any
    // other number is bound below, after this call, and the stored camera is kept instead of being
    // turned to the view's plane.
    Update(true);
    if (hview_) hview_->Update(true, true);
    if (number != 0) {
        if (document_ && !document_->GetActiveCPlane() && document_->GetPartView(-1) == this)
            document_->UpdateToCPlane();
        BindNumber(number);
        if (hview_) hview_->Update(false, false);
    }
    ZVPartViewCore::Update();
    return true;
}
