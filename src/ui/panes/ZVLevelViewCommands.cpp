// The level pane's commands and the level list written as text.
#include "ui/panes/ZVLevelView.h"

#include "app/documents/ZVDesignFileDoc.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVResultCode.h"
#include "core/zv_ptr_set.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/dialogs/ZVEntCountDlg.h"
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/framework/ZVStickySheet.h"
#include "display/ZVBasicAttrib.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVRes.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"
#include "ui/panes/ZVLevelDBLayoutNode.h"
#include "ui/panes/ZVLevelNode.h"

#include <filesystem>

namespace {

constexpr const char* kRule = "================================================\n";

}  // namespace

// The root row stands for no level and is dropped here, so selecting it alone gives an empty list
// although one row is selected. Callers test for an empty list before they take the front.
std::vector<ZVLevel*> ZVLevelView::SelectedLevels() const {
    // The first selected row first: the flag commands follow its value.
    std::vector<ZVLevel*> out;
    for (ZVTreeNode* node = GetFirstSelectedNode(); node; node = GetNextSelectedNode(node))
        if (ZVLevel* level = LevelOf(node)) out.push_back(level);
    return out;
}

// OnCmdMsg asks this both to update the menu and before it runs a command, so the two cannot
// disagree. Only the three flag commands write `check`; for the others it keeps the caller's
// value, which has to be set beforehand.
bool ZVLevelView::CommandEnabled(unsigned id, int& check) const {
    const bool locked = ZVWinApp::DBLocked();
    const bool one = selectedItems().size() == 1;
    const std::vector<ZVLevel*> levels = SelectedLevels();
    const ZVLevel* first = levels.empty() ? nullptr : levels.front();
    switch (id) {
        case kCmdActivate:
            return one && LevelOf(GetSelectedNode());
        case kCmdNewLevel:
        case kCmdRename:
            // The root row qualifies as well: NewLevel then adds a top level instead of a child.
            return one && !locked;
        case kCmdRenumber:
        case kCmdAttributes:
            return one && !locked && LevelOf(GetSelectedNode());
        case kCmdDisplayed:
            // The check mark follows the first selected level, the same one whose value
            // SetFlagOfSelected inverts, so the menu shows the state that the command is about to
            // flip.
            check = first && first->IsDisplayedFlagSet();
            return !locked && first;
        case kCmdSelectable:
            check = first && first->IsSelectableFlagSet();
            // Only the first level has to be displayed; other selected levels are changed along
            // with it whatever their displayed flag says.
            return !locked && first && first->IsDisplayedFlagSet();
        case kCmdRefDisplayed:
            check = first && first->IsRefDisplayedFlagSet();
            return !locked && first;
        case kCmdDelete:
            return !locked && first;
        case kCmdCount:
        case kCmdTextOut:
            return true;
        case kCmdMoveEntities:
            return LevelOf(GetSelectedNode()) != nullptr;
        default:
            return false;
    }
}

// The pane's own ids are answered here with true, even when the command is disabled and nothing
// ran; any other id goes on to the tree view.
bool ZVLevelView::OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    switch (id) {
        case kCmdActivate:
        case kCmdNewLevel:
        case kCmdDisplayed:
        case kCmdSelectable:
        case kCmdRefDisplayed:
        case kCmdRename:
        case kCmdRenumber:
        case kCmdDelete:
        case kCmdAttributes:
        case kCmdCount:
        case kCmdMoveEntities:
        case kCmdTextOut:
            break;
        default:
            return ZVTreeView::OnCmdMsg(id, code, ui);
    }
    int check = 0;
    const bool enabled = CommandEnabled(id, check);
    if (code == ZVCmdCode::UpdateUI) {
        if (ui) {
            ui->Enable(enabled);
            if (id == kCmdDisplayed || id == kCmdSelectable || id == kCmdRefDisplayed) ui->SetCheck(check);
        }
        return true;
    }
    // The state was worked out afresh for this call, so a command that was enabled when the menu
    // was last updated is still dropped if the selection or the lock has changed since.
    if (!enabled) return true;
    Guarded([&] {
        switch (id) {
            case kCmdActivate:
                MakeActive(LevelOf(GetSelectedNode()));
                break;
            case kCmdNewLevel:
                NewLevel();
                break;
            case kCmdDisplayed:
                SetFlagOfSelected(id, kDisplayed);
                break;
            case kCmdSelectable:
                SetFlagOfSelected(id, kSelectable);
                break;
            case kCmdRefDisplayed:
                SetFlagOfSelected(id, kRefDisplayed);
                break;
            case kCmdRename:
            case kCmdRenumber:
                // This only opens the in-place editor on the name or the number cell; no change of
                // the model is run at this point.
                if (ZVTreeNode* node = GetSelectedNode())
                    editItem(node->GetSafeTreeItem(), id == kCmdRename ? kName : kNumber);
                break;
            case kCmdDelete:
                // The one RunEdit around the whole deletion makes several deleted rows a single
                // undo step.
                RunEdit(kCmdDelete, [this] { DeleteSelectedNodes(); });
                break;
            case kCmdAttributes:
                EditAttributes();
                break;
            case kCmdCount:
                CountEntities();
                break;
            case kCmdMoveEntities:
                MoveEntities();
                break;
            case kCmdTextOut:
                TextOut();
                break;
            default:
                break;
        }
    });
    return true;
}

