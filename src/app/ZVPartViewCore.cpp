/*
 * Gives part views their common ground: it stores the document, frame and pixel size, and supplies
 * neutral bodies for input, scrolling, zooming and camera work. The keys and the render queries
 * are forwarded to the display view in hview_, and answer zero or false while there is none. The
 * bodies that do nothing leave their reference and pointer arguments as the caller set them. Scale
 * is the exception among the view operations, as it is handed on to ZVPartView.
 */
#include "app/ZVPartViewCore.h"

#include "display/HBaseView.h"

ZVPartViewCore::ZVPartViewCore(Kind kind, ZVPartDoc* document, ZVMainFrameCore* frame)
    : ZVPartView(kind), document_(document), frame_(frame) {}

ZVPartViewCore::~ZVPartViewCore() = default;

long ZVPartViewCore::GetViewKey() const { return hview_ ? hview_->GetViewKey() : 0; }
long ZVPartViewCore::GetSceneKey() const { return hview_ ? hview_->GetSceneKey() : 0; }
long ZVPartViewCore::GetConstructionKey() const { return hview_ ? hview_->GetConstructionKey() : 0; }

// Only stores the size; it asks for no repaint, so a caller that needs one calls Update as well.
void ZVPartViewCore::SetPixelSize(int width, int height) { width_ = width, height_ = height; }

void ZVPartViewCore::Update() {
    if (window_) window_->RequestRepaint();
}

void ZVPartViewCore::InitSegment() {}
void ZVPartViewCore::NoteState() {}
void ZVPartViewCore::FlushWindowspace() {}
void ZVPartViewCore::GetWindowCorners(ZVCoord&, ZVCoord&) const {}
double ZVPartViewCore::GetScale() const { return ZVPartView::GetScale(); }
// False comes with both points and the entity set untouched, so a caller must test the answer
// before reading them.
bool ZVPartViewCore::GetModelExact(HPoint&, HPoint&, weak_ptr_set<ZVEntity>&) { return false; }
void ZVPartViewCore::FitWorld() {}
void ZVPartViewCore::ExtendToBorder(ZVCoord&, ZVCoord&, int) const {}

void ZVPartViewCore::OnMouseMove(unsigned, ZVClientPoint) {}
void ZVPartViewCore::OnMouseLeave() {}
void ZVPartViewCore::OnLButtonDown(unsigned, ZVClientPoint) {}
void ZVPartViewCore::OnLButtonUp(unsigned, ZVClientPoint) {}
bool ZVPartViewCore::OnMouseWheel(unsigned, int, ZVClientPoint) { return true; }
void ZVPartViewCore::OnKeyDown(unsigned) {}
void ZVPartViewCore::OnKeyUp(unsigned) {}
void ZVPartViewCore::OnHScroll(unsigned) {}
void ZVPartViewCore::OnVScroll(unsigned) {}
ZVClientPoint ZVPartViewCore::UpdateCoord(int, unsigned, ZVClientPoint point) { return point; }
HPoint ZVPartViewCore::ClientToWindow(ZVClientPoint) const { return {}; }
HPoint ZVPartViewCore::WorldToWindow(const ZVCoord&) const { return {}; }

void ZVPartViewCore::ZoomPercent(double) {}
// The qualified name is needed: a plain SetScale here would find this same method and recurse
// without end.
void ZVPartViewCore::SetScale(double scale) { ZVPartView::SetScale(scale); }
void ZVPartViewCore::ScrollUp() {}
void ZVPartViewCore::ScrollDown() {}
void ZVPartViewCore::ScrollLeft() {}
void ZVPartViewCore::ScrollRight() {}
void ZVPartViewCore::DoScroll(double, double) {}
void ZVPartViewCore::Autoscale() {}
void ZVPartViewCore::ZoomWindow(const HPoint&, const HPoint&) {}
void ZVPartViewCore::OnViewZoomIn() {}
void ZVPartViewCore::OnViewZoomOut() {}
void ZVPartViewCore::OnViewZoomDouble() {}
void ZVPartViewCore::OnViewZoomHalf() {}
void ZVPartViewCore::OnViewAutoscale() {}
void ZVPartViewCore::OnViewPanUp() {}
void ZVPartViewCore::OnViewPanDown() {}
void ZVPartViewCore::OnViewPanLeft() {}
void ZVPartViewCore::OnViewPanRight() {}

void ZVPartViewCore::SetRenderMode(int) {}
void ZVPartViewCore::SetSilhouette(bool) {}
void ZVPartViewCore::SetThreadRenderMode(int) {}
// Zero is also the answer without a display view, so it does not prove that a mode was set.
int ZVPartViewCore::GetRenderMode() const { return hview_ ? hview_->GetRenderMode() : 0; }
bool ZVPartViewCore::GetSilhouette() const { return hview_ && hview_->GetSilhouette(); }
int ZVPartViewCore::GetThreadRenderMode() const { return hview_ ? hview_->GetThreadRenderMode() : 0; }

void ZVPartViewCore::SetCamera(const HPoint*, const HPoint*, const HPoint*, const HPoint*) {}
// Writes none of the four points; a caller reads back whatever it put there.
void ZVPartViewCore::GetCamera(HPoint*, HPoint*, HPoint*, HPoint*) const {}
void ZVPartViewCore::SaveCurrentView(bool) {}
void ZVPartViewCore::SetToCurrentView() {}
void ZVPartViewCore::OnViewBack() {}
void ZVPartViewCore::OnViewForward() {}
