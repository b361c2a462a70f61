#pragma once
// The part tree's row of one open design file: labelled with the file's path (its title while it
// has none), with a row per stored part below. Rows come in the order the parts arrive; a renamed
// part keeps its place.
#include "ui/panes/ZVPartTreeNode.h"

class ZVDesignFileDoc;
class ZVPartDoc;
class ZVPartTreePartNode;

class ZVPartTreeFileNode final : public ZVPartTreeNode {
public:
    // `file` is kept: the tree takes the node away before the file goes (ZVPartTree::Sync).
    ZVPartTreeFileNode(ZVPartTree& tree, ZVDesignFileDoc& file);

    ZVDesignFileDoc& File() const { return file_; }
    // The row of a stored part that is not open, or of an open part with its layouts.
    ZVPartTreePartNode* AddPartNode(const std::string& name);
    ZVPartTreePartNode* AddPartNode(ZVPartDoc& part);
    ZVPartTreePartNode* FindPart(const std::string& name) const;
    // The rows follow the file: one per stored part, each bound to the part while it is open, and
    // the label from the path or title.
    void Sync();

    int MenuIndex() const override { return 2; }
    void Refresh() override;

private:
    ZVDesignFileDoc& file_;
};
