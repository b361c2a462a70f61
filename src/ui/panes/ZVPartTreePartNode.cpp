/*
 * Shows a stored part as a closed row, or as an open row with a row per layout, and carries out
 * its rename and delete through the design file. Attaching a part registers a callback that
 * removes a layout's row when the layout goes; detaching or destroying the node takes the callback
 * back. Sync repairs what the callback did not report, such as a part that closed or a sheet an
 * undo removed.
 */
#include "ui/panes/ZVPartTreePartNode.h"

#include "app/documents/ZVDesignFileDoc.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "ui/panes/ZVPartTree.h"
#include "ui/panes/ZVPartTreeFileNode.h"
#include "ui/panes/ZVPartTreeLayoutNode.h"

#include <QFont>
#include <QTreeWidgetItem>

ZVPartTreePartNode::ZVPartTreePartNode(ZVPartTree& tree, ZVPartTreeFileNode& file, const std::string& name)
    : ZVPartTreeNode(tree, file.Item(), QString::fromStdString(name), ImageClosedPart),
      file_(file),
      name_(name) {}

ZVPartTreePartNode::~ZVPartTreePartNode() {
    // The callback holds a plain pointer to this node, so it is withdrawn before anything is torn
    // down.
    Unregister();
    // The layout rows go while this row still knows its part.
    DeleteChildren();
}

ZVDesignFileDoc& ZVPartTreePartNode::DesignFile() const {
    // An open part names its own parent document; the file of the row above serves when the part
    // is closed or has no parent.
    if (ZVPartDoc* part = Document())
        if (ZVDesignFileDoc* file = part->GetParentDoc()) return *file;
    return file_.File();
}

void ZVPartTreePartNode::AttachDocument(ZVPartDoc& part) {
    // This must run while doc_ still holds the old part, since Unregister compares against it; the
    // same order matters in DetachDocument.
    Unregister();
    DeleteChildren();
    doc_ = &part;
    part.AddLayoutRemovedCallback(&ZVPartTreePartNode::LayoutRemoved, this);
    registered_ = &part;
    AddSheetNodes(part);
    Refresh();
}

void ZVPartTreePartNode::AddSheetNodes(ZVPartDoc& part) {
    // The part's sheets in their order, then the one it shows when that is none of them.
    if (const ZVDatabase* db = part.GetDatabase())
        for (ZVLayout* sheet : db->layout_list().elements()) (void)AddLayoutNode(*sheet);
    // AddLayoutNode returns the known row for a sheet already listed, so the shown sheet never
    // gets two.
    if (ZVLayout* shown = part.GetActiveLayout()) (void)AddLayoutNode(*shown);
}

void ZVPartTreePartNode::DetachDocument() {
    Unregister();
    DeleteChildren();
    doc_ = nullptr;
    SetInContext(false);
    Refresh();
}

// The remembered pointer may be stale, so it is compared with the tracked document and used only
// when both match.
void ZVPartTreePartNode::Unregister() {
    // A part that is gone took its callbacks with it.
    if (registered_ && registered_ == doc_.Get())
        registered_->RemoveLayoutRemovedCallback(&ZVPartTreePartNode::LayoutRemoved, this);
    registered_ = nullptr;
}

ZVPartTreeLayoutNode* ZVPartTreePartNode::AddLayoutNode(ZVLayout& layout) {
    if (ZVPartTreeLayoutNode* known = FindLayout(&layout)) return known;
    ZVPartTreeLayoutNode* node = AddChild<ZVPartTreeLayoutNode>(Tree(), *this, layout);
    // Expanding happens only for a new row, so a part the user collapsed stays collapsed through
    // later syncs that add nothing.
    Item()->setExpanded(true);
    return node;
}

ZVPartTreeLayoutNode* ZVPartTreePartNode::FindLayout(const ZVLayout* layout) const {
    for (const auto& child : Children()) {
        auto* node = static_cast<ZVPartTreeLayoutNode*>(child.get());
        if (node->Layout() == layout) return node;
    }
    return nullptr;
}

