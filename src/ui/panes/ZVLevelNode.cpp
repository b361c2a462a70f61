/*
 * Keeps one row of the level tree in step with its level and passes what the user does on it to
 * the view. The level's callbacks drive the row: OnUpdate rereads the values through Refresh,
 * brings the child rows in line and refreshes those below, while a change of the entity list
 * touches just the count. Painting and sorting work from the values Refresh stored and do not ask
 * the level. Edits run through the view and come back as callbacks, which may delete the row, so
 * code that follows an edit must not use the row unchecked.
 */
#include "ui/panes/ZVLevelNode.h"

#include "dialog/controls/ZVDrawItem.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"
#include "ui/panes/ZVLevelDBLayoutNode.h"
#include "ui/panes/ZVLevelView.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// The dotted number cell shows at most this many characters.
constexpr int kMaxNumberText = 2047;

bool Inherited(unsigned char flags) {
    return (flags & ZVAttrib::kInherit) != 0;
}

ZVLevel* LevelOfCall(void* callData) {
    return dynamic_cast<ZVLevel*>(static_cast<GAtom*>(callData));
}

}  // namespace

// The row registers itself as the context of its callbacks, so the destructor has to take each one
// off with the same function and context. With a null level it registers nothing. keep_ holds the
// level for as long as the callbacks refer to it.
ZVLevelNode::ZVLevelNode(ZVLevelView* view, QTreeWidgetItem* parent, ZVLevel* level)
    : ZVTreeNode(view, parent, nullptr, -1, QString()), level_(level), keep_(level) {
    if (QTreeWidgetItem* item = GetSafeTreeItem())
        item->setTextAlignment(ZVLevelView::kCount, Qt::AlignRight | Qt::AlignVCenter);
    if (!level_) return;
    level_->add_update_callback(&ZVLevelNode::LevelChanged, this);
    ListenToEntities();
    level_->add_level_added_callback(&ZVLevelNode::ChildAdded, this);
    level_->add_level_removed_callback(&ZVLevelNode::ChildRemoved, this);
}

ZVLevelNode::~ZVLevelNode() {
    if (level_) {
        level_->remove_update_callback(&ZVLevelNode::LevelChanged, this);
        if (listening_) level_->remove_entity_list_update_callback(&ZVLevelNode::EntitiesChanged, this);
        level_->remove_level_added_callback(&ZVLevelNode::ChildAdded, this);
        level_->remove_level_removed_callback(&ZVLevelNode::ChildRemoved, this);
    }
    // The children's rows go first, while this row still knows its level.
    RemoveChildren();
}

// Asking a level without entities for its list's changes would make it a list, a change of the
// part that the next undo step would carry: such a level is listened to once its list exists (its
// own change callback tells of that).
void ZVLevelNode::ListenToEntities() {
    // OnUpdate calls this on each change of the level; the listening_ test sees to it that the
    // callback is added once.
    if (listening_ || !level_ || level_->is_ghost() || !level_->entity_list().tree()) return;
    level_->add_entity_list_update_callback(&ZVLevelNode::EntitiesChanged, this);
    listening_ = true;
}

// Compares the rows with the level's child list in both directions: with rows A and B and the list
// B, C, row A is deleted, C gets a new row and B keeps the one it has.
void ZVLevelNode::SyncChildRows() {
    if (!level_ || level_->is_ghost()) return;
    const std::vector<ZVLevel*> levels = level_->level_list();
    const std::unordered_set<const ZVLevel*> wanted(levels.begin(), levels.end());
    std::unordered_set<const ZVLevel*> shown;
    std::vector<ZVTreeNode*> gone;
    for (ZVTreeNode* child = GetFirstChild(); child; child = GetNextChild(child)) {
        const ZVLevel* l = ZVLevelView::LevelOf(child);
        // insert().second is false when the level has a row already, so a second row of one level
        // is removed too, as is a row without a level.
        if (l && wanted.count(l) && shown.insert(l).second) continue;
        gone.push_back(child);
    }
    // Deleting inside the loop above would take away the row that GetNextChild starts from, so the
    // rows are collected first.
    for (ZVTreeNode* child : gone) delete child;
    bool added = false;
    for (ZVLevel* l : levels)
        if (!shown.count(l)) {
            AddChildRow(l);
            added = true;
        }
    if (added) SortChildren();
}

