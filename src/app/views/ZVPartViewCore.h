#pragma once
// The part view without its window: everything a viewport does with the mouse, the keyboard and
// the camera that does not need a screen. It works over its view object (HBaseView) and a pixel
// size; the Qt part view (src/ui/ZVPartViewWidget) forwards its events here and implements
// ZVPartViewWindow for what needs the real window (repainting, the leave notification, the cursor
// shape). Headless, with no window, it is what the command framework's tests and scripted runs
// drive: the same records, events, zoom, pan, history and render modes, over a fixed camera.
//
// The model viewport and the layout view derive from it (ZVModelViewCore, ZVLayoutViewCore).
#include "entities/document/ZVCmdUI.h"
#include "entities/document/ZVPartDocPtr.h"
#include "entities/drawing/ZVPartView.h"
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGPoint.h"
#include "platform/objstore/ptr_set_base.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HBaseView;
class QMimeData;
class ZVCntrItem;
class ZVCoord;
class ZVDispView;
class ZVEntity;
class ZVLevel;
class ZVLocation;
class ZVMainFrameCore;
class ZVOleEntity;
class ZVPartDoc;
struct ZVEntityAttrib;

// A point in the window's client pixels (x right, y down), as mouse messages carry it.
struct ZVClientPoint {
    int x = -1;
    int y = -1;
    friend bool operator==(const ZVClientPoint&, const ZVClientPoint&) = default;
};

// What the view asks of the window it is shown in. Null while the view has no window.
class ZVPartViewWindow {
public:
    virtual ~ZVPartViewWindow() = default;
    // Marks the window for one repaint on the next turn of the event loop (several requests in
    // one turn draw once).
    virtual void RequestRepaint() = 0;
    // Asks for one leave notification when the mouse leaves the window.
    virtual void TrackLeave() = 0;
    // True when the view's frame is the main frame's active frame.
    virtual bool IsInActiveFrame() const = 0;
    // Sends every mouse input to this window until released (a drag that leaves the window goes on
    // turning the view). A window that cannot capture ignores it.
    virtual void CaptureMouse(bool on) { (void)on; }
};

class ZVPartViewCore : public ZVPartView {
public:
    // The mouse-flag bits of a mouse message (MK_*).
    static constexpr unsigned kMkLButton = 0x1, kMkShift = 0x4, kMkControl = 0x8;
    // Scroll-bar codes of the line scrolls (SB_LINEUP/SB_LINELEFT, SB_LINEDOWN/SB_LINERIGHT).
    static constexpr unsigned kScrollLineBack = 0, kScrollLineForward = 1;
    // The cursor the window shows over the view (the window maps it to its own cursor).
    enum class CursorShape {
        Arrow,      // the standard arrow: the view's frame is not the active one
        Hidden,     // no cursor: the marker in the view's "cursor" segment stands for it
        Custom,     // the document's crosshair (ZVPartDoc::UpdateCursor)
        Cursor494,  // the catalog's cursor 494
    };

    // One saved view of the view history (the camera of the scene segment, and the view number
    // it was saved with).
    struct Camera {
        ZVGPoint position, target, up;
        float width = 0, height = 0;
        std::string projection;
        unsigned long viewNumber = 1;
    };

    ZVPartViewCore(Kind kind, ZVPartDoc* document, ZVMainFrameCore* frame);
    ~ZVPartViewCore() override;
    ZVPartViewCore(const ZVPartViewCore&) = delete;
    ZVPartViewCore& operator=(const ZVPartViewCore&) = delete;

    ZVPartDoc* GetDocument() const { return document_; }
    ZVMainFrameCore* GetMainFrame() const { return frame_; }
    // The view object (owned by the window when there is one, else by whoever made the view).
    void SetHView(HBaseView* view) { hview_ = view; }
    HBaseView* GetHView() const { return hview_; }
    long GetViewKey() const;
    long GetSceneKey() const;
    long GetConstructionKey() const override;
    void SetWindow(ZVPartViewWindow* window) { window_ = window; }
    ZVPartViewWindow* GetWindow() const { return window_; }
    // The client size in pixels; 0 x 0 while there is no window (scale 1.0, nothing scrolled).
    void SetPixelSize(int width, int height);
    int PixelWidth() const { return width_; }
    int PixelHeight() const { return height_; }
    // Redraws the view object once (through the window's coalesced repaint when there is one).
    void Update();

    // --- Set-up and geometric queries ---------------------------------------------------------
    void InitSegment();
    void NoteState();
    void FlushWindowspace() override;
    void GetWindowCorners(ZVCoord& lo, ZVCoord& hi) const;
    double GetScale() const override;
    bool Convert(Space from, Space to, ZVCoord& point) const override;
    void UpdateView() override { Update(); }
    // The mouse captured for the view's window (nothing without a window).
    void CaptureMouse(bool on) {
        if (window_) window_->CaptureMouse(on);
    }
    void ShowCameraLight(bool on) override;
    void SetLightScaling(double scaling) override;
    bool GetModelExact(HPoint& size, HPoint& centre, weak_ptr_set<ZVEntity>& entities);
    void FitWorld();
    void ExtendToBorder(ZVCoord& a, ZVCoord& b, int type) const;