// All selected levels get one common value, the opposite of the first one's, instead of being
// flipped one by one. With the first level displayed and the second not, `on` is false and both
// end up hidden; run again, the command displays both. The value is fixed before the edit starts,
// so changing the first level does not affect the rest.
void ZVLevelView::SetFlagOfSelected(unsigned id, int column) {
    const std::vector<ZVLevel*> levels = SelectedLevels();
    if (levels.empty()) return;
    const ZVLevel* first = levels.front();
    const bool on = !(column == kDisplayed    ? first->IsDisplayedFlagSet()
                      : column == kSelectable ? first->IsSelectableFlagSet()
                                              : first->IsRefDisplayedFlagSet());
    RunEdit(id, [&] {
        for (ZVLevel* level : levels) {
            if (column == kDisplayed) {
                level->SetDisplayed(on);
                continue;
            }
            // The backup has to come before the setter, while the level still holds its old value.
            level->backup();
            if (column == kSelectable)
                level->SetSelectable(on);
            else
                level->SetRefDisplayed(on);
        }
    });
}

// The selected row decides where the level goes: below a level row it becomes a child, below the
// root row it joins the shown layout or, with no layout, the part's database. Creating, adding and
// activating it share one RunEdit, so one undo takes back all three.
void ZVLevelView::NewLevel() {
    ZVPartDoc* doc = GetDocument();
    ZVTreeNode* node = GetSelectedNode();
    if (!doc || !node) return;
    ZVLevel* parent = LevelOf(node);
    ZVLevel* made = nullptr;
    RunEdit(kCmdNewLevel, [&] {
        const std::string name = ZVWinApp::LoadString(kNewLevelName);
        made = doc->GetGDoc(false).create<ZVLevel>(nullptr, name.c_str(), 1, true, true, true);
        if (parent)
            parent->AddLevel(made);
        else if (layout_)
            layout_->AddLevel(made);
        else
            doc->GetDatabase()->AddLevel(made);
        (void)doc->SetActiveLevel(made, layout_);
    });
    // Still null when RunEdit refused, as it does while the database is locked.
    if (!made) return;
    // The row was made by the change callbacks during the edit and is only looked up here. Its
    // parent is sorted and expanded first, so that the row is in its final place and in view when
    // it is selected.
    if (ZVLevelNode* row = FindNode(made)) {
        if (ZVTreeNode* up = row->GetParent()) {
            up->SortChildren();
            up->Expand();
        }
        row->SelectNode();
    }
}

// The sheet runs before RunEdit, so cancelling it changes nothing and leaves no undo step. The
// page starts from the first selected level, and what is chosen goes to every selected one.
void ZVLevelView::EditAttributes() {
    const std::vector<ZVLevel*> levels = SelectedLevels();
    ZVPartDoc* doc = GetDocument();
    if (levels.empty() || !doc) return;
    ZVRes language;
    ZVStickySheet sheet(kAttributesTitle, "GenericEdit", window());
    auto* page = new ZVAttrPage(0, doc, "");
    page->SetFillShown(false);
    page->SetLevelShown(false);
    // The level's own values: an inherited one starts unchecked.
    page->SetAttribs(levels.front()->GetAttrib());
    sheet.AddPage(page, page->Caption());
    if (sheet.exec() != QDialog::Accepted) return;
    ZVBasicAttrib chosen;
    page->GetAttribs(chosen);
    RunEdit(kCmdAttributes, [&] {
        for (ZVLevel* level : levels) {
            (void)level->SetColor(chosen.colour);
            (void)level->SetPen(chosen.pen);
            (void)level->SetStyle(chosen.style);
            (void)level->SetWidth(chosen.width);
        }
        // Leaves only the lambda: the levels are already changed, and the edit still ends with its
        // noted state.
        if (doc->GetActiveLevel(false, false) == nullptr) return;
        for (ZVLevel* level : levels) {
            // Only the active level passes its values on to the part, and 255 (inherit) is left
            // out. With colour 3 and pen 255 the part's active colour becomes 3 while its active
            // pen stays as it was.
            if (doc->GetActiveLevel(false, false) != level) continue;
            if (chosen.colour != 255) doc->SetActiveColor(chosen.colour);
            if (chosen.pen != 255) doc->SetActivePen(chosen.pen);
            if (chosen.style != 255) doc->SetActiveStyle(chosen.style);
            if (chosen.width != 255) doc->SetActiveWidth(chosen.width);
        }
    });
}

