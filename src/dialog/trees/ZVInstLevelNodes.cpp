// The rows of the drawing-view level pane: the views of the sheet and the model levels under them.
#include "dialog/trees/ZVInstLevelNodes.h"

#include "dialog/trees/ZVInstLevelView.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// These index the image list built in the pane's constructor: four level-state images at 0 to 3,
// then three marks at 4 to 6. A change to what is appended there moves kViewImage.
constexpr int kShownImage = 0, kHiddenImage = 2, kViewImage = 6;
// The number cell shows at most this many characters.
constexpr int kMaxNumberText = 2047;

// The level rows under `parent` become one per level of `levels` (kept, refreshed; the others
// deleted, the missing ones made), each told whether every level above it is shown by the view.
void SyncLevelRows(ZVTreeNode& parent, ZVInstLevelView& view, ZVDrawInst* inst,
                   const std::vector<ZVLevel*>& levels, bool aboveShown) {
    // Rows are matched to levels by pointer, so a surviving row keeps its item, and with it its
    // selection and open state.
    const std::unordered_set<const ZVLevel*> wanted(levels.begin(), levels.end());
    std::unordered_set<const ZVLevel*> shown;
    std::vector<ZVTreeNode*> gone;
    for (ZVTreeNode* child = parent.GetFirstChild(); child; child = parent.GetNextChild(child)) {
        const auto* row = dynamic_cast<const ZVInstLevelNode*>(child);
        const ZVLevel* level = row ? row->GetLevel() : nullptr;
        // insert().second is false when an earlier row already stands for this level, so a second
        // row for it is deleted, as are rows whose level is a ghost or no longer in the list.
        if (level && !level->is_ghost() && wanted.count(level) && shown.insert(level).second) continue;
        gone.push_back(child);
    }
    // Deleted after the walk, because GetNextChild needs the current child still in the tree.
    for (ZVTreeNode* child : gone) delete child;
    std::vector<ZVInstLevelNode*> rows;
    // The children left all passed the dynamic_cast above, which is what allows the static_cast
    // here.
    for (ZVTreeNode* child = parent.GetFirstChild(); child; child = parent.GetNextChild(child))
        rows.push_back(static_cast<ZVInstLevelNode*>(child));
    std::vector<ZVInstLevelNode*> made;
    for (ZVLevel* level : levels) {
        // `shown` holds the levels that kept a row; the remaining live ones get a new one.
        if (!level || level->is_ghost() || shown.count(level)) continue;
        made.push_back(new ZVInstLevelNode(&view, parent.GetSafeTreeItem(), inst, level));
        rows.push_back(made.back());
    }
    // Old and new rows are both synced, and before the sort: Sync fills the number and count that
    // the pane's CompareItem reads. It also recurses, so the whole branch is up to date here.
    for (ZVInstLevelNode* row : rows) row->Sync(aboveShown);
    // With no new row the present order is left as it is.
    if (made.empty()) return;
    parent.SortChildren();
    // A new level shows its own levels open, as the rest of the tree.
    for (ZVInstLevelNode* row : made) row->Expand();
}

// exec blocks until the menu closes, and the menu is destroyed after that; with no pane or no menu
// nothing opens.
void OpenMenu(ZVInstLevelView* view, QPoint global) {
    if (!view) return;
    if (std::unique_ptr<QMenu> menu = view->MakeContextMenu(ZVInstLevelView::kMenu)) menu->exec(global);
}

}  // namespace

// ---- a level under a view ---------------------------------------------------------------------

ZVInstLevelNode::ZVInstLevelNode(ZVInstLevelView* view, QTreeWidgetItem* parent, ZVDrawInst* inst,
                                 ZVLevel* level)
    : ZVTreeNode(view, parent, nullptr, -1, QString()),
      inst_(inst),
      level_(level),
      keepInst_(inst),
      keepLevel_(level) {
    if (QTreeWidgetItem* item = GetSafeTreeItem())
        item->setTextAlignment(ZVInstLevelView::kCount, Qt::AlignRight | Qt::AlignVCenter);
}

