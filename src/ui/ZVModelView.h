#pragma once
// One viewport of the model frame: the part view's window over a model viewport (ZVModelViewCore).
// Its initial update makes the view object that shows the part's display model and shows Top;
// its context menu lists the display views; the focus redraws the active-pane border.
#include "app/views/ZVModelViewCore.h"
#include "ui/ZVPartViewWidget.h"

class ZVModelView : public ZVPartViewWidget {
public:
    ZVModelView(ZVPartDoc* document, ZVMainFrameCore* frame, QWidget* parent = nullptr);

    ZVModelViewCore* ModelCore() const { return static_cast<ZVModelViewCore*>(core_.get()); }
    // Makes the view object in the part's display model, lights and axes, and shows Top.
    void OnInitialUpdate();
    // The display-view menu at a point of the window: the chosen view is shown and recorded.
    void OnDispViewMenu(const QPoint& globalPos);
    // The keyboard split of the dynamic splitter the viewport lies in (nothing elsewhere).
    void OnSplitCmd();

protected:
    // The right button is the main window's: its mouse map accepts a waiting prompt, and with none
    // waiting its menu of panes and toolbars shows. The view keeps no menu of its own for it.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RedrawBorders();
};
