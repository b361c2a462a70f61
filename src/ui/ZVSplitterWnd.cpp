/*
 * Keeps a two-pane horizontal splitter whose left column can be collapsed and brought back. Width
 * changes go through Place, which sizes both panes at once or parks the width in pending_ until a
 * show or resize event finds the splitter visible. ClosePane, OpenPane and TogglePane read the
 * column through ColumnWidth, which reports a parked width as if it were already in effect, and
 * they save a usable width in remembered_ before they replace it.
 */
#include "ui/ZVSplitterWnd.h"

#include <QMouseEvent>
#include <QSplitterHandle>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

class ToggleHandle : public QSplitterHandle {
public:
    ToggleHandle(Qt::Orientation o, ZVSplitterWnd* parent) : QSplitterHandle(o, parent), owner_(parent) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        owner_->TogglePane();
        event->accept();
    }

private:
    ZVSplitterWnd* owner_;
};

}  // namespace

ZVSplitterWnd::ZVSplitterWnd(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setChildrenCollapsible(true);
    setOpaqueResize(true);
}

QSplitterHandle* ZVSplitterWnd::createHandle() { return new ToggleHandle(orientation(), this); }

// The sum of the pane sizes leaves out the handle. While that sum is 0, the widget's own width
// less one handle stands in for it.
int ZVSplitterWnd::ClientWidth() const {
    int total = 0;
    for (int s : sizes()) total += s;
    return total > 0 ? total : std::max(0, width() - handleWidth());
}

int ZVSplitterWnd::ColumnWidth(int column) const {
    if (pending_ >= 0 && column == 0) return pending_;
    const QList<int> s = sizes();
    return column >= 0 && column < s.size() ? s[column] : 0;
}

void ZVSplitterWnd::Place(int width) {
    if (count() < 2) return;
    const int total = ClientWidth();
    // Before it first shows, the splitter's width is no more than Qt's placeholder for a widget
    // that was never laid out: the column is placed once the splitter shows at its real width.
    if (total <= 0 || !isVisible()) {
        pending_ = std::max(0, width);  // applied once the splitter has its size
        return;
    }
    pending_ = -1;
    width = std::clamp(width, 0, total);
    // The two sizes add up to the total, so a width of 900 in a splitter of 800 becomes 800 and 0.
    setSizes({width, total - width});
}

void ZVSplitterWnd::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    // If the splitter is still hidden, Place parks the same width again, so an early resize loses
    // nothing.
    if (pending_ >= 0 && ClientWidth() > 0) Place(pending_);
}

void ZVSplitterWnd::showEvent(QShowEvent* event) {
    QSplitter::showEvent(event);
    if (pending_ >= 0 && ClientWidth() > 0) Place(pending_);
}

void ZVSplitterWnd::SetColumnInfo(int column, int idealWidth, int minWidth) {
    if (column != 0) return;
    if (idealWidth < 0) {
        // The most negative int has no absolute value: such a width is damage, not a size.
        remembered_ = idealWidth == std::numeric_limits<int>::min() ? remembered_ : -idealWidth;
        idealWidth = 0;
    } else if (idealWidth > kCollapsed && (ClientWidth() == 0 || idealWidth <= ClientWidth() - kCollapsed)) {
        // In a splitter of 800 pixels a width of 790 is remembered and 791 is not, though both are
        // placed.
        remembered_ = idealWidth;
    }
    if (widget(0)) widget(0)->setMinimumWidth(std::max(0, minWidth));
    Place(idealWidth);
}

void ZVSplitterWnd::ClosePane() {
    const int w = ColumnWidth(0), total = ClientWidth();
    // With 800 pixels, a pane of 300 is remembered and collapsed, one of 5 stays, and one of 795
    // goes back to the remembered width.
    if (w < total - kCollapsed) {
        if (w > kCollapsed) {
            remembered_ = w;
            Place(0);
        }
    } else {
        Place(w == remembered_ ? 0 : remembered_);
    }
    setFocus();
}

void ZVSplitterWnd::OpenPane() {
    const int w = ColumnWidth(0), total = ClientWidth();
    if (w > kCollapsed - 1) {
        if (w < total - kCollapsed) {
            remembered_ = w;
            Place(total);
        }
    } else {
        Place(remembered_);
    }
    setFocus();
}

void ZVSplitterWnd::TogglePane() {
    const int w = ColumnWidth(0);
    if (w > kCollapsed) {
        remembered_ = w;
        Place(0);
    } else {
        Place(remembered_);
    }
    setFocus();
}
