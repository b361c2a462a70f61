/*
 * Keeps a tree of drawing views and their levels in step with the part, and turns what the user
 * does in it into edits of the part. UpdateAllNodes matches the top rows to the layout's views,
 * and each row then matches the level rows below it. Menu commands and clicks on a box end in
 * RunEdit, which refuses them under the database lock, runs the change and refreshes the rows.
 * Changes reported through InstancesChanged are queued and merged into one refresh. No rows are
 * built before OnInitialUpdate; a layout set earlier is just stored.
 */
#include "dialog/trees/ZVInstLevelView.h"

#include "app/frame/ZVMainFrameCore.h"
#include "dialog/trees/ZVInstLevelNodes.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMetaObject>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

// `heading` is the id of a string resource and `width` the column's default width.
struct ColumnInfo {
    unsigned heading;
    int width;
    Qt::Alignment alignment;
};
// Indexed by data column, so the entries must stay in the order of the Column enum.
constexpr ColumnInfo kColumnInfo[ZVInstLevelView::kColumns] = {
    {213, 160, Qt::AlignLeft},
    {222, 100, Qt::AlignLeft},
    {214, 50, Qt::AlignRight},
    {701, 50, Qt::AlignLeft},
};

// The level pane's other commands of the shared menu: none of them acts here.
constexpr unsigned kLevelPaneCommands[] = {43669, 43691, 43666, 43667, 43674, 43761, 43668, 43647, 43767};

}  // namespace

ZVInstLevelView::ZVInstLevelView(ZVPartDoc* document, QWidget* parent) : ZVTreeView(kColumns, parent) {
    SetDocument(document);
    // The level states (0 shown, 2 not), the marks of the level pane's roots at 4 and 5, and the
    // part's mark for a view of it at 6; overlay 1 the active mark.
    images_ = ZVImageLists::LevelStates();
    const ZVImageLists::List& marks = ZVImageLists::NodeMarks();
    // The marks are appended only to a list of exactly four, because the rows address them by
    // fixed index: the first must land at 4 for the third to be the 6 that view rows use.
    if (images_.images.size() == 4 && marks.images.size() >= 4) {
        images_.images.push_back(marks.images[1]);
        images_.images.push_back(marks.images[3]);
        images_.images.push_back(marks.images[1]);
    }
    SetImageList(&images_);
}

ZVInstLevelView::~ZVInstLevelView() {
    // Unregisters only while the database still names this pane, so that another one registered
    // since then is left in place.
    if (ZVPartDoc* doc = GetDocument();
        doc && doc->GetDatabase() && doc->GetDatabase()->GetInstLevelView() == this)
        doc->GetDatabase()->UnRegisterInstLevelView(this);
    // The rows keep their objects alive: they go while the part is still there.
    DeleteAllNodes();
}

void ZVInstLevelView::OnInitialUpdate() {
    if (ZVPartDoc* doc = GetDocument(); doc && doc->GetDatabase())
        doc->GetDatabase()->RegisterInstLevelView(this);
    ZVRes language;
    QStringList headings;
    for (const ColumnInfo& c : kColumnInfo)
        headings << QString::fromStdString(ZVWinApp::LoadString(c.heading));
    setHeaderLabels(headings);
    for (int c = 0; c < kColumns; ++c) {
        SetDefaultWidth(c, kColumnInfo[c].width);
        headerItem()->setTextAlignment(c, kColumnInfo[c].alignment | Qt::AlignVCenter);
    }
    // The default sort comes before LoadLayout, so that a saved layout can replace it.
    SetDefaultSortColumn(kNumber);
    // SortColumn gives a data column while SetSortColumn takes a physical one, hence the
    // conversion.
    if (SortColumn() != kNumber) SetSortColumn(DataToPhysicalColumn(kNumber));
    LoadLayout();
    // Must be set before the call below, which returns at once while it is false.
    initialized_ = true;
    UpdateAllNodes();
}

