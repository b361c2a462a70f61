/*
 * Copies a part window's placement to and from a plain record, and closes the window in two ways:
 * PostClose queues an ordinary close, while DestroyFrame hides the window at once and has the
 * event loop delete it.
 */
#include "ui/ZVPartFrame.h"

#include <QMdiArea>
#include <QMetaObject>

void ZVPartFrame::SetFrameTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
}

ZVFramePlacement ZVPartFrame::GetPlacement() const {
    ZVFramePlacement p;
    const Qt::WindowStates state = windowState();
    p.maximized = state.testFlag(Qt::WindowMaximized);
    p.minimized = state.testFlag(Qt::WindowMinimized);
    // While maximized or minimized, geometry() is not the size to restore to, so the normal
    // rectangle is recorded if Qt has a valid one.
    const QRect r =
        (p.maximized || p.minimized) && normalGeometry().isValid() ? normalGeometry() : geometry();
    p.x = r.x();
    p.y = r.y();
    p.width = r.width();
    p.height = r.height();
    return p;
}

void ZVPartFrame::SetPlacement(const ZVFramePlacement& p) {
    // The flags are cleared first so that setGeometry sets the normal rectangle, the one a later
    // restore returns to. A width or height of 0 or less leaves the geometry as it was.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    if (p.width > 0 && p.height > 0) setGeometry(p.x, p.y, p.width, p.height);
    if (p.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    else if (p.minimized)
        setWindowState(windowState() | Qt::WindowMinimized);
}

void ZVPartFrame::ActivateFrame() {
    show();
    if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
}

void ZVPartFrame::HideFrame() {
    hide();
}

void ZVPartFrame::PostClose() {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void ZVPartFrame::DestroyFrame() {
    // Repeated calls stop here, so the hiding and the deferred delete happen once.
    if (destroying_) return;
    destroying_ = true;
    hide();
    deleteLater();
}