// The body runs before the members are destroyed, so the rows below go while this row still holds
// its view and level.
ZVInstLevelNode::~ZVInstLevelNode() {
    RemoveChildren();
}

ZVInstLevelView* ZVInstLevelNode::PaneView() const {
    return static_cast<ZVInstLevelView*>(GetView());
}

bool ZVInstLevelNode::Sync(bool aboveShown) {
    QTreeWidgetItem* item = GetSafeTreeItem();
    // The row keeps its objects alive, so the pointers stay usable after an object has left the
    // model; is_ghost tells that it is gone. The row is then left unchanged.
    if (!item || !level_ || !inst_ || level_->is_ghost() || inst_->is_ghost()) return false;
    const bool shown = inst_->IsLevelDisplayed(level_);
    // Compared before the fields are overwritten, since afterwards there would be nothing to tell
    // the old state of the box from the new one.
    const bool repaint = shown != shown_ || aboveShown != aboveShown_;
    shown_ = shown;
    aboveShown_ = aboveShown;
    const int image = shown_ ? kShownImage : kHiddenImage;
    if (image != GetImage()) SetImage(image);
    const QString name = QString::fromStdString(level_->GetDescriptor());
    if (item->text(ZVInstLevelView::kName) != name) item->setText(ZVInstLevelView::kName, name);
    QString number = QString::fromStdString(level_->GetLevelNumberString());
    number.truncate(kMaxNumberText);
    if (item->text(ZVInstLevelView::kNumber) != number) item->setText(ZVInstLevelView::kNumber, number);
    // Kept as integers beside the text so that the pane sorts by value: 9 comes before 10, where a
    // text comparison would put "10" first.
    number_ = level_->GetLevelNumber();
    count_ = static_cast<int>(level_->entity_list_size());
    const QString count = QString::number(count_);
    if (item->text(ZVInstLevelView::kCount) != count) item->setText(ZVInstLevelView::kCount, count);
    if (repaint) RepaintRow();
    // What is passed down covers this level and those above it. With A shown, B under A hidden and
    // C under B, C receives false and is greyed, and so is everything below C, whatever their own
    // boxes say.
    SyncLevelRows(*this, *PaneView(), inst_, level_->level_list(), aboveShown_ && shown_);
    return true;
}

// The box is no data of the item: the row is painted again when what it shows changed.
void ZVInstLevelNode::RepaintRow() const {
    QTreeWidgetItem* item = GetSafeTreeItem();
    QTreeWidget* tree = item ? item->treeWidget() : nullptr;
    if (tree) tree->viewport()->update(tree->visualItemRect(item));
}

void ZVInstLevelNode::OnContextMenu(QPoint global) {
    OpenMenu(PaneView(), global);
}

void ZVInstLevelNode::OnLButtonDown(int column) {
    if (column == ZVInstLevelView::kShown) PaneView()->ToggleLevel(inst_, level_);
}

// Qt reports the second of two quick presses as a double-click instead of a press. Handled alike,
// two quick clicks toggle twice and end where they began.
void ZVInstLevelNode::OnLButtonDblClk(int column) {
    if (column == ZVInstLevelView::kShown) PaneView()->ToggleLevel(inst_, level_);
}

// Leaves the box column without text, so that DrawSubItem's check box stands alone in it.
void ZVInstLevelNode::PickTextColors(QStyleOptionViewItem& option, int column) const {
    if (column == ZVInstLevelView::kShown) option.text.clear();
}

void ZVInstLevelNode::DrawSubItem(QPainter& painter, const QStyleOptionViewItem& option, int column) const {
    if (column != ZVInstLevelView::kShown) return;
    const QWidget* widget = GetView();
    QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionButton box;
    const int size = style->pixelMetric(QStyle::PM_IndicatorWidth);
    // Centred on the row: with an indicator 13 pixels wide and a row centre at y 20, the top is 20
    // - 6 = 14 and the last pixel row 26.
    box.rect = QRect(option.rect.left() + 4, option.rect.center().y() - size / 2, size, size);
    // A greyed box still shows the level's own on or off state; just the enabled flag is dropped.
    box.state = (shown_ ? QStyle::State_On : QStyle::State_Off) |
                (IsGreyed() ? QStyle::State_None : QStyle::State_Enabled);
    box.palette = option.palette;
    if (IsGreyed()) box.palette.setCurrentColorGroup(QPalette::Disabled);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, widget);
}

