#pragma once
// A bar of controls docked beside the views (palettes, the classic side menu): a dock widget that
// lays its controls out vertically or horizontally as it is docked, floated or resized, and grows its
// buttons when the toolbars show large buttons.
#include <QDockWidget>

class ZVDialogBar : public QDockWidget {
    Q_OBJECT
public:
    explicit ZVDialogBar(const QString& title, QWidget* parent = nullptr);

    bool IsHorizontal() const { return horizontal_; }
    bool LargeButtons() const { return largeButtons_; }
    // Stores the flag, grows or shrinks the bar by the extra size and lays the controls out again.
    void SetLargeButtons(bool large);
    // How much larger each button gets with large buttons (pixels; 0 by default).
    int ExtraSize() const { return extraSize_; }
    void SetExtraSize(int pixels) { extraSize_ = pixels < 0 ? 0 : pixels; }

protected:
    // Places the controls for the arrangement; the base places nothing.
    virtual void LayoutControls(bool horizontal);
    // Chooses the arrangement from where the bar sits and lays out when it changes: docked at the
    // top or bottom, or floating wider than high, it is horizontal.
    void UpdateOrientation();
    void resizeEvent(QResizeEvent* event) override;
    // Docked, the bar is drawn with a thin etched line on the sides that face the views.
    void paintEvent(QPaintEvent* event) override;

private:
    bool horizontal_ = false;
    bool largeButtons_ = false;
    int extraSize_ = 0;
};