ZVLevelView* ZVLevelNode::LevelView() const {
    return static_cast<ZVLevelView*>(GetView());
}

// ---- the row's values -------------------------------------------------------------------------

bool ZVLevelNode::IsGreyed(int column) const {
    switch (column) {
        case ZVLevelView::kDisplayed:
            return !parentDisplayed_;
        case ZVLevelView::kSelectable:
            // This box depends on more than the parent's own flag of the same kind: a hidden
            // level, a hidden parent or an unselectable parent each grey it.
            return !displayed_ || !parentDisplayed_ || !parentSelectable_;
        case ZVLevelView::kRefDisplayed:
            return !parentRefDisplayed_;
        default:
            return false;
    }
}

// Inherited attributes count as 255 and so come after the real indexes in ascending order. A
// column without a case here gives 0 for both rows, which makes CompareItem leave the order to the
// base class.
int ZVLevelNode::SortValue(int column) const {
    switch (column) {
        case ZVLevelView::kNumber:
            return number_;
        case ZVLevelView::kActive:
            return active_;
        case ZVLevelView::kDisplayed:
            return displayed_;
        case ZVLevelView::kSelectable:
            return selectable_;
        case ZVLevelView::kRefDisplayed:
            return refDisplayed_;
        case ZVLevelView::kCount:
            return entityCount_;
        case ZVLevelView::kColor:
            return colorIndex_;
        case ZVLevelView::kPen:
            return penIndex_;
        case ZVLevelView::kStyle:
            return styleIndex_;
        case ZVLevelView::kWidth:
            return widthIndex_;
        default:
            return 0;
    }
}

// Reads the level anew into the stored values. A ghost level or a lost item leaves the old values
// in place; the row of a ghost is removed by OnUpdate, not here.
void ZVLevelNode::Refresh() {
    QTreeWidgetItem* item = GetSafeTreeItem();
    if (!item || !level_ || level_->is_ghost()) return;
    const auto drawnBefore = DrawnState();
    displayed_ = level_->IsDisplayedFlagSet();
    selectable_ = level_->IsSelectableFlagSet();
    refDisplayed_ = level_->IsRefDisplayedFlagSet();
    if (const ZVLevel* parent = level_->GetParentLevel()) {
        parentDisplayed_ = parent->IsDisplayedFlagSet();
        parentSelectable_ = parent->IsSelectableFlagSet();
        parentRefDisplayed_ = parent->IsRefDisplayedFlagSet();
    } else {
        parentDisplayed_ = parentSelectable_ = parentRefDisplayed_ = true;
    }
    // Image 2 is a hidden level, 0 a displayed and selectable one, 1 a displayed one that cannot
    // be selected. Hidden wins, whatever the selectable flag says.
    const int image = !displayed_ ? 2 : selectable_ ? 0 : 1;
    if (image != GetImage()) SetImage(image);

    const QString name = QString::fromStdString(level_->GetDescriptor());
    if (item->text(0) != name) item->setText(0, name);
    QString number = QString::fromStdString(level_->GetLevelNumberString());
    number.truncate(kMaxNumberText);
    if (item->text(ZVLevelView::kNumber) != number) item->setText(ZVLevelView::kNumber, number);

    // Sorting uses the level's own number as an int, not the dotted text of the cell; as text, 10
    // would come before 9.
    number_ = level_->GetLevelNumber();
    const ZVAttrib& a = level_->GetAttrib();
    colorIndex_ = Inherited(a.GetColorFlags()) ? 255 : a.GetColor();
    // The attribute counts pens from 1 and the row from 0, so pen 3 becomes index 2. 255 stands
    // for inherited; a pen of 0 would wrap to 255 as well and leave the cell empty.
    penIndex_ = Inherited(a.GetPenFlags()) ? 255 : static_cast<unsigned char>(a.GetPen() - 1);
    styleIndex_ = Inherited(a.GetStyleFlags()) ? 255 : static_cast<unsigned char>(a.GetStyle() - 1);
    widthIndex_ = Inherited(a.GetWidthFlags()) ? 255 : static_cast<unsigned char>(a.GetWidth() / 2);
    // Stays -1, which DrawSubItem takes as no swatch, for an inherited colour and also when the
    // view has no document to look the colour up in.
    colorRGB_ = -1;
    if (colorIndex_ != 255)
        if (const ZVPartDoc* doc = LevelView()->GetDocument())
            colorRGB_ = static_cast<int>(doc->GetColorValue(colorIndex_) & 0xFFFFFF);

    if (DrawnState() != drawnBefore) RepaintRow();
    RefreshCount();

    ZVLevelDBLayoutNode* root = LevelView()->RootNode();
    const bool active = root && root->ActiveLevel() == level_;
    SetActiveMark(active);
    if (active) root->SetMarkedNode(this);
}

