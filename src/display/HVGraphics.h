#pragma once
// The view object of a model viewport: a view object (HBaseView) that knows the viewport owning it,
// so that every update of the view first lets the viewport bring its own state in step (the view
// number it shows, the construction plane that follows it) before the segments are redrawn.
#include "display/HBaseView.h"

// The viewport a view object belongs to, as the view object calls it.
class HVGraphicsOwner {
public:
    virtual ~HVGraphicsOwner() = default;
    // The window the viewport draws into; 0 while it has none.
    virtual ZVWindowId GraphicsWindow() const = 0;
    // Brings the viewport in step before its view object updates; `axes` as given to Update.
    virtual void Update(bool axes) = 0;
};

class HVGraphics : public HBaseView {
public:
    // A view of `model` drawn into the owner's window (none without an owner).
    HVGraphics(HBaseModel* model, HVGraphicsOwner* owner);

    HVGraphicsOwner* GetOwner() const { return owner_; }
    // The owner's update with `axes`, then the view object's own.
    void Update(bool light, bool axes) override;

private:
    HVGraphicsOwner* owner_;
};
