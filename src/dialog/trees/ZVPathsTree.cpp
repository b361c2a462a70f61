/*
 * Keeps at most one in-place folder editor open over a two-column list. A double click or F2 opens
 * it through BeginEdit; a mouse press in the list, the start of another edit or the editor's own
 * Finished signal closes it. They all meet in EndEdit, which offers the text to the validator and
 * writes it into the cell.
 */
#include "dialog/trees/ZVPathsTree.h"

#include "dialog/controls/ZVListBrowseDirEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

ZVPathsTree::ZVPathsTree(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setRootIsDecorated(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ZVPathsTree::BeginEdit(int row) {
    EndEdit(true);
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return;
    editedRow_ = row;
    editor_ = new ZVListBrowseDirEdit(item->text(1));
    setItemWidget(item, 1, editor_);
    connect(editor_, &ZVListBrowseDirEdit::Finished, this, [this](bool keep) { EndEdit(keep); });
    editor_->setFocus();
}

void ZVPathsTree::EndEdit(bool keep) {
    if (!editor_) return;
    // Row and text are copied and the members cleared before the validator runs, so an EndEdit
    // reached again from there finds no editor and returns.
    const int row = editedRow_;
    const QString text = editor_->Text();
    QTreeWidgetItem* item = topLevelItem(row);
    editor_ = nullptr;
    editedRow_ = -1;
    if (item) removeItemWidget(item, 1);  // deletes the editor later
    if (keep && item && (!validator_ || validator_(row, text))) item->setText(1, text);
    setFocus();
}

void ZVPathsTree::mousePressEvent(QMouseEvent* event) {
    EndEdit(true);
    QTreeWidget::mousePressEvent(event);
}

void ZVPathsTree::mouseDoubleClickEvent(QMouseEvent* event) {
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) BeginEdit(indexOfTopLevelItem(item));
}

void ZVPathsTree::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F2 && currentItem()) {
        BeginEdit(indexOfTopLevelItem(currentItem()));
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
