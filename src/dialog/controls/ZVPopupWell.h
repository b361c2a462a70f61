#pragma once
// The colour popup that drops below a colour button: every cell numbered, and the chosen colour
// number sent to the owner as ColorChanged(0, number). The buttons of the dialogs and the toolbar
// own one of 8 x 8 cells.
#include "dialog/controls/ZVColorWellPopup.h"

#include <vector>

class ZVPopupWell : public ZVColorWellPopup {
    Q_OBJECT
public:
    static constexpr double kScale = 1.25;

    // Rows x columns cells over `table` (may be null; not kept).
    ZVPopupWell(int rows, int columns, const std::vector<QColor>* table, QWidget* parent = nullptr);

    // Fills the cells' colours again, as at construction: the active part's palette may have changed.
    void ReloadColors(const std::vector<QColor>* table);

signals:
    // The colour message: `id` 0 from a popup, a button's control id from a colour button.
    void ColorChanged(int id, int number);

protected:
    void OnSelect(int row, int column, Stage stage) override;
    void DrawCell(QPainter& painter, const QRect& cell, int number) override;
};
