// The tree view's input: the keyboard mode while it has the focus, keys, the mouse, label editing,
// deleting and drag and drop.
#include "dialog/trees/ZVTreeView.h"

#include "app/frame/ZVMainFrameCore.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>

namespace {

unsigned KeyFlags(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? ZVTreeNode::kKeyShift : 0u) |
           (modifiers & Qt::ControlModifier ? ZVTreeNode::kKeyControl : 0u);
}

constexpr int kScrollBand = 15;     // pixels at each edge that scroll while dragging
constexpr int kScrollMinimum = 20;  // no scrolling in a view this small
const QPoint kDragHotSpot(8, 8);    // where the cursor holds the drag image

}  // namespace

// ---- focus and keys ---------------------------------------------------------------------------

void ZVTreeView::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    keyboard_.Enter();
}

void ZVTreeView::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    // The focus is already where it goes: the view's own label editor keeps the mode.
    const QWidget* now = QApplication::focusWidget();
    if (now && isAncestorOf(now)) return;
    keyboard_.Leave();
}

void ZVTreeView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && !(event->modifiers() & Qt::KeypadModifier))
        Guarded([this] { DeleteSelectedNodes(); });
    QTreeWidget::keyPressEvent(event);
}

// ---- label editing ------------------------------------------------------------------------------

bool ZVTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // The base class also comes here for clicks that start no edit; only a real start asks the node.
    const bool starts = trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger);
    ZVTreeNode* node = index.isValid() ? GetNode(itemFromIndex(index)) : nullptr;
    if (!starts || !node || state() == QAbstractItemView::EditingState)
        return QTreeWidget::edit(index, trigger, event);
    bool allowed = false;
    Guarded([&] { allowed = node->OnBeginLabelEdit(DataToPhysicalColumn(index.column())); });
    if (!allowed) {
        subItemEdit_ = -1;
        return false;
    }
    editIndex_ = index;
    subItemEdit_ = index.column() > 0 ? index.column() : -1;
    keyboard_.Set(ZVS::AccelTreeLabel);
    if (QTreeWidget::edit(index, trigger, event)) return true;
    keyboard_.Set(ZVS::AccelTree);
    subItemEdit_ = -1;
    return false;
}

bool ZVTreeView::EndLabelEdit(const QModelIndex& index, const QString& text) {
    ZVTreeNode* node = GetNode(itemFromIndex(index));
    if (!node) return true;
    bool accepted = true;
    Guarded([&] { accepted = node->OnEndLabelEdit(index.column(), text); });
    // The label takes the text whatever the node answers; another column only when it agrees.
    return index.column() == 0 || accepted;
}

void ZVTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTreeWidget::closeEditor(editor, hint);
    editor_ = nullptr;  // Qt deletes it later
    if (ZVTreeNode* node = GetNode(itemFromIndex(editIndex_))) node->editing_ = -1;
    editIndex_ = QPersistentModelIndex();
    subItemEdit_ = -1;
    // Back to the tree's own mode while it keeps the keyboard, else to the mode it found.
    const QWidget* now = QApplication::focusWidget();
    if (now && (now == this || isAncestorOf(now))) {
        keyboard_.Enter();
    } else {
        keyboard_.Leave();
    }
}

void ZVTreeView::ProcessAndDestroyEditLabel(bool accept) {
    QWidget* editor = editor_;
    if (!editor) return;
    if (accept) commitData(editor);
    // closeEditor sets the mode from where the focus is now. The mode saved when the tree took
    // the focus is kept: forgetting it would leave the tree's keys blocked after the focus left.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// ---- the mouse ----------------------------------------------------------------------------------

void ZVTreeView::mousePressEvent(QMouseEvent* event) {
    Guarded([&] {
        if (subItemEdit_ >= 0) StopEditing(subItemEdit_);
        QTreeWidget::mousePressEvent(event);
        if (event->button() != Qt::LeftButton) return;
        if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
        // Every press reaches the node, also on the cell that already has the caret: a second
        // click on the same check box must toggle it again.
        const QModelIndex hit = indexAt(event->pos());
        ZVTreeNode* node = GetSelectedNode();
        if (hit.isValid() && node) node->OnLButtonDown(hit.column());
    });
}

void ZVTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    Guarded([&] {
        QTreeWidget::mouseDoubleClickEvent(event);
        if (event->button() != Qt::LeftButton) return;
        if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
        const QModelIndex hit = indexAt(event->pos());
        if (ZVTreeNode* node = GetNode(itemFromIndex(hit))) node->OnLButtonDblClk(hit.column());
    });
}

