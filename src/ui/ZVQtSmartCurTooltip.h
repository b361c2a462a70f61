#pragma once
// The smart cursor's tooltip as Qt shows tooltips: the snap's name beside the cursor over the
// view's window, hidden after 30 seconds, at once when the snap goes or the mouse leaves the
// window. The main window registers one with the smart cursor.
#include "select/ZVSmartCur.h"

class QWidget;

class ZVQtSmartCurTooltip final : public ZVSmartCurTooltip {
public:
    static constexpr int kHideAfterMs = 30000;

    // Shows `text` at the pixel position (x, y) of the view's window; an empty text hides the tip.
    void Show(ZVPartView* view, int x, int y, const std::string& text) override;
    void Hide() override;
    // Qt's tooltip font and palette before any change, and the user's own look: it becomes the
    // look of Qt's tooltips, which the smart cursor's tip is one of.
    void DefaultLook(ZVTooltipFont& font, unsigned long& background, unsigned long& text) const override;
    void SetLook(const ZVTooltipFont& font, unsigned long background, unsigned long text) override;

    // The window of a part view (null for a view without one).
    static QWidget* ViewWidget(ZVPartView* view);
};