void ZVLevelNode::RefreshCount() {
    QTreeWidgetItem* item = GetSafeTreeItem();
    if (!item || !level_ || level_->is_ghost()) return;
    entityCount_ = static_cast<int>(level_->entity_list_size());
    const QString text = QString::number(entityCount_);
    if (item->text(ZVLevelView::kCount) != text) item->setText(ZVLevelView::kCount, text);
}

void ZVLevelNode::SetActiveMark(bool active) {
    // The flag and the overlay must both agree before the work is skipped: a new row starts with
    // active_ false whatever overlay its item has, and then still gets overlay 0.
    if (active == active_ && GetOverlayImage() == (active ? 1 : 0)) return;
    active_ = active;
    SetOverlayImage(active ? 1 : 0);
    SetBold(active);
    RepaintRow();
}

// Lists the values the drawn cells depend on, the parent's flags included because they grey the
// boxes. A value missing here would change without the row being painted again. The active flag is
// left out, as SetActiveMark repaints the row itself.
std::array<int, 11> ZVLevelNode::DrawnState() const {
    return {displayed_, parentDisplayed_, selectable_, parentSelectable_, refDisplayed_, parentRefDisplayed_,
            colorRGB_,  colorIndex_,      penIndex_,   styleIndex_,       widthIndex_};
}

// The drawn cells are no data of the item: the row is painted again when what they show changed.
void ZVLevelNode::RepaintRow() const {
    QTreeWidgetItem* item = GetSafeTreeItem();
    QTreeWidget* tree = item ? item->treeWidget() : nullptr;
    if (tree) tree->viewport()->update(tree->visualItemRect(item));
}

// ---- rows below -------------------------------------------------------------------------------

ZVLevelNode* ZVLevelNode::FindChild(const ZVLevel* level) const {
    for (ZVTreeNode* child = GetFirstChild(); child; child = GetNextChild(child))
        if (auto* node = dynamic_cast<ZVLevelNode*>(child); node && node->level_ == level) return node;
    return nullptr;
}

// The new row fills itself and its whole subtree through OnInitialUpdate, which calls this again
// for each child level. Nothing is sorted here: callers do that once, after their last row.
ZVLevelNode* ZVLevelNode::AddChildRow(ZVLevel* level) {
    auto* node = new ZVLevelNode(LevelView(), GetSafeTreeItem(), level);
    node->OnInitialUpdate();
    return node;
}

void ZVLevelNode::OnInitialUpdate() {
    Refresh();
    if (!level_) return;
    std::vector<ZVLevel*> children = level_->level_list();
    // Ordering the levels before their rows exist saves sorting the rows. For a sort column other
    // than the number OrderLevels returns false, and SortChildren orders the finished rows by
    // their stored values.
    const bool ordered = LevelView()->OrderLevels(children);
    for (ZVLevel* child : children) AddChildRow(child);
    if (!ordered) SortChildren();
}

void ZVLevelNode::OnUpdate() {
    if (level_ && level_->is_ghost()) {
        // The level went (deleted, or its making undone): so does its row.
        delete this;
        return;
    }
    const QTreeWidgetItem* item = GetSafeTreeItem();
    // The text must be taken before Refresh overwrites it, as the difference decides how far down
    // the rows are refreshed.
    const QString number = item ? item->text(ZVLevelView::kNumber) : QString();
    Refresh();
    ListenToEntities();
    // Undo brings a level's child list back with the level itself, without telling of each child.
    SyncChildRows();
    RefreshBelow(item && item->text(ZVLevelView::kNumber) != number);
}

// The rows below show this level's flags as their parent's; those further down depend on it only
// through their dotted number.
void ZVLevelNode::RefreshBelow(bool numberChanged) {
    for (ZVTreeNode* child = GetFirstChild(); child; child = GetNextChild(child)) {
        auto* row = dynamic_cast<ZVLevelNode*>(child);
        if (!row) continue;
        row->Refresh();
        if (numberChanged) row->RefreshBelow(true);
    }
}

