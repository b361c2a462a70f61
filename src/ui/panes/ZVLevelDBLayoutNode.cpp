/*
 * Shows one root of the level tree, either a drawing sheet or the model, with a row below it for
 * each top level. The layout pointer decides which: when it is set, levels, the active level and
 * notifications come from the sheet, otherwise from the database. The callbacks registered in the
 * constructor add and remove single rows, while a general update compares all rows with the
 * current levels. The row of the active level carries a mark, which is refreshed after additions
 * and updates.
 */
#include "ui/panes/ZVLevelDBLayoutNode.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"
#include "ui/panes/ZVLevelNode.h"
#include "ui/panes/ZVLevelView.h"

#include <QMenu>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace {

constexpr int kModelImage = 4, kLayoutImage = 5;

// The pointer must go back to GAtom, the type it was passed as, before the checked cast. Anything
// that is not a level gives null.
ZVLevel* LevelOfCall(void* callData) {
    return dynamic_cast<ZVLevel*>(static_cast<GAtom*>(callData));
}

}  // namespace

ZVLevelDBLayoutNode::ZVLevelDBLayoutNode(ZVLevelView* view, ZVDatabase* database, ZVLayout* layout)
    : ZVTreeNode(view, nullptr, nullptr, layout ? kLayoutImage : kModelImage, QString()),
      database_(database),
      layout_(layout) {
    // A sheet tells of its own top levels, the database of the model's.
    if (layout_) {
        // The function and this node together identify a registration, so the destructor must
        // remove the same pairs. A sheet returns below without registering with the database, even
        // if one was given.
        layout_->add_level_added_callback(&ZVLevelDBLayoutNode::TopAdded, this);
        layout_->add_level_removed_callback(&ZVLevelDBLayoutNode::TopRemoved, this);
        layout_->add_update_callback(&ZVLevelDBLayoutNode::DatabaseChanged, this);
        return;
    }
    // Without a layout and a database the node is simply an empty model root.
    if (!database_) return;
    database_->add_added_callback(ZVDatabase::LevelList, &ZVLevelDBLayoutNode::TopAdded, this);
    database_->add_removed_callback(ZVDatabase::LevelList, &ZVLevelDBLayoutNode::TopRemoved, this);
    database_->add_update_callback(&ZVLevelDBLayoutNode::DatabaseChanged, this);
}

// Mirrors the constructor's choice of source, which therefore has to be alive still. The callbacks
// go before the rows, so that no level news arrives while the rows are being taken down.
ZVLevelDBLayoutNode::~ZVLevelDBLayoutNode() {
    if (layout_) {
        layout_->remove_level_added_callback(&ZVLevelDBLayoutNode::TopAdded, this);
        layout_->remove_level_removed_callback(&ZVLevelDBLayoutNode::TopRemoved, this);
        layout_->remove_update_callback(&ZVLevelDBLayoutNode::DatabaseChanged, this);
    }
    if (database_ && !layout_) {
        database_->remove_added_callback(ZVDatabase::LevelList, &ZVLevelDBLayoutNode::TopAdded, this);
        database_->remove_removed_callback(ZVDatabase::LevelList, &ZVLevelDBLayoutNode::TopRemoved, this);
        database_->remove_update_callback(&ZVLevelDBLayoutNode::DatabaseChanged, this);
    }
    RemoveChildren();
}

std::vector<ZVLevel*> ZVLevelDBLayoutNode::TopLevels() const {
    if (layout_) return layout_->GetLevels();
    return database_ ? database_->level_list().elements() : std::vector<ZVLevel*>();
}

ZVLevel* ZVLevelDBLayoutNode::ActiveLevel() const {
    if (layout_) return layout_->GetActiveLevel();
    return database_ ? database_->GetActiveLevel() : nullptr;
}

ZVLevelNode* ZVLevelDBLayoutNode::FindChild(const ZVLevel* level) const {
    for (ZVTreeNode* child = GetFirstChild(); child; child = GetNextChild(child))
        if (auto* node = dynamic_cast<ZVLevelNode*>(child); node && node->GetLevel() == level) return node;
    return nullptr;
}

// Sorting and marking are left to the callers, which lets SyncChildRows add several rows and sort
// once.
ZVLevelNode* ZVLevelDBLayoutNode::AddChildRow(ZVLevel* level) {
    auto* node = new ZVLevelNode(static_cast<ZVLevelView*>(GetView()), GetSafeTreeItem(), level);
    node->OnInitialUpdate();
    return node;
}

ZVLevelNode* ZVLevelDBLayoutNode::MarkedNode() const {
    // The unchecked cast holds because both places here that store the reference take it from a
    // ZVLevelNode.
    return static_cast<ZVLevelNode*>(marked_.get());
}

// Clears the mark of the former row and remembers the new one, but does not draw the mark on it;
// UpdateActiveLevel does both.
void ZVLevelDBLayoutNode::SetMarkedNode(ZVLevelNode* node) {
    ZVLevelNode* before = MarkedNode();
    if (before && before != node) before->SetActiveMark(false);
    marked_ = node ? node->Ref() : ZVTreeNodeRef();
}

