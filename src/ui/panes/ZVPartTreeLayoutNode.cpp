#include "ui/panes/ZVPartTreeLayoutNode.h"

#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "ui/panes/ZVPartTree.h"
#include "ui/panes/ZVPartTreePartNode.h"

ZVPartTreeLayoutNode::ZVPartTreeLayoutNode(ZVPartTree& tree, ZVPartTreePartNode& part, ZVLayout& layout)
    : ZVPartTreeNode(tree, part.Item(), QString::fromStdString(layout.GetName()), ImageLayout),
      part_(part),
      layout_(&layout) {}

bool ZVPartTreeLayoutNode::Rename(const std::string* text) {
    // The name it has already is no change at all (not a clash with itself).
    if (!text || !layout_ || *text == layout_->GetName()) return false;
    // Layout names are unique within their part, compared without regard to letter case.
    const QString wanted = QString::fromStdString(*text);
    for (const auto& sibling : part_.Children()) {
        const auto* other = static_cast<const ZVPartTreeLayoutNode*>(sibling.get());
        if (other == this || !other->layout_) continue;
        if (QString::fromStdString(other->layout_->GetName()).compare(wanted, Qt::CaseInsensitive) == 0) {
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kNameUsed, {*text});
            return false;
        }
    }
    // The sheet has the last word (a sheet of the part that the tree does not show yet).
    if (layout_->SetName(*text) != 0) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kNameUsed, {*text});
        return false;
    }
    Refresh();
    return true;
}

void ZVPartTreeLayoutNode::Refresh() {
    SetLabel(layout_ ? QString::fromStdString(layout_->GetName()) : QString());
}

void ZVPartTreeLayoutNode::Delete() {
    // Removed at once, without a question; the part's callback takes this row away.
    ZVPartDoc* part = part_.Document();
    if (!part || !layout_) return;
    part->DeleteLayout(layout_);
}

void ZVPartTreeLayoutNode::SetActive(bool active) {
    if (active)
        Tree().SetActiveNode(this);
    else
        ShowActive(false);
}
