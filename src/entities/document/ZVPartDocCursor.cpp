// ZVPartDoc: the part's own crosshair cursor.
#include "entities/document/ZVCrosshairCursor.h"
#include "entities/document/ZVPartDoc.h"

#include "services/ZVWinApp.h"

void ZVPartDoc::UpdateCursor(bool force) {
    const int d = ZVCrosshairCursor::PixelSize(ZVWinApp::s_dCursorSize, ZVWinApp::s_dScreenSize,
                                               ZVWinApp::s_nSystemCursorWidth);
    // Larger than the system's own cursor (or no usable size): the views draw a marker instead.
    if (d < 0) {
        cursor_.reset();
        cursorSize_ = 0;
        return;
    }
    if (cursor_) {
        if (!force && d == cursorSize_) return;
        cursor_.reset();
        cursorSize_ = 0;
    }
    if (!ZVWinApp::s_bCustomCursor) return;
    cursor_ =
        std::make_shared<const ZVCrosshairCursor>(ZVCrosshairCursor::Build(d, GetColorValue(kCursorColour)));
    cursorSize_ = d;
}