// ---- a view of the sheet ----------------------------------------------------------------------

ZVInstNode::ZVInstNode(ZVInstLevelView* view, ZVDrawInst* inst)
    : ZVTreeNode(view, nullptr, nullptr, kViewImage, QString()), inst_(inst), keep_(inst) {}

ZVInstNode::~ZVInstNode() {
    RemoveChildren();
}

ZVInstLevelView* ZVInstNode::PaneView() const {
    return static_cast<ZVInstLevelView*>(GetView());
}

bool ZVInstNode::IsActive() const {
    const ZVLayout* layout = PaneView() ? PaneView()->GetLayout() : nullptr;
    return layout && inst_ && layout->GetActiveInstance() == inst_;
}

// Climbs from the level to its root, then descends the rows in the opposite order. For C in B in A
// the path is C, B, A, and the search looks for A under this row, B under A's row and C under B's.
// One missing step gives null.
ZVInstLevelNode* ZVInstNode::FindLevelNode(const ZVLevel* level) const {
    if (!level) return nullptr;
    std::vector<const ZVLevel*> path;
    for (const ZVLevel* l = level; l; l = l->GetParentLevel()) path.push_back(l);
    const ZVTreeNode* under = this;
    ZVInstLevelNode* found = nullptr;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        // Cleared at each step, so that a failed search is not mistaken for the row found one
        // level higher.
        found = nullptr;
        for (ZVTreeNode* child = under->GetFirstChild(); child; child = under->GetNextChild(child))
            if (auto* row = dynamic_cast<ZVInstLevelNode*>(child); row && row->GetLevel() == *it) {
                found = row;
                break;
            }
        if (!found) return nullptr;
        under = found;
    }
    return found;
}

bool ZVInstNode::Sync() {
    // On false the pane's UpdateAllNodes deletes this row.
    if (!inst_ || inst_->is_ghost() || !GetSafeTreeItem()) return false;
    // Cut to the same length the name editor allows.
    const QString name = QString::fromStdString(inst_->GetName()).left(ZVInstLevelView::kMaxNameLength);
    if (GetLabel() != name) SetLabel(name);
    const bool active = IsActive();
    if (GetOverlayImage() != (active ? 1 : 0)) SetOverlayImage(active ? 1 : 0);
    if (IsBold() != active) SetBold(active);
    const ZVPartDoc* doc = PaneView()->GetDocument();
    const ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
    // Without a database the list is empty and the level rows below are deleted. Nothing lies
    // above the top levels, hence true.
    SyncLevelRows(*this, *PaneView(), inst_, db ? db->level_list().elements() : std::vector<ZVLevel*>(),
                  true);
    return true;
}

void ZVInstNode::OnInitialUpdate() {
    Sync();
    SortChildren();
    Expand();
}

// The user can reorder the columns, so the clicked position is mapped to its data column before it
// is compared.
bool ZVInstNode::OnBeginLabelEdit(int physicalColumn) {
    ZVTreeNode::OnBeginLabelEdit(physicalColumn);
    // Only the name, and not while the database is locked.
    return !ZVWinApp::DBLocked() && inst_ && PhysicalToDataColumn(physicalColumn) == ZVInstLevelView::kName;
}

// Rename refuses an empty or unchanged name and a locked database. The row is remembered here and
// synced in the pane's closeEditor, because the editor is still open at this point.
bool ZVInstNode::OnEndLabelEdit(int column, const QString& text) {
    ZVTreeNode::OnEndLabelEdit(column, text);
    ZVInstLevelView* view = PaneView();
    // Whatever the edit ends with, the row shows the view's name once the editor closed.
    view->labelNode_ = Ref();
    return column == ZVInstLevelView::kName && view->Rename(inst_, text);
}

void ZVInstNode::OnContextMenu(QPoint global) {
    OpenMenu(PaneView(), global);
}