    // --- Input (the window's messages) ----------------------------------------------------------
    void OnMouseMove(unsigned flags, ZVClientPoint point);
    void OnMouseLeave();
    void OnLButtonDown(unsigned flags, ZVClientPoint point);
    void OnLButtonUp(unsigned flags, ZVClientPoint point);
    bool OnMouseWheel(unsigned flags, int delta, ZVClientPoint point);
    void OnKeyDown(unsigned key);
    void OnKeyUp(unsigned key);
    void OnHScroll(unsigned code);
    void OnVScroll(unsigned code);
    ZVClientPoint UpdateCoord(int event, unsigned flags, ZVClientPoint point);
    HPoint ClientToWindow(ZVClientPoint point) const;
    HPoint WorldToWindow(const ZVCoord& point) const;
    ZVClientPoint GetLastCursor() const { return posted_; }
    bool IsSnapped() const { return gridSnap_; }
    // The cursor to show over the client area (the window asks on every cursor message).
    CursorShape GetCursorShape() const;
    // The marker that stands for the cursor in the "cursor" segment, 0 when none.
    long GetCursorMarker() const { return cursorMarker_; }
    long GetCursorSegment() const { return cursorKey_; }
    // The custom cursor's width in pixels ("CursorSize" over "ScreenSize"), and whether it is wider
    // than the system cursor.
    static int CustomCursorPixels();
    static bool CustomCursorIsLarge();

    // --- Zoom, pan and scale ---------------------------------------------------------------------
    // A factor above 1 enlarges the picture.
    void ZoomPercent(double factor);
    void SetScale(double scale) override;
    // Centres the window on `centre` (world), then sets the scale.
    void SetScale(double scale, const ZVCoord& centre);
    void ScrollUp();
    void ScrollDown();
    void ScrollLeft();
    void ScrollRight();
    void DoScroll(double dx, double dy);
    void Autoscale();
    // Corners in viewpoint coordinates: re-centres, and takes their size as the field unless the
    // box is thinner than 1e-5 either way.
    void ScaleWindow(ZVCoord c1, ZVCoord c2);
    // Corners in world coordinates; records its WINDOW line while recording.
    void ZoomWindow(const ZVCoord& a, const ZVCoord& b);
    void ZoomWindow(const HPoint& a, const HPoint& b);
    void OnViewZoomIn();
    void OnViewZoomOut();
    void OnViewZoomDouble();
    void OnViewZoomHalf();
    void OnViewAutoscale();
    void OnViewPanUp();
    void OnViewPanDown();
    void OnViewPanLeft();
    void OnViewPanRight();
    // The view's own commands: pan arrows, zoom in and out, back and forward, the embedded objects'
    // commands. False for another id: zoom double and half, autoscale, the display scale, the pan
    // to points and the render and thread modes go to the part, which chooses the viewports
    // (ZVPartController::ApplyToPartViews) and calls the operations below.
    bool OnViewCommand(unsigned id);
    // The menu and pane states the view answers (zoom, pan and fit, render and thread modes, back
    // and forward, the scale and display-view panes). False for another id. `text`: a pane's new text, when it
    // changes.
    bool OnUpdateCommand(ZVCmdUI& ui, std::string* text = nullptr);
    void OnUpdateScale(ZVCmdUI& ui, std::string* text);
    void OnUpdateDispView(ZVCmdUI& ui, std::string* text);
    // Forgets what the panes last showed (a new run of the panes, tests).
    static void ResetPanes();

    // --- Prompting view commands (ZVPartViewPrompts.cpp) ------------------------------------------
    // Scale asks for a scale, then a centre (accepted without one, the window's centre stays);
    // pan re-centres on picked points until the user backs up, escapes or accepts. Both run in
    // the command frame, inside a command that waits (which then goes on), and record their SCALE
    // statements.
    static constexpr unsigned kZoomScale = 43628, kPan = 43607;
    void OnViewZoomScale();
    void OnViewPan();

    // --- Render and screw-thread modes -----------------------------------------------------------
    void SetRenderMode(int mode) override;
    void SetSilhouette(bool on) override;
    void SetThreadRenderMode(int mode) override;
    int GetRenderMode() const override;
    bool GetSilhouette() const;
    int GetThreadRenderMode() const;
    // The render command of the id (wireframe 43583 ... shadows 43796, silhouette 43581, threads
    // 43785-43789); false for another id.
    bool OnRenderCommand(unsigned id);
    void OnUpdateRender(ZVCmdUI& ui) const;
    static bool IsRenderCommand(unsigned id);
    // Facets the solids about to be rendered; true when any face was faceted.
    bool OptionalSelectAndFacetSolids(bool noteState);