// The context is the row given at registration. OnUpdate may delete it, so nothing may follow this
// call.
void ZVLevelNode::LevelChanged(GAtom*, void*, void* context) {
    static_cast<ZVLevelNode*>(context)->OnUpdate();
}

void ZVLevelNode::EntitiesChanged(GAtom*, void*, void* context) {
    static_cast<ZVLevelNode*>(context)->RefreshCount();
}

void ZVLevelNode::ChildAdded(void*, void* callData, GAtom*, void* context) {
    auto* self = static_cast<ZVLevelNode*>(context);
    ZVLevel* level = LevelOfCall(callData);
    // If SyncChildRows made the row before this callback came, a second one would show the level
    // twice.
    if (!level || self->FindChild(level)) return;
    self->AddChildRow(level);
    self->SortChildren();
}

void ZVLevelNode::ChildRemoved(void*, void* callData, GAtom*, void* context) {
    auto* self = static_cast<ZVLevelNode*>(context);
    if (ZVLevelNode* row = self->FindChild(LevelOfCall(callData))) delete row;
}

// ---- what the user does to the row ------------------------------------------------------------

bool ZVLevelNode::CanAcceptDrop(ZVTreeNode* dragged, unsigned) const {
    // Takes a drop of any level row, even one that would make a cycle; MoveLevel refuses that when
    // the drop is carried out.
    return dynamic_cast<const ZVLevelNode*>(dragged) != nullptr;
}

void ZVLevelNode::OnDrop(ZVTreeNode* dragged, unsigned) {
    auto* node = dynamic_cast<ZVLevelNode*>(dragged);
    if (!node) return;
    // The move can delete this row through the callbacks it sets off, so the reference is asked
    // whether the row is still there before Expand.
    const ZVTreeNodeRef self = Ref();
    if (LevelView()->MoveLevel(node->GetLevel(), level_) && self) Expand();
}

void ZVLevelNode::OnDelete() {
    // The edit captures these locals and not the row itself, because the row can be deleted while
    // the edit still runs.
    ZVLevelView* view = LevelView();
    ZVLevel* level = level_;
    ZVPartDoc* doc = view->GetDocument();
    if (!doc || !level || level->is_ghost()) return;
    // The row goes through the level's removal; nothing of it is touched after.
    view->RunEdit(ZVLevelView::kCmdDelete, [doc, level] {
        if (doc->GetDatabase()->OnDelete(level)) g_forget(level);
    });
}

bool ZVLevelNode::OnBeginLabelEdit(int physicalColumn) {
    ZVTreeNode::OnBeginLabelEdit(physicalColumn);
    if (ZVWinApp::DBLocked() || !level_) return false;
    const int column = PhysicalToDataColumn(physicalColumn);
    editing_ = column;
    if (column == ZVLevelView::kName || column == ZVLevelView::kNumber) return true;
    // The attribute cells take their own editors, not the line of the label edit.
    if (column >= ZVLevelView::kColor && column <= ZVLevelView::kWidth) LevelView()->OpenPicker(this, column);
    return false;
}

bool ZVLevelNode::OnEndLabelEdit(int column, const QString& text) {
    ZVTreeNode::OnEndLabelEdit(column, text);
    ZVLevelView* view = LevelView();
    // Set before the text is looked at, so that closeEditor refreshes this row also when the text
    // is refused and the cell must show the old value again.
    view->labelNode_ = Ref();
    if (text.isEmpty() || !level_) return false;
    if (column == ZVLevelView::kName) return view->Rename(level_, text);
    if (column == ZVLevelView::kNumber) view->Renumber(level_, text);
    // The number cell shows the dotted text of whatever number the level took.
    return false;
}

void ZVLevelNode::OnContextMenu(QPoint global) {
    if (std::unique_ptr<QMenu> menu = LevelView()->MakeContextMenu(ZVLevelView::kLevelMenu))
        menu->exec(global);
}

