/*
 * Runs the owner's update before the base view's; without an owner the window is 0.
 */
#include "display/HVGraphics.h"

HVGraphics::HVGraphics(HBaseModel* model, HVGraphicsOwner* owner)
    : HBaseView(model, owner ? owner->GraphicsWindow() : 0), owner_(owner) {}

void HVGraphics::Update(bool light, bool axes) {
    if (owner_) owner_->Update(axes);
    HBaseView::Update(light, axes);
}