void ZVLevelDBLayoutNode::UpdateActiveLevel() {
    auto* view = static_cast<ZVLevelView*>(GetView());
    ZVLevelNode* now = view ? view->FindNode(ActiveLevel()) : nullptr;
    ZVLevelNode* before = MarkedNode();
    if (before && before != now) before->SetActiveMark(false);
    if (now) now->SetActiveMark(true);
    marked_ = now ? now->Ref() : ZVTreeNodeRef();
}

void ZVLevelDBLayoutNode::OnUpdate() {
    if (layout_) {
        // The catalog keeps no trailing blank: the name follows the text after one.
        SetLabel(QString::fromStdString(ZVWinApp::LoadString(ZVLevelView::kLayoutRoot) + " " +
                                        layout_->GetName()));
        SetImage(kLayoutImage);
    } else {
        SetLabel(QString::fromStdString(ZVWinApp::LoadString(ZVLevelView::kModelRoot)));
        SetImage(kModelImage);
    }
    UpdateActiveLevel();
}

void ZVLevelDBLayoutNode::OnInitialUpdate() {
    ZVTreeView* view = GetView();
    QTreeWidgetItem* item = GetSafeTreeItem();
    if (!view || !item) return;
    // The rows are made while the root is out of the tree, so that the tree hears of them once
    // rather than of every row and cell.
    const int at = view->indexOfTopLevelItem(item);
    // An index of -1 means that the item is not a top-level one; its rows are then added in place
    // and the insertion below is skipped.
    if (at >= 0) view->takeTopLevelItem(at);
    std::vector<ZVLevel*> levels = TopLevels();
    // Rows made in the view's order need no sort (the rows below sort themselves likewise).
    const bool ordered = static_cast<ZVLevelView*>(view)->OrderLevels(levels);
    for (ZVLevel* level : levels) AddChildRow(level);
    if (at >= 0) view->insertTopLevelItem(at, item);
    OnUpdate();
    if (!ordered) SortChildren();
    // The tree view keeps the expanded state, so expanding has to wait until the root is back in
    // it.
    Expand();
}

bool ZVLevelDBLayoutNode::CanAcceptDrop(ZVTreeNode* dragged, unsigned) const {
    return dynamic_cast<const ZVLevelNode*>(dragged) != nullptr;
}

void ZVLevelDBLayoutNode::OnDrop(ZVTreeNode* dragged, unsigned) {
    auto* node = dynamic_cast<ZVLevelNode*>(dragged);
    if (!node) return;
    // Moving the level can set off changes that take this root away, so a reference is taken
    // beforehand and Expand runs only if it still holds.
    const ZVTreeNodeRef self = Ref();
    if (static_cast<ZVLevelView*>(GetView())->MoveLevel(node->GetLevel(), nullptr) && self) Expand();
}

void ZVLevelDBLayoutNode::OnContextMenu(QPoint global) {
    auto* view = static_cast<ZVLevelView*>(GetView());
    // The view may give no menu, and then nothing opens. The pointer keeps the menu alive until
    // the user closes it.
    if (std::unique_ptr<QMenu> menu = view->MakeContextMenu(ZVLevelView::kRootMenu)) menu->exec(global);
}

// Rows for A, B and a second B against wanted levels B and C lose A and the second B and gain C.
// The first B keeps its row.
void ZVLevelDBLayoutNode::SyncChildRows() {
    const std::vector<ZVLevel*> levels = TopLevels();
    const std::unordered_set<const ZVLevel*> wanted(levels.begin(), levels.end());
    std::unordered_set<const ZVLevel*> shown;
    std::vector<ZVTreeNode*> gone;
    for (ZVTreeNode* child = GetFirstChild(); child; child = GetNextChild(child)) {
        const ZVLevel* l = ZVLevelView::LevelOf(child);
        // The insertion comes last in the condition: it records just the rows that stay, and it
        // fails for a level already shown, which sends the duplicate to the deletion list.
        if (l && !l->is_ghost() && wanted.count(l) && shown.insert(l).second) continue;
        gone.push_back(child);
    }
    // Deleting waits until the walk is over, since finding the next child needs the current one.
    for (ZVTreeNode* child : gone) delete child;
    bool added = false;
    for (ZVLevel* l : levels)
        if (!shown.count(l)) {
            AddChildRow(l);
            added = true;
        }
    if (added) SortChildren();
}

void ZVLevelDBLayoutNode::DatabaseChanged(GAtom*, void*, void* context) {
    // Undo brings the database's top levels and active level back with it, unannounced.
    auto* self = static_cast<ZVLevelDBLayoutNode*>(context);
    // Rows come before the mark, because the active level may be one whose row has just been made.
    self->SyncChildRows();
    self->UpdateActiveLevel();
}

void ZVLevelDBLayoutNode::TopAdded(void*, void* callData, GAtom*, void* context) {
    auto* self = static_cast<ZVLevelDBLayoutNode*>(context);
    ZVLevel* level = LevelOfCall(callData);
    // The level may have a row already, for instance from an earlier DatabaseChanged; a second one
    // must not appear.
    if (!level || self->FindChild(level)) return;
    self->AddChildRow(level);
    self->SortChildren();
    self->UpdateActiveLevel();
}

void ZVLevelDBLayoutNode::TopRemoved(void*, void* callData, GAtom*, void* context) {
    auto* self = static_cast<ZVLevelDBLayoutNode*>(context);
    // Taking a row out leaves the order of the others intact, so no sort follows.
    if (ZVLevelNode* row = self->FindChild(LevelOfCall(callData))) delete row;
}
