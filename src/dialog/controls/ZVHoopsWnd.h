#pragma once
// The small live picture of a dialog (a symbol, a hatch, a dimension style): a child window with a
// driver segment of its own, holding a "scene" segment into which the dialog includes the segments
// it wants to show. A dialog binds one to a placeholder widget with DDX_Control (ZVDDXControl.h),
// which also makes the camera orthographic and the background the dialog's button face; the dialog
// then includes its geometry (IncludeKey), fits the view (FitWorld) and repaints.
//
// The window exists between Create and DestroyWindow (or its destruction); only then does it have
// a view. Every preview takes the next driver window of the application, so several can be open
// at once. A "/driver/opengl/..." segment is drawn through OpenGL, a "/driver/msw/..." one (graphics
// type 2) by the software renderer.
#include "platform/graphics/ZVGCamera.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <optional>

class ZVMatrix;

class ZVHoopsWnd : public QWidget {
public:
    explicit ZVHoopsWnd(QWidget* parent = nullptr);
    ~ZVHoopsWnd() override;  // the driver segment goes with the window

    // Makes the window a child of `parent` at `rect` (the parent's coordinates) named `id`, sets up
    // its view (OnCreate) and shows it. Calling it again first drops the earlier view.
    void Create(QWidget* parent, const QRect& rect, const QString& id);
    // Drops the view and hides the window; it no longer exists (FitWorld and the rest do nothing).
    void DestroyWindow();
    bool IsWindow() const { return exists_; }

    // The driver segment (0 while there is none) and its "scene" subsegment.
    long GetViewKey() const { return viewKey_; }
    long GetSceneKey() const { return sceneKey_; }
    bool IsOpenGL() const { return openGL_; }

    // Includes the segment into the scene.
    void IncludeKey(long key);
    // Fits the view's camera to what the scene shows, keeping its direction and up vector. A window
    // not shown (a preview on a page behind others) is fitted when it is next painted, or before
    // its orientation is set: a dialog refreshing all its previews at each change fits only the
    // ones in view.
    void FitWorld();
    // Looks along the matrix: camera at (0, 0, 5) transformed, target the origin, up (0, 1, 0)
    // turned by the matrix without its translation. The identity gives the front view.
    void SetOrientation(const ZVMatrix& matrix);

    // The picture as last painted (from the framebuffer for OpenGL); paints that drew one.
    QImage GrabPicture();
    int PaintsDrawn() const { return paintsDrawn_; }

    // The window's creation and destruction: a new driver segment for this window with the text
    // font, a camera at (0, 0, 5) looking at the origin and the "scene" subsegment; a previous view
    // is dropped first. Without a running graphics system the window has no view.
    void OnCreate();
    void OnDestroy();

    // Draws the view segment into the surface; called by the surfaces.
    void PaintSurface(QWidget& surface, bool openGL);

private:
    class GLSurface;
    class PictureSurface;
    void MakeSurface();
    void FitNow();
    // A picture surface fits from its next picture: collected once, fitted from and aimed through
    // the fitted camera; the paint that follows draws it without collecting it again while the
    // tree stays as it was. False when the walk must decide the fit.
    bool FitFromPicture();
    // The camera a picture of the scene looks through: the scene's, else the view's.
    ZVGCamera PictureCamera() const;

    long viewKey_ = 0;
    long sceneKey_ = 0;
    bool exists_ = false;
    bool openGL_ = false;
    bool fitPending_ = false;  // asked for while the window was not shown
    // The picture surface's scene, collected and aimed by a fit, for a picture of this size while
    // the tree is at this generation.
    struct KeptScene {
        uint64_t generation = 0;
        int width = 0, height = 0;
    };
    std::optional<KeptScene> kept_;
    QWidget* surface_ = nullptr;
    int paintsDrawn_ = 0;
};