void ZVInstLevelView::SetLayout(ZVLayout* layout) {
    if (layout == layout_) return;
    layout_ = layout;
    if (!initialized_) return;
    // An open label edit is ended before its row is deleted.
    ProcessAndDestroyEditLabel(false);
    // Rows of the former layout are dropped outright, not matched against the new one.
    DeleteAllNodes();
    UpdateAllNodes();
}

ZVInstNode* ZVInstLevelView::FindInstNode(const ZVDrawInst* inst) const {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (auto* row = dynamic_cast<ZVInstNode*>(GetNode(topLevelItem(i))); row && row->GetInst() == inst)
            return row;
    return nullptr;
}

ZVInstLevelNode* ZVInstLevelView::FindLevelNode(const ZVDrawInst* inst, const ZVLevel* level) const {
    const ZVInstNode* row = FindInstNode(inst);
    return row ? row->FindLevelNode(level) : nullptr;
}

void ZVInstLevelView::UpdateAllNodes() {
    if (!initialized_) return;
    std::vector<ZVDrawInst*> views;
    // Without a layout or a document the list stays empty, and the loop below then discards the
    // view rows.
    if (layout_ && GetDocument()) layout_->GetInstances(views, true);
    std::erase_if(views, [](const ZVDrawInst* v) { return !v || v->is_ghost(); });
    const std::unordered_set<const ZVDrawInst*> wanted(views.begin(), views.end());
    std::unordered_set<const ZVDrawInst*> listed;
    std::vector<ZVInstNode*> rows, gone;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        auto* row = dynamic_cast<ZVInstNode*>(GetNode(topLevelItem(i)));
        if (!row) continue;
        // The tests run in this order: the view is still wanted, this is the first row met for it,
        // and its Sync succeeds. A second row for the same view fails the insert and is deleted
        // without being synced.
        if (wanted.count(row->GetInst()) && listed.insert(row->GetInst()).second && row->Sync())
            rows.push_back(row);
        else
            gone.push_back(row);
    }
    // Deleted after the loop, since removing a top-level item shifts the indexes of those behind
    // it.
    for (ZVInstNode* row : gone) delete row;
    bool added = false;
    for (ZVDrawInst* inst : views) {
        if (listed.count(inst)) continue;
        auto* row = new ZVInstNode(this, inst);
        // The constructor leaves the label empty; this call fills in the name, the active mark and
        // the level rows.
        row->OnInitialUpdate();
        added = true;
    }
    if (added) SortChildren(nullptr);
}

// Three calls in a row queue one update: the first sets the flag and the other two return. As
// `this` is the context object, Qt drops the queued call if the pane is destroyed first.
void ZVInstLevelView::InstancesChanged() {
    if (updateQueued_) return;
    updateQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the update, so that a change reported while it runs queues another
            // one.
            updateQueued_ = false;
            Guarded([this] { UpdateAllNodes(); });
        },
        Qt::QueuedConnection);
}

// ---- model edits ------------------------------------------------------------------------------

bool ZVInstLevelView::RunEdit(unsigned id, const std::function<void()>& change, bool note) {
    ZVPartDoc* doc = GetDocument();
    // The lock is tested here for all edits, so callers need not test it themselves.
    if (!doc || ZVWinApp::DBLocked()) return false;
    bool ran = false;
    // The body captures locals by reference, so it has to run before this method returns.
    const auto body = [&] {
        change();
        // Set after `change` has returned: if it throws, or the body is not run, the state is not
        // noted, the rows are not refreshed and the result is false.
        ran = true;
        if (note) NoteState();
    };
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) {
        ZVHandlerOptions options;
        options.frame = ZVCommandFrame::Light;
        options.masks = false;
        // The document is handed to the frame only for edits that note a state.
        options.doc = note ? doc : nullptr;
        frame->RunHandler(id, ZVPreamble::Locked, options, body);
    } else {
        Guarded(body);
    }
    // The rows show the change at once (the part tells the pane again later, harmlessly).
    if (ran) UpdateAllNodes();
    return ran;
}

