/*
 * Keeps the row of a design file and its part rows in step with the file's list of stored parts. A
 * sync drops the rows whose names left that list, makes the missing ones, then attaches or
 * detaches the open part before each part row syncs its own layouts. The part name is the key
 * throughout, so a part row's name must match the file's list or the row is replaced.
 */
#include "ui/panes/ZVPartTreeFileNode.h"

#include "app/documents/ZVDesignFileDoc.h"
#include "entities/document/ZVPartDoc.h"
#include "ui/panes/ZVPartTreePartNode.h"

#include <QTreeWidgetItem>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

// The file's name; its whole path is the row's tooltip. A file never saved shows its title.
QString FileLabel(const ZVDesignFileDoc& file) {
    if (file.GetPathName().empty()) return QString::fromStdString(file.GetTitle());
    const std::filesystem::path path(file.GetPathName());
    // A path that ends in a separator has no file name, so the whole path is shown: "a/b/" stays
    // "a/b/", while "a/b/c.x" gives "c.x".
    return QString::fromStdString(path.has_filename() ? path.filename().string() : file.GetPathName());
}

QString FilePath(const ZVDesignFileDoc& file) {
    if (file.GetPathName().empty()) return QString();
    // With the error code the call reports failure instead of throwing, and the tooltip then falls
    // back to the path as stored.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file.GetPathName(), ec);
    return QString::fromStdString(ec ? file.GetPathName() : absolute.lexically_normal().string());
}

}  // namespace

ZVPartTreeFileNode::ZVPartTreeFileNode(ZVPartTree& tree, ZVDesignFileDoc& file)
    : ZVPartTreeNode(tree, nullptr, FileLabel(file), ImageFile), file_(file) {
    Item()->setToolTip(0, FilePath(file));
}

ZVPartTreePartNode* ZVPartTreeFileNode::AddPartNode(const std::string& name) {
    // Returning the known row keeps names unique below the file, so a sync can call this for names
    // that already have a row.
    if (ZVPartTreePartNode* known = FindPart(name)) return known;
    return AddChild<ZVPartTreePartNode>(Tree(), *this, name);
}

ZVPartTreePartNode* ZVPartTreeFileNode::AddPartNode(ZVPartDoc& part) {
    ZVPartTreePartNode* node = AddPartNode(part.GetPartName());
    node->AttachDocument(part);
    return node;
}

ZVPartTreePartNode* ZVPartTreeFileNode::FindPart(const std::string& name) const {
    for (const auto& child : Children()) {
        auto* part = static_cast<ZVPartTreePartNode*>(child.get());
        if (part->Name() == name) return part;
    }
    return nullptr;
}

void ZVPartTreeFileNode::Sync() {
    Refresh();
    const std::vector<std::string>& names = file_.GetPartsList();
    const std::set<std::string> stored(names.begin(), names.end());
    // Rows of parts that left the file go (a part deleted or renamed elsewhere).
    std::vector<const ZVPartTreeNode*> gone;
    // The rows are collected first because DeleteChild erases from the very vector this loop
    // walks.
    for (const auto& child : Children())
        if (!stored.count(static_cast<ZVPartTreePartNode*>(child.get())->Name())) gone.push_back(child.get());
    for (const ZVPartTreeNode* node : gone) DeleteChild(node);
    for (const std::string& name : names) {
        ZVPartTreePartNode* node = AddPartNode(name);
        ZVPartDoc* open = file_.GetPart(name);
        // Parts open only for the references that show them are not the user's: they show closed.
        if (open && open->IsReferenceOnly()) open = nullptr;
        // Attaching rebuilds the layout rows, so it runs only when the part differs from the one
        // the row holds.
        if (open != node->Document()) {
            if (open)
                node->AttachDocument(*open);
            else
                node->DetachDocument();
        }
        node->Sync();
    }
}

void ZVPartTreeFileNode::Refresh() {
    SetLabel(FileLabel(file_));
    Item()->setToolTip(0, FilePath(file_));
}
