/*
 * Watches the resize events of a main window and its docks, noting a dock's width or height while
 * the window is whole and marking the docks that a smaller window squeezes. DockResized chooses
 * between noting and marking, and a growing window queues GiveBack, which asks for the noted sizes
 * again. Both share kept_ and whole_, and the noted sizes stay frozen while a dock is marked.
 */
#include "ui/ZVDockSizeKeeper.h"

#include <QChildEvent>
#include <QDockWidget>
#include <QList>
#include <QMainWindow>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

ZVDockSizeKeeper::ZVDockSizeKeeper(QMainWindow& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
    for (QDockWidget* dock : window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) Watch(dock);
}

bool ZVDockSizeKeeper::Remembers() const {
    return std::any_of(kept_.begin(), kept_.end(), [](const auto& k) { return k.second.squashed; });
}

void ZVDockSizeKeeper::Watch(QDockWidget* dock) {
    if (kept_.count(dock)) return;
    kept_[dock].dock = dock;
    dock->installEventFilter(this);
    // The key is a plain QObject pointer, so the entry is still found when the dock is already
    // partly destroyed.
    connect(dock, &QObject::destroyed, this, [this](QObject* gone) { kept_.erase(gone); });
}

bool ZVDockSizeKeeper::Beside(QDockWidget* dock) const {
    const Qt::DockWidgetArea area = window_.dockWidgetArea(dock);
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

bool ZVDockSizeKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        if (event->type() == QEvent::ChildAdded)
            if (auto* dock = qobject_cast<QDockWidget*>(static_cast<QChildEvent*>(event)->child()))
                Watch(dock);
        if (event->type() == QEvent::Resize) {
            const auto* resize = static_cast<const QResizeEvent*>(event);
            const QSize before = resize->oldSize(), after = resize->size();
            // Growth in one direction is enough; a resize without a valid old size does not count.
            const bool grows =
                before.isValid() && (after.width() > before.width() || after.height() > before.height());
            // After the layout has placed everything at the new size.
            if (grows && Remembers()) QTimer::singleShot(0, this, [this] { GiveBack(); });
        }
        return false;
    }
    if (event->type() == QEvent::Resize) {
        const auto* resize = static_cast<const QResizeEvent*>(event);
        if (auto* dock = qobject_cast<QDockWidget*>(watched))
            DockResized(dock, resize->oldSize(), resize->size());
    }
    return false;
}

void ZVDockSizeKeeper::DockResized(QDockWidget* dock, QSize before, QSize after) {
    if (dock->isFloating() || !dock->isVisible() || window_.dockWidgetArea(dock) == Qt::NoDockWidgetArea)
        return;
    Kept& k = kept_[dock];
    const bool beside = Beside(dock);
    const int now = beside ? after.width() : after.height();
    const QSize window = window_.size();
    // Both directions must reach the noted size: after 1200x800, a window of 1300x700 is not
    // whole. Before the first note, whatever size the window has counts as whole.
    const bool whole =
        !whole_.isValid() || (window.width() >= whole_.width() && window.height() >= whole_.height());
    if (whole && !Remembers()) {
        // The user's own size (or the window's growth): the size to keep.
        k.size = now;
        k.squashed = false;
        whole_ = window;
        return;
    }
    // The window is smaller than when the sizes were noted: a dock that shrinks is squashed by it.
    const int was = beside ? before.width() : before.height();
    if (before.isValid() && now < was) {
        if (!k.squashed && k.size == 0) k.size = was;
        // With 300 noted, a shrink from 300 to 180 marks the dock and leaves 300 as the size to
        // return to.
        k.squashed = k.size > now;
    } else if (now >= k.size) {
        k.squashed = false;
    }
}

void ZVDockSizeKeeper::GiveBack() {
    // One pass per direction, because resizeDocks takes a single orientation for its whole list.
    for (const bool beside : {true, false}) {
        QList<QDockWidget*> docks;
        QList<int> sizes;
        for (auto& [key, k] : kept_) {
            if (!k.squashed || !k.dock || k.dock->isFloating() || !k.dock->isVisible() ||
                Beside(k.dock) != beside)
                continue;
            docks << k.dock.data();
            sizes << k.size;
        }
        if (!docks.isEmpty()) window_.resizeDocks(docks, sizes, beside ? Qt::Horizontal : Qt::Vertical);
    }
    // Back to the size the docks were noted at: they are whole again.
    const QSize now = window_.size();
    // In a window still smaller than that, the marks stay, so the next growth tries again.
    if (now.width() >= whole_.width() && now.height() >= whole_.height()) {
        for (auto& [key, k] : kept_) k.squashed = false;
        whole_ = now;
    }
}
