#pragma once
// The multi-column tree that the part, level and database panes derive from: a tree of nodes
// (ZVTreeNode) whose rows show further columns, which the user reorders and resizes, sorts by a
// header click and edits in place; with multiple selection, deleting and drag and drop between
// nodes, and a column layout remembered per view class in the settings ("Trees").
//
// Data columns are the header's logical sections; display (physical) columns its visual ones.
// A pane derives from it for images, menus and editors, and from ZVTreeNode for its nodes.
// Implemented in ZVTreeView.cpp (nodes, selection, sorting, layout, commands) and
// ZVTreeViewInput.cpp (focus, keys, mouse, label editing, deleting, drag and drop).
#include "dialog/controls/ZVImageLists.h"
#include "dialog/trees/ZVInPlaceEditOwner.h"
#include "dialog/trees/ZVTreeNode.h"
#include "dialog/trees/ZVTreeShared.h"
#include "entities/document/ZVCmdUI.h"
#include "entities/document/ZVPartDocPtr.h"

#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class ZVPartDoc;
struct ZVTreeLayout;

class ZVTreeView : public QTreeWidget, public ZVInPlaceEditOwner {
    Q_OBJECT
public:
    // The view's commands.
    static constexpr unsigned kCmdSaveLayout = 43769, kCmdLoadLayout = 43770, kCmdClearLayout = 43771,
                              kCmdResetLayout = 43772, kCmdSelectAll = 43773, kCmdExpandCompletely = 43660;
    // Texts and the context menu of the catalog.
    static constexpr unsigned kDeleteQuestion = 220, kPartialDropQuestion = 231;
    static constexpr unsigned kContextMenus = 499, kTreeContextMenu = 11;
    static constexpr int kDefaultWidth = 50;
    static constexpr const char* kLayoutSection = "Trees";

    // A view of `columns` data columns, shown in their own order, 50 pixels wide each, sorted by
    // column 0 ascending, in the interface's common font.
    explicit ZVTreeView(int columns, QWidget* parent = nullptr);
    // Deletes every node (deriving views whose nodes call back into them clear first:
    // DeleteAllNodes in their own destructor).
    ~ZVTreeView() override;

    // The part the view shows (kept, not owned; null: none). Drops go only between views of the
    // same part, and commands the view does not handle go to the last part view of it.
    void SetDocument(ZVPartDoc* document) { document_ = document; }
    ZVPartDoc* GetDocument() const { return document_; }
    // The pictures of the nodes' images and overlay 1 (kept, not owned; null: none).
    void SetImageList(const ZVImageLists::List* images) { images_ = images; }
    const ZVImageLists::List* ImageList() const { return images_; }
    int DataColumns() const { return columns_; }
    void DeleteAllNodes();

    // ---- nodes
    static ZVTreeNode* GetNode(const QTreeWidgetItem* item) { return ZVTreeNode::GetNode(item); }
    ZVTreeNode* TreeNodeFromPoint(QPoint viewportPoint) const;
    ZVTreeNode* GetSelectedNode() const;  // the caret's node
    // The selected nodes in the tree's order.
    ZVTreeNode* GetFirstSelectedNode() const;
    ZVTreeNode* GetNextSelectedNode(const ZVTreeNode* node) const;
    ZVTreeNode* GetPrevSelectedNode(const ZVTreeNode* node) const;
    std::vector<ZVTreeNode*> SelectedNodes() const;
    ZVTreeNode* GetDragNode() const;
    ZVTreeNode* GetDropHilightNode() const { return hilight_.get(); }
    // Shows `node` as the drop target (null: none).
    void SelectDropTarget(ZVTreeNode* node);
    void Deselect(QTreeWidgetItem* item);
    virtual bool ContainsItem(const QTreeWidgetItem* item) const;
    // Every node deselects (OnDeselect), and so does every item.
    void ClearSelection();

    static ZVTreeView* TreeViewFromHandle(const QWidget* window);
    // The open tree view under a point of the screen: the widget there or its nearest ancestor.
    static ZVTreeView* TreeViewFromPoint(QPoint global);
    static const std::vector<ZVTreeView*>& OpenViews() { return views_; }

    // Decimal text of the number in the item's column (doubles as "%.12g").
    static void SetItemNumber(QTreeWidgetItem* item, int column, int value);
    static void SetItemNumber(QTreeWidgetItem* item, int column, unsigned long value);
    static void SetItemNumber(QTreeWidgetItem* item, int column, double value);

    // The maps between display positions and data columns; an index beyond them maps to itself.
    int PhysicalToDataColumn(int physical) const;
    int DataToPhysicalColumn(int data) const;

