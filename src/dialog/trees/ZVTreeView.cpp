/*
 * Implements a tree widget whose items carry nodes, and passes selection, expansion, editing,
 * painting and context menu events on to those nodes. Columns have two numberings: data columns
 * (Qt's logical indexes) address texts, widths and the sort, while display columns are positions
 * in the movable header. The sort column and direction are shared state that header clicks, a
 * loaded layout and a reset change before they sort again. Calls into node code from Qt's events
 * mostly go through Guarded, which keeps exceptions out of Qt. A static list of live views answers
 * lookups by window or screen point.
 */
#include "dialog/trees/ZVTreeView.h"

#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVPartViewCore.h"
#include "dialog/framework/ZVInterfaceFonts.h"
#include "dialog/trees/ZVTreeLayout.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

std::vector<ZVTreeView*> ZVTreeView::views_;

// Draws the drop target and lets the nodes colour and draw their rows; makes the editors and
// passes an edit's text to the node before the item takes it.
class ZVTreeViewDelegate : public QStyledItemDelegate {
public:
    explicit ZVTreeViewDelegate(ZVTreeView* view) : QStyledItemDelegate(view), view_(view) {}

    // The base paint calls initStyleOption, so the nodes' colour hooks have already run when
    // DrawSubItem draws over the finished cell. Column 0 gets no DrawSubItem call. The painter is
    // saved and restored so that a node's pen or clip does not leak into the next cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() == 0) return;
        if (const ZVTreeNode* node = ZVTreeView::GetNode(view_->ItemOf(index))) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            painter->save();
            node->DrawSubItem(*painter, opt, index.column());
            painter->restore();
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The view may supply a special editor for the column; on null Qt's standard one is made.
        // Either is recorded in editor_.
        QWidget* editor =
            view_->CreateColumnEditor(parent, ZVTreeView::GetNode(view_->ItemOf(index)), index.column());
        if (!editor) editor = QStyledItemDelegate::createEditor(parent, option, index);
        view_->editor_ = editor;
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // Reads the value through the editor's Qt user property, so any editor that declares one
        // works here; without one, the property "text" is used.
        QByteArray property = editor->metaObject()->userProperty().name();
        if (property.isEmpty()) property = "text";
        const QString text = editor->property(property.constData()).toString();
        // The item takes the text only if EndLabelEdit returns true; otherwise it keeps its old
        // text.
        if (view_->EndLabelEdit(index, text)) model->setData(index, text, Qt::EditRole);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QTreeWidgetItem* item = view_->ItemOf(index);
        // XOR flips the look: an unselected row is drawn selected and a selected one plain. The
        // node hooks below run later, so their colours win.
        if (view_->DrawsInverted(item)) option->state ^= QStyle::State_Selected;
        if (const ZVTreeNode* node = ZVTreeView::GetNode(item)) {
            node->PickItemBkgnd(*option, index.column());
            node->PickTextColors(*option, index.column());
            if (index.column() == 0) node->PickIconBkgnd(*option);
        }
    }

private:
    ZVTreeView* view_;
};

// A negative count becomes 0. defaultWidths_ is sized from columns_, so columns_ has to be
// declared before it in the class.
ZVTreeView::ZVTreeView(int columns, QWidget* parent)
    : QTreeWidget(parent), columns_(std::max(columns, 0)), defaultWidths_(columns_, kDefaultWidth) {
    // With columns_ at 0 Qt still gets one column to show the labels in, while the sort and layout
    // functions return early.
    setColumnCount(std::max(columns_, 1));
    setFont(ZVInterfaceFonts::fontCommon());
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setItemDelegate(new ZVTreeViewDelegate(this));
    setDragEnabled(true);
    setAllColumnsShowFocus(true);
    QHeaderView* head = header();
    head->setSectionsMovable(true);
    head->setFirstSectionMovable(false);  // the labels stay in front
    head->setSectionsClickable(true);
    head->setSortIndicatorShown(true);
    head->setStretchLastSection(false);
    for (int d = 0; d < columns_; ++d) head->resizeSection(d, kDefaultWidth);
    connect(head, &QHeaderView::sectionClicked, this, &ZVTreeView::OnHeaderClicked);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ZVTreeView::OnSelectionChanged);
    // Qt emits this once the item is already open, so the node can react but not prevent it.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (ZVTreeNode* node = GetNode(item)) Guarded([node] { node->OnItemExpanding(true); });
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (ZVTreeNode* node = GetNode(item)) Guarded([node] { node->OnItemExpanding(false); });
    });
    views_.insert(views_.begin(), this);
    ShowSortIndicator();
}

