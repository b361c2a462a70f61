/*
 * Runs the colour grid as a popup: it places the form by its anchor, follows the mouse with the
 * current cell and closes on a choice. Moves and presses report kTracking, while a release on a
 * cell, Enter and Space go through ChooseAndClose and report kChosen.
 */
#include "dialog/controls/ZVColorWellPopup.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

ZVColorWellPopup::ZVColorWellPopup(QWidget* parent) : ZVColorWell(parent, Qt::Popup) {
    // Without tracking Qt sends move events only while a button is held, and plain hovering would
    // mark nothing.
    setMouseTracking(true);
}

QPoint ZVColorWellPopup::PlaceBelow(const QRect& anchor, QSize size, const QRect& screen) {
    // QRect's bottom is its last row of pixels, hence the added 1. An anchor at y = 980, 22 high,
    // puts the form at 1002; if 100 pixels do not fit there, it goes to 980 - 100 = 880.
    QPoint at = anchor.bottomLeft() + QPoint(0, 1);
    if (at.y() + size.height() > screen.bottom() + 1 && anchor.top() - size.height() >= screen.top())
        at.setY(anchor.top() - size.height());
    if (at.x() + size.width() > screen.right() + 1) at.setX(screen.right() + 1 - size.width());
    // Tested after the right edge, so a form wider than the screen keeps its left side visible.
    if (at.x() < screen.left()) at.setX(screen.left());
    if (at.y() < screen.top()) at.setY(screen.top());
    return at;
}

void ZVColorWellPopup::ShowBelow(const QWidget* anchor) {
    // The size must be settled first, since the placement below depends on it.
    resize(sizeHint());
    if (anchor) {
        const QRect global(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        const QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
        move(PlaceBelow(global, size(),
                        screen ? screen->availableGeometry() : QRect(global.topLeft(), size())));
    }
    show();
    setFocus(Qt::PopupFocusReason);
}

void ZVColorWellPopup::mousePressEvent(QMouseEvent* event) {
    const int n = HitTest(event->position().toPoint());
    // Outside the form the popup closes (Qt's handling of popups; on X11 the press is not passed
    // on, so a press on the button that dropped the popup only closes it). On a cell a press only
    // marks the cell: the choice is made where the button is released.
    if (n < 0 || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    SetCurrentCell(n);
    OnSelect(n / Columns(), n % Columns(), kTracking);
}

void ZVColorWellPopup::mouseMoveEvent(QMouseEvent* event) {
    const int n = HitTest(event->position().toPoint());
    // Reports once per cell entered, not for each pixel moved.
    if (n >= 0 && n != CurrentCell()) {
        SetCurrentCell(n);
        OnSelect(n / Columns(), n % Columns(), kTracking);
    }
}

void ZVColorWellPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int n = HitTest(event->position().toPoint());
    if (n >= 0) ChooseAndClose(n);
}

void ZVColorWellPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        // Space is caught here because the base class would choose the cell without closing the
        // form.
        case Qt::Key_Space:
            if (CellCount() > 0) ChooseAndClose(CurrentCell());
            return;
        default:
            ZVColorWell::keyPressEvent(event);
    }
}

void ZVColorWellPopup::hideEvent(QHideEvent* event) {
    ZVColorWell::hideEvent(event);
    // Sent from the hide event so that Escape, a choice and a click outside all announce the
    // closing.
    emit Closed();
}

void ZVColorWellPopup::ChooseAndClose(int number) {
    // Closing emits Closed, and a slot may delete the form, so the choice is reported only if it
    // still exists.
    QPointer<ZVColorWellPopup> self(this);
    close();
    if (self) Choose(number, kChosen);
}
