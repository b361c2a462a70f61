#pragma once
// The view object of one graphics window: it owns the window's driver segment and its scene (the
// camera, the lights, the construction segment and an include of the part's model segment), puts
// the corner axis triads and the default light in, applies the render modes and fits the camera to
// the model. It copies its settings to other outputs (printing, pictures). The window that shows
// it (and its back end) draws the driver segment; this object only builds and edits segments.
//
// Implemented in HBaseView.cpp (segments, axes, lights, render modes, copying) and
// HBaseViewFit.cpp (fitting and exact extents).
#include "platform/graphics/ZVGPoint.h"

#include <cstdint>
#include <string>
#include <vector>

class HBaseModel;
class ZVGPictureScene;

// The host window a view draws into, as the window system names it (0: none yet).
using ZVWindowId = std::uintptr_t;

class HBaseView {
public:
    enum AxisMode { AxisOff = 0, AxisCorner = 1 };

    // Opens a new driver window (ZVWinApp::OpenDriverSegment) and builds the scene in it; the
    // model may be null (a window that shows only what its owner puts into the scene). Without a
    // started graphics system the view has no segments: every key reads 0 and the calls below do
    // nothing.
    HBaseView(HBaseModel* model, ZVWindowId window);
    virtual ~HBaseView();  // deletes the driver segment with everything in it
    // Copies share the segments: only one of them may be destroyed while the window exists.
    HBaseView(const HBaseView&) = default;
    HBaseView& operator=(const HBaseView&) = default;

    // Sets up the window's options, the scene, the construction segment and the default light;
    // with axes, puts in both corner triads. Ends in render mode 1 (wireframe).
    virtual void Init(bool axes, bool flag);
    // Turns the triads with the camera (with axes shown) and moves the default light with it.
    virtual void Update(bool light, bool axes);

    HBaseModel* GetModel() const { return m_pModel; }
    int GetRenderMode() const { return m_nRenderMode; }
    bool GetSilhouette() const { return m_bSilhouette; }
    bool GetHLRFastMode() const { return m_bHLRFastMode; }
    int GetThreadRenderMode() const { return m_nThreadRenderMode; }
    bool IsOpenGL() const { return m_bOpenGL; }
    ZVWindowId GetWindow() const { return m_window; }
    long GetViewKey() const { return m_lViewKey; }
    void SetViewKey(long key) { m_lViewKey = key; }
    long GetSceneKey() const { return m_lSceneKey; }
    void SetSceneKey(long key) { m_lSceneKey = key; }
    long GetModelKey() const { return m_lModelKey; }
    void SetModelKey(long key) { m_lModelKey = key; }
    long GetActiveKey() const { return m_lActiveKey; }
    void SetActiveKey(long key) { m_lActiveKey = key; }
    long GetLightsKey() const { return m_lLightsKey; }
    void SetLightsKey(long key) { m_lLightsKey = key; }
    long GetConstructionKey() const { return m_lConstructionKey; }
    void SetConstructionKey(long key) { m_lConstructionKey = key; }
    long GetDefaultLightKey() const { return m_lDefaultLight; }
    void SetDefaultLightKey(long key) { m_lDefaultLight = key; }
    long GetAxisLightKey() const { return m_lAxisLight; }
    long GetCPLAxisLightKey() const { return m_lCPLAxisLight; }
    int GetAxisMode() const { return m_nAxisMode; }
    int GetCPLAxisMode() const { return m_nCPLAxisMode; }

    // ---- axis triads
    // Builds "axis" (world) or "cplaxis" in the view segment: a window of its own, a camera and a
    // light of its own, and an include of the corner triad.
    void InsertAxes(bool world);
    void SetAxisMode(AxisMode mode);
    void SetCPLAxisMode(AxisMode mode);
    // Turns both triads' cameras to look along the scene camera, with its up vector.
    void RotateAxis();
    // Places the triad windows for a window of width x height pixels: 100 x 100 pixels each, the
    // world triad at the lower left, the construction-plane triad at the upper right. Nothing when
    // the world triad is not shown at the corner or the window has no pixels.
    void AdjustAxisWindow(int width, int height);