// The view leaves the list first, so lookups no longer find it while it is torn down. The nodes
// are deleted here because the base destructor would reach the items only after this class's
// members are gone.
ZVTreeView::~ZVTreeView() {
    views_.erase(std::remove(views_.begin(), views_.end(), this), views_.end());
    dragged_.clear();
    delete dragImage_.data();
    DeleteAllNodes();
}

void ZVTreeView::DeleteAllNodes() {
    // The model deletes every item at once; each item takes its node along (the subtrees too).
    hilight_ = {};
    dropNode_ = {};
    clear();
}

// Runs node or command code called from Qt's event handling, which exceptions must not pass
// through. The main frame's ExceptionFrame takes the body when there is a frame; otherwise an
// exception is written to stderr and dropped, and the caller carries on.
void ZVTreeView::Guarded(const std::function<void()>& body) {
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) {
        frame->ExceptionFrame(body);
        return;
    }
    try {
        body();
    } catch (const std::exception& e) {
        std::cerr << "tree view: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "tree view: unknown exception\n";
    }
}

// ---- nodes and selection --------------------------------------------------------------------

ZVTreeNode* ZVTreeView::TreeNodeFromPoint(QPoint viewportPoint) const {
    return GetNode(itemAt(viewportPoint));
}

// Goes by the caret (Qt's current item), which need not be a selected row.
ZVTreeNode* ZVTreeView::GetSelectedNode() const {
    return GetNode(currentItem());
}

// Searches in tree order, inside collapsed branches too, and passes over selected items that carry
// no node.
ZVTreeNode* ZVTreeView::GetFirstSelectedNode() const {
    for (QTreeWidgetItemIterator it(const_cast<ZVTreeView*>(this), QTreeWidgetItemIterator::Selected); *it;
         ++it)
        if (ZVTreeNode* node = GetNode(*it)) return node;
    return nullptr;
}

ZVTreeNode* ZVTreeView::GetNextSelectedNode(const ZVTreeNode* node) const {
    if (!node || !node->item_) return nullptr;
    QTreeWidgetItemIterator it(node->item_, QTreeWidgetItemIterator::Selected);
    for (++it; *it; ++it)
        if (ZVTreeNode* next = GetNode(*it)) return next;
    return nullptr;
}

ZVTreeNode* ZVTreeView::GetPrevSelectedNode(const ZVTreeNode* node) const {
    if (!node || !node->item_) return nullptr;
    // This iterator has no filter, so each step back goes to the preceding item and the loop tests
    // the selection itself.
    QTreeWidgetItemIterator it(node->item_);
    for (--it; *it; --it)
        if ((*it)->isSelected())
            if (ZVTreeNode* prev = GetNode(*it)) return prev;
    return nullptr;
}

std::vector<ZVTreeNode*> ZVTreeView::SelectedNodes() const {
    std::vector<ZVTreeNode*> out;
    for (QTreeWidgetItem* item : selectedItems())
        if (ZVTreeNode* node = GetNode(item)) out.push_back(node);
    return out;
}

ZVTreeNode* ZVTreeView::GetDragNode() const {
    return dragNode_.get();
}

void ZVTreeView::SelectDropTarget(ZVTreeNode* node) {
    // Holding a reference rather than the pointer makes the highlight read null if the node is
    // deleted meanwhile.
    hilight_ = node ? node->Ref() : ZVTreeNodeRef();
    hilightInverts_ = false;
    viewport()->update();
}

void ZVTreeView::Deselect(QTreeWidgetItem* item) {
    if (item) item->setSelected(false);
}

bool ZVTreeView::ContainsItem(const QTreeWidgetItem* item) const {
    if (!item) return false;
    // Walks the items rather than asking `item`: it may be gone already.
    for (QTreeWidgetItemIterator it(const_cast<ZVTreeView*>(this)); *it; ++it)
        if (*it == item) return true;
    return false;
}

void ZVTreeView::ClearSelection() {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Taken before the loop, so each node hears the same value although the selection shrinks as
    // the loop runs.
    const bool single = selected.size() == 1;
    for (QTreeWidgetItem* item : selected) {
        // The node is told before its row changes. If its OnDeselect clears the mark, as the
        // default does, OnSelectionChanged then finds it cleared and does not call it again.
        if (ZVTreeNode* node = GetNode(item)) Guarded([&] { node->OnDeselect(true, single); });
        item->setSelected(false);
    }
}

