/*
 * Shows the references of a part as rows below one root row and runs the commands that hide,
 * suppress, explode, restyle, rename, burst, move and edit them in context. Top-level rows follow
 * the database's reference list through two callbacks, set up in OnInitialUpdate and taken off in
 * the destructor. Nested rows are built from the referenced part's database when a row expands and
 * are dropped when it collapses. A row listens to its own reference and rereads it on each change,
 * so an edit alters the reference and leaves the display to follow. RunEdit is the common path of
 * the edits that are refused under the database lock and end with a noted state.
 */
#include "ui/panes/ZVPartRefView.h"

#include "app/commands/ZVSelectionSet.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/frame/ZVMainFrameCore.h"
#include "create/references/ZVCreatePartRef.h"
#include "doccmd/ZVClipboardCommands.h"
#include "dialog/controls/ZVDrawItem.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QMenu>
#include <QPainter>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Both tables are indexed by column, so their entries have to keep the order of the view's
// columns.
constexpr unsigned kHeadings[ZVPartRefView::kColumns] = {234, 235, 215, 216, 217, 218};
constexpr int kWidths[ZVPartRefView::kColumns] = {100, 100, 50, 50, 50, 50};

// The pointer goes back to GAtom first, because a dynamic_cast cannot start from void. An atom of
// another kind gives null, which both callbacks below accept.
ZVPartRef* RefOfCall(void* callData) {
    return dynamic_cast<ZVPartRef*>(static_cast<GAtom*>(callData));
}

// Only the two low bits count, and only the value 2 in them: flags 2 and 6 override, 1 and 3 do
// not. SetAttribute writes 2 when it stores a value.
bool Overrides(unsigned char flags) { return (flags & 3) == 2; }

// The root row: the part's database.
class DatabaseNode : public ZVTreeNode {
public:
    explicit DatabaseNode(ZVPartRefView* view) : ZVTreeNode(view, nullptr, nullptr, ZVPartRefView::kRoot, QString()) {
        SetLabel(QString::fromStdString(ZVWinApp::LoadString(ZVPartRefView::kRootLabel)));
    }
    // The root has no reference to reread; its label is set once, in the constructor.
    void OnUpdate() override {}
    void OnContextMenu(QPoint global) override {
        if (std::unique_ptr<QMenu> menu = GetView()->MakeContextMenu(ZVPartRefView::kMenu, ZVPartRefView::kRootMenu))
            menu->exec(global);
    }
};

}  // namespace

// ---- the view

ZVPartRefView::ZVPartRefView(ZVPartDoc* document, QWidget* parent) : ZVTreeView(kColumns, parent) {
    SetDocument(document);
    database_ = document ? document->GetDatabase() : nullptr;
    images_ = ZVImageLists::PartRefStates();
    SetImageList(&images_);
}

ZVPartRefView::~ZVPartRefView() {
    // The part may be gone before its pane (the main window closing takes the parts first): only
    // a database the part still has is told.
    ZVPartDoc* document = GetDocument();
    // The remembered database pointer is only compared until the part confirms it still has that
    // database, so the order of these tests matters.
    if (database_ && document && document->GetDatabase() == database_) {
        database_->remove_added_callback(ZVDatabase::RefList, &ZVPartRefView::RefAdded, this);
        database_->remove_removed_callback(ZVDatabase::RefList, &ZVPartRefView::RefRemoved, this);
    }
    // The list callbacks are off by now, so no new row can appear during this. The rows take their
    // own update callbacks off as they are deleted, and the root goes with them.
    DeleteAllNodes();
    root_ = nullptr;
}

