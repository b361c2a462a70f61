#pragma once
// The multi-column tree as a control of a dialog: a header click sorts by that column (again:
// the other way round), ignoring case and keeping the selection and the caret, and the main
// frame's keyboard mode follows its focus. No nodes, column memory or drag and drop: those are
// the panes' (ZVTreeView). Fill it with ZVTreeCtrlItems, which sort as it does.
#include "dialog/trees/ZVTreeShared.h"

#include <QTreeWidget>

class ZVTreeCtrlItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 0x5B;
    explicit ZVTreeCtrlItem(const QStringList& texts = {}) : QTreeWidgetItem(texts, kType) {}
    ZVTreeCtrlItem(QTreeWidget* tree, const QStringList& texts) : QTreeWidgetItem(tree, texts, kType) {}
    ZVTreeCtrlItem(QTreeWidgetItem* parent, const QStringList& texts)
        : QTreeWidgetItem(parent, texts, kType) {}
    bool operator<(const QTreeWidgetItem& other) const override;
};

class ZVTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit ZVTreeCtrl(QWidget* parent = nullptr);

    // Sorts by the display column: the same column again turns the direction, another sorts
    // ascending.
    void SetSortColumn(int displayColumn);
    int SortColumn() const { return sortColumn_; }  // display column
    bool SortAscending() const { return ascending_; }
    // Sorts the children of `parent` (null: everything, all levels) by the current column.
    void SortChildren(QTreeWidgetItem* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int sortColumn_ = 0;
    bool ascending_ = true;
    ZVTreeShared::KeyboardMode keyboard_;
};
