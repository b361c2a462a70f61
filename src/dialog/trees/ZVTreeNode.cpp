/*
 * Ties each tree item to a node so that deleting either deletes both. The item's destructor cuts
 * the links and deletes its node; the node's destructor removes its children, cuts the links and
 * deletes its item. Whichever side starts clears the pointers first, so the other does not come
 * back to delete it again. A node built without a view has no item until Create attaches it;
 * images, sorting and column mapping are asked of the view.
 */
#include "dialog/trees/ZVTreeNode.h"

#include "dialog/trees/ZVTreeView.h"

#include <QFont>

ZVTreeItem::~ZVTreeItem() {
    // The tree deletes this item (a clear, the view's end, a parent item deleted): the node goes
    // with it. Its children's items, deleted after this by the base class, take their nodes along.
    if (ZVTreeNode* node = node_) {
        node_ = nullptr;
        if (node->selected_ && node->view_) node->OnDeselect(true, true);
        // With item_ null the node's destructor returns early instead of deleting this item a
        // second time. OnDeselect has to run before this, while the node still has its item.
        node->item_ = nullptr;
        delete node;
    }
}

bool ZVTreeItem::operator<(const QTreeWidgetItem& other) const {
    // During a sort the tree answers the column it sorts by; the view orders by its own column.
    if (node_ && node_->view_) return node_->view_->CompareItem(*this, other) < 0;
    // An item without a node or view compares by plain text, in column 0 when it is in no tree.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return ZVTreeShared::CompareText(text(column), other.text(column)) < 0;
}

ZVTreeNode::ZVTreeNode(ZVTreeView* view, QTreeWidgetItem* parent, QTreeWidgetItem* after, int image,
                       const QString& label, int key)
    : key_(key), image_(image) {
    Attach(view, parent, after, label);
    if (item_ && image_ >= 0) ShowImage();
}

ZVTreeNode::~ZVTreeNode() {
    // Clears the pointer shared through Ref. This stands ahead of the early return because a node
    // deleted by its item leaves there.
    if (self_) *self_ = nullptr;
    if (!item_) return;
    if (selected_ && view_) OnDeselect(true, true);
    // Children first: each child's node removes its own item.
    ZVTreeNode::RemoveChildren();
    ZVTreeItem* item = item_;
    item_ = nullptr;
    item->node_ = nullptr;
    delete item;
}

void ZVTreeNode::Attach(ZVTreeView* view, QTreeWidgetItem* parent, QTreeWidgetItem* after,
                        const QString& label) {
    view_ = view;
    if (!view) return;
    item_ = new ZVTreeItem;
    item_->node_ = this;
    item_->setFlags(item_->flags() | Qt::ItemIsEditable);
    item_->setText(0, label);  // before the insert: one change less for the tree to report
    QTreeWidgetItem* under = parent ? parent : view->invisibleRootItem();
    // An `after` that is not a child of `under` gives -1, and the node goes to the end. Among
    // three children, following the first means position 1; no `after` means position 3.
    const int after_at = after ? under->indexOfChild(after) : -1;
    under->insertChild(after_at >= 0 ? after_at + 1 : under->childCount(), item_);
}

void ZVTreeNode::Create(ZVTreeView* view, QTreeWidgetItem* parent, QTreeWidgetItem* after) {
    // A node that already has an item stays where it is; the others get one here, with an empty
    // label.
    if (item_) return;
    Attach(view, parent, after, QString());
    if (view) {
        image_ = view->GetImage(this);
        ShowImage();
    }
}

void ZVTreeNode::RemoveChildren() {
    if (!item_) return;
    // The count is read afresh each round, since deleting a node deletes its item, which then
    // leaves this parent's list. Items that carry no node are deleted directly.
    while (item_->childCount() > 0) {
        QTreeWidgetItem* child = item_->child(item_->childCount() - 1);
        if (ZVTreeNode* node = GetNode(child))
            delete node;
        else
            delete child;
    }
}

void ZVTreeNode::OnUpdate() {
    if (view_) SetImage(view_->GetImage(this));
}

bool ZVTreeNode::OnBeginLabelEdit(int physicalColumn) {
    // Kept as a data column, which stays the same when the columns are reordered; OnEndLabelEdit
    // sets it back to -1.
    editing_ = PhysicalToDataColumn(physicalColumn);
    return false;
}

bool ZVTreeNode::OnEndLabelEdit(int /*column*/, const QString& /*text*/) {
    editing_ = -1;
    return true;
}

void ZVTreeNode::ShowImage() {
    if (!item_) return;
    const ZVImageLists::List* images = view_ ? view_->ImageList() : nullptr;
    // An index outside the list, -1 included, clears the icon rather than reading past the images.
    if (!images || image_ < 0 || image_ >= static_cast<int>(images->images.size())) {
        item_->setIcon(0, QIcon());
        return;
    }
    item_->setIcon(0, overlay_ == 1 ? ZVImageLists::WithOverlay(*images, image_) : images->images[image_]);
}

void ZVTreeNode::SetLabel(const QString& text) {
    if (item_) item_->setText(0, text);
}

QString ZVTreeNode::GetLabel() const {
    return item_ ? item_->text(0) : QString();
}

void ZVTreeNode::SetImage(int image) {
    image_ = image;
    ShowImage();
}

void ZVTreeNode::SetOverlayImage(int overlay) {
    overlay_ = overlay;
    ShowImage();
}

void ZVTreeNode::SetStateImage(int state) {
    state_ = state;
}

