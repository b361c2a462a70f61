#pragma once
// One row of the part tree: a design file, a part or a layout. The node is the row's item data and
// owns its child nodes; its destructor takes its children first, then its row, and clears the
// tree's active mark when it held it. The kinds differ in their menu, their renaming and deleting
// and whether they can be the active node (ZVPartTreeFileNode, ZVPartTreePartNode,
// ZVPartTreeLayoutNode).
#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QTreeWidgetItem;
class ZVPartTree;

class ZVPartTreeNode {
public:
    // The node images of the tree's image list.
    enum Image { ImageFile = 0, ImageOpenPart = 1, ImageClosedPart = 2, ImageLayout = 3 };

    // A new row under `parent` (null: at the top of the tree) with `label` and `image`.
    ZVPartTreeNode(ZVPartTree& tree, QTreeWidgetItem* parent, const QString& label, int image);
    virtual ~ZVPartTreeNode();
    ZVPartTreeNode(const ZVPartTreeNode&) = delete;
    ZVPartTreeNode& operator=(const ZVPartTreeNode&) = delete;

    QTreeWidgetItem* Item() const { return item_; }
    ZVPartTree& Tree() const { return tree_; }
    QString Label() const;
    int ImageIndex() const { return image_; }
    bool IsActive() const { return active_; }
    const std::vector<std::unique_ptr<ZVPartTreeNode>>& Children() const { return children_; }

    // The sub-menu of menu 499 the node shows at a right click; -1 for none.
    virtual int MenuIndex() const { return -1; }
    virtual bool CanRename() const { return false; }
    // The end of a label edit with `text` (null: the edit was cancelled). True when the row may
    // show the text; the node has then changed what the row stands for.
    virtual bool Rename(const std::string* text);
    // The label and image again from what the node stands for.
    virtual void Refresh() {}
    // The delete command on this node. The node may be gone afterwards.
    virtual void Delete() {}
    // Only parts and layouts can be marked active; the others ignore it.
    virtual void SetActive(bool) {}
    void DeleteChildren();
    // Takes one child node out of the tree (it and its row are destroyed).
    void DeleteChild(const ZVPartTreeNode* child);

protected:
    friend class ZVPartTree;  // it moves the active mark between nodes
    void SetLabel(const QString& label);
    void SetImage(int image);
    // Shows the node bold and with overlay 1, or plain (the tree keeps which node is the one).
    void ShowActive(bool active);
    template <class Node, class... Args>
    Node* AddChild(Args&&... args) {
        auto node = std::make_unique<Node>(std::forward<Args>(args)...);
        Node* raw = node.get();
        children_.push_back(std::move(node));
        return raw;
    }

private:
    void ShowImage();

    ZVPartTree& tree_;
    QTreeWidgetItem* item_ = nullptr;
    int image_ = 0;
    bool active_ = false;
    std::vector<std::unique_ptr<ZVPartTreeNode>> children_;
};