void ZVTreeView::OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // Keeps each node's own mark in step with its row.
    Guarded([&] {
        // A selected row brings one index per column; column 0 stands for the row, so a node is
        // told once. Testing the mark skips nodes that already know.
        for (const QModelIndex& index : selected.indexes()) {
            if (index.column() != 0) continue;
            ZVTreeNode* node = GetNode(itemFromIndex(index));
            if (node && !node->selected_) node->OnSelect(true, true);
        }
        for (const QModelIndex& index : deselected.indexes()) {
            if (index.column() != 0) continue;
            ZVTreeNode* node = GetNode(itemFromIndex(index));
            if (node && node->selected_) node->OnDeselect(true, true);
        }
    });
}

ZVTreeView* ZVTreeView::TreeViewFromHandle(const QWidget* window) {
    // The pointer is only compared with the live views, not dereferenced.
    for (ZVTreeView* view : views_)
        if (view == window) return view;
    return nullptr;
}

ZVTreeView* ZVTreeView::TreeViewFromPoint(QPoint global) {
    // widgetAt gives the innermost widget, usually the viewport or an open editor, so the walk
    // climbs the parents until one is a listed view.
    for (const QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget())
        if (ZVTreeView* view = TreeViewFromHandle(w)) return view;
    return nullptr;
}

void ZVTreeView::SetItemNumber(QTreeWidgetItem* item, int column, int value) {
    if (item) item->setText(column, QString::number(value));
}

void ZVTreeView::SetItemNumber(QTreeWidgetItem* item, int column, unsigned long value) {
    if (item) item->setText(column, QString::number(value));
}

void ZVTreeView::SetItemNumber(QTreeWidgetItem* item, int column, double value) {
    if (!item) return;
    char text[40];
    // Twelve significant digits hide binary rounding and drop trailing zeros: 0.1 + 0.2 shows as
    // 0.3, and 1234.50 as 1234.5.
    std::snprintf(text, sizeof text, "%.12g", value);
    item->setText(column, QString::fromLatin1(text));
}

// An index outside the columns comes back unchanged, so callers must check the range themselves,
// as SetSortColumn does.
int ZVTreeView::PhysicalToDataColumn(int physical) const {
    return physical >= 0 && physical < columns_ ? header()->logicalIndex(physical) : physical;
}

int ZVTreeView::DataToPhysicalColumn(int data) const {
    return data >= 0 && data < columns_ ? header()->visualIndex(data) : data;
}

// ---- sorting ------------------------------------------------------------------------------------

void ZVTreeView::OnHeaderClicked(int logical) {
    // Qt reports the data column, but SetSortColumn expects a display position and converts it
    // back.
    Guarded([&] { SetSortColumn(header()->visualIndex(logical)); });
}

void ZVTreeView::SetSortColumn(int displayColumn) {
    const int data = PhysicalToDataColumn(displayColumn);
    if (data < 0 || data >= columns_) return;
    // Choosing the current sort column again reverses the direction; a new column starts
    // ascending.
    if (data == sortColumn_) {
        ascending_ = !ascending_;
    } else {
        sortColumn_ = data;
        ascending_ = true;
    }
    SortAll();
}

void ZVTreeView::SortChildren(QTreeWidgetItem* parent) {
    if (columns_ <= 0) return;
    const Qt::SortOrder order = ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder;
    ZVTreeShared::SortKeepingSelection(*this, [&] {
        if (parent)
            parent->sortChildren(sortColumn_, order);
        else
            sortItems(sortColumn_, order);
    });
    ShowSortIndicator();
}

