#pragma once
// The graphics view window: a widget that shows the driver window of its view object (HBaseView).
// A "/driver/opengl/..." segment is drawn through the OpenGL back end in a QOpenGLWidget; a
// "/driver/msw/..." segment (graphics type 2, and machines without OpenGL) shows the software back
// end's picture in a plain widget. The view keeps the two corner axis windows ("axis" at the lower
// left, "cplaxis" at the upper right, 100 x 100 pixels each) in place as it is resized, builds a
// copy of its scene in another driver (printing, the clipboard, metafiles) and holds the camera and
// sizes such a copy is made with. Painting and resizing run inside a guard that logs what they
// throw and keeps the window alive; the next paint draws everything.
//
// Implemented in CHoopsView.cpp (the surfaces, painting, sizes) and CHoopsViewCopy.cpp (the scene
// copy, the clipboard and metafile copy).
#include "entities/document/ZVPartDocPtr.h"
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGKey.h"
#include "platform/objstore/ptr_set_base.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class HBaseView;
class QPainter;
class ZVPrintConfig;
class ZVEntity;
class ZVPartDoc;
struct ZVGRgb;

class CHoopsView : public QWidget {
public:
    explicit CHoopsView(QWidget* parent = nullptr);
    ~CHoopsView() override;

    // The view object whose driver segment the window shows; the window owns it from here on (a
    // view object replaced goes with its segments). Null shows nothing. The kind of surface follows
    // the driver segment's path.
    void SetHView(std::unique_ptr<HBaseView> view);
    HBaseView* GetHView() const { return hview_.get(); }
    // The part the window shows (kept, not owned): its palette colours scene copies, its mode
    // (model or layout) chooses what they include. Null: the view object's model is copied.
    void SetDocument(ZVPartDoc* document) { document_ = document; }
    ZVPartDoc* GetDocument() const { return document_; }
    // The view object's driver (view) segment, scene and construction segment; 0 without one.
    long GetViewKey() const;
    long GetSceneKey() const;
    long GetConstructionKey() const;
    // True when the window draws through OpenGL ("/driver/opengl/...").
    bool IsOpenGL() const { return openGL_; }

    // Places the corner axis windows for the present size (HBaseView::AdjustAxisWindow): with
    // fx = 200 / width and fy = 200 / height, "axis" gets (-1, fx - 1, -1, fy - 1) and "cplaxis"
    // (1 - fx, 1, 1 - fy, 1). Only with the world axes shown in the corner (axis mode 1) and a
    // window large enough to hold them (100 pixels each way).
    void AdjustAxisWindow();
    // Whether the window is too small for its axis windows: nothing is drawn then.
    bool TooSmallForAxes() const;

    // --- Copies of the scene ----------------------------------------------------------------
    // Builds a copy of the view's scene in another driver segment: the driver's options and the
    // part's colours, the part's active model (or layout), or with entities just those, each in
    // its attribute subsegment; a light, the view object's render settings, the print camera and
    // the display view in user index 0.
    void IncludeScene(long driverKey, long sceneKey, long debugBits, weak_ptr_set<ZVEntity>* entities);
    // Copies the middle of the view (halfWidth and halfHeight in window units, 1 the whole view) as
    // it is drawn, through the print camera (the view's camera while none is set): without a path
    // onto the clipboard as SVG and PNG; with one into a placeable Windows metafile when its
    // extension is ".wmf" in any case, else an enhanced metafile. turn 1 shows the view from
    // behind over the top, 2 about the up direction; without keepColours everything is black.
    // False when nothing was copied (no view object, no size, nothing to draw).
    bool CopyClipBoard(float halfWidth, float halfHeight, int turn, bool keepColours,
                       weak_ptr_set<ZVEntity>* entities, const char* path);
    // The part's colour map as the segment tree takes it: the palette and the named colours.
    static std::vector<ZVGRgb> PartColorMap(const ZVPartDoc& document);
    // Small segment operations by key: the visibility of a segment.
    static void SetVisibilityByKey(long key, const char* options);