void ZVPartRefView::OnInitialUpdate() {
    QStringList headings;
    for (const unsigned id : kHeadings) headings << QString::fromStdString(ZVWinApp::LoadString(id));
    setHeaderLabels(headings);
    for (int c = 0; c < kColumns; ++c) SetDefaultWidth(c, kWidths[c]);
    // The default widths are set before this, so that a saved layout can replace them.
    LoadLayout();
    DeleteAllNodes();
    root_ = new DatabaseNode(this);
    // Without a database the root row stays alone and no callback is registered.
    if (!database_) return;
    for (GAtom* a : database_->ref_list().elements())
        if (auto* ref = dynamic_cast<ZVPartRef*>(a)) (new ZVPartRefNode(this, root_->GetSafeTreeItem(), ref, true))->OnInitialUpdate();
    // From here on the list itself reports changes. The destructor has to remove exactly this
    // function with this context.
    database_->add_added_callback(ZVDatabase::RefList, &ZVPartRefView::RefAdded, this);
    database_->add_removed_callback(ZVDatabase::RefList, &ZVPartRefView::RefRemoved, this);
    root_->GetSafeTreeItem()->setExpanded(true);
}

void ZVPartRefView::RefAdded(void*, void* callData, GAtom*, void* context) {
    auto* view = static_cast<ZVPartRefView*>(context);
    ZVPartRef* ref = RefOfCall(callData);
    // A reference that already has a row is skipped, so being reported twice does not show it
    // twice.
    if (!view->root_ || !ref || view->FindNode(ref)) return;
    (new ZVPartRefNode(view, view->root_->GetSafeTreeItem(), ref, true))->OnInitialUpdate();
}

void ZVPartRefView::RefRemoved(void*, void* callData, GAtom*, void* context) {
    auto* view = static_cast<ZVPartRefView*>(context);
    // FindNode takes null, so call data that is no reference finds no row. Deleting the row also
    // removes its nested rows and its update callback.
    if (ZVPartRefNode* node = view->FindNode(RefOfCall(callData))) delete node;
}

// Only the root's direct children are searched. Nested rows show references of other parts'
// databases, which this pane's list callbacks do not report.
ZVPartRefNode* ZVPartRefView::FindNode(const ZVPartRef* ref) const {
    if (!root_ || !ref) return nullptr;
    for (ZVTreeNode* child = root_->GetFirstChild(); child; child = root_->GetNextChild(child))
        if (auto* node = dynamic_cast<ZVPartRefNode*>(child); node && node->GetRef() == ref) return node;
    return nullptr;
}

// Rows whose reference is gone are left out, so callers may use GetRef() unchecked. Nested rows
// are included; an edit meant for this part's own references has to test IsTopLevel itself.
std::vector<ZVPartRefNode*> ZVPartRefView::SelectedRefNodes() const {
    std::vector<ZVPartRefNode*> out;
    for (ZVTreeNode* node : SelectedNodes())
        if (auto* row = dynamic_cast<ZVPartRefNode*>(node); row && row->GetRef()) out.push_back(row);
    return out;
}

// True means that the change was run, not that it altered anything: a burst that fails inside
// still returns true. The state is noted after the change so that it includes it.
bool ZVPartRefView::RunEdit(const std::function<void()>& change) {
    if (ZVWinApp::DBLocked() || !GetDocument()) return false;
    change();
    NoteState();
    return true;
}

void ZVPartRefView::NoteState() {
    if (ZVPartDoc* doc = GetDocument()) doc->NoteState(true);
}

bool ZVPartRefView::ToggleHide() {
    const std::vector<ZVPartRefNode*> rows = SelectedRefNodes();
    if (rows.empty()) return false;
    // The first selected row decides for all of them: with the first shown and the second hidden,
    // both end up hidden. Suppress and explode choose their value in the same way.
    const bool hide = !rows.front()->GetRef()->IsHidden();
    return RunEdit([&] {
        for (ZVPartRefNode* row : rows) row->GetRef()->Hide(hide);
    });
}

bool ZVPartRefView::ToggleSuppress() {
    const std::vector<ZVPartRefNode*> rows = SelectedRefNodes();
    if (rows.empty()) return false;
    const bool suppress = !rows.front()->GetRef()->IsSuppressed();
    return RunEdit([&] {
        for (ZVPartRefNode* row : rows) {
            ZVPartRef* ref = row->GetRef();
            ref->Suppress(suppress);
            // Lifting the suppression may not take effect, so the state is read back. Each
            // reference that stays suppressed gets its own message, and the loop goes on with the
            // rest.
            if (!suppress && ref->IsSuppressed())
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kStillSuppressed, {ref->GetName()});
        }
    });
}