// Compares as text, ignoring case, so numbers set through SetItemNumber sort by their digits: "10"
// comes before "9". The direction is not applied here; the sort order handed to Qt does that.
int ZVTreeView::CompareItem(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const {
    return ZVTreeShared::CompareText(a.text(sortColumn_), b.text(sortColumn_));
}

void ZVTreeView::ShowSortIndicator() {
    if (columns_ > 0)
        header()->setSortIndicator(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- columns and layout ---------------------------------------------------------------------

void ZVTreeView::SetDefaultWidth(int column, int width) {
    if (column < 0 || column >= columns_) return;
    defaultWidths_[column] = width;
    header()->resizeSection(column, width);
}

// Both arguments are display positions, and `to` names the gap before that column, with columns_
// meaning the end. The gaps at from and from + 1 are where the column already stands.
void ZVTreeView::RepositionColumn(int from, int to, bool redraw) {
    if (from < 0 || from >= columns_ || to < 0 || to > columns_) return;
    if (to == from || to == from + 1) return;
    // Taking the column out shifts those to its right down by one. With A B C D, moving from 1 to
    // 3 calls moveSection(1, 2) and gives A C B D, with B before D.
    header()->moveSection(from, to > from ? to - 1 : to);
    if (redraw) {
        updateGeometries();
        viewport()->update();
    }
}

void ZVTreeView::SaveLayout() {
    if (columns_ <= 0) return;
    ZVTreeLayout layout;
    // Order and widths are stored by display position: if position 1 shows data column 2, order[1]
    // is 2 and widths[1] is that column's width.
    for (int p = 0; p < columns_; ++p) {
        const int data = header()->logicalIndex(p);
        layout.order.push_back(data);
        layout.widths.push_back(header()->sectionSize(data));
    }
    layout.sort = ascending_ ? sortColumn_ : -sortColumn_;
    ZVWinApp::PutSetting(kLayoutSection, LayoutName().c_str(), ZVTreeLayoutCodec::Encode(layout));
}

bool ZVTreeView::LoadLayout() {
    if (columns_ <= 0) return false;
    std::vector<unsigned char> value;
    const std::string name = LayoutName();
    if (!ZVWinApp::GetSetting(kLayoutSection, name.c_str(), value)) return false;
    ZVTreeLayout layout;
    switch (ZVTreeLayoutCodec::Decode(value, columns_, layout)) {
        case ZVTreeLayoutRead::Ok:
            ApplyLayout(layout);
            return true;
        case ZVTreeLayoutRead::WrongLength:
            // A value of the wrong length for this column count is deleted, so the next load finds
            // nothing. Bad content stays stored. In both cases the view keeps its present layout.
            ZVWinApp::DeleteSetting(kLayoutSection, name.c_str());
            return false;
        case ZVTreeLayoutRead::BadContent:
            return false;
    }
    return false;
}

void ZVTreeView::ApplyLayout(const ZVTreeLayout& layout) {
    QHeaderView* head = header();
    // Fills the positions from left to right, so each move leaves the earlier ones in place. For
    // order 0, 2, 1 starting from 0, 1, 2, the step p = 1 moves column 2 from position 2 to 1, and
    // p = 2 finds column 1 already there.
    for (int p = 1; p < columns_; ++p) {
        const int data = layout.order[p];
        head->moveSection(head->visualIndex(data), p);
        head->resizeSection(data, layout.widths[p]);
    }
    head->resizeSection(head->logicalIndex(0), layout.widths[0]);
    if (layout.sort) {
        sortColumn_ = std::abs(*layout.sort);
        ascending_ = *layout.sort >= 0;
        SortAll();
    }
    updateGeometries();
    viewport()->update();
}

void ZVTreeView::ClearLayout() {
    if (columns_ > 0) ZVWinApp::DeleteSetting(kLayoutSection, LayoutName().c_str());
}

void ZVTreeView::ResetLayout() {
    if (columns_ <= 0) return;
    QHeaderView* head = header();
    head->resizeSection(head->logicalIndex(0), defaultWidths_[head->logicalIndex(0)]);
    for (int d = 0; d < columns_; ++d) {
        head->moveSection(head->visualIndex(d), d);
        head->resizeSection(d, defaultWidths_[d]);
    }
    // Keeps the default within the existing columns: with three columns, 5 becomes 2. The check
    // for no columns above is needed, since clamp requires a lower bound not above the upper one.
    sortColumn_ = std::clamp(defaultSort_, 0, columns_ - 1);
    ascending_ = true;
    SortAll();
    updateGeometries();
    viewport()->update();
}

// ---- commands ------------------------------------------------------------------------------------

void ZVTreeView::ExpandSelectedCompletely() {
    for (ZVTreeNode* node : SelectedNodes()) node->ExpandCompletely();
}

// Serves both queries and execution: UpdateUI only sets the enabled state, while another code runs
// the command if it is enabled. The layout commands need columns. True means the command belongs
// to this view, even when it was disabled and did nothing.
bool ZVTreeView::OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    std::function<void()> run;
    bool enabled = columns_ > 0;
    switch (id) {
        case kCmdSaveLayout:
            run = [this] { SaveLayout(); };
            break;
        case kCmdLoadLayout:
            run = [this] { LoadLayout(); };
            break;
        case kCmdClearLayout:
            run = [this] { ClearLayout(); };
            break;
        case kCmdResetLayout:
            run = [this] { ResetLayout(); };
            break;
        case kCmdSelectAll:
            run = [this] { selectAll(); };
            enabled = true;
            break;
        case kCmdExpandCompletely:
            run = [this] { ExpandSelectedCompletely(); };
            enabled = true;
            break;
        default: {
            // Another command goes to the part view the user last worked in, when it shows this
            // view's part.
            ZVMainFrameCore* frame = ZVMainFrameCore::Get();
            // The cast gives null for a last view of another kind, and the command is then
            // reported as not handled.
            const auto* last = frame ? dynamic_cast<const ZVPartViewCore*>(frame->GetLastView()) : nullptr;
            if (!document_ || !last || last->GetDocument() != document_) return false;
            return document_->OnCmdMsg(id, code, ui);
        }
    }
    if (code == ZVCmdCode::UpdateUI) {
        if (ui) ui->Enable(enabled);
    } else if (enabled) {
        Guarded(run);
    }
    return true;
}

namespace {

// Builds the menu recursively, one call per submenu. Each command is first sent to the view as an
// UpdateUI query, so its state is that of the moment the menu is built; choosing it sends the same
// id back as a command.
void FillMenu(QMenu& menu, const std::vector<ZVCatalogMenuItem>& items, ZVTreeView& view) {
    for (const ZVCatalogMenuItem& item : items) {
        switch (item.kind) {
            case ZVCatalogMenuItem::Kind::Separator:
                menu.addSeparator();
                break;
            case ZVCatalogMenuItem::Kind::Popup:
                FillMenu(*menu.addMenu(QString::fromStdString(item.text)), item.children, view);
                break;
            case ZVCatalogMenuItem::Kind::Command: {
                QAction* action = menu.addAction(QString::fromStdString(item.text));
                const unsigned id = item.id;
                ZVCmdUI ui;
                ui.id = id;
                view.OnCmdMsg(id, ZVCmdCode::UpdateUI, &ui);
                action->setEnabled(ui.handled && ui.enabled);
                // Zero leaves the item without a check mark; 1 shows it checked, other values
                // unchecked.
                if (ui.check) {
                    action->setCheckable(true);
                    action->setChecked(ui.check == 1);
                }
                QObject::connect(action, &QAction::triggered, &view,
                                 [&view, id] { view.OnCmdMsg(id, ZVCmdCode::Command, nullptr); });
                break;
            }
        }
    }
}

}  // namespace

std::unique_ptr<QMenu> ZVTreeView::MakeContextMenu() {
    return MakeContextMenu(kTreeContextMenu);
}

std::unique_ptr<QMenu> ZVTreeView::MakeContextMenu(unsigned submenu) {
    return MakeContextMenu(kContextMenus, submenu);
}

// Returns null if there is no catalog, no such menu or no entry at `submenu`, so callers must test
// the result. Only that entry's children are shown, not its own title.
std::unique_ptr<QMenu> ZVTreeView::MakeContextMenu(unsigned menuId, unsigned submenu) {
    ZVRes language;
    const ZVLanguageCatalog* texts = ZVRes::Current();
    const std::vector<ZVCatalogMenuItem>* menus = texts ? texts->Menu(menuId) : nullptr;
    if (!menus || menus->size() <= submenu) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    FillMenu(*menu, (*menus)[submenu].children, *this);
    return menu;
}

void ZVTreeView::OnContextMenu(QPoint global) {
    if (std::unique_ptr<QMenu> menu = MakeContextMenu()) menu->exec(global);
}

void ZVTreeView::contextMenuEvent(QContextMenuEvent* event) {
    Guarded([&] {
        // A scroll area's event position is in viewport coordinates, as TreeNodeFromPoint expects;
        // the menus need the global one.
        if (ZVTreeNode* node = TreeNodeFromPoint(event->pos()))
            node->OnContextMenu(event->globalPos());
        else
            OnContextMenu(event->globalPos());
    });
}

// Brings the view's window to the front and gives the view the keyboard. A mouse grab is released
// only if the view or a widget inside it holds it; another widget's grab is left alone.
void ZVTreeView::PrepareForPick() {
    if (QWidget* frame = window()) frame->activateWindow();
    setFocus(Qt::OtherFocusReason);
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber && (grabber == this || isAncestorOf(grabber)))
        grabber->releaseMouse();
}
