#pragma once
// The layout view's window: the graphics window of one drawing layout (a sheet) in the layout
// frame. Its part view (ZVLayoutViewCore) keeps the sheet in the scene and the camera looking
// straight down; the window makes the view object over the part's display model and itself.
#include "app/views/ZVLayoutViewCore.h"
#include "ui/ZVPartViewWidget.h"

class ZVLayout;
class ZVPartDoc;

class ZVLayoutView : public ZVPartViewWidget {
public:
    explicit ZVLayoutView(ZVPartDoc* document, QWidget* parent = nullptr);
    ~ZVLayoutView() override;

    ZVLayoutViewCore* LayoutCore() const { return static_cast<ZVLayoutViewCore*>(core_.get()); }
    // Makes the view object of the sheet and sets it up (once).
    void OnInitialUpdate();
    void SetLayout(ZVLayout* layout) { LayoutCore()->SetLayout(layout); }
    ZVLayout* GetLayout() const { return LayoutCore()->GetLayout(); }
    void ShowLayout() { LayoutCore()->ShowLayout(); }
};
