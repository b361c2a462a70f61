#pragma once
// The rows of the drawing-view level pane (ZVInstLevelView): a drawing view of the sheet, and a
// model level under it with the check box telling whether that view shows the level. Both keep
// their object alive while the row lives and bring themselves in line with it on Sync.
#include "dialog/trees/ZVTreeNode.h"
#include "platform/objstore/GAtom.h"

class ZVDrawInst;
class ZVInstLevelView;
class ZVLevel;

class ZVInstLevelNode : public ZVTreeNode {
public:
    ZVInstLevelNode(ZVInstLevelView* view, QTreeWidgetItem* parent, ZVDrawInst* inst, ZVLevel* level);
    ~ZVInstLevelNode() override;

    ZVDrawInst* GetInst() const { return inst_; }
    ZVLevel* GetLevel() const { return level_; }
    bool Shown() const { return shown_; }
    // Greyed: some level above this one is not shown by the view.
    bool IsGreyed() const { return !aboveShown_; }
    int EntityCount() const { return count_; }
    int LevelNumber() const { return number_; }

    // The row's texts, image and box as the level and the view have them now (`aboveShown`: every
    // level above it is shown by the view), then the rows below. False when the level is gone.
    bool Sync(bool aboveShown);

    void OnContextMenu(QPoint global) override;
    void PickTextColors(QStyleOptionViewItem& option, int column) const override;
    void DrawSubItem(QPainter& painter, const QStyleOptionViewItem& option, int column) const override;
    void OnLButtonDown(int column) override;
    void OnLButtonDblClk(int column) override;

private:
    ZVInstLevelView* PaneView() const;
    void RepaintRow() const;

    ZVDrawInst* inst_;
    ZVLevel* level_;
    g_life_preserver keepInst_, keepLevel_;
    bool shown_ = false, aboveShown_ = true;
    int count_ = 0, number_ = 0;
};

class ZVInstNode : public ZVTreeNode {
public:
    ZVInstNode(ZVInstLevelView* view, ZVDrawInst* inst);
    ~ZVInstNode() override;

    ZVDrawInst* GetInst() const { return inst_; }
    bool IsActive() const;
    // The label and the active mark, then a row per model level (rows of levels gone deleted).
    // False when the view is gone.
    bool Sync();
    ZVInstLevelNode* FindLevelNode(const ZVLevel* level) const;

    void OnInitialUpdate() override;
    bool OnBeginLabelEdit(int physicalColumn) override;
    bool OnEndLabelEdit(int column, const QString& text) override;
    void OnContextMenu(QPoint global) override;

private:
    ZVInstLevelView* PaneView() const;

    ZVDrawInst* inst_;
    g_life_preserver keep_;
};