void ZVInstLevelView::NoteState() {
    ZVPartDoc* doc = GetDocument();
    if (!doc) return;
    // While a command is running the note goes through the frame; otherwise it is made directly on
    // the document.
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get(); frame && frame->RunningCommands() > 0)
        frame->NoteCommandState(*doc);
    else
        doc->NoteState(true);
}

bool ZVInstLevelView::ToggleLevel(ZVDrawInst* inst, ZVLevel* level) {
    if (!inst || !level || inst->is_ghost() || level->is_ghost()) return false;
    // Stays false when RunEdit refuses; otherwise it is the answer of AddLevel or RemoveLevel, so
    // the result tells whether the view really changed.
    bool changed = false;
    RunEdit(kCmdShown, [&] {
        changed = inst->IsLevelDisplayed(level) ? inst->RemoveLevel(level) : inst->AddLevel(level);
    });
    return changed;
}

bool ZVInstLevelView::Rename(ZVDrawInst* inst, const QString& text) {
    // An empty text changes nothing.
    if (!inst || inst->is_ghost() || text.isEmpty()) return false;
    const std::string name = text.toStdString();
    // Setting the same name again would add an undo step that changes nothing.
    if (name == inst->GetName()) return false;
    return RunEdit(kCmdRename, [&] { inst->SetName(name); });
}

bool ZVInstLevelView::MakeActive(ZVDrawInst* inst) {
    // The layout is tested here because the change below dereferences it.
    if (!inst || inst->is_ghost() || !layout_ || layout_->GetActiveInstance() == inst) return false;
    // The active view is no undo step of its own.
    return RunEdit(
        kCmdActivate, [&] { layout_->SetActiveInstance(inst); }, false);
}

// ---- commands ---------------------------------------------------------------------------------

bool ZVInstLevelView::CommandEnabled(unsigned id, int& check) const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    switch (id) {
        case kCmdActivate:
        case kCmdRename:
            // Both need exactly one selected row, and it must be a view row. Just renaming is
            // tested for the lock here; for activation RunEdit does that.
            return selected.size() == 1 && dynamic_cast<const ZVInstNode*>(GetNode(selected.front())) &&
                   (id == kCmdActivate || !ZVWinApp::DBLocked());
        case kCmdShown: {
            if (selected.isEmpty()) return false;
            // One view row among the selected levels is enough to disable the command. Passing
            // this loop also justifies the static_cast below.
            for (const QTreeWidgetItem* item : selected)
                if (!dynamic_cast<const ZVInstLevelNode*>(GetNode(item))) return false;
            const auto* first = static_cast<const ZVInstLevelNode*>(GetFirstSelectedNode());
            // The mark follows the first selected row, the same one that decides the direction in
            // SetShownOfSelected.
            check = first && first->GetInst()->IsLevelDisplayed(first->GetLevel());
            return !ZVWinApp::DBLocked();
        }
        default:
            return false;
    }
}

