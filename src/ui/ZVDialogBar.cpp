/*
 * Keeps the arrangement of a dock widget in step with its place: docking and floating lead to
 * UpdateOrientation, which calls the LayoutControls hook when the direction changes, while a new
 * button size calls it at once.
 */
#include "ui/ZVDialogBar.h"

#include <QMainWindow>

ZVDialogBar::ZVDialogBar(const QString& title, QWidget* parent) : QDockWidget(title, parent)
{
    connect(this, &QDockWidget::dockLocationChanged, this, [this] { UpdateOrientation(); });
    connect(this, &QDockWidget::topLevelChanged, this, [this] { UpdateOrientation(); });
}

void ZVDialogBar::SetLargeButtons(bool large)
{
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
        // Floating, or without a main window as parent, the shape decides; a square bar counts as
        // vertical.
        horizontal = width() > height();
    }
    if (horizontal != horizontal_) {
        horizontal_ = horizontal;
        LayoutControls(horizontal_);
    }
}
