#pragma once
// The root row of the level pane: the part's model, or one layout, whose top levels are its
// children. It follows the top levels added and removed, and keeps the active mark on the row of
// the active level.
#include "dialog/trees/ZVTreeNode.h"
#include "platform/objstore/GAtom.h"

class ZVDatabase;
class ZVLayout;
class ZVLevel;
class ZVLevelNode;
class ZVLevelView;

class ZVLevelDBLayoutNode : public ZVTreeNode {
public:
    // The root of `layout`'s levels, or of `database`'s when `layout` is null (both kept, not owned).
    ZVLevelDBLayoutNode(ZVLevelView* view, ZVDatabase* database, ZVLayout* layout);
    ~ZVLevelDBLayoutNode() override;

    ZVDatabase* GetDatabase() const { return database_; }
    ZVLayout* GetLayout() const { return layout_; }
    std::vector<ZVLevel*> TopLevels() const;
    ZVLevel* ActiveLevel() const;
    ZVLevelNode* FindChild(const ZVLevel* level) const;
    ZVLevelNode* AddChildRow(ZVLevel* level);
    // Rows for the top levels there are and none for those gone.
    void SyncChildRows();
    // Moves the active mark to the row of the active level.
    void UpdateActiveLevel();
    ZVLevelNode* MarkedNode() const;
    // `node` shows the active mark now; the row that showed it before loses it.
    void SetMarkedNode(ZVLevelNode* node);

    bool CanAcceptDrop(ZVTreeNode* dragged, unsigned keys) const override;
    void OnDrop(ZVTreeNode* dragged, unsigned keys) override;
    void OnUpdate() override;
    void OnInitialUpdate() override;
    void OnContextMenu(QPoint global) override;

private:
    static void DatabaseChanged(GAtom* atom, void* data, void* context);
    static void TopAdded(void* container, void* callData, GAtom* owner, void* context);
    static void TopRemoved(void* container, void* callData, GAtom* owner, void* context);

    ZVDatabase* database_ = nullptr;
    ZVLayout* layout_ = nullptr;
    ZVTreeNodeRef marked_;  // the row with the active mark
};