int ZVTreeView::sizeHintForColumn(int column) const {
    // A double click on a header divider fits the column to its widest text (up to a line break).
    int widest = 0;
    for (QTreeWidgetItemIterator it(const_cast<ZVTreeView*>(this)); *it; ++it) {
        const QTreeWidgetItem* item = *it;
        const QString text = item->text(column).section(QLatin1Char('\n'), 0, 0);
        int width = QFontMetrics(item->font(column)).horizontalAdvance(text);
        if (column == header()->logicalIndex(0)) {
            int depth = 1;
            for (const QTreeWidgetItem* up = item->parent(); up; up = up->parent()) ++depth;
            width += depth * indentation() + 5;
            if (!item->icon(column).isNull()) width += iconSize().width() > 0 ? iconSize().width() : 16;
        }
        widest = std::max(widest, width);
    }
    widest = std::max(widest, 39);
    return widest + widest * 5 / 100 + 11;
}

// ---- deleting ---------------------------------------------------------------------------------

void ZVTreeView::DeleteSelectedNodes() {
    if (selectedItems().isEmpty()) return;
    {
        ZVRes language;
        if (ZVWinApp::DontWarnMessageBox("TreeDelete", kDeleteQuestion, ZVMB::YesNo) != ZVID::Yes) return;
    }
    // Collected first: a node's OnDelete may take others of the list with it.
    std::vector<ZVTreeNodeRef> nodes;
    for (ZVTreeNode* node : SelectedNodes()) nodes.push_back(node->Ref());
    for (const ZVTreeNodeRef& ref : nodes) {
        ZVTreeNode* node = ref.get();
        if (node && node->CanDelete()) node->OnDelete();
    }
    NoteState();
}

// ---- drag and drop ----------------------------------------------------------------------------

bool ZVTreeView::BeginDrag(QTreeWidgetItem* item) {
    ZVTreeNode* node = GetNode(item);
    if (!node || !node->IsDraggable()) return false;
    dragged_.clear();
    for (ZVTreeNode* selected : SelectedNodes()) dragged_.push_back(selected->Ref());
    if (dragged_.empty()) dragged_.push_back(node->Ref());
    dragNode_ = node->Ref();
    return true;
}

void ZVTreeView::startDrag(Qt::DropActions /*actions*/) {
    // Dragging stays inside the program's trees: the mouse moves and the button's release that
    // follow (the view keeps the mouse while the button is down) go to DragOver and Drop.
    Guarded([this] {
        QTreeWidgetItem* item = currentItem();
        if (!BeginDrag(item)) return;
        // A child of the window rather than a window of its own, so that the search for the tree
        // under the cursor looks through it.
        dragImage_ = new QLabel(window());
        dragImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
        dragImage_->setPixmap(viewport()->grab(visualItemRect(item)));
        dragImage_->adjustSize();
        dragImage_->move(window()->mapFromGlobal(QCursor::pos() - kDragHotSpot));
        dragImage_->raise();
        dragImage_->show();
    });
}

bool ZVTreeView::DragOver(ZVTreeView* target, QTreeWidgetItem* item, unsigned keys) {
    if (!IsDragging()) return false;
    ZVTreeNode* node = target ? GetNode(item) : nullptr;
    if (target != dropView_ || node != dropNode_.get()) SetDropLook(target, node);
    if (!node || target->document_ != document_) return false;
    for (const ZVTreeNodeRef& ref : dragged_)
        if (ZVTreeNode* dragged = ref.get(); dragged && node->CanAcceptDrop(dragged, keys)) return true;
    return false;
}