bool ZVPartRefView::ToggleExplode() {
    const std::vector<ZVPartRefNode*> rows = SelectedRefNodes();
    if (rows.empty()) return false;
    const bool explode = !rows.front()->GetRef()->IsExploded();
    return RunEdit([&] {
        // A nested reference belongs to the part it lies in: only this part's own explode.
        for (ZVPartRefNode* row : rows)
            if (row->IsTopLevel()) row->GetRef()->Explode(explode);
    });
}

// Colours count from 0, the other attributes from 1, and anything lower is stored as 255
// (inherit). Colour -1 gives 255 but colour 0 stays 0, while pen 0 gives 255 and pen 3 stays 3.
// The column check at the top leaves only the width for the default case.
bool ZVPartRefView::SetAttribute(ZVPartRefNode* node, int column, int value) {
    ZVPartRef* ref = node && node->IsTopLevel() ? node->GetRef() : nullptr;
    if (!ref || column < kColor || column > kWidth) return false;
    return RunEdit([&] {
        const bool inherit = column == kColor ? value < 0 : value < 1;
        const auto v = static_cast<unsigned char>(inherit ? 255 : value);
        switch (column) {
            case kColor:
                (void)ref->SetColor(v);
                // 2 is the value Overrides() looks for when the row reads the colour back, so a
                // stored colour shows up as this reference's own.
                if (!inherit) ref->SetColorFlags(2);
                break;
            case kPen:
                (void)ref->SetPen(v);
                if (!inherit) ref->SetPenFlags(2);
                break;
            case kStyle:
                (void)ref->SetStyle(v);
                if (!inherit) ref->SetStyleFlags(2);
                break;
            default:
                (void)ref->SetWidth(v);
                if (!inherit) ref->SetWidthFlags(2);
                break;
        }
    });
}

bool ZVPartRefView::Rename(ZVPartRefNode* node, const QString& text) {
    ZVPartRef* ref = node && node->IsTopLevel() ? node->GetRef() : nullptr;
    // Trimming before the test makes a text of blanks alone count as empty; otherwise the name is
    // stored without its surrounding blanks.
    const QString name = text.trimmed();
    if (!ref || name.isEmpty()) return false;  // a blank name is no name
    return RunEdit([&] { ref->SetName(name.toStdString()); });
}

bool ZVPartRefView::Burst(ZVPartRefNode* node) {
    ZVPartRef* ref = node && node->IsTopLevel() ? node->GetRef() : nullptr;
    if (!ref) return false;
    return RunEdit([&] {
        // Copied up front, so that the failure message does not have to ask the reference after
        // the attempt.
        const std::string name = ref->GetName();
        ZVAtomSet<ZVEntity> pieces(2);
        if (ref->BurstTo(pieces) != 0) {
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kBurstFailed, {name});
            return;
        }
        // The reference is given up only once its pieces exist; a failed burst returns above and
        // keeps it.
        g_forget(ref);
        if (ZVWinApp::IsRecording()) (void)ZVWinApp::MacroWrite(ZVClipboardCommands::BuiltText(pieces.elements()));
    });
}

void ZVPartRefView::EditInContext(ZVPartRefNode* node) {
    ZVPartDoc* doc = GetDocument();
    if (!doc || !node || doc->InContextEditing()) return;
    ZVPartDoc::PartRefChain chain;
    // The loop climbs from the chosen row and inserts each reference in front, so the chain runs
    // from the outermost one to the edited one. For C inside B inside A it grows as C, then B C,
    // then A B C. ApplyInContextMark depends on this order.
    for (ZVPartRefNode* row = node; row; row = row->ParentRefNode())
        if (ZVPartRef* ref = row->GetRef()) chain.insert(chain.begin(), g_ptr<ZVPartRef>(ref, 2));
    doc->BeginInContextEdit(chain);
    UpdateInContextMarks();
}

