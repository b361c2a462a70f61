#pragma once
// The part view's window: a graphics view window (CHoopsView) that forwards its mouse, wheel, key
// and scroll events to its part view (ZVPartViewCore), repaints once per turn of the event loop
// however often the view asks, and shows the cursor shape the view chooses. The model viewport and
// the layout view's windows derive from it.
#include "app/ZVPartViewCore.h"
#include "ui/CHoopsView.h"

#include <memory>

class ZVPartViewWidget : public CHoopsView, public ZVPartViewWindow {
public:
    // The window owns its part view.
    explicit ZVPartViewWidget(std::unique_ptr<ZVPartViewCore> core, QWidget* parent = nullptr);
    ~ZVPartViewWidget() override;

    ZVPartViewCore* Core() const { return core_.get(); }

    void RequestRepaint() override;
    void TrackLeave() override {}
    bool IsInActiveFrame() const override { return true; }

protected:
    std::unique_ptr<ZVPartViewCore> core_;
};