// With the root row or nothing selected the whole part is counted, which is why this command needs
// no selection to be enabled.
void ZVLevelView::CountEntities() {
    if (const ZVLevel* level = LevelOf(GetSelectedNode()))
        ZVEntCountDlg::ShowLevelCounts(level);
    else if (ZVPartDoc* doc = GetDocument())
        ZVEntCountDlg::ShowPartCounts(doc);
}

void ZVLevelView::MoveEntities() {
    ZVLevel* level = LevelOf(GetSelectedNode());
    ZVPartDoc* doc = GetDocument();
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!level || !doc || !frame) return;
    // The level may be deleted while the user is still selecting; it is held here so that the
    // ghost test after the selection has an object to ask. The lambda below captures locals by
    // reference and so relies on being run before RunHandler returns.
    const g_life_preserver keep(level);
    ZVHandlerOptions options;
    options.doc = doc;
    // A selection waits in the input loop: it runs as a command of its own, after the one waiting.
    frame->RunHandler(kCmdMoveEntities, ZVPreamble::Locked, options, [&] {
        const std::string prompt = ZVWinApp::LoadString(kMoveEntitiesPrompt);
        zv_ptr_set<ZVEntity> selected;
        const Events result = doc->GenSel(prompt.c_str(), selected, kMoveEntitiesMask);
        // Any result but EvNone moves nothing, and neither does a level that became a ghost in the
        // meantime.
        if (result != EvNone || level->is_ghost()) return;
        std::vector<ZVEntity*> entities;
        for (auto it = selected.begin(); it.valid(); ++it)
            if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) entities.push_back(e);
        // Returning before the state is noted keeps an empty selection from making an undo step.
        if (entities.empty()) return;
        level->entity_list_append(entities);
        frame->NoteCommandState(*doc);
    });
}

// A shown layout has its levels written one by one; without a layout the database writes its own
// list. Once the file is open, the status returned is the one Close gives.
ZVStatus ZVLevelView::WriteLevelText(const std::string& path) const {
    ZVPartDoc* doc = GetDocument();
    if (!doc) return ZVError{kZVInvalid, "The level pane shows no part."};
    ZVStdioFile file;
    if (ZVStatus opened = file.Open(path); !opened.ok()) return opened;
    {
        // The inner braces end `language` before the levels are written, so it covers the title
        // alone.
        ZVRes language;
        file.WriteString(ZVWinApp::LoadString(kTextOutTitle));
        file.WriteString("\n");
    }
    file.WriteString(kRule);
    if (layout_) {
        for (const ZVLevel* level : layout_->GetLevels()) level->TextOutA(file);
    } else {
        doc->GetDatabase()->TextOutA(file);
    }
    return file.Close();
}

void ZVLevelView::TextOut() {
    ZVPartDoc* doc = GetDocument();
    if (!doc) return;
    std::string base;
    if (const ZVDesignFileDoc* file = doc->GetParentDoc()) base = file->GetPathName();
    // The suggested name is the design file's path with its extension exchanged: /work/gear.abc
    // becomes /work/gear.txt. replace_extension puts in the dot itself.
    base = std::filesystem::path(base).replace_extension("txt").string();
    ZVRes language;
    ZVFileDialog dialog(false, "LevelTextOut", "txt", base, kTextOutDialogTitle, kTextFilter, 0, window());
    if (dialog.DoModal() != ZVFileDialog::IDOK) return;
    // A file that cannot be written ends the command without a word.
    (void)WriteLevelText(dialog.GetPathName());
}