void ZVPartRefView::UpdateInContextMarks() {
    // Cleared first because a row only ever sets this when it is marked; with editing ended, no
    // row does and it stays empty.
    inContext_ = ZVTreeNodeRef();
    std::vector<ZVTreeNode*> todo;
    if (root_) todo.push_back(root_);
    // The order of the walk does not matter, since each row judges itself against the document's
    // chain.
    while (!todo.empty()) {
        ZVTreeNode* node = todo.back();
        todo.pop_back();
        if (auto* row = dynamic_cast<ZVPartRefNode*>(node)) row->ApplyInContextMark();
        for (ZVTreeNode* child = node->GetFirstChild(); child; child = node->GetNextChild(child)) todo.push_back(child);
    }
}

ZVPartRefNode* ZVPartRefView::InContextNode() const {
    // ApplyInContextMark stores only rows of this type here, so the static cast holds; an empty
    // reference gives null.
    return static_cast<ZVPartRefNode*>(inContext_.get());
}

bool ZVPartRefView::OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    switch (id) {
        case kCmdEditInContext:
        case kCmdEndInContext:
        case kCmdInsertCopy:
        case kCmdExplode:
        case kCmdHide:
        case kCmdSuppress:
        case kCmdRename:
        case kCmdMove:
        case kCmdBurst:
            break;
        default:
            return ZVTreeView::OnCmdMsg(id, code, ui);
    }
    ZVPartDoc* doc = GetDocument();
    const std::vector<ZVPartRefNode*> rows = SelectedRefNodes();
    const ZVPartRef* first = rows.empty() ? nullptr : rows.front()->GetRef();
    // This counts every selected row, the root included, so the root together with one reference
    // is two rows and disables the commands that need a single one.
    const bool one = SelectedNodes().size() == 1;
    const bool inContext = doc && doc->InContextEditing();
    // The cases below mostly narrow this start value, which guarantees a first row for the code
    // that runs later. Ending the in-context edit replaces it, as that needs no selection and uses
    // no row.
    bool enabled = first != nullptr;
    int check = 0;
    switch (id) {
        case kCmdEditInContext:
            enabled = enabled && one && !inContext;
            break;
        case kCmdEndInContext:
            enabled = inContext;
            break;
        case kCmdInsertCopy:
        case kCmdRename:
            enabled = enabled && one;
            break;
        case kCmdMove:
            // The lock is tested here because moving does not pass through RunEdit, which refuses
            // the other edits on its own.
            enabled = enabled && one && !ZVWinApp::DBLocked();
            break;
        case kCmdBurst:
            // A nested reference belongs to the part that holds it, which is not edited here.
            enabled = enabled && one && rows.front()->IsTopLevel();
            break;
        case kCmdHide:
            // A suppressed reference cannot be hidden or shown until the suppression is lifted.
            enabled = enabled && !first->IsSuppressed();
            check = first && first->IsHidden();
            break;
        case kCmdSuppress:
            check = first && first->IsSuppressed();
            break;
        case kCmdExplode:
            check = first && first->IsExploded();
            break;
        default:
            break;
    }
    if (code == ZVCmdCode::UpdateUI) {
        if (ui) {
            ui->Enable(enabled);
            if (id == kCmdHide || id == kCmdSuppress || id == kCmdExplode) ui->SetCheck(check);
        }
        return true;
    }
    if (!enabled) return true;
    switch (id) {
        case kCmdHide:
            (void)ToggleHide();
            break;
        case kCmdSuppress:
            (void)ToggleSuppress();
            break;
        case kCmdExplode:
            (void)ToggleExplode();
            break;
        case kCmdEditInContext:
            EditInContext(rows.front());
            break;
        case kCmdEndInContext:
            if (doc) doc->EndInContextEdit();
            // Has to follow the end of the edit, since the rows read the editing state from the
            // document.
            UpdateInContextMarks();
            break;
        case kCmdInsertCopy:
            // The copy goes into the active part, which may be another one than this pane shows;
            // the pane's own part is the fallback.
            if (ZVPartDoc* active = GetActivePartDoc() ? GetActivePartDoc() : doc)
                (void)ZVCreatePartRef::CreatePartReference(*active, rows.front()->GetRef()->GetFullPartName());
            break;
        case kCmdRename:
            // The menu does not look at the lock for this command, so it is tested before the
            // editor opens.
            if (!ZVWinApp::DBLocked()) editItem(rows.front()->GetSafeTreeItem(), kName);
            break;
        case kCmdBurst:
            (void)Burst(rows.front());
            break;
        case kCmdMove: {
            // Dragged, the reference cannot be picked by the cursor's snapping; it can again after.
            ZVPartRef* ref = rows.front()->GetRef();
            ZVSelectionSet dragged(false, true, ZVSelectionSet::kSelectedColour);
            dragged.Select(ref, false);
            (void)ref->Move(ZVCoord(0, 0, 0));
            break;
        }
        default:
            break;
    }
    return true;
}

