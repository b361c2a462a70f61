#pragma once
// The database browser: a diagnostic view of one part that shows its object database as a tree,
// one row per object labelled with its type name and store serial, whose rows the object itself
// gives when the user opens it (ZVBase::AddToTree, collected by ZVDoctorNode). Closing a row
// forgets its rows, so opening it again shows the database as it is then. A right click on an
// entity's row centres the part's view on the entity.
//
// It is a view of a part like the tree panes: made for a part document and shown wherever a module
// puts it (AddToTabs: a tab of a part window's tab pane).
#include "dialog/controls/ZVImageLists.h"
#include "dialog/trees/ZVTreeView.h"
#include "entities/object/ZVDoctorNode.h"

class GAtom;
class QTabWidget;
class ZVEntity;
class ZVPartDoc;

class ZVDoctorView : public ZVTreeView {
    Q_OBJECT
public:
    // The picture of the rows (one image of 16 pixels, drawn by the program).
    static constexpr unsigned kIconsBitmap = 929;
    static constexpr int kTreeColumnWidth = 300, kValueColumnWidth = 500;

    explicit ZVDoctorView(QWidget* parent = nullptr);
    ~ZVDoctorView() override;

    // Shows the database of the view's document (SetDocument) as one root row, closed; without a
    // document or database the tree stays empty.
    void OnInitialUpdate();
    // A browser of `document` as a new tab of `tabs`, initial-updated; owned by the tab widget.
    static ZVDoctorView* AddToTabs(QTabWidget& tabs, ZVPartDoc& document);

    // Centres the active view of the entity's part (else its first) on the entity at the view's
    // scale: on its midpoint, or on its own origin when it has no midpoint; then redraws. False
    // when the entity has no part or the part no view.
    static bool CentreOn(const ZVEntity& entity);

    // The images shared by every browser (made at the first initial update, freed at exit).
    static const ZVImageLists::List& Icons();

    std::string LayoutName() const override { return "ZVDoctorView"; }
};

// One row of the browser that stands for an object: it opens into the object's rows.
class ZVDoctorTreeNode : public ZVTreeNode {
public:
    // Inserts the object's row (labelled "NULL" for none), marked as having children.
    ZVDoctorTreeNode(ZVTreeView* view, QTreeWidgetItem* parent, QTreeWidgetItem* after, const GAtom* object);

    const ZVDoctorNode& Rows() const { return rows_; }
    // The object looked up now; null when none or gone.
    GAtom* Object() const { return rows_.Object(); }

    // Opening collects the object's rows and shows them; closing removes them all and keeps the
    // row openable.
    void OnItemExpanding(bool expand) override;
    // An entity's row centres the view on it; other rows do nothing.
    void OnContextMenu(QPoint global) override;

private:
    void MarkOpenable();
    ZVDoctorNode rows_;
};
