/*
 * Ties the lifetime of a tree row to its node and draws the row's label, icon and active look. The
 * constructor makes the row and binds it to the tree; the destructor undoes this in the opposite
 * order, children first.
 */
#include "ui/panes/ZVPartTreeNode.h"

#include "dialog/controls/ZVImageLists.h"
#include "ui/panes/ZVPartTree.h"

#include <QFont>
#include <QIcon>
#include <QTreeWidgetItem>

#include <algorithm>

ZVPartTreeNode::ZVPartTreeNode(ZVPartTree& tree, QTreeWidgetItem* parent, const QString& label, int image)
    : tree_(tree), image_(image) {
    item_ = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
    item_->setText(0, label);
    tree_.Bind(item_, this);
    ShowImage();
}

ZVPartTreeNode::~ZVPartTreeNode() {
    // The children must go before the row: deleting a QTreeWidgetItem deletes its child items too,
    // and the child nodes would then delete theirs a second time.
    children_.clear();
    tree_.NodeGone(this);
    delete item_;
}

QString ZVPartTreeNode::Label() const {
    return item_->text(0);
}

bool ZVPartTreeNode::Rename(const std::string*) {
    return true;
}

void ZVPartTreeNode::DeleteChildren() {
    children_.clear();
}

void ZVPartTreeNode::DeleteChild(const ZVPartTreeNode* child) {
    const auto it =
        std::find_if(children_.begin(), children_.end(),
                     [child](const std::unique_ptr<ZVPartTreeNode>& n) { return n.get() == child; });
    // A null pointer or a node that is not a direct child changes nothing.
    if (it == children_.end()) return;
    // Out of the list first: the node's destructor may look at its siblings through the tree.
    std::unique_ptr<ZVPartTreeNode> gone = std::move(*it);
    children_.erase(it);
    gone.reset();
}

void ZVPartTreeNode::SetLabel(const QString& label) {
    if (item_->text(0) != label) item_->setText(0, label);
}

void ZVPartTreeNode::SetImage(int image) {
    if (image == image_) return;
    image_ = image;
    ShowImage();
}

void ZVPartTreeNode::ShowActive(bool active) {
    // The early return spares the font and icon work when the state is unchanged.
    if (active == active_) return;
    active_ = active;
    QFont font = item_->font(0);
    font.setBold(active);
    item_->setFont(0, font);
    ShowImage();
}

void ZVPartTreeNode::ShowImage() {
    const ZVImageLists::List& marks = ZVImageLists::NodeMarks();
    // The cast also turns a negative index into a huge one, so this one test covers both ends;
    // image 3 needs at least four entries.
    if (std::size_t(image_) >= marks.images.size()) return;  // the lists are not made (tools, tests)
    item_->setIcon(
        0, QIcon(active_ ? ZVImageLists::WithOverlay(marks, image_) : marks.images[std::size_t(image_)]));
}