// ---- the rows

ZVPartRefNode::ZVPartRefNode(ZVPartRefView* view, QTreeWidgetItem* parent, ZVPartRef* ref, bool topLevel)
    : ZVTreeNode(view, parent, nullptr, ZVPartRefView::kHidden, QString()), ref_(ref, 2), topLevel_(topLevel) {
    // A row without a reference gets neither the expand button nor a callback.
    if (!ref) return;
    // The expand button shows before the row was ever expanded.
    GetSafeTreeItem()->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    ref->add_update_callback(&ZVPartRefNode::Changed, this);
}

ZVPartRefNode::~ZVPartRefNode() {
    // The reference may have gone before its row, and then there is nothing to take the callback
    // off.
    if (ZVPartRef* ref = ref_.get()) ref->remove_update_callback(&ZVPartRefNode::Changed, this);
    RemoveChildren();
}

ZVPartRef* ZVPartRefNode::GetRef() const {
    return ref_.get();
}

void ZVPartRefNode::Changed(GAtom*, void*, void* context) {
    static_cast<ZVPartRefNode*>(context)->OnUpdate();
}

bool ZVPartRefNode::HasExpandButton() const {
    // Before the first expansion the policy alone shows the button, as the nested references are
    // not known yet. Once expanded, the button depends on there being child rows.
    return GetSafeTreeItem()->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator ||
           GetSafeTreeItem()->childCount() > 0;
}

ZVPartRefNode* ZVPartRefNode::ParentRefNode() const {
    // Null for a top-level row, whose parent is the root row of another type; loops that climb the
    // rows end there.
    return dynamic_cast<ZVPartRefNode*>(GetParent());
}

// The value behind a row's sample, used for sorting; 255 stands for no override, and for columns
// that have no sample.
unsigned char ZVPartRefNode::DisplayByte(int column) const {
    switch (column) {
        case ZVPartRefView::kColor: return colour_;
        case ZVPartRefView::kPen: return pen_;
        case ZVPartRefView::kStyle: return style_;
        case ZVPartRefView::kWidth: return width_;
        default: return 255;
    }
}