void ZVLevelNode::OnLButtonDown(int column) {
    ZVLevelView* view = LevelView();
    view->ProcessAndDestroyEditLabel(false);
    switch (column) {
        case ZVLevelView::kActive:
            view->MakeActive(level_);
            break;
        case ZVLevelView::kDisplayed:
        case ZVLevelView::kSelectable:
        case ZVLevelView::kRefDisplayed:
            view->ToggleFlag(level_, column);
            break;
        case ZVLevelView::kColor:
        case ZVLevelView::kPen:
        case ZVLevelView::kStyle:
        case ZVLevelView::kWidth:
            view->OpenPicker(this, column);
            break;
        default:
            break;
    }
}

void ZVLevelNode::OnLButtonDblClk(int column) {
    // OnLButtonDown toggles on the press, so a double click that arrives as a press and a double
    // click toggles twice, and the flag ends as it began. The range test relies on the three flag
    // columns lying side by side.
    if (column >= ZVLevelView::kDisplayed && column <= ZVLevelView::kRefDisplayed)
        LevelView()->ToggleFlag(level_, column);
}

// ---- drawing ----------------------------------------------------------------------------------

void ZVLevelNode::PickTextColors(QStyleOptionViewItem& option, int column) const {
    // The drawn cells show no text of the item's own.
    if (column == ZVLevelView::kActive ||
        (column >= ZVLevelView::kDisplayed && column <= ZVLevelView::kRefDisplayed) ||
        column >= ZVLevelView::kColor)
        option.text.clear();
}

void ZVLevelNode::DrawSubItem(QPainter& painter, const QStyleOptionViewItem& option, int column) const {
    const QRect cell = option.rect;
    const QWidget* widget = GetView();
    QStyle* style = widget ? widget->style() : QApplication::style();
    switch (column) {
        case ZVLevelView::kActive:
        case ZVLevelView::kDisplayed:
        case ZVLevelView::kSelectable:
        case ZVLevelView::kRefDisplayed: {
            QStyleOptionButton box;
            const int size =
                style->pixelMetric(column == ZVLevelView::kActive ? QStyle::PM_ExclusiveIndicatorWidth
                                                                  : QStyle::PM_IndicatorWidth);
            box.rect = QRect(cell.left() + 4, cell.center().y() - size / 2, size, size);
            bool on = active_;
            if (column == ZVLevelView::kDisplayed) on = displayed_;
            if (column == ZVLevelView::kSelectable) on = selectable_;
            if (column == ZVLevelView::kRefDisplayed) on = refDisplayed_;
            const bool greyed = IsGreyed(column);
            // State_None adds no bit: a greyed box lacks State_Enabled but still shows on or off
            // from the level's own flag.
            box.state = (on ? QStyle::State_On : QStyle::State_Off) |
                        (greyed ? QStyle::State_None : QStyle::State_Enabled);
            box.palette = option.palette;
            if (greyed) box.palette.setCurrentColorGroup(QPalette::Disabled);
            style->drawPrimitive(column == ZVLevelView::kActive ? QStyle::PE_IndicatorRadioButton
                                                                : QStyle::PE_IndicatorCheckBox,
                                 &box, &painter, widget);
            break;
        }
        case ZVLevelView::kColor: {
            if (colorRGB_ < 0) break;
            // Red is in the low byte, then green, then blue: 0x0080FF gives r 255, g 128 and b 0.
            const int r = colorRGB_ & 0xFF, g = (colorRGB_ >> 8) & 0xFF, b = (colorRGB_ >> 16) & 0xFF;
            const QRect swatch = cell.adjusted(2, 1, -2, -1);
            painter.fillRect(swatch, QColor(r, g, b));
            // Red and green alone decide between black and white text, so a pure blue swatch gets
            // white.
            painter.setPen(r > 128 || g > 128 ? Qt::black : Qt::white);
            painter.drawText(swatch, Qt::AlignCenter, QString::number(colorIndex_));
            break;
        }
        case ZVLevelView::kPen:
            // 255 marks an inherited attribute, whose cell stays empty; style and width below do
            // the same.
            if (penIndex_ != 255) DrawPenItem(painter, cell, penIndex_, false, false, widget);
            break;
        case ZVLevelView::kStyle:
            if (styleIndex_ != 255) DrawStyleItem(painter, cell, styleIndex_, false, false, false, widget);
            break;
        case ZVLevelView::kWidth:
            if (widthIndex_ != 255) DrawWidthItem(painter, cell, widthIndex_, false, false, false, widget);
            break;
        default:
            break;
    }
}