void ZVPartTreePartNode::ActivateLayoutNode(ZVLayout& layout) {
    AddLayoutNode(layout)->SetActive(true);
}

// The data pointer is the node given at registration. A layout without a row is ignored.
void ZVPartTreePartNode::LayoutRemoved(ZVLayout* layout, void* data) {
    auto* node = static_cast<ZVPartTreePartNode*>(data);
    if (const ZVPartTreeLayoutNode* row = node->FindLayout(layout)) node->DeleteChild(row);
}

void ZVPartTreePartNode::Sync() {
    ZVPartDoc* part = Document();
    if (!part && registered_) DetachDocument();  // the part closed without the tree
    if (part) {
        // A sheet that left the part (an undo took it away) takes its row along.
        const ZVDatabase* db = part->GetDatabase();
        // A row goes when its sheet is null or a ghost, or when the sheet has a molecule but is
        // neither in the database's list nor the layout on show. A sheet without a molecule is
        // kept.
        const auto gone = [&](const ZVLayout* sheet) {
            if (!sheet || sheet->is_ghost()) return true;
            return sheet->molecule() && !(db && db->layout_list().contains(sheet)) &&
                   sheet != part->GetActiveLayout();
        };
        // Walking backwards keeps the index valid: when row 1 of three is deleted, row 2 moves to
        // 1, but it was checked already and row 0 comes next.
        for (std::size_t i = Children().size(); i-- > 0;) {
            const auto* row = static_cast<const ZVPartTreeLayoutNode*>(Children()[i].get());
            if (gone(row->Layout())) DeleteChild(row);
        }
        AddSheetNodes(*part);
    }
    for (const auto& child : Children()) child->Refresh();
    Refresh();
}

void ZVPartTreePartNode::SetInContext(bool edited) {
    if (edited == inContext_) return;
    inContext_ = edited;
    QFont font = Item()->font(0);
    font.setItalic(edited);
    Item()->setFont(0, font);
}

bool ZVPartTreePartNode::Rename(const std::string* text) {
    // A cancelled edit, or the name it had: nothing to do, and the file is not touched.
    if (!text || *text == name_) return false;
    // The file is changed first; name_ and the label follow only on result 0, so a refused rename
    // leaves the row as it was.
    const int result = DesignFile().OnRenamePart(*text, name_);
    unsigned message = 0;
    switch (result) {
        case 0:
            name_ = *text;
            Refresh();
            return true;
        case -1:
            message = kNameTaken;
            break;
        case -3:
            message = kRenameNotWritten;
            break;
        default:
            message = kStorageFailed;
            break;
    }
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, message, {*text, name_});
    return false;
}

void ZVPartTreePartNode::Refresh() {
    if (ZVPartDoc* part = Document()) {
        // The open part's own name wins over the stored one, which keeps FindPart working after a
        // rename made elsewhere; an empty name is not taken over.
        if (!part->GetPartName().empty()) name_ = part->GetPartName();
        SetImage(ImageOpenPart);
    } else {
        SetImage(ImageClosedPart);
    }
    SetLabel(QString::fromStdString(name_));
}

void ZVPartTreePartNode::Delete() {
    // Any answer other than Yes leaves the part alone.
    if (ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconWarning, kDeleteQuestion, {name_}) != ZVID::Yes)
        return;
    const std::string name = name_;  // the row goes with the part
    const int result = DesignFile().OnDeletePart(name);
    // After a successful delete this node may be destroyed, so no member is touched from here on;
    // the failure message uses the local copy of the name.
    if (result == 0) return;
    const unsigned message = result == -1 ? kDeleteNotStored : result == -2 ? kDeleteDenied : kStorageFailed;
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, message, {name});
}

// Activation goes through the tree, which also makes the formerly active row plain; switching off
// changes just this row's look.
void ZVPartTreePartNode::SetActive(bool active) {
    if (active)
        Tree().SetActiveNode(this);
    else
        ShowActive(false);
}
