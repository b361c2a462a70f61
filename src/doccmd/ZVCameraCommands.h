#pragma once
// How a part is looked at: the camera light and the light markers (quick toggles that record
// their SET lines), the light intensity (typed), the zoom window (two corners, recorded with the
// viewport's number) and the dynamic rotation, which turns a model viewport with the mouse like a
// trackball, spins on after the release when asked to, and moves the centre of rotation to a
// picked position. None of them changes the part's geometry; the rotation records nothing.
#include <optional>

class ZVPartController;

class ZVCameraCommands {
public:
    static constexpr unsigned kCameraLight = 42546, kLightMarkers = 42547, kIntensity = 42548,
                              kRotate = 43612, kZoomWindow = 43629;
    // Settings by id: camera light on, light markers shown, light intensity.
    static constexpr int kCameraLightSetting = 166, kMarkersSetting = 167, kIntensitySetting = 168;
    // Texts: the intensity prompt, the rotation's prompt and menu (centre | continuous), the
    // centre prompt, the zoom window's corner prompt.
    static constexpr unsigned kIntensityPrompt = 10992, kRotatePrompt = 10247, kRotateMenu = 15021,
                              kCentrePrompt = 10032, kCornerPrompt = 10248;

    // ---- the trackball (single precision, as the graphics keep the camera)
    struct Point {
        float x = 0, y = 0, z = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    // Degrees: the sideways orbit, the upward orbit, the roll.
    struct Angles {
        float horizontal = 0, vertical = 0, roll = 0;
    };
    // A cursor position in the window's own coordinates (-1 to 1 across) on the unit sphere in
    // front of the window; outside the circle, on its rim (z 0).
    static Point TrackballPoint(float x, float y);
    // The turn from the trackball point `from` to `to` for a cursor that moved by (dx, dy): the
    // axis from -> to, each axis component weighted by the speed of the move. None when the two
    // points give no axis (no turn for this move).
    static std::optional<Angles> TrackballAngles(const Point& from, const Point& to, float dx, float dy);

    static void Install();
    static void Uninstall();

    static void OnToggle(ZVPartController& controller, unsigned id);
    static void OnIntensity(ZVPartController& controller, unsigned id);
    static void OnZoomWindow(ZVPartController& controller, unsigned id);
    static void OnRotate(ZVPartController& controller, unsigned id);

    // The centre prompt's position method, kept from run to run.
    static int s_centreMethod;
};