void ZVTreeNode::SetBold(bool bold) {
    if (!item_) return;
    const int columns = view_ ? view_->columnCount() : 1;
    for (int c = 0; c < columns; ++c) {
        // Each column has its own font; changing a copy of the present one keeps its family and
        // size.
        QFont font = item_->font(c);
        font.setBold(bold);
        item_->setFont(c, font);
    }
}

bool ZVTreeNode::IsBold() const {
    return item_ && item_->font(0).bold();
}

void ZVTreeNode::SetItemText(int column, const QString& text) {
    if (item_) item_->setText(column, text);
}

void ZVTreeNode::SetItemNumber(int column, int value) {
    ZVTreeView::SetItemNumber(item_, column, value);
}

bool ZVTreeNode::GetSelectedState() const {
    return item_ && item_->isSelected();
}

void ZVTreeNode::SetSelectedState(bool selected) {
    if (item_) item_->setSelected(selected);
}

ZVTreeNode* ZVTreeNode::GetNode(const QTreeWidgetItem* item) {
    // The type is tested before the cast, so null and foreign items answer null, as does an item
    // whose node has already let go of it.
    return item && item->type() == ZVTreeItem::kType ? static_cast<const ZVTreeItem*>(item)->node_ : nullptr;
}

ZVTreeNode* ZVTreeNode::GetParent() const {
    return item_ ? GetNode(item_->parent()) : nullptr;
}

ZVTreeNode* ZVTreeNode::GetFirstChild() const {
    if (!item_) return nullptr;
    for (int i = 0; i < item_->childCount(); ++i)
        if (ZVTreeNode* node = GetNode(item_->child(i))) return node;
    return nullptr;
}

ZVTreeNode* ZVTreeNode::GetNextChild(const ZVTreeNode* child) const {
    if (!item_ || !child || !child->item_) return nullptr;
    // If `child` sits under another parent, indexOfChild gives -1 and i starts at 0; the test `i >
    // 0` then ends the loop instead of starting over at the first child.
    for (int i = item_->indexOfChild(child->item_) + 1; i > 0 && i < item_->childCount(); ++i)
        if (ZVTreeNode* node = GetNode(item_->child(i))) return node;
    return nullptr;
}

ZVTreeNode* ZVTreeNode::GetChild(int key) const {
    if (!item_) return nullptr;
    for (int i = 0; i < item_->childCount(); ++i) {
        ZVTreeNode* node = GetNode(item_->child(i));
        // Only direct children are searched, and of several with the same key the first wins.
        if (node && node->key_ == key) return node;
    }
    return nullptr;
}

ZVTreeNode* ZVTreeNode::GetNextNode() const {
    if (!item_) return nullptr;
    const QTreeWidgetItem* at = item_;
    // Walks the tree parent first, expanded or not: with A holding B and C, followed by D, the
    // calls starting from A give B, C, D and then null. Items without a node are passed over, but
    // their children are still visited.
    for (;;) {
        const QTreeWidgetItem* next = nullptr;
        if (at->childCount() > 0) {
            next = at->child(0);
        } else {
            // The next sibling of this item or of its nearest ancestor that has one.
            for (const QTreeWidgetItem* up = at; up && !next; up = up->parent()) {
                // Null for a top-level item, whose siblings must then be asked of the tree widget.
                const QTreeWidgetItem* parent = up->parent();
                const int index =
                    parent ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(up))
                           : up->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(up));
                const int count = parent ? parent->childCount() : up->treeWidget()->topLevelItemCount();
                if (index + 1 < count)
                    next = parent ? parent->child(index + 1) : up->treeWidget()->topLevelItem(index + 1);
            }
        }
        if (!next) return nullptr;
        if (ZVTreeNode* node = GetNode(next)) return node;
        at = next;
    }
}

void ZVTreeNode::Expand() {
    if (item_) item_->setExpanded(true);
}

void ZVTreeNode::Collapse() {
    if (item_) item_->setExpanded(false);
}

void ZVTreeNode::ExpandCompletely() {
    if (!item_ || !view_) return;
    view_->expandRecursively(view_->indexFromItem(item_));
}

void ZVTreeNode::SelectNode() {
    if (!item_ || !view_) return;
    view_->setCurrentItem(item_, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ZVTreeNode::SortChildren() {
    if (item_ && view_) view_->SortChildren(item_);
}

void ZVTreeNode::NoteState() {
    if (view_) view_->NoteState();
}

int ZVTreeNode::PhysicalToDataColumn(int physical) const {
    // Without a view there is no column order to apply, so the number stands for itself.
    return view_ ? view_->PhysicalToDataColumn(physical) : physical;
}

int ZVTreeNode::DataToPhysicalColumn(int data) const {
    return view_ ? view_->DataToPhysicalColumn(data) : data;
}

ZVTreeNodeRef ZVTreeNode::Ref() {
    // Made on first use and shared by later calls, so the destructor has a single pointer to
    // clear.
    if (!self_) self_ = std::make_shared<ZVTreeNode*>(this);
    return ZVTreeNodeRef(self_);
}

void ZVTreeNode::DeleteNodeCallback(void* data) {
    // `data` must have been a ZVTreeNode pointer when it became void*, because this cast neither
    // checks nor adjusts it.
    auto* node = static_cast<ZVTreeNode*>(data);
    if (!node) return;
    // OnLose runs while the node is still whole; after the delete `data` must not be used again.
    node->OnLose();
    delete node;
}

void ZVTreeNode::UpdateNodeCallback(void* data) {
    if (auto* node = static_cast<ZVTreeNode*>(data)) node->OnUpdate();
}
