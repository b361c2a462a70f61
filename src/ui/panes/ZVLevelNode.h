#pragma once
// One row of the level pane (ZVLevelView): a level with its number, its flags and those of its
// parent, its entity count and its own attributes, kept current through the level's callbacks
// (its changes, its entity list, its child levels; all told again on undo and redo).
#include "dialog/trees/ZVTreeNode.h"
#include "platform/objstore/GAtom.h"

#include <array>

class ZVLevel;
class ZVLevelView;

class ZVLevelNode : public ZVTreeNode {
public:
    // A row for `level` under `parent` (kept alive while the row lives); its child rows come at
    // OnInitialUpdate.
    ZVLevelNode(ZVLevelView* view, QTreeWidgetItem* parent, ZVLevel* level);
    ~ZVLevelNode() override;

    ZVLevel* GetLevel() const { return level_; }
    ZVLevelView* LevelView() const;
    // The row's values as the last refresh found them.
    int ColorRGB() const { return colorRGB_; }  // -1 when inherited
    unsigned char ColorIndex() const { return colorIndex_; }
    unsigned char PenIndex() const { return penIndex_; }
    unsigned char StyleIndex() const { return styleIndex_; }
    unsigned char WidthIndex() const { return widthIndex_; }
    int EntityCount() const { return entityCount_; }
    bool Displayed() const { return displayed_; }
    bool Selectable() const { return selectable_; }
    bool RefDisplayed() const { return refDisplayed_; }
    bool IsActive() const { return active_; }
    // Whether the check box of column 3, 4 or 5 is greyed.
    bool IsGreyed(int column) const;
    // The row's values in the sort order of data column `column` (0 for the label).
    int SortValue(int column) const;

    // The row alone; OnUpdate refreshes the rows below it too (those below its children only when
    // its number text changed: nothing else of theirs depends on it).
    void Refresh();
    void RefreshCount();
    void SetActiveMark(bool active);
    ZVLevelNode* FindChild(const ZVLevel* level) const;
    ZVLevelNode* AddChildRow(ZVLevel* level);
    // Rows for the child levels the level has and none for those it has not.
    void SyncChildRows();

    bool IsDraggable() const override { return true; }
    bool CanDelete() const override { return true; }
    bool CanAcceptDrop(ZVTreeNode* dragged, unsigned keys) const override;
    void OnDrop(ZVTreeNode* dragged, unsigned keys) override;
    void OnDelete() override;
    void OnUpdate() override;
    void OnInitialUpdate() override;
    bool OnBeginLabelEdit(int physicalColumn) override;
    bool OnEndLabelEdit(int column, const QString& text) override;
    void OnContextMenu(QPoint global) override;
    void PickTextColors(QStyleOptionViewItem& option, int column) const override;
    void DrawSubItem(QPainter& painter, const QStyleOptionViewItem& option, int column) const override;
    void OnLButtonDown(int column) override;
    void OnLButtonDblClk(int column) override;

private:
    std::array<int, 11> DrawnState() const;
    void RepaintRow() const;
    void ListenToEntities();
    void RefreshBelow(bool numberChanged);
    static void LevelChanged(GAtom* atom, void* data, void* context);
    static void EntitiesChanged(GAtom* atom, void* data, void* context);
    static void ChildAdded(void* container, void* callData, GAtom* owner, void* context);
    static void ChildRemoved(void* container, void* callData, GAtom* owner, void* context);

    ZVLevel* level_;
    g_life_preserver keep_;
    int colorRGB_ = -1;
    unsigned char colorIndex_ = 255, penIndex_ = 255, styleIndex_ = 255, widthIndex_ = 255;
    int entityCount_ = 0;
    int number_ = 0;  // the level's own number, for sorting
    bool displayed_ = true, parentDisplayed_ = true, selectable_ = true, parentSelectable_ = true,
         refDisplayed_ = true, parentRefDisplayed_ = true;
    bool active_ = false;
    bool listening_ = false;  // to the entity list's changes
};
