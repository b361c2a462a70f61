#pragma once
// The part tree's row of one layout (drawing sheet) of an open part, labelled with the layout's
// name. Renaming and deleting change the part: each runs as one undoable step of the part's
// command (ZVPartTree), which notes the part's state afterwards.
#include "ui/panes/ZVPartTreeNode.h"

class ZVLayout;
class ZVPartTreePartNode;

class ZVPartTreeLayoutNode final : public ZVPartTreeNode {
public:
    // The name is already used by a layout of the part.
    static constexpr unsigned kNameUsed = 832;

    // `layout` is kept: the part tells the row's part row when the layout leaves the part.
    ZVPartTreeLayoutNode(ZVPartTree& tree, ZVPartTreePartNode& part, ZVLayout& layout);

    ZVLayout* Layout() const { return layout_; }
    ZVPartTreePartNode& PartNode() const { return part_; }

    int MenuIndex() const override { return 4; }
    bool CanRename() const override { return layout_ != nullptr; }
    bool Rename(const std::string* text) override;
    void Refresh() override;
    void Delete() override;
    void SetActive(bool active) override;

private:
    ZVPartTreePartNode& part_;
    ZVLayout* layout_;
};