bool ZVInstLevelView::OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    const bool ours = id == kCmdActivate || id == kCmdRename || id == kCmdShown;
    if (!ours) {
        // The menu is the level pane's: its commands for levels of a part have nothing to act on here.
        if (std::find(std::begin(kLevelPaneCommands), std::end(kLevelPaneCommands), id) ==
            std::end(kLevelPaneCommands))
            return ZVTreeView::OnCmdMsg(id, code, ui);
        // These are claimed so that they go no further: greyed when the menu asks for their state,
        // ignored when invoked.
        if (code == ZVCmdCode::UpdateUI && ui) ui->Enable(false);
        return true;
    }
    int check = 0;
    // Worked out again on execution too, because the selection or the lock may have changed since
    // the menu was updated.
    const bool enabled = CommandEnabled(id, check);
    if (code == ZVCmdCode::UpdateUI) {
        if (ui) {
            ui->Enable(enabled);
            if (id == kCmdShown) ui->SetCheck(check);
        }
        return true;
    }
    // True although nothing ran: the command is this pane's and must not be offered elsewhere.
    if (!enabled) return true;
    Guarded([&] {
        auto* row = dynamic_cast<ZVInstNode*>(GetFirstSelectedNode());
        switch (id) {
            case kCmdActivate:
                if (row) MakeActive(row->GetInst());
                break;
            case kCmdRename:
                // Just opens the editor; the rename follows when the edit ends, through
                // ZVInstNode::OnEndLabelEdit.
                if (row) editItem(row->GetSafeTreeItem(), kName);
                break;
            // The test at the top lets three ids through, so this is kCmdShown.
            default:
                SetShownOfSelected();
                break;
        }
    });
    return true;
}

void ZVInstLevelView::SetShownOfSelected() {
    struct Pick {
        g_life_preserver inst, level;
    };
    // The selection is copied out first, because the edit can lead to rows being deleted; `keep`
    // holds the views and levels alive independently of their rows.
    std::vector<std::pair<ZVDrawInst*, ZVLevel*>> picks;
    std::vector<Pick> keep;
    for (ZVTreeNode* node = GetFirstSelectedNode(); node; node = GetNextSelectedNode(node))
        if (const auto* row = dynamic_cast<const ZVInstLevelNode*>(node)) {
            picks.emplace_back(row->GetInst(), row->GetLevel());
            keep.push_back({g_life_preserver(row->GetInst()), g_life_preserver(row->GetLevel())});
        }
    if (picks.empty()) return;
    // All follow the first: shown when it is not, else hidden.
    const bool show = !picks.front().first->IsLevelDisplayed(picks.front().second);
    // The direction was fixed before the first change. With the first level shown and two others
    // hidden, all three end hidden. One RunEdit for the lot makes it a single undo step.
    RunEdit(kCmdShown, [&] {
        for (const auto& [inst, level] : picks)
            if (show)
                (void)inst->AddLevel(level);
            else
                (void)inst->RemoveLevel(level);
    });
}

int ZVInstLevelView::CompareItem(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const {
    const auto* la = dynamic_cast<const ZVInstLevelNode*>(GetNode(&a));
    const auto* lb = dynamic_cast<const ZVInstLevelNode*>(GetNode(&b));
    const int column = SortColumn();
    if (la && lb && (column == kNumber || column == kCount)) {
        const int va = column == kNumber ? la->LevelNumber() : la->EntityCount();
        const int vb = column == kNumber ? lb->LevelNumber() : lb->EntityCount();
        // Counts 9 and 10 give -1, so 9 sorts first. Equal values fall through to the base
        // comparison, as do the other columns and view rows.
        if (va != vb) return va < vb ? -1 : 1;
    }
    return ZVTreeView::CompareItem(a, b);
}

// ---- label editing ----------------------------------------------------------------------------

QWidget* ZVInstLevelView::CreateColumnEditor(QWidget* parent, ZVTreeNode* node, int column) {
    // Null means no editor: level rows and the other columns cannot be edited.
    if (column != kName || !dynamic_cast<ZVInstNode*>(node)) return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(kMaxNameLength);
    return edit;
}

void ZVInstLevelView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The base class closes the editor first, as a Sync made earlier would be overwritten by the
    // typed text. labelNode_ was set by ZVInstNode::OnEndLabelEdit, hence the static_cast below;
    // when it is empty nothing is refreshed.
    ZVTreeView::closeEditor(editor, hint);
    // The cell took the typed text; the row shows again the name the view has now.
    if (auto* row = static_cast<ZVInstNode*>(labelNode_.get())) row->Sync();
    labelNode_ = {};
}
