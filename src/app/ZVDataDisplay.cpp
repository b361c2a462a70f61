// Placeholder bodies, replaced by the data display.
#include "app/ZVDataDisplay.h"

namespace {
ZVDataDisplayView*& ViewSlot() {
    // Null until SetView stores a view; returning a reference lets SetView write the same pointer
    // that DoModal and GetView read.
    static ZVDataDisplayView* view = nullptr;
    return view;
}
}  // namespace

ZVDataDisplay::ZVDataDisplay(unsigned helpId) : helpId_(helpId) {}
void ZVDataDisplay::AddString(unsigned) {}
void ZVDataDisplay::AddValue(unsigned, double) {}
void ZVDataDisplay::AddValue(unsigned, int, double) {}
void ZVDataDisplay::AddValue(unsigned, int) {}
void ZVDataDisplay::AddValue(unsigned, unsigned long) {}
void ZVDataDisplay::AddValues(unsigned, unsigned, int, const ZVCoord&, bool) {}
// Without a view the answer is kCancel at once, so callers must expect a cancel that no user gave.
int ZVDataDisplay::DoModal() { return ViewSlot() ? ViewSlot()->DoModal(*this) : kCancel; }
void ZVDataDisplay::SetView(ZVDataDisplayView* view) { ViewSlot() = view; }
ZVDataDisplayView* ZVDataDisplay::GetView() { return ViewSlot(); }
