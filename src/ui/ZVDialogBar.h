#pragma once
// A bar of controls docked beside the views (palettes, the classic side menu): a dock widget that
// lays its controls out vertically or horizontally as it is docked or floated, and grows its
// buttons when the toolbars show large buttons.
#include <QDockWidget>

class ZVDialogBar : public QDockWidget {
    Q_OBJECT
public:
    explicit ZVDialogBar(const QString& title, QWidget* parent = nullptr);

    bool IsHorizontal() const { return horizontal_; }
    bool LargeButtons() const { return largeButtons_; }
    // Stores the flag and lays the controls out again.
    void SetLargeButtons(bool large);

protected:
    // Places the controls for the arrangement; the base places nothing.
    virtual void LayoutControls(bool horizontal);
    // Chooses the arrangement from where the bar sits and lays out when it changes.
    void UpdateOrientation();

private:
    bool horizontal_ = false;
    bool largeButtons_ = false;
};
