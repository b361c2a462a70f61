#pragma once
// The drawing-view level pane of a layout: a row per view (bold for the active one) and under it
// the model's levels with their numbers and entity counts, each with a box that shows or hides the
// level in that view (one undo step). A level whose parent the view does not show is greyed and
// cannot be ticked until the parent is shown.
#include "entities/document/ZVInstLevelViewLink.h"

#include <QTreeWidget>

class ZVLayout;
class ZVPartDoc;

class ZVInstLevelView : public QTreeWidget, public ZVInstLevelViewLink {
public:
    explicit ZVInstLevelView(QWidget* parent = nullptr);

    // Shows `layout` of `doc` (null: nothing) and fills the rows again.
    void SetLayout(ZVPartDoc* doc, ZVLayout* layout);
    // Fills the rows again from the part, keeping which views are open.
    void Refill();
    // Fills the rows again once the events queued now are done (several changes, one fill).
    void InstancesChanged() override;

private:
    void OnItemChanged(QTreeWidgetItem* item, int column);

    ZVPartDoc* doc_ = nullptr;
    ZVLayout* layout_ = nullptr;
    bool filling_ = false;
    bool refillQueued_ = false;
};
