// ZVPartDoc: the views that show the part, and its palette and named colour values.
#include "entities/document/ZVPartDoc.h"

#include "entities/drawing/ZVPartView.h"

#include <algorithm>

void ZVPartDoc::AddView(ZVPartView* view) {
    if (view && std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void ZVPartDoc::RemoveView(ZVPartView* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    if (activeView_ == view) activeView_ = nullptr;
    if (cursorView_ == view) cursorView_ = nullptr;
}

ZVPartView* ZVPartDoc::GetPartView(int index) const {
    if (index < 0) return activeView_;
    if (InLayoutMode()) return index == 0 ? GetLayoutView() : nullptr;
    for (ZVPartView* view : views_) {
        if (!view->IsModelView()) continue;
        if (index-- == 0) return view;
    }
    return nullptr;
}

ZVPartView* ZVPartDoc::GetLayoutView() const {
    for (ZVPartView* view : views_)
        if (view->IsLayoutView()) return view;
    return nullptr;
}

namespace {
constexpr int kFirstNamed = 64;
constexpr int kLastNamed = kFirstNamed + ZVPartRecord::kSpecialColours - 1;
}  // namespace

unsigned long ZVPartDoc::GetColorValue(unsigned char colour, bool inContext) const {
    const ZVPartRecord& r = GetDoc(inContext)->record_;
    if (colour >= kFirstNamed && colour <= kLastNamed) return r.SpecialColour(colour);
    if (colour < ZVPartRecord::kPaletteSize) return r.palette[colour];
    return r.palette[0];
}

// Only the named colours are written here; the palette changes as a whole through SetPalette.
void ZVPartDoc::SetColorValue(unsigned char colour, unsigned long rgb, bool inContext) {
    ZVPartDoc* doc = GetDoc(inContext);
    doc->SetModifiedFlag(true);
    if (colour < kFirstNamed || colour > kLastNamed) return;
    doc->record_.specialColours[static_cast<std::size_t>(colour - kFirstNamed)] =
        static_cast<std::uint32_t>(rgb);
    // The crosshair is drawn in the cursor colour: a new one in the new colour.
    if (colour == kCursorColour) doc->UpdateCursor(true);
}
