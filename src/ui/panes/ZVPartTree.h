#pragma once
// The part tree pane of the main window: every open design file with its stored parts and, under
// each open part, its layouts. The user opens, makes, renames, deletes, reloads and closes parts
// here, switches a part between its model and its layouts and reaches the properties of files and
// parts. The rows follow the document manager at every idle moment (and at once after the tree's
// own commands); the one active row, bold and with the overlay mark, is the part or layout of the
// active part window. While the tree has the keyboard the main window's accelerators keep off
// the tree's keys (blocking state 3, and 4 while a label is edited).
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class ZVDesignFileDoc;
class ZVMainFrame;
class ZVMainFrameCore;
class ZVPartDoc;
class ZVPartTreeFileNode;
class ZVPartTreeNode;

class ZVPartTree : public QTreeWidget {
public:
    // The commands of the tree's menus; each acts on the node of the selected row and does nothing
    // for a node of another kind.
    enum Command : unsigned {
        OpenPart = 43651,         // part: show its model again, or open it
        ShowLayout = 43673,       // layout: show it in its part
        NewPart = 43670,          // file: a new part from the default template
        NewFromTemplate = 43662,  // file: a new part from a template the user chooses
        SaveFile = 57603,         // file
        CloseFile = 57602,        // file
        ClosePart = 43726,        // part
        ReloadPart = 43688,       // part
        DeleteNode = 43647,       // part or layout
        RenameNode = 43689,       // part or layout: starts the label edit
        FileProperties = 43674,   // file
        PartProperties = 43663,   // open part
        PlaceReference = 43677,   // part: a reference to it in the active part
        HideReferences = 43680,
        SuppressReferences = 43685,
        ShowReferences = 43686,
        UnsuppressReferences = 43687,
    };
    static constexpr unsigned kMenuResource = 499;
    static constexpr unsigned kNoPathForReference = 10492;
    static constexpr int kRestartEvent = 17;

    // The commands whose dialogs and tools live above the tree: the document windows fill them in
    // (ZVDocumentWindows); a command left empty does nothing.
    struct Plugins {
        std::function<void(ZVDesignFileDoc& file)> fileProperties;
        std::function<void(ZVPartDoc& part)> partProperties;
        // Places a reference to "path#part" in `active`; returns an input event (17: run again).
        std::function<int(ZVPartDoc& active, const std::string& reference)> placeReference;
    };
    static Plugins& Commands();

    // `frame` outlives the tree (it is one of its panes).
    ZVPartTree(ZVMainFrame& frame, QWidget* parent);
    ~ZVPartTree() override;

    // The row of a design file (made once). The file must be taken away (Sync, RemoveDesignFile)
    // before it goes.
    ZVPartTreeFileNode* AddDesignFile(ZVDesignFileDoc& file);
    void RemoveDesignFile(const ZVDesignFileDoc* file);
    ZVPartTreeFileNode* FindFile(const ZVDesignFileDoc* file) const;
    const std::vector<std::unique_ptr<ZVPartTreeFileNode>>& Files() const { return files_; }
    // The rows follow the document manager's files, their parts and layouts, the parts edited in
    // context and the active part window. Without a document manager only the files added stay.
    void Sync();
    // A Sync at the next turn of the event loop (safe from inside a document's notices).
    void ScheduleSync();
    // The active mark follows the active part window: its layout's row while it shows a layout.
    void UpdateActive();
    ZVPartTreeNode* ActiveNode() const { return active_; }
    // Marks `node` active and the one marked before plain (null: none is active).
    void SetActiveNode(ZVPartTreeNode* node);

    ZVPartTreeNode* NodeOf(const QTreeWidgetItem* item) const;
    ZVPartTreeNode* SelectedNode() const;
    void Select(const ZVPartTreeNode* node);
    // Runs a command on the selected node in the program's command frame; false when it did not
    // run (another kind of node, nothing selected, or refused while the database is locked).
    bool RunCommand(unsigned id);
    bool IsCommandEnabled(unsigned id) const;
    // The node's menu from the language texts (null when it has none); the caller owns it.
    std::unique_ptr<QMenu> MakeContextMenu(const ZVPartTreeNode& node);
    // The end of a label edit of the row: `text` null when it was cancelled. True when the row
    // shows the new text.
    bool EndLabelEdit(QTreeWidgetItem* item, const QString* text);
    // The blocking state found when the tree took the keyboard; -1 while it does not hold it.
    int SavedAccelState() const { return savedAccel_; }

    // ---- for the nodes
    void Bind(QTreeWidgetItem* item, ZVPartTreeNode* node);
    void NodeGone(ZVPartTreeNode* node);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class LabelDelegate;
    friend class LabelDelegate;
    // The main window's core, null once it is gone (while the window is destroyed).
    ZVMainFrameCore* Core() const;
    bool Run(unsigned id, ZVPartDoc* changed, const std::function<void()>& body);
    void EditorOpened(QWidget* editor);
    void KeyboardLeft();

    ZVMainFrame& frame_;
    std::vector<std::unique_ptr<ZVPartTreeFileNode>> files_;
    ZVPartTreeNode* active_ = nullptr;
    int savedAccel_ = -1;
    QWidget* editor_ = nullptr;
    bool syncScheduled_ = false;
};
