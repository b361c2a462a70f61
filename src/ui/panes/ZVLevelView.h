#pragma once
// The level pane of a part window: the levels of the part's model (or of one layout) as a tree of
// eleven columns (name, dotted number, active, displayed, selectable, references displayed,
// entity count, colour, pen, style, width), each editable in place: check boxes toggle, the name
// and number take typed text, the attribute cells open the colour well and the pen, style and
// width lists. Levels move between parents by drag and drop.
//
// Every change of the model made here runs in the main frame's command frame, is refused while
// the database lock is held, and ends with the part's noted state, so that each is one undo
// step; the rows follow the levels through their change callbacks (undo and redo included).
// Implemented in ZVLevelView.cpp (rows, editing, pickers, drawing) and ZVLevelViewCommands.cpp
// (the pane's commands and the level list as text).
#include "base/ZVResult.h"
#include "dialog/trees/ZVTreeView.h"
#include "entities/document/ZVLevelViewLink.h"

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class ZVInPlaceList;
class ZVLayout;
class ZVLevel;
class ZVLevelDBLayoutNode;
class ZVLevelNode;
class ZVTreePopupWell;

class ZVLevelView : public ZVTreeView, public ZVLevelViewLink {
    Q_OBJECT
public:
    // Data columns.
    enum Column {
        kName = 0,
        kNumber,
        kActive,
        kDisplayed,
        kSelectable,
        kRefDisplayed,
        kCount,
        kColor,
        kPen,
        kStyle,
        kWidth,
        kColumns
    };
    // The pane's commands.
    static constexpr unsigned kCmdActivate = 43641, kCmdNewLevel = 43669, kCmdDisplayed = 43650,
                              kCmdSelectable = 43691, kCmdRefDisplayed = 43666, kCmdRename = 43689,
                              kCmdRenumber = 43667, kCmdDelete = 43647, kCmdAttributes = 43674,
                              kCmdCount = 43668, kCmdMoveEntities = 43761, kCmdTextOut = 43767;
    // Texts of the catalog.
    static constexpr unsigned kNewLevelName = 221, kModelRoot = 10704, kLayoutRoot = 10703,
                              kCycleRefused = 10470, kNumberChanged = 10463, kNumberEmpty = 10464,
                              kTextOutTitle = 10746, kTextFilter = 139, kTextOutDialogTitle = 43768,
                              kMoveEntitiesPrompt = 10257, kAttributesTitle = 300, kBadNumber = 61714;
    static constexpr unsigned kLevelMenu = 0, kRootMenu = 1;
    static constexpr unsigned long kMoveEntitiesMask = 16498;
    // A typed number above this is refused: renumbering against siblings counts up from it.
    static constexpr int kMaxLevelNumber = 999999999;
    static constexpr int kMaxNameLength = 255;

    // A pane of `document` (kept, not owned; it outlives the pane). Rows come at OnInitialUpdate.
    explicit ZVLevelView(ZVPartDoc* document, QWidget* parent = nullptr);
    ~ZVLevelView() override;

    // Headings, widths and alignment of the columns, the saved column layout, then the rows.
    void OnInitialUpdate();
    // Shows the levels of `layout` (kept, not owned; null: the model's); the rows are rebuilt.
    void SetLayout(ZVLayout* layout);
    ZVLayout* GetLayout() const { return layout_; }
    void UpdateActiveLevel() override;

    ZVLevelDBLayoutNode* RootNode() const { return root_; }
    ZVLevelNode* FindNode(const ZVLevel* level) const;
    // The level a row shows (null for the root row or no row).
    static ZVLevel* LevelOf(const ZVTreeNode* node);

    // ---- model edits
    // Runs `change` as one edit of the part: in the command frame of command `id` (with no main
    // frame, guarded here), ending with the part's noted state. False, with nothing run, while the
    // database lock is held. An edit inside another runs as part of it. Without `note` the change
    // makes no undo step of its own (nor does the frame roll it back).
    bool RunEdit(unsigned id, const std::function<void()>& change, bool note = true);
    bool InEdit() const { return inEdit_; }
    void NoteState() override;

    // The edits the cells make, each one undo step; false when refused (locked, bad value).
    bool ToggleFlag(ZVLevel* level, int column);
    bool MakeActive(ZVLevel* level);
    bool Rename(ZVLevel* level, const QString& text);
    bool Renumber(ZVLevel* level, const QString& text);
    // A picker's value for column kColor-kWidth: a colour below 0, a pen, style or width below 1
    // stores 255 (inherit). The active level also sets the part's active attribute.
    bool SetAttribute(ZVLevel* level, int column, int value);
    // `dropped` becomes a child of `target` (null: a top level of the model or the layout).
    // Refused with message 10470 when `target` is below `dropped`.
    bool MoveLevel(ZVLevel* dropped, ZVLevel* target);

    // ---- in-place pickers of columns kColor-kWidth
    void OpenPicker(ZVLevelNode* node, int column);
    QWidget* Picker() const;
    void ProcessAndDestroyEditLabel(bool accept) override;
    void StopEditing(int column) override;

    // ---- commands
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override;
    // The level list as text: the heading line, a rule, then the levels. An error names the file.
    [[nodiscard]] ZVStatus WriteLevelText(const std::string& path) const;

    int CompareItem(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const override;
    // Puts levels in the order their rows take while the view sorts by number, so that rows made
    // in that order need no sort; false (nothing moved) while it sorts by another column.
    bool OrderLevels(std::vector<ZVLevel*>& levels) const;
    std::string LayoutName() const override { return "ZVLevelView"; }

protected:
    QWidget* CreateColumnEditor(QWidget* parent, ZVTreeNode* node, int column) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class ZVLevelNode;
    void BuildRoot();
    void SetFlagOfSelected(unsigned id, int column);
    void NewLevel();
    void EditAttributes();
    void CountEntities();
    void MoveEntities();
    void TextOut();
    std::vector<ZVLevel*> SelectedLevels() const;
    bool CommandEnabled(unsigned id, int& check) const;

    ZVLayout* layout_ = nullptr;
    ZVLevelDBLayoutNode* root_ = nullptr;
    ZVImageLists::List images_;
    QPointer<ZVTreePopupWell> colorWell_;
    QPointer<ZVInPlaceList> list_;
    ZVTreeNodeRef pickerNode_;
    int pickerColumn_ = -1;
    ZVTreeNodeRef labelNode_;  // the row whose label edit ended: refreshed once the editor closed
    bool inEdit_ = false;
};
