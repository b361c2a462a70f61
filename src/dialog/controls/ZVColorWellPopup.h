#pragma once
// The grid as a popup form that drops below a button: the mouse moving over it (pressed or not)
// marks the cell under it, releasing the button on a cell chooses that cell and closes the form,
// Enter or Space choose the current cell, Escape or a click outside close it without a choice.
#include "dialog/controls/ZVColorWell.h"

class ZVColorWellPopup : public ZVColorWell {
    Q_OBJECT
public:
    explicit ZVColorWellPopup(QWidget* parent = nullptr);

    // Shows the form with its top left at the bottom left of `anchor`, kept on the screen (above
    // the anchor when there is no room below it), and gives it the keyboard.
    void ShowBelow(const QWidget* anchor);
    // Where ShowBelow puts a form of `size` below `anchor` (global coordinates) on `screen`.
    static QPoint PlaceBelow(const QRect& anchor, QSize size, const QRect& screen);

signals:
    void Closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Closes the form and then reports the choice (which may destroy the form).
    void ChooseAndClose(int number);
};