void ZVTreeView::SetDropLook(ZVTreeView* target, ZVTreeNode* node) {
    if (ZVTreeView* view = dropView_) {
        view->hilight_ = {};
        view->viewport()->update();
    }
    if (ZVTreeNode* old = dropNode_.get()) old->OnDragExit();
    dropView_ = target;
    dropNode_ = node ? node->Ref() : ZVTreeNodeRef();
    if (!target || !node) return;
    node->OnDragEnter();
    // Among the selected dragged rows of this view the target shows inverted; in another view it
    // is that view's drop highlight.
    target->hilight_ = node->Ref();
    target->hilightInverts_ = target == this;
    target->viewport()->update();
}

bool ZVTreeView::DrawsInverted(const QTreeWidgetItem* item) const {
    const ZVTreeNode* node = hilight_.get();
    if (!node || node->item_ != item) return false;
    // Inverted against the node's mark; the highlight of another view always shows selected.
    return hilightInverts_ ? true : !node->selected_;
}

void ZVTreeView::CancelDrag() {
    SetDropLook(nullptr, nullptr);
    dragged_.clear();
    dragNode_ = {};
    delete dragImage_.data();
    viewport()->unsetCursor();
}

void ZVTreeView::Drop(ZVTreeView* target, QTreeWidgetItem* item, unsigned keys) {
    if (!IsDragging()) return;
    std::vector<ZVTreeNodeRef> dragged = std::move(dragged_);
    CancelDrag();
    ZVTreeNode* node = target ? GetNode(item) : nullptr;
    if (!node || target->document_ != document_) return;

    // A node is never dropped onto itself, nor counted among those the target takes.
    const ZVTreeNodeRef targetRef = node->Ref();
    std::vector<ZVTreeNodeRef> candidates;
    for (const ZVTreeNodeRef& ref : dragged)
        if (ref.get() && ref.get() != node) candidates.push_back(ref);
    std::size_t accepted = 0;
    for (const ZVTreeNodeRef& ref : candidates)
        if (node->CanAcceptDrop(ref.get(), keys)) ++accepted;
    if (accepted == 0) return;
    const bool all = accepted == candidates.size();
    if (!all) {
        ZVRes language;
        const int answer =
            ZVWinApp::MessageBoxFormat(ZVMB::YesNo, kPartialDropQuestion,
                                       {static_cast<int>(candidates.size()), static_cast<int>(accepted)});
        if (answer != ZVID::Yes) return;
    }
    // The target's OnDrop may delete dragged nodes, or the target itself.
    for (const ZVTreeNodeRef& ref : candidates) {
        ZVTreeNode* to = targetRef.get();
        if (!to) break;
        ZVTreeNode* dropped = ref.get();
        if (dropped && (all || to->CanAcceptDrop(dropped, keys))) to->OnDrop(dropped, keys);
    }
    NoteState();
}

void ZVTreeView::AutoScroll(QPoint p) {
    const QSize size = viewport()->size();
    if (!viewport()->rect().contains(p) || size.width() <= kScrollMinimum || size.height() <= kScrollMinimum)
        return;
    if (p.y() < kScrollBand)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (p.y() >= size.height() - kScrollBand)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else if (p.x() < kScrollBand)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (p.x() >= size.width() - kScrollBand)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void ZVTreeView::mouseMoveEvent(QMouseEvent* event) {
    if (!IsDragging()) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    Guarded([&] {
        const QPoint global = event->globalPosition().toPoint();
        ZVTreeView* target = TreeViewFromPoint(global);
        QTreeWidgetItem* item = target ? target->itemAt(target->viewport()->mapFromGlobal(global)) : nullptr;
        if (dragImage_) dragImage_->move(window()->mapFromGlobal(global - kDragHotSpot));
        const bool accepted = DragOver(target, item, KeyFlags(event->modifiers()));
        viewport()->setCursor(accepted ? Qt::ArrowCursor : Qt::ForbiddenCursor);
        AutoScroll(event->pos());
    });
}

void ZVTreeView::mouseReleaseEvent(QMouseEvent* event) {
    if (!IsDragging()) {
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    Guarded([&] {
        const QPoint global = event->globalPosition().toPoint();
        ZVTreeView* target = TreeViewFromPoint(global);
        QTreeWidgetItem* item = target ? target->itemAt(target->viewport()->mapFromGlobal(global)) : nullptr;
        Drop(target, item, KeyFlags(event->modifiers()));
    });
}
