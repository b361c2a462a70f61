/*
 * Keeps a dock bar's arrangement in step with its place. Docking, floating and resizing while
 * afloat lead to UpdateOrientation, which calls the virtual LayoutControls when the direction
 * flips; SetLargeButtons calls it each time. Subclasses do the actual placing.
 */
#include "ui/bars/ZVDialogBar.h"

#include <QMainWindow>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

ZVDialogBar::ZVDialogBar(const QString& title, QWidget* parent) : QDockWidget(title, parent)
{
    connect(this, &QDockWidget::dockLocationChanged, this, [this] { UpdateOrientation(); });
    connect(this, &QDockWidget::topLevelChanged, this, [this] { UpdateOrientation(); });
}

void ZVDialogBar::SetLargeButtons(bool large)
{
    if (large != largeButtons_ && widget()) {
        // The minimum size changes only when the flag does, so repeated calls don't add up: with
        // an extra size of 8, a 100 by 50 minimum becomes 108 by 58 and later 100 by 50 again.
        const int grow = large ? extraSize_ : -extraSize_;
        QWidget* body = widget();
        body->setMinimumSize(std::max(0, body->minimumWidth() + grow), std::max(0, body->minimumHeight() + grow));
    }
    largeButtons_ = large;
    LayoutControls(horizontal_);
}

void ZVDialogBar::LayoutControls(bool) {}

void ZVDialogBar::UpdateOrientation()
{
    bool horizontal = false;
    if (auto* frame = qobject_cast<QMainWindow*>(parentWidget()); frame && !isFloating()) {
        Qt::DockWidgetArea area = frame->dockWidgetArea(this);
        horizontal = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    } else {
        // A square floating bar counts as vertical.
        horizontal = width() > height();
    }
    if (horizontal != horizontal_) {
        horizontal_ = horizontal;
        LayoutControls(horizontal_);
    }
}

void ZVDialogBar::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    if (isFloating()) UpdateOrientation();
}

void ZVDialogBar::paintEvent(QPaintEvent* event)
{
    QDockWidget::paintEvent(event);
    if (isFloating()) return;
    QPainter painter(this);
    const QRect r = rect();
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.topLeft(), r.bottomLeft());
}