    // ---- render modes (0-9)
    void SetRenderMode(int mode);
    // Composes and applies the options of a mode on a view segment and its scene. keep: only the
    // options that must change are touched, the rest of what the segments carry stays.
    static void SetRenderMode(int mode, bool silhouette, bool openGL, long viewKey, long sceneKey, bool keep);
    void SetSilhouette(bool on);
    // Hidden-line modes 2 and 3 drawn as the fast hidden-line mode 8. True when the current mode
    // was re-applied.
    bool SetHLRFastMode(bool on);
    void SetThreadRenderMode(int mode);
    // The three texts of a mode, as SetRenderMode applies them (for the table of modes).
    struct RenderOptions {
        std::string rendering;                // view: rendering options, "" none
        std::string heuristics;               // view: heuristics, "" none
        std::vector<std::string> visibility;  // scene: set one after the other
    };
    static RenderOptions ComposeRenderMode(int mode, bool silhouette, bool openGL, bool keep);

    // ---- lights
    void UpdateDefaultLight();
    // Points a distant light of the scene from the camera's upper left.
    void MoveDistantLight(long light);
    // Asks every window showing the segment tree to draw it again at its next paint (what the
    // window layer handed to SetDisplayUpdater; nothing without one). Changes made without a
    // view's own update (a highlight taken off, an entity made) show at once this way.
    static void UpdateDisplay();
    static void SetDisplayUpdater(void (*updater)());

    // ---- fitting (HBaseViewFit.cpp)
    // Places the scene camera to see the world box of `keys` (or of `segment` when keys is null or
    // empty): same direction, up vector and projection, 2.5 diagonals away, the field 1.05
    // diagonals. size and centre receive the box's size and centre when not null. False when
    // there is nothing to fit or the camera cannot be placed.
    static bool FitSegment(long scene, long segment, HPoint* size, HPoint* centre,
                           const std::vector<long>* keys);
    // The extents of what a picture of `model` (or of `skip`-free keys when model is 0) through
    // the scene camera's direction shows: size across, up and in depth, and the centre in world
    // coordinates. Visibility and the drawing callbacks decide as in a picture. False when nothing
    // would be drawn; the scene's camera is not changed.
    static bool GetModelExact(HPoint& size, HPoint& centre, long model, long scene,
                              const std::vector<long>* skip);
    bool GetModelExact(HPoint& size, HPoint& centre, const std::vector<long>* skip = nullptr) const;
    // Fits the scene camera to the given size and centre (computed exactly when size is null):
    // direction and up kept, target the centre, field 1.1 times the size. False when nothing fits.
    static bool FitWorld(long scene, long model, HPoint* size, HPoint* centre, bool flag);
    // Fits the camera of `scene` to what a picture of it drew (collected from `scene` whole, as a
    // picture collects it), as FitWorld(scene, model, ...) fits it to a walk of `model`: the answer
    // is the same where the picture shows only `model`, unmoved, and no callback chose by the
    // picture's camera. False, with the camera unchanged, where that is not so or nothing was
    // drawn: FitWorld then decides.
    static bool FitScene(const ZVGPictureScene& picture, long scene, long model);
    // Fits this view's camera to its model's exact extents and moves the default light along.
    bool FitWorld(const std::vector<long>* skip = nullptr);
    // The shared segment the fitting draws through (made by the first view), 0 before.
    static long GetImageKey() { return m_sImageKey; }

    // ---- copies to other outputs
    void CopySettings(bool renderMode, bool camera, bool lights, long viewKey, long sceneKey, long lightKey,
                      bool openGL) const;

    // The hidden-line face displacement, read once from "Solids"\"HLRFaceDisplace".
    static double HLRFaceDisplacement();
    // Forgets what was read once and the fit segment (tests, a restart of the graphics system).
    static void ResetStatics();

private:
    void ApplyAxisVisibility(const char* name, int mode);
    static long EnsureImageDriver();

    bool m_bAxes = false;
    bool m_bOpenGL = false;
    bool m_bInitFlag = false;
    ZVWindowId m_window = 0;
    HBaseModel* m_pModel = nullptr;
    long m_lViewKey = 0;
    long m_lSceneKey = 0;
    long m_lModelKey = 0;
    long m_lConstructionKey = 0;
    long m_lActiveKey = 0;
    long m_lLightsKey = 0;
    long m_lDefaultLight = 0;
    long m_lAxisLight = 0;
    long m_lCPLAxisLight = 0;
    int m_nAxisMode = AxisCorner;
    int m_nCPLAxisMode = AxisCorner;
    int m_nRenderMode = 0;
    int m_nThreadRenderMode = 0;
    bool m_bSilhouette = false;
    bool m_bHLRFastMode = false;

    static long m_sImageKey;
};
