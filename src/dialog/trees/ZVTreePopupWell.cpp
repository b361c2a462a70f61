#include "dialog/trees/ZVTreePopupWell.h"

#include "dialog/trees/ZVInPlaceEditOwner.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

ZVTreePopupWell::ZVTreePopupWell(ZVInPlaceEditOwner* owner, QWidget* ownerWindow, int rows, int columns,
                                 const std::vector<QColor>* table, QWidget* parent)
    : ZVPopupWell(rows, columns, table, parent), owner_(owner), ownerWindow_(ownerWindow) {
    // Outside clicks are passed on here, not replayed by Qt as well.
    setAttribute(Qt::WA_NoMouseReplay);
}

// The owner ends the edit by destroying the popup, so it is told once the popup's own event has
// been handled, and only while the popup still lives.
void ZVTreePopupWell::OnSelect(int row, int column, Stage stage) {
    if (stage != kChosen) return;
    chosen_ = row * Columns() + column;
    releaseMouse();
    TellOwner();
}

// Once, after the events of the moment: a choice closes the popup before it is reported, and the
// owner hears only the outcome.
void ZVTreePopupWell::TellOwner() {
    if (told_) return;
    told_ = true;
    QTimer::singleShot(0, this, [this] {
        if (owner_) owner_->ProcessAndDestroyEditLabel(chosen_ >= 0);
    });
}

void ZVTreePopupWell::hideEvent(QHideEvent* event) {
    ZVPopupWell::hideEvent(event);
    TellOwner();
}

void ZVTreePopupWell::mousePressEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) return ZVPopupWell::mousePressEvent(event);
    const QPoint global = event->globalPosition().toPoint();
    QWidget* target = QApplication::widgetAt(global);
    if (target && ownerWindow_ && (target == ownerWindow_ || ownerWindow_->isAncestorOf(target))) return;
    releaseMouse();
    close();
    if (!target || target == this || isAncestorOf(target) || event->button() != Qt::LeftButton) return;
    // The press goes to the window under the cursor, in its own coordinates, once the popup is
    // gone from the screen.
    const QPointF local = target->mapFromGlobal(event->globalPosition());
    QApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, local, event->globalPosition(),
                                                    Qt::LeftButton, Qt::LeftButton, event->modifiers()));
}
