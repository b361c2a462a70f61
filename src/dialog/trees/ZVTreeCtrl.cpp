/*
 * Sorts a multi-column tree by display position: a header click is turned into one, SetSortColumn
 * settles column and direction, and SortChildren translates back to the logical column Qt sorts
 * by. Focus events switch the keyboard mode on and off.
 */
#include "dialog/trees/ZVTreeCtrl.h"

#include <QApplication>
#include <QHeaderView>

bool ZVTreeCtrlItem::operator<(const QTreeWidgetItem& other) const {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return ZVTreeShared::CompareText(text(column), other.text(column)) < 0;
}

ZVTreeCtrl::ZVTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAllColumnsShowFocus(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int logical) { SetSortColumn(header()->visualIndex(logical)); });
}

void ZVTreeCtrl::SetSortColumn(int displayColumn) {
    if (displayColumn < 0 || displayColumn >= columnCount()) return;
    if (displayColumn == sortColumn_) {
        ascending_ = !ascending_;
    } else {
        sortColumn_ = displayColumn;
        ascending_ = true;
    }
    SortChildren(nullptr);
}

void ZVTreeCtrl::SortChildren(QTreeWidgetItem* parent) {
    // sortColumn_ is a display position, so once headers have been moved the same number can name
    // another logical column. The answer is -1 when the header has no such section.
    const int column = header()->logicalIndex(sortColumn_);
    if (column < 0) return;
    const Qt::SortOrder order = ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder;
    ZVTreeShared::SortKeepingSelection(*this, [&] {
        if (parent)
            parent->sortChildren(column, order);
        else
            sortItems(column, order);
    });
    header()->setSortIndicator(column, order);
}

void ZVTreeCtrl::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    keyboard_.Enter();
}

void ZVTreeCtrl::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    const QWidget* now = QApplication::focusWidget();
    // Focus that moves to a child widget of the tree, such as an open cell editor, has not left
    // it.
    if (now && isAncestorOf(now)) return;
    keyboard_.Leave();
}
