#pragma once
// A window that shows a part, as its document sees it: its kind (model viewport or layout sheet),
// the orientation it shows (which the construction plane follows while none is active), its
// display view and scale, and the operations the document runs on every view. A view registers
// itself with its document (ZVPartDoc::AddView) and takes itself off before it goes; the document
// never owns it. The part view itself (camera, input, history) is ZVPartViewCore in src/app; the
// defaults here are those of a view that shows Top and converts nothing.
#include "core/ZVMatrix.h"

#include <cstdint>
#include <vector>

class ZVCoord;
class ZVDispView;

class ZVPartView {
public:
    enum class Kind { Model, Layout };

    explicit ZVPartView(Kind kind = Kind::Model) : kind_(kind) {}
    virtual ~ZVPartView() = default;

    bool IsModelView() const { return kind_ == Kind::Model; }
    bool IsLayoutView() const { return kind_ == Kind::Layout; }

    // The view's orientation in the display space of its part (rotation only, no zoom).
    virtual void GetDisplayMatrix(ZVMatrix& m) const { m = displayMatrix_; }
    void SetDisplayMatrix(const ZVMatrix& m) { displayMatrix_ = m; }
    // The display view the view shows; null when none.
    virtual ZVDispView* GetDispView() const { return nullptr; }
    // The number of the standard or saved view shown (1: Top).
    virtual unsigned long GetViewNumber() const { return 1; }
    // Conversions between world and the view's own space (the layout view's sheet); unchanged here.
    virtual void FromWorld(ZVCoord&) {}
    virtual void ToWorld(ZVCoord&) {}
    virtual void VectorFromWorld(ZVCoord&) {}
    virtual void VectorToWorld(ZVCoord&) {}
    virtual void SetRenderMode(int) {}
    // The render mode the view shows (1: wireframe); -1 while it has no graphics view.
    virtual int GetRenderMode() const { return 1; }
    virtual void SetSilhouette(bool) {}
    virtual void SetThreadRenderMode(int) {}
    virtual void SetToCurrentView() {}

    // The view's zoom scale (system value 137); 1.0 until a view sets its own.
    virtual double GetScale() const { return scale_; }
    virtual void SetScale(double scale) { scale_ = scale; }
    // Fits what the view shows into it.
    virtual void Autoscale() {}
    // Clears the temporary geometry prompts draw in the view.
    virtual void FlushWindowspace() {}
    // The segment in which prompts draw their rubber bands; 0 when the view has none.
    virtual long GetConstructionKey() const { return 0; }
    // Draws what the view shows into the design file's 128 x 128 preview picture; false when no
    // picture was stored (the user has been told why).
    virtual bool SaveThumbnail() { return false; }
    // The picture SaveThumbnail stores, as the design file keeps it, without storing it: for a
    // save that writes it with the rest of the file. Empty when none could be drawn.
    virtual std::vector<uint8_t> TakeThumbnail() { return {}; }

    // The coordinate systems of the view's camera: client pixels (x right, y down), window
    // (-1..1 across the window, y up), viewpoint (the camera target at the origin, x right and y up
    // on the screen, z towards the viewer) and world. Converts a point in place; false (the point
    // unchanged) when the view has no camera or no pixels.
    enum class Space { Pixels, Window, Viewpoint, World };
    virtual bool Convert(Space /*from*/, Space /*to*/, ZVCoord& /*point*/) const { return false; }
    // Redraws the view (through its window's coalesced repaint).
    virtual void UpdateView() {}
    // The document's light settings changed: the camera light on or off, the light scaling.
    virtual void ShowCameraLight(bool /*on*/) {}
    virtual void SetLightScaling(double /*scaling*/) {}

private:
    Kind kind_;
    ZVMatrix displayMatrix_;
    double scale_ = 1.0;
};
