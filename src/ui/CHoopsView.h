#pragma once
// The graphics view window: a widget that shows a driver window of the segment tree. A
// "/driver/opengl/..." segment is drawn through the OpenGL back end in a QOpenGLWidget; a
// "/driver/msw/..." segment (graphics type 2, and machines without OpenGL) shows the software back
// end's picture in a plain widget. The view keeps the two corner axis windows ("axis" at the lower
// left, "cplaxis" at the upper right, 100 x 100 pixels each) in place as it is resized, and holds
// the camera and sizes a copy of its scene is printed with. Painting and resizing run inside a
// guard that logs what they throw and keeps the window alive; the next paint draws everything.
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGKey.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class ZVGraphicsDB;

class CHoopsView : public QWidget {
public:
    explicit CHoopsView(QWidget* parent = nullptr);
    ~CHoopsView() override;

    // The segments the window shows: its driver (view) segment, the scene and the construction
    // segment below it, and the world axis mode (1: the triads are shown in the corner windows).
    // The kind of surface follows the driver segment's path. Keys of 0 show nothing.
    void SetView(ZVGKey view, ZVGKey scene, ZVGKey construction, int worldAxisMode);
    long GetViewKey() const { return view_; }
    long GetSceneKey() const { return scene_; }
    long GetConstructionKey() const { return construction_; }
    // True when the window draws through OpenGL ("/driver/opengl/...").
    bool IsOpenGL() const { return openGL_; }

    // Places the corner axis windows for the present size: with fx = 200 / width and
    // fy = 200 / height, "axis" gets (-1, fx - 1, -1, fy - 1) and "cplaxis" (1 - fx, 1, 1 - fy, 1).
    // Only with world axis mode 1 and a window large enough to hold them (100 pixels each way).
    void AdjustAxisWindow();
    // Whether the window is too small for its axis windows: nothing is drawn then.
    bool TooSmallForAxes() const;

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

    // The window's picture as it was last painted (grabbed from the framebuffer for OpenGL).
    QImage GrabPicture();
    // Paints that drew a picture, and handler failures caught, since the window was made.
    int PaintsDrawn() const { return paintsDrawn_; }
    int FailuresCaught() const { return failures_; }
    // Called after each paint that drew a picture (the first paint starts a screenshot).
    void SetPaintedHandler(std::function<void()> handler) { painted_ = std::move(handler); }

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

    ZVGKey view_ = 0, scene_ = 0, construction_ = 0;
    int worldAxisMode_ = 0;
    bool openGL_ = false;
    QWidget* surface_ = nullptr;
    ZVGPoint printTarget_{0, 0, 0}, printPosition_{0, 0, 0}, printField_{0, 0, 0}, printUp_{0, 0, 0};
    float printWidth_ = 0, printHeight_ = 0;
    long imageKeys_[2] = {0, 0};
    bool vectorsOnly_ = false;
    int paintsDrawn_ = 0;
    int failures_ = 0;
    std::function<void()> painted_;
};