    // --- Camera and view history -----------------------------------------------------------------
    void SetCamera(const HPoint* target, const HPoint* position, const HPoint* field, const HPoint* up);
    void GetCamera(HPoint* target, HPoint* position, HPoint* field, HPoint* up) const;
    void MarkViewChanged() { viewSaved_ = false; }
    void SaveCurrentView(bool always);
    void SetToCurrentView() override;
    void OnViewBack();
    void OnViewForward();
    void OnUpdateViewBack(ZVCmdUI& ui) const { ui.Enable(CanGoBack()); }
    void OnUpdateViewForward(ZVCmdUI& ui) const { ui.Enable(CanGoForward()); }
    bool CanGoBack() const { return current_ > 0; }
    bool CanGoForward() const { return current_ < static_cast<int>(saved_.size()) - 1; }
    const std::vector<Camera>& SavedViews() const { return saved_; }
    int CurrentViewIndex() const { return current_; }

    // --- Embedded objects (ZVPartViewOle.cpp) ------------------------------------------------------
    // Insert object, paste object, paste special, cancel editing and open the object.
    static constexpr unsigned kInsertObject = 57856, kPasteObject = 43655, kPasteSpecial = 57639,
                              kCancelEditCntr = 57359, kOpenObject = 57872;
    static bool IsOleCommand(unsigned id);
    bool OnOleCommand(unsigned id);
    // Paste object and paste special are enabled when the clipboard holds what makes an object.
    bool OnUpdateOleCommand(ZVCmdUI& ui);
    // The selected item: a new selection unloads the one before; null deselects. An item that left
    // its part is no longer selected.
    void SetSelected(ZVCntrItem* item);
    bool IsSelected(const ZVCntrItem* item) const { return item && item == GetSelected(); }
    ZVCntrItem* GetSelected() const;
    // Two corners place the item (ZVOlePlacement): 0 placed (the part's map owns it), 29 when its
    // entity could not be made, else the event that ended the placement.
    int PlaceOleEntity(std::unique_ptr<ZVCntrItem>& item);
    // For extension modules: an object made from the clipboard's data (linked to its file when
    // `link`) and placed with the values given, on `level` or else the active level. Null when
    // the clipboard offers nothing or the object or its entity cannot be made.
    ZVOleEntity* OleEntityCreate(bool link, double width, double height, ZVLocation* first, ZVLocation* second,
                                 unsigned char horz, unsigned char vert, const ZVEntityAttrib& attrib,
                                 const ZVMatrix& m, ZVLevel* level, ZVDispView* view);
    // Makes, places and selects the objects of `data` (the clipboard's when null): the last one
    // placed, or null when none was (a message said why, unless the user ended the placement).
    ZVCntrItem* DoPasteItem(bool link, const QMimeData* data);
    // Data dropped on the view: a move of this view's own drag makes nothing; otherwise the data is
    // pasted as DoPasteItem does, as one command. True when an object was placed.
    bool OnDrop(const QMimeData& data, bool link, bool moveFromThisView);
    void OnInsertObject();
    void OnEditPasteObject();
    void OnEditPasteSpecial();
    void OnUpdateEditPasteSpecial(ZVCmdUI& ui);
    void OnCancelEditCntr();
    void OnOpenObject();
    // No item is ever active in place, so the focus never goes on to an in-place window.
    void OnSetFocus() {}

    // --- Preview picture (ZVPartViewThumbnail.cpp) ------------------------------------------------
    // The view's camera drawn off-screen into 128 x 128 pixels, stored as the design file's preview.
    bool SaveThumbnail() override;
    std::vector<uint8_t> TakeThumbnail() override;

protected:
    // The scene's camera, null without one.
    std::optional<ZVGCamera> SceneCamera() const;
    // Sets the scene's camera; refused (false) when it is not finite or not usable.
    bool PutSceneCamera(const ZVGCamera& camera);
    // Moves position and target together by (dx, dy) in viewpoint coordinates.
    void MoveCamera(double dx, double dy);
    // Runs `work` in the frame of a view command (recorded description, status text, history entry).
    void RunViewCommand(unsigned id, const std::function<void()>& work);
    void RunPromptingCommand(unsigned id, const std::function<void()>& work);
    void DeleteCursorMarker();
    // Grid snapping of one cursor update: the snapped pixel point and its world point, or nothing.
    bool SnapBySelection(const HPoint& pixel, HPoint& snapped, ZVCoord& world);
    bool SnapByProjection(const HPoint& pixel, HPoint& snapped, ZVCoord& world) const;
    bool ReadSnapIncrements(double& sx, double& sy, double& ox, double& oy) const;

    ZVPartDocHandle document_;  // null once the part is gone while the view stays
    ZVMainFrameCore* frame_;
    HBaseView* hview_ = nullptr;
    ZVPartViewWindow* window_ = nullptr;
    int width_ = 0, height_ = 0;
    // The segment the last fit measured through, with its includes of the displayed levels: kept
    // while they stay the same, so that the graphics layer's answer for it stays good.
    long fitExtents_ = 0;
    std::vector<long> fitLevels_, fitIncludes_;

    ZVClientPoint tracking_;
    ZVClientPoint posted_;
    bool buttonDown_ = false;
    long cursorKey_ = 0;
    long cursorMarker_ = 0;
    bool gridSnap_ = false;

    std::vector<Camera> saved_;
    int current_ = -1;
    bool viewSaved_ = false;

    ZVCntrItem* selected_ = nullptr;  // compared only: GetSelected checks it is still in the part
};
