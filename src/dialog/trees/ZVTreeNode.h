#pragma once
// The object behind one item of a multi-column tree view (ZVTreeView). A pane derives its nodes
// from it: each kind decides whether it can be dragged, deleted, label-edited or dropped on, and
// reacts to those events; the defaults refuse everything and do nothing.
//
// Ownership: a node belongs to its item, and the item to the tree. Make nodes with new and let
// the tree have them; deleting a node deletes its item and the nodes of all its children, and an
// item deleted by the tree (clear, the view's end) deletes its node. Code that must notice a node
// going while it works through several (a delete, a drop) holds ZVTreeNodeRefs.
#include <QPoint>
#include <QString>
#include <QTreeWidgetItem>

#include <memory>

class QPainter;
class QStyleOptionViewItem;
class ZVTreeNode;
class ZVTreeView;

// A reference that reads null once its node is gone.
class ZVTreeNodeRef {
public:
    ZVTreeNodeRef() = default;
    ZVTreeNode* get() const { return cell_ ? *cell_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

private:
    friend class ZVTreeNode;
    explicit ZVTreeNodeRef(std::shared_ptr<ZVTreeNode*> cell) : cell_(std::move(cell)) {}
    std::shared_ptr<ZVTreeNode*> cell_;
};

// The item of a tree view that carries a node. Its compare is the view's (ZVTreeView::CompareItem).
class ZVTreeItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 0x5A;
    ZVTreeItem() : QTreeWidgetItem(kType) {}
    ~ZVTreeItem() override;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    friend class ZVTreeNode;
    ZVTreeNode* node_ = nullptr;
};

class ZVTreeNode {
public:
    // The key flags a drag and drop passes on (as the mouse messages carry them).
    static constexpr unsigned kKeyShift = 0x4, kKeyControl = 0x8;

    // A node without an item; Create inserts it.
    ZVTreeNode() = default;
    // Inserts an item under `parent` (null: at the top) after `after` (null: as the last child)
    // with the label, image `image` (also when selected; -1 none) and this node as its data.
    ZVTreeNode(ZVTreeView* view, QTreeWidgetItem* parent, QTreeWidgetItem* after, int image,
               const QString& label, int key = 0);
    // A selected node is deselected first (OnDeselect); the children's nodes go, then the item.
    virtual ~ZVTreeNode();
    ZVTreeNode(const ZVTreeNode&) = delete;
    ZVTreeNode& operator=(const ZVTreeNode&) = delete;

    // Inserts the item with an empty label and the image the view's GetImage gives.
    virtual void Create(ZVTreeView* view, QTreeWidgetItem* parent, QTreeWidgetItem* after);

    // ---- what a kind of node decides (the defaults refuse)
    virtual void RemoveChildren();
    virtual bool IsDraggable() const { return false; }
    virtual bool CanDelete() const { return false; }
    virtual bool CanAcceptDrop(ZVTreeNode* /*dragged*/, unsigned /*keys*/) const { return false; }
    virtual void OnDragEnter() {}
    virtual void OnDragExit() {}
    virtual void OnDrop(ZVTreeNode* /*dragged*/, unsigned /*keys*/) {}
    virtual void OnDelete() {}
    // The model object changed: the image the view's GetImage gives.
    virtual void OnUpdate();
    // The model object went (DeleteNodeCallback calls it before deleting the node).
    virtual void OnLose() {}
    virtual void OnInitialUpdate() { OnUpdate(); }
    // A label edit of display column `physicalColumn` is about to begin: records its data column
    // and refuses (a kind that lets its labels be edited returns true).
    virtual bool OnBeginLabelEdit(int physicalColumn);
    // The edit of data column `column` ended with `text`: true accepts the text.
    virtual bool OnEndLabelEdit(int column, const QString& text);
    virtual void OnSelect(bool /*notify*/, bool /*single*/) { selected_ = true; }
    virtual void OnDeselect(bool /*notify*/, bool /*single*/) { selected_ = false; }
    virtual void OnContextMenu(QPoint /*global*/) {}
    // Hooks for a kind that colours or draws its row itself; they run after the view's own.
    virtual void PickItemBkgnd(QStyleOptionViewItem& /*option*/, int /*column*/) const {}
    virtual void PickTextColors(QStyleOptionViewItem& /*option*/, int /*column*/) const {}
    virtual void PickIconBkgnd(QStyleOptionViewItem& /*option*/) const {}
    virtual void DrawSubItem(QPainter& /*painter*/, const QStyleOptionViewItem& /*option*/,
                             int /*column*/) const {}
    virtual void OnItemExpanding(bool /*expand*/) {}
    virtual void OnLButtonDown(int /*column*/) {}
    virtual void OnLButtonDblClk(int /*column*/) {}

    // ---- the item
    void SetLabel(const QString& text);
    QString GetLabel() const;
    void SetImage(int image);
    void SetOverlayImage(int overlay);
    void SetStateImage(int state);
    int GetImage() const { return image_; }
    int GetOverlayImage() const { return overlay_; }
    int GetStateImage() const { return state_; }
    void SetBold(bool bold);
    bool IsBold() const;
    void SetItemText(int column, const QString& text);
    void SetItemNumber(int column, int value);
    bool GetSelectedState() const;
    void SetSelectedState(bool selected);
    bool IsSelected() const { return selected_; }  // the node's own mark
    int GetEditingItem() const { return editing_; }
    int GetKey() const { return key_; }
    ZVTreeView* GetView() const { return view_; }
    QTreeWidgetItem* GetSafeTreeItem() const { return item_; }
    static QTreeWidgetItem* GetSafeTreeItem(const ZVTreeNode* node) { return node ? node->item_ : nullptr; }

    // ---- navigation
    ZVTreeNode* GetParent() const;
    ZVTreeNode* GetFirstChild() const;
    ZVTreeNode* GetNextChild(const ZVTreeNode* child) const;
    ZVTreeNode* GetChild(int key) const;
    // The node of the next item in the tree's order (depth first, expanded or not); null at the end.
    ZVTreeNode* GetNextNode() const;
    static ZVTreeNode* GetNode(const QTreeWidgetItem* item);

    void Expand();
    void Collapse();
    void ExpandCompletely();
    void SelectNode();
    // Sorts the children by the view's sort column, keeping the selection.
    void SortChildren();
    void NoteState();
    int PhysicalToDataColumn(int physical) const;
    int DataToPhysicalColumn(int data) const;

    ZVTreeNodeRef Ref();

    // For the change callbacks of model objects, with the node as the data: delete runs OnLose and
    // deletes the node, update runs OnUpdate.
    static void DeleteNodeCallback(void* node);
    static void UpdateNodeCallback(void* node);

protected:
    int editing_ = -1;

private:
    friend class ZVTreeItem;
    friend class ZVTreeView;
    void Attach(ZVTreeView* view, QTreeWidgetItem* parent, QTreeWidgetItem* after, const QString& label);
    void ShowImage();

    bool selected_ = false;
    ZVTreeView* view_ = nullptr;
    ZVTreeItem* item_ = nullptr;
    int key_ = 0;
    int image_ = -1, overlay_ = 0, state_ = 0;
    std::shared_ptr<ZVTreeNode*> self_;  // made when the first reference is asked for
};
