#pragma once
// The drawing-view level pane of a layout: a row per drawing view of the sheet (bold, with the
// active mark, for the sheet's active view) and under it the model's levels, in the model's tree,
// with their numbers, their entity counts and a check box that shows or hides the level in that
// view, greyed while a level above it is not shown by the view. It is a tree view of four columns
// that the user reorders, resizes and sorts (the layout remembered under the class name).
//
// Its commands (menu 499, sub-menu 0, for both kinds of row): make the view active, rename the
// view (not while the database lock is held), show or hide the selected levels in their views.
// Every change runs in the main frame's command frame, is refused while the database lock is held,
// and ends with the part's noted state, so that each is one undo step. The rows follow the part
// once its state is noted, undone or redone, and when the sheet's active view changes (the part
// database tells its registered pane, ZVInstLevelViewLink).
// Implemented in ZVInstLevelView.cpp (the view) and ZVInstLevelNodes.cpp (its rows).
#include "dialog/trees/ZVTreeView.h"
#include "entities/document/ZVInstLevelViewLink.h"

#include <functional>
#include <vector>

class ZVDrawInst;
class ZVInstLevelNode;
class ZVInstNode;
class ZVLayout;
class ZVLevel;

class ZVInstLevelView : public ZVTreeView, public ZVInstLevelViewLink {
    Q_OBJECT
public:
    // Data columns.
    enum Column { kName = 0, kNumber, kCount, kShown, kColumns };
    // The pane's commands.
    static constexpr unsigned kCmdActivate = 43641, kCmdRename = 43689, kCmdShown = 43650;
    static constexpr unsigned kMenu = 0;  // sub-menu of the panes' context menus
    static constexpr int kMaxNameLength = 2047;

    // A pane of `document` (kept, not owned; it outlives the pane), registered with its database as
    // the part's drawing-view level pane until the pane goes. Rows come once a layout is set.
    explicit ZVInstLevelView(ZVPartDoc* document, QWidget* parent = nullptr);
    ~ZVInstLevelView() override;

    // Headings, widths and alignment of the columns and the saved column layout; the rows of the
    // layout set before now.
    void OnInitialUpdate();
    // Shows the drawing views of `layout` (kept, not owned; null: no rows). The same layout again
    // changes nothing.
    void SetLayout(ZVLayout* layout);
    ZVLayout* GetLayout() const { return layout_; }

    // Brings the rows in line with the part: a row for each view of the sheet and under it for each
    // model level, each showing what it shows now. Rows that stay keep their selection and state.
    void UpdateAllNodes();
    // Asks for UpdateAllNodes once the events queued now are done (several changes, one update).
    void InstancesChanged() override;
    ZVInstNode* FindInstNode(const ZVDrawInst* inst) const;
    ZVInstLevelNode* FindLevelNode(const ZVDrawInst* inst, const ZVLevel* level) const;

    // ---- model edits, each one undo step of the part; false when refused (locked, nothing to do)
    // Runs `change` in the command frame of command `id` (with no main frame, guarded here), ending
    // with the part's noted state unless `note` is false. False, with nothing run, while the
    // database lock is held.
    bool RunEdit(unsigned id, const std::function<void()>& change, bool note = true);
    void NoteState() override;
    // Shows the level in the view when it does not, else stops showing it.
    bool ToggleLevel(ZVDrawInst* inst, ZVLevel* level);
    bool Rename(ZVDrawInst* inst, const QString& text);
    bool MakeActive(ZVDrawInst* inst);

    // ---- commands
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override;
    int CompareItem(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const override;
    std::string LayoutName() const override { return "ZVInstLevelView"; }

protected:
    QWidget* CreateColumnEditor(QWidget* parent, ZVTreeNode* node, int column) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class ZVInstNode;
    bool CommandEnabled(unsigned id, int& check) const;
    void SetShownOfSelected();

    ZVLayout* layout_ = nullptr;
    ZVImageLists::List images_;
    bool initialized_ = false;
    bool updateQueued_ = false;
    ZVTreeNodeRef labelNode_;  // the row whose label edit ended: refreshed once the editor closed
};
