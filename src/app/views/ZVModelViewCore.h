#pragma once
// One viewport of the model frame, without its window: a part view tied to a display view, whose
// plane gives the direction the model is seen from. It shows one of the eight standard views
// (1 Top ... 8 Axonometric), a view saved in the part (9 and up), or a view of its own that follows
// the camera as the user turns the model (number 0). It turns the camera in steps of 10 degrees
// and records each turn as a macro line, converts between the world and its view plane, and
// writes its camera and view number into the frame record of the part.
#include "app/views/ZVPartViewCore.h"
#include "app/frame/ZVInputEvent.h"
#include "core/ZVMatrix.h"

#include <functional>

#include <string>
#include <utility>
#include <vector>

class GAtom;
class ZVArchive;

class ZVModelViewCore : public ZVPartViewCore {
public:
    // Command ids of the viewport's commands.
    static constexpr unsigned kRotateUp = 43618, kRotateDown = 43615, kRotateLeft = 43616, kRotateRight = 43617,
                              kRotateClock = 43613, kRotateCntClock = 43614, kDispViewMenu = 43556,
                              kViewChange = 43603, kSplitCmd = 57653;
    // Bytes of a viewport's record: the view number and eleven float32 camera values.
    static constexpr std::size_t kRecordBytes = 4 + 11 * 4;

    ZVModelViewCore(ZVPartDoc* document, ZVMainFrameCore* frame);
    ~ZVModelViewCore() override;

    // 1 and up: this viewport's place among the part's model views (the number a macro names it
    // by); 0 when the part does not list it.
    int GetViewportNumber() const;

    // ---- display views
    // 0 (done), or 29: number 0, or no view of that number. The number already shown does
    // nothing. Standard views never refit (whatever fit says); a saved view refits when asked.
    int SetDisplayView(unsigned number, bool fit);
    // Shows the view (null: none), turning the camera into its orientation. 0.
    int SetDispView(ZVDispView* view, bool fit);
    // Re-applies the shown display view after it changed.
    void UpdateToView();
    static void UpdateCallback(GAtom* atom, void* data, void* context);
    // The number of the view shown: 0 when none or the camera-following one.
    unsigned long GetViewNumber() const override;
    // The standard or saved view shown; null for none and for the camera-following view.
    ZVDispView* GetDispView() const override;
    bool ShowsTemporaryView() const { return temporary_; }
    // The shown view's plane moved to the origin; the camera's rotation without a view.
    void GetDisplayMatrix(ZVMatrix& m) const override;
    // The rotation of the current camera: rows X (right), Y (up) and Z (towards the eye), with
    // components below 1e-5 of the up vector and the line of sight made exact zeros first. m is
    // left alone without a camera.
    void GetHoopsDisplayMatrix(ZVMatrix& m) const;
    void ToWorld(ZVCoord& p) override;
    void FromWorld(ZVCoord& p) override;
    void VectorToWorld(ZVCoord& v) override;
    void VectorFromWorld(ZVCoord& v) override;

    // ---- camera moves (degrees)
    // Turns the camera into the orientation of m: the eye goes to the target plus the same
    // distance along m's third row, the up vector becomes its second row. 0.
    int OrientView(const ZVMatrix& m, bool update);
    // theta sideways (the eye moves right), phi up (the eye moves up), about the target.
    void OrbitCamera(double theta, double phi);
    // About the line of sight; a positive angle turns the picture clockwise.
    void RollCamera(double angle);
    // A trackball step: orbits sideways by `horizontal`, then up by `vertical`, then rolls, with one
    // redraw for the three (as OrbitCamera has). `beforeRedraw` runs once the camera and the grid
    // moved, so that what it changes is in the same picture.
    void TurnCamera(double horizontal, double vertical, double roll,
                    const std::function<void()>& beforeRedraw = {});
    using ZVPartViewCore::Update;
    // After the camera changed (true): the viewport's view follows it; a standard or saved view
    // is replaced by the camera-following one, which is never numbered.
    void Update(bool changed);

    // ---- commands
    void OnViewRotateUp();
    void OnViewRotateDown();
    void OnViewRotateLeft();
    void OnViewRotateRight();
    void OnViewRotateClock();
    void OnViewRotateCntClock();
    // The items of the display-view menu, (number, text) in menu order: the standard views, then
    // the part's saved views in database order.
    std::vector<std::pair<unsigned, std::string>> DispViewMenuItems() const;
    // The menu's choice (0: none chosen): shows the view, records it and saves the view history.
    void OnDispViewChosen(unsigned number);
    void SetToCurrentView() override;

    // ---- the display-view change (43603; ZVModelViewChange.cpp): a plane by the plane input, or
    // the menu's own ways: 6 turn by typed angles, 7 the construction plane, 8 the list, 9 save
    // the turned view, a typed number. Each operation answers the event that ended it (0 done).
    void OnViewChange();
    Events DispViewNewPlane();
    Events DispViewList();
    Events DispViewCPlane();
    Events DispViewKeyIn();
    Events DispViewNumber(int number);
    Events DispViewSave();
    // Shows the display-view list for the part (the dialog layer registers it; null: none) and
    // answers its result: 1 OK with the chosen entry's number in `number`, 2 Cancel, 1140 a new
    // plane asked for; any other result shows the list again.
    using ViewListRunner = std::function<int(ZVPartDoc& doc, unsigned long& number)>;
    static void SetViewListRunner(ViewListRunner runner);
    static bool HasViewListRunner();

    // ---- the viewport's record in the frame record
    // Storing: view number, camera. Loading: a usable camera becomes the view's (orthographic)
    // and the stored view is bound; an unusable one (not finite, no up vector, the eye on the
    // target, up along the line of sight, no field) is refused and the view keeps its own.
    // False when the camera was refused or the record ended early.
    bool Serialize(ZVArchive& ar);

protected:
    // Fits the model into the viewport for a saved view shown with fit.
    virtual void FitForDisplayView();

private:
    void Rotate(unsigned id, const char* text, double theta, double phi, double roll);
    Events RunViewChange(bool locked);
    void TakePlane(const ZVMatrix& plane);  // the camera-following view looks along the plane
    void GridFollowsCamera();
    // Stores the camera, the grid follows, one redraw (after `beforeRedraw`).
    void CameraMoved(const ZVGCamera& camera, const std::function<void()>& beforeRedraw = {});
    void BindNumber(unsigned long number);
    void Register(ZVDispView* view);
    void Unregister();
    void MarkViewSegment();

    ZVDispView* shown_ = nullptr;  // standard or saved view shown; null for none or temporary
    bool temporary_ = false;       // the camera-following view is shown
    ZVMatrix temporaryMatrix_;     // its orientation
};