    // ---- sorting (keeps the selection and the caret)
    // A header click: the sorted column again turns the direction, another column sorts ascending.
    virtual void SetSortColumn(int displayColumn);
    int SortColumn() const { return sortColumn_; }  // data column
    bool SortAscending() const { return ascending_; }
    void SetDefaultSortColumn(int column) { defaultSort_ = column; }
    // Sorts the children of `parent` (null: everything from the top, all levels).
    void SortChildren(QTreeWidgetItem* parent);
    void SortAll() { SortChildren(nullptr); }
    // Orders two items by the sort column's texts, ignoring case; negative when `a` comes first
    // (ascending: a descending sort turns the result round itself).
    virtual int CompareItem(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const;

    // ---- columns and their remembered layout
    void SetDefaultWidth(int column, int width);
    // Moves the column at display position `from` to just before position `to`.
    void RepositionColumn(int from, int to, bool redraw = true);
    // The name the layout is stored under: the class name of the view.
    virtual std::string LayoutName() const { return metaObject()->className(); }
    void SaveLayout();
    // Applies the stored layout; false when there is none or it is damaged (the view keeps its
    // default layout; a value of the wrong length is deleted).
    bool LoadLayout();
    void ClearLayout();
    void ResetLayout();

    // ---- commands: its own, then those of the last part view of the same part. True when handled.
    virtual bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui);
    void ExpandSelectedCompletely();

    // ---- what a pane decides
    virtual void StopEditing(int /*column*/) {}
    virtual int GetImage(const ZVTreeNode* /*node*/) const { return 0; }
    // The model changed after a delete or a drop.
    virtual void NoteState() {}
    // The menu where no node is: sub-menu 11 of menu 499, when the catalog has it.
    virtual void OnContextMenu(QPoint global);
    // That menu, its items asking this view whether they are enabled and running here; null when
    // the catalog has no such menu.
    std::unique_ptr<QMenu> MakeContextMenu();
    // The same for another sub-menu of menu 499 (the panes' own menus).
    std::unique_ptr<QMenu> MakeContextMenu(unsigned submenu);
    // The same for a sub-menu of another menu of the catalog.
    std::unique_ptr<QMenu> MakeContextMenu(unsigned menu, unsigned submenu);
    // The parent frame activates and this view takes the focus; the mouse is let go.
    void PrepareForPick();

    // ---- deleting: asks (the "TreeDelete" don't-warn box, text 220), then the selected nodes
    // that can be deleted get OnDelete, and NoteState runs once.
    void DeleteSelectedNodes();

    // ---- drag and drop; the mouse calls these and so may a test.
    // Starts dragging the selected nodes from `item`; false unless its node is draggable.
    bool BeginDrag(QTreeWidgetItem* item);
    bool IsDragging() const { return !dragged_.empty(); }
    // The cursor is over `item` of `target` (either may be null): moves the drop target; true when
    // the drop would be accepted (the views show one part and the node takes a dragged node).
    bool DragOver(ZVTreeView* target, QTreeWidgetItem* item, unsigned keys);
    // The button went up over `item` of `target`: the drop, asking first (text 231) when only
    // some of the dragged nodes are accepted. The target itself is never dropped onto itself.
    void Drop(ZVTreeView* target, QTreeWidgetItem* item, unsigned keys);
    void CancelDrag();

    // ---- editing
    // An in-place editor (list box, colour popup) ends the running edit.
    void ProcessAndDestroyEditLabel(bool accept) override;
    bool IsEditingLabel() const { return !editor_.isNull(); }
    int SavedKeyboardMode() const { return keyboard_.Saved(); }

    // The view's own handling of a message: exceptions end here (through the main frame's
    // exception frame when there is one), never in Qt.
    void Guarded(const std::function<void()>& body);

protected:
    // A derived view's editor for a data column (null: a line edit). The editor's user property
    // carries the text.
    virtual QWidget* CreateColumnEditor(QWidget* /*parent*/, ZVTreeNode* /*node*/, int /*column*/) {
        return nullptr;
    }

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
    int sizeHintForColumn(int column) const override;

private:
    friend class ZVTreeNode;
    friend class ZVTreeViewDelegate;
    QTreeWidgetItem* ItemOf(const QModelIndex& index) const { return itemFromIndex(index); }
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnHeaderClicked(int logical);
    bool EndLabelEdit(const QModelIndex& index, const QString& text);
    void ShowSortIndicator();
    void ApplyLayout(const ZVTreeLayout& layout);
    void SetDropLook(ZVTreeView* target, ZVTreeNode* node);
    void AutoScroll(QPoint viewportPoint);
    bool DrawsInverted(const QTreeWidgetItem* item) const;

    static std::vector<ZVTreeView*> views_;

    const int columns_;
    std::vector<int> defaultWidths_;
    int sortColumn_ = 0, defaultSort_ = 0;
    bool ascending_ = true;
    ZVPartDocHandle document_;  // null once the part is gone while the pane stays
    const ZVImageLists::List* images_ = nullptr;

    std::vector<ZVTreeNodeRef> dragged_;
    ZVTreeNodeRef dragNode_;
    QPointer<ZVTreeView> dropView_;
    ZVTreeNodeRef dropNode_;       // the drop target, in dropView_
    ZVTreeNodeRef hilight_;        // drawn as the drop target in this view
    bool hilightInverts_ = false;  // in the source view: against the node's mark
    // The dragged row's picture under the cursor (mouse drags); a child of the window, which may
    // delete it first.
    QPointer<QLabel> dragImage_;

    ZVTreeShared::KeyboardMode keyboard_;
    QPointer<QWidget> editor_;
    QPersistentModelIndex editIndex_;
    int subItemEdit_ = -1;  // data column of a running sub-item edit
    bool applyingLayout_ = false;
};