int ZVPartRefView::CompareItem(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const {
    // The attribute columns show samples, not texts: two references compare by what they show
    // there (no override, 255, after every value).
    if (const int column = SortColumn(); column >= kColor && column <= kWidth) {
        const auto* na = dynamic_cast<const ZVPartRefNode*>(GetNode(&a));
        const auto* nb = dynamic_cast<const ZVPartRefNode*>(GetNode(&b));
        if (na && nb) {
            const unsigned char va = na->DisplayByte(column), vb = nb->DisplayByte(column);
            if (va != vb) return va < vb ? -1 : 1;
        }
    }
    // Equal samples, the text columns and comparisons with a row that is no reference fall back to
    // the tree's own order.
    return ZVTreeView::CompareItem(a, b);
}

bool ZVPartRefNode::CanDelete() const {
    // A nested row shows a reference held by another part's database, so it cannot be deleted from
    // here.
    return topLevel_ && GetRef();
}

void ZVPartRefNode::OnDelete() {
    if (ZVPartRef* ref = GetRef()) g_forget(ref);
}

void ZVPartRefNode::OnUpdate() {
    ZVPartRef* ref = GetRef();
    // Only the image changes for a reference that is gone; the row keeps its last texts, which
    // still tell what it was.
    if (!ref || ref->is_ghost()) {
        SetImage(ZVPartRefView::kGone);
        return;
    }
    // Suppressed wins over hidden when both are set.
    SetImage(ref->IsSuppressed() ? ZVPartRefView::kSuppressed
                                 : ref->IsHidden() ? ZVPartRefView::kHidden : ZVPartRefView::kShown);
    SetLabel(QString::fromStdString(ref->GetName()));
    // The cut starts at the first '#': arm#A is shown as arm if its file has one part, and in full
    // if it has two. When the referenced part's document is not available, the path also stays
    // whole.
    std::string path = ZVPartRef::InternalToUserPath(ref->GetReferencedPart());
    // A file of one part names that part well enough: the file alone is shown.
    if (const ZVPartDoc* part = ref->GetPartRefDoc())
        if (const ZVDesignFileDoc* file = part->GetParentDoc(); file && file->GetPartsList().size() == 1)
            if (const std::size_t hash = path.find('#'); hash != std::string::npos) path.erase(hash);
    SetItemText(ZVPartRefView::kPath, QString::fromStdString(path));
    colour_ = Overrides(ref->GetColorFlags()) ? ref->GetColor() : 255;
    // The bytes kept here are the indexes the samples are drawn with, not the stored values. Pens
    // and styles drop by one, so pen 3 is kept as 2, and a stored 0 wraps to 255 and shows
    // nothing. Widths are halved, so both 6 and 7 are kept as 3.
    pen_ = Overrides(ref->GetPenFlags()) ? static_cast<unsigned char>(ref->GetPen() - 1) : 255;
    style_ = Overrides(ref->GetStyleFlags()) ? static_cast<unsigned char>(ref->GetStyle() - 1) : 255;
    width_ = Overrides(ref->GetWidthFlags()) ? static_cast<unsigned char>(ref->GetWidth() / 2) : 255;
    // -1 means no swatch. A real colour is masked to 24 bits and so can never be negative, which
    // is what DrawSubItem tests.
    colourRGB_ = -1;
    auto* view = static_cast<ZVPartRefView*>(GetView());
    if (colour_ != 255)
        if (const ZVPartDoc* doc = view ? view->GetDocument() : nullptr)
            colourRGB_ = static_cast<int>(doc->GetColorValue(colour_) & 0xFFFFFF);
    // The samples are no data of the item: the row is painted again.
    if (QTreeWidgetItem* item = GetSafeTreeItem(); item && item->treeWidget())
        item->treeWidget()->viewport()->update(item->treeWidget()->visualItemRect(item));
    ApplyInContextMark();
}

void ZVPartRefNode::OnContextMenu(QPoint global) {
    if (std::unique_ptr<QMenu> menu = GetView()->MakeContextMenu(
            ZVPartRefView::kMenu, topLevel_ ? ZVPartRefView::kRefMenu : ZVPartRefView::kNestedMenu))
        menu->exec(global);
}

void ZVPartRefNode::PickTextColors(QStyleOptionViewItem& option, int column) const {
    // The attribute cells show only their drawn sample, so any text of the item is taken out
    // before it is painted.
    if (column >= ZVPartRefView::kColor) option.text.clear();
}

void ZVPartRefNode::DrawSubItem(QPainter& painter, const QStyleOptionViewItem& option, int column) const {
    const QRect cell = option.rect;
    const QWidget* widget = GetView();
    switch (column) {
        case ZVPartRefView::kColor: {
            if (colourRGB_ < 0) break;
            // Red is the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255. Neither red
            // nor green is above 128 there, so the number is written in white; blue has no say in
            // the choice.
            const int r = colourRGB_ & 0xFF, g = (colourRGB_ >> 8) & 0xFF, b = (colourRGB_ >> 16) & 0xFF;
            const QRect swatch = cell.adjusted(2, 1, -2, -1);
            painter.fillRect(swatch, QColor(r, g, b));
            painter.setPen(r > 128 || g > 128 ? Qt::black : Qt::white);
            painter.drawText(swatch, Qt::AlignCenter, QString::number(colour_));
            break;
        }
        case ZVPartRefView::kPen:
            if (pen_ != 255) DrawPenItem(painter, cell, pen_, false, false, widget);
            break;
        case ZVPartRefView::kStyle:
            if (style_ != 255) DrawStyleItem(painter, cell, style_, false, false, false, widget);
            break;
        case ZVPartRefView::kWidth:
            if (width_ != 255) DrawWidthItem(painter, cell, width_, false, false, false, widget);
            break;
        default:
            break;
    }
}

void ZVPartRefNode::ApplyInContextMark() {
    auto* view = static_cast<ZVPartRefView*>(GetView());
    const ZVPartDoc* doc = view ? view->GetDocument() : nullptr;
    bool marked = false;
    if (doc && doc->InContextEditing()) {
        // Comparing this row's own reference is not enough: a part referenced twice shows the same
        // nested references below both rows, and only the path through the parents tells them
        // apart.
        const ZVPartDoc::PartRefChain& chain = doc->GetInContextRefs();
        // This row and the rows above it match the chain from its end back to its start.
        std::size_t i = chain.size();
        const ZVPartRefNode* row = this;
        marked = true;
        for (; row && i > 0; row = row->ParentRefNode(), --i)
            if (row->GetRef() != chain[i - 1].get()) marked = false;
        // Both have to run out together. With the chain A, B the row B below A ends with no row
        // and i at 0 and is marked; a top-level row B matches the last entry but leaves i at 1 and
        // is not.
        if (row || i != 0) marked = false;
    }
    SetOverlayImage(marked ? 1 : 0);
    SetBold(marked);
    if (marked && view) view->inContext_ = Ref();
}

bool ZVPartRefNode::OnBeginLabelEdit(int physicalColumn) {
    (void)ZVTreeNode::OnBeginLabelEdit(physicalColumn);
    // Read after the base call, which is handed the physical column; the value compared below
    // comes from here.
    const int column = GetEditingItem();
    return topLevel_ && GetRef() && !ZVWinApp::DBLocked() && column != ZVPartRefView::kPath;
}

bool ZVPartRefNode::OnEndLabelEdit(int column, const QString& text) {
    // The name is the only column that takes typed text; attribute values are stored through
    // SetAttribute.
    if (column != ZVPartRefView::kName) return false;
    return static_cast<ZVPartRefView*>(GetView())->Rename(this, text);
}

void ZVPartRefNode::OnItemExpanding(bool expand) {
    // Children are dropped on collapse and rebuilt on each expansion, so expanding again never
    // doubles them. It also picks up references added to the nested part meanwhile, which the list
    // callbacks of this pane do not report.
    RemoveChildren();
    // Expanded, the button disappears if no nested reference turns up. Collapsed, it is forced
    // back, because the row has just lost its children and could not be opened again otherwise.
    GetSafeTreeItem()->setChildIndicatorPolicy(expand ? QTreeWidgetItem::DontShowIndicatorWhenChildless
                                                      : QTreeWidgetItem::ShowIndicator);
    ZVPartRef* ref = GetRef();
    ZVPartDoc* shown = ref && expand ? ref->GetPartRefDoc() : nullptr;
    ZVDatabase* db = shown ? shown->GetDatabase() : nullptr;
    if (!db) return;
    // Nested references that are not set to be displayed get no row. The others are made with
    // topLevel false, which bars renaming, deleting, bursting, exploding and attribute edits on
    // them; hiding and suppressing stay possible.
    for (GAtom* a : db->ref_list().elements())
        if (auto* nested = dynamic_cast<ZVPartRef*>(a); nested && nested->IsRefDisplayed())
            (new ZVPartRefNode(static_cast<ZVPartRefView*>(GetView()), GetSafeTreeItem(), nested, false))
                ->OnInitialUpdate();
}