    // --- Printing (the print callbacks and printing itself come with the printing work) ---------
    // Stores each part of the print camera that is given; the field's x and y are its width and
    // height.
    void SetPrintCamera(const ZVGPoint* target, const ZVGPoint* position, const ZVGPoint* field, const ZVGPoint* up);
    // The print camera as a camera of the segment tree (orthographic).
    ZVGCamera PrintCamera() const;
    ZVGPoint PrintTarget() const { return printTarget_; }
    ZVGPoint PrintPosition() const { return printPosition_; }
    ZVGPoint PrintField() const { return printField_; }
    ZVGPoint PrintUp() const { return printUp_; }
    void SetPrintSize(float widthCm, float heightCm);
    float PrintWidth() const { return printWidth_; }
    float PrintHeight() const { return printHeight_; }
    void SetImageKeys(long nullDriverImage, long imageDriver);
    long NullDriverImageKey() const { return imageKeys_[0]; }
    long ImageDriverKey() const { return imageKeys_[1]; }
    void SetVectorsOnly(bool on) { vectorsOnly_ = on; }
    bool VectorsOnly() const { return vectorsOnly_; }
    // The entities to copy or print; empty: the whole active model or layout.
    weak_ptr_set<ZVEntity>& Entities() { return entities_; }
    // Prints one page: a copy of the scene through the print camera (the view's camera while none
    // is set) onto the painter, whose window is `page`, with the print configuration's mapping and
    // the stamp lines when given (CHoopsViewPrint.cpp). False when nothing could be drawn.
    bool PrintPage(QPainter& painter, int pageWidth, int pageHeight, double dpi, const ZVPrintConfig& config,
                   const std::array<std::string, 6>* stamp);
    // The camera the view shows now.
    ZVGCamera ShownCamera() const { return ViewCamera(); }

    // The window's picture as it was last painted (grabbed from the framebuffer for OpenGL).
    QImage GrabPicture();
    // Paints that drew a picture, and handler failures caught, since the window was made.
    int PaintsDrawn() const { return paintsDrawn_; }
    int FailuresCaught() const { return failures_; }
    // Called after each paint that drew a picture (the first paint starts a screenshot).
    void SetPaintedHandler(std::function<void()> handler) { painted_ = std::move(handler); }
    // Whether the picture is out of date: something below the view segment was drawn differently,
    // or the camera moved, since the last paint. Each time the event loop is about to wait, a shown
    // window whose picture is out of date asks for a paint, so that what a command step made,
    // changed or let go of shows in the next frame, whether or not the step asked for a redraw.
    bool PictureOutOfDate() const;

    // Runs a paint or size handler: what it throws is logged and swallowed, so that the window
    // stays alive; false when it threw.
    static bool Guarded(const char* handler, const std::function<void()>& body);

    // Draws the view segment into the current surface; called by the surfaces.
    void PaintSurface(QWidget& surface, bool openGL);
    void SurfaceFailed() { ++failures_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class GLSurface;
    class PictureSurface;
    ZVGCamera ViewCamera() const;
    long ActiveModeKey() const;

    std::unique_ptr<HBaseView> hview_;
    ZVPartDocHandle document_;  // null once the part is gone while the view stays
    bool openGL_ = false;
    QWidget* surface_ = nullptr;
    ZVGPoint printTarget_{0, 0, 0}, printPosition_{0, 0, 0}, printField_{0, 0, 0}, printUp_{0, 0, 0};
    float printWidth_ = 0, printHeight_ = 0;
    long imageKeys_[2] = {0, 0};
    bool vectorsOnly_ = false;
    weak_ptr_set<ZVEntity> entities_;
    int paintsDrawn_ = 0;
    int failures_ = 0;
    // What the last paint showed: the view segment's drawing generation and the camera.
    uint64_t paintedGeneration_ = 0;
    ZVGCamera paintedCamera_;
    std::function<void()> painted_;
};
