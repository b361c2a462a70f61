/*
 * Shows the open design files as a tree of files, their parts and the parts' layouts, and runs the
 * commands chosen on those rows. Sync keeps rows and documents in step: it drops and adds file
 * rows, lets each file node update itself, then sets the in-context and active marks. It runs
 * after a command's handler, from a queued timer when another subwindow is activated, and when the
 * event loop goes idle. The tree owns the file nodes, while each bound row carries only the plain
 * address of its node, which NodeGone must clear before that node dies. Keyboard focus in the tree
 * or its label editor switches the main window's accelerator state, and the state found at first
 * is put back when focus leaves both.
 */
#include "ui/panes/ZVPartTree.h"

#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/commands/ZVMainController.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/controls/ZVImageLists.h"
#include "dialog/framework/ZVInterfaceFonts.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "ui/ZVMainFrame.h"
#include "ui/panes/ZVPartTreeFileNode.h"
#include "ui/panes/ZVPartTreeLayoutNode.h"
#include "ui/panes/ZVPartTreePartNode.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <set>

namespace {

// Item data role that holds the node's address as an integer. A row without it reads back as 0,
// which NodeOf turns into null.
constexpr int kNodeRole = Qt::UserRole + 1;

}  // namespace

ZVMainFrameCore* ZVPartTree::Core() const {
    // The main window's core goes before its child windows: a focus change while the window is
    // destroyed finds none.
    ZVMainFrameCore* core = ZVMainFrameCore::Get();
    // Compared by address, so a core that serves another window counts as none.
    return core && &core->Window() == static_cast<ZVFrameWindow*>(&frame_) ? core : nullptr;
}

// The label editor: its end goes to the node (which may refuse the text), never straight into the
// row, and its opening and closing move the keyboard blocking.
class ZVPartTree::LabelDelegate final : public QStyledItemDelegate {
public:
    explicit LabelDelegate(ZVPartTree& tree) : QStyledItemDelegate(&tree), tree_(tree) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The base class makes the editor; the tree only needs to learn of it, to follow its focus
        // and its end.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        tree_.EditorOpened(editor);
        return editor;
    }
    // The base class is not called, so the typed text does not reach the row from here. It goes
    // through EndLabelEdit, where the node may refuse it.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) return;
        const QString text = line->text();
        // Later, outside the editor's own signal: a rename may show a box and rebuild rows.
        const QPersistentModelIndex where(index);
        // The text is captured by value because the editor may be gone when the timer fires. The
        // persistent index turns invalid if its row is removed meanwhile, and with the tree as
        // context the call is dropped when the tree is destroyed.
        QTimer::singleShot(0, &tree_, [tree = &tree_, where, text] {
            if (!where.isValid()) return;
            if (QTreeWidgetItem* item = tree->itemFromIndex(where)) (void)tree->EndLabelEdit(item, &text);
        });
    }

private:
    ZVPartTree& tree_;
};

// One set of hooks shared by all trees, created on first use. An empty entry is allowed: the two
// property commands then return false, and placing a reference does nothing.
ZVPartTree::Plugins& ZVPartTree::Commands() {
    static Plugins plugins;
    return plugins;
}

ZVPartTree::ZVPartTree(ZVMainFrame& frame, QWidget* parent) : QTreeWidget(parent), frame_(frame) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The edit key or a click on the selected row asks for an editor; the edit override below
    // still decides whether the row may have one.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The view does not take ownership of a delegate; this one is freed with the tree because its
    // constructor makes the tree its parent.
    setItemDelegate(new LabelDelegate(*this));
    setIconSize(QSize(ZVImageLists::kImageSize, ZVImageLists::kImageSize));
    setFont(ZVInterfaceFonts::fontCommon());
    // Double click (or Enter) on a part opens it, on a layout shows it: the first item of its menu.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const ZVPartTreeNode* node = NodeOf(item);
        if (dynamic_cast<const ZVPartTreePartNode*>(node))
            (void)RunCommand(OpenPart);
        else if (dynamic_cast<const ZVPartTreeLayoutNode*>(node))
            (void)RunCommand(ShowLayout);
    });
    // Only scheduled, so a burst of activations costs one Sync and the rows do not change inside
    // the area's signal.
    if (QMdiArea* area = frame_.MdiArea())
        connect(area, &QMdiArea::subWindowActivated, this, [this] { ScheduleSync(); });
    // The idle moment of the main window: the rows follow what changed meanwhile.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        // The signal comes each time the event loop is about to wait, so this Sync runs very
        // often. Work in it that posted new events on every pass would keep the loop from ever
        // resting.
        if (ZVMainFrameCore* core = Core(); core && isVisible() && !core->InMessageLoop()) Sync();
    });
}

ZVPartTree::~ZVPartTree() {
    // Cleared here rather than left to the member destructors, so that a node calling back into
    // the tree while it dies, as through NodeGone, still finds the other members and the widget's
    // rows intact.
    files_.clear();
}

// Ties a row to its node without passing ownership. Every bound row is made editable for Qt;
// whether its node can really be renamed is asked later, in edit.
void ZVPartTree::Bind(QTreeWidgetItem* item, ZVPartTreeNode* node) {
    item->setData(0, kNodeRole, QVariant::fromValue(quintptr(node)));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

// Removes both ways the tree could still reach a dying node: the active mark and the address in
// the row. Without this, NodeOf would return a dangling pointer for a row that outlives its node.
void ZVPartTree::NodeGone(ZVPartTreeNode* node) {
    if (active_ == node) active_ = nullptr;
    if (node->Item()) node->Item()->setData(0, kNodeRole, QVariant());
}

ZVPartTreeNode* ZVPartTree::NodeOf(const QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    return reinterpret_cast<ZVPartTreeNode*>(item->data(0, kNodeRole).value<quintptr>());
}

// With one row selected the answer is its node, with none it is the current row's node, and with
// several it is null, so commands then find nothing to act on.
ZVPartTreeNode* ZVPartTree::SelectedNode() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    if (items.size() == 1) return NodeOf(items.front());
    return items.isEmpty() ? NodeOf(currentItem()) : nullptr;
}

void ZVPartTree::Select(const ZVPartTreeNode* node) {
    // Clearing the selection leaves Qt's current row in place, so SelectedNode still answers with
    // that row afterwards.
    if (!node) return clearSelection();
    setCurrentItem(node->Item());
    node->Item()->setSelected(true);
}

// ---- rows

ZVPartTreeFileNode* ZVPartTree::AddDesignFile(ZVDesignFileDoc& file) {
    // A file already shown keeps its row, which lets Sync call this for every open file without
    // making duplicates.
    if (ZVPartTreeFileNode* known = FindFile(&file)) return known;
    files_.push_back(std::make_unique<ZVPartTreeFileNode>(*this, file));
    ZVPartTreeFileNode* node = files_.back().get();
    node->Sync();
    node->Item()->setExpanded(true);
    return node;
}

void ZVPartTree::RemoveDesignFile(const ZVDesignFileDoc* file) {
    const auto it =
        std::find_if(files_.begin(), files_.end(),
                     [file](const std::unique_ptr<ZVPartTreeFileNode>& n) { return &n->File() == file; });
    if (it == files_.end()) return;
    // The node leaves the list before it is destroyed, so code that walks the list or calls
    // FindFile during its destruction does not meet it.
    std::unique_ptr<ZVPartTreeFileNode> gone = std::move(*it);
    files_.erase(it);
    gone.reset();
}

ZVPartTreeFileNode* ZVPartTree::FindFile(const ZVDesignFileDoc* file) const {
    for (const auto& node : files_)
        if (&node->File() == file) return node.get();
    return nullptr;
}

void ZVPartTree::Sync() {
    // Cleared first, so a direct Sync also cancels a queued one: the timer still fires but finds
    // the flag down.
    syncScheduled_ = false;
    ZVMainFrameCore* core = Core();
    if (!core) return;
    if (ZVDFDocTemplate* docs = core->DesignFiles()) {
        const auto& open = docs->GetDesignFiles();
        std::set<const ZVDesignFileDoc*> present;
        for (const auto& file : open) present.insert(file.get());
        // Rows of files that closed go first: only the pointer is compared, the file is gone.
        std::vector<const ZVDesignFileDoc*> gone;
        // The files to drop are collected first because RemoveDesignFile erases from the list
        // being walked here.
        for (const auto& node : files_)
            if (!present.count(&node->File())) gone.push_back(&node->File());
        for (const ZVDesignFileDoc* file : gone) RemoveDesignFile(file);
        for (const auto& file : open) (void)AddDesignFile(*file);
    }
    // Must come before the marks below, which read the children that the file nodes bring up to
    // date here.
    for (const auto& node : files_) node->Sync();

    // Parts edited in context from another part show it.
    std::set<const ZVPartDoc*> edited;
    for (const auto& file : files_)
        for (ZVPartDoc* part : file->File().GetOpenParts())
            if (part->InContextEditing())
                if (const ZVPartDoc* target = part->GetDoc(true); target && target != part)
                    edited.insert(target);
    // Each part row is set to true or false, so old marks vanish without being tracked. If part A
    // edits part B in context, the set holds B alone: B's row is marked and A's is not, unless a
    // further part edits A.
    for (const auto& file : files_)
        for (const auto& child : file->Children()) {
            // The cast is unchecked and relies on a file node having only part nodes as children;
            // UpdateActive relies on the same rule.
            auto* part = static_cast<ZVPartTreePartNode*>(child.get());
            part->SetInContext(part->Document() && edited.count(part->Document()) != 0);
        }
    UpdateActive();
}

// Merges requests: three calls before the event loop runs again queue one timer and give one Sync.
void ZVPartTree::ScheduleSync() {
    if (syncScheduled_) return;
    syncScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        if (syncScheduled_) Sync();
    });
}

// Finds the row for the part document active in the frame. While that part has an active layout
// the mark goes to the layout's row, otherwise to the part's own; with no matching row the old
// mark is removed.
void ZVPartTree::UpdateActive() {
    ZVPartTreeNode* want = nullptr;
    if (ZVPartDoc* doc = frame_.ActivePartDoc()) {
        for (const auto& file : files_) {
            for (const auto& child : file->Children()) {
                auto* part = static_cast<ZVPartTreePartNode*>(child.get());
                if (part->Document() != doc) continue;
                ZVLayout* shown = doc->GetActiveLayout();
                want = shown ? static_cast<ZVPartTreeNode*>(part->AddLayoutNode(*shown)) : part;
            }
        }
    }
    if (want)
        want->SetActive(true);
    else
        SetActiveNode(nullptr);
}

// Keeps at most one row marked by unmarking the old one before the new one is shown. Null just
// removes the mark, and naming the same node again only repeats its display.
void ZVPartTree::SetActiveNode(ZVPartTreeNode* node) {
    if (active_ && active_ != node) active_->ShowActive(false);
    active_ = node;
    if (node) node->ShowActive(true);
}

// ---- commands

bool ZVPartTree::IsCommandEnabled(unsigned id) const {
    const ZVPartTreeNode* node = SelectedNode();
    if (!node) return false;
    switch (id) {
        case FileProperties:
        case PartProperties:
        case PlaceReference:
        case RenameNode:
            return selectedItems().size() <= 1;
        case HideReferences:
        case SuppressReferences:
        case ShowReferences:
        case UnsuppressReferences:
            // These commands need a part row whose design file already has a path, so they stay
            // disabled for parts of a file not yet saved under one.
            if (const auto* part = dynamic_cast<const ZVPartTreePartNode*>(node))
                return !part->DesignFile().GetPathName().empty();
            return false;
        // Any other id counts as enabled on any selected row; RunCommand still refuses it when the
        // row is of the wrong kind.
        default:
            return true;
    }
}

// Common path of the commands that do work: it refuses under a database lock or without a core,
// and otherwise hands the body to the core's handler. `changed` is the part document the command
// alters, or null when none is named.
bool ZVPartTree::Run(unsigned id, ZVPartDoc* changed, const std::function<void()>& body) {
    // Nothing of the tree changes documents while the database is locked (a transaction is open).
    if (ZVWinApp::DBLocked()) return false;
    ZVHandlerOptions options;
    options.frame = ZVCommandFrame::Short;
    options.masks = false;
    options.doc = changed;
    ZVMainFrameCore* core = Core();
    if (!core) return false;
    const bool ran = core->RunHandler(id, ZVPreamble::Locked, options, body);
    // Runs even when the handler reports failure, since the body may have got part of the way.
    // Rows can disappear here, so a node pointer taken before Run must not be trusted after it.
    Sync();
    return ran;
}

// Works on the selected row, not on a row passed in. It returns false when the row's kind does not
// fit the command, a needed document or hook is absent, or Run refuses.
bool ZVPartTree::RunCommand(unsigned id) {
    ZVPartTreeNode* node = SelectedNode();
    if (!node || !IsCommandEnabled(id)) return false;
    auto* fileNode = dynamic_cast<ZVPartTreeFileNode*>(node);
    auto* partNode = dynamic_cast<ZVPartTreePartNode*>(node);
    auto* layoutNode = dynamic_cast<ZVPartTreeLayoutNode*>(node);
    // Stays null for a layout row, so the commands that use it first check for a file or part
    // node.
    ZVDesignFileDoc* file = fileNode ? &fileNode->File() : partNode ? &partNode->DesignFile() : nullptr;
    ZVPartDoc* part = partNode     ? partNode->Document()
                      : layoutNode ? layoutNode->PartNode().Document()
                                   : nullptr;
    // Copied, because closing or reloading the part may do away with the row the name came from.
    const std::string name = partNode ? partNode->Name() : std::string();
    const auto failed = [](const std::string& why) {
        if (!why.empty()) (void)ZVWinApp::DoMessageBox(why, ZVMB::OK | ZVMB::IconError);
    };

    switch (id) {
        case OpenPart:
            if (!partNode) return false;
            return Run(id, nullptr, [file, part, name, failed] {
                if (part && part->InLayoutMode()) return part->LoadLayout(nullptr);
                // Only a warning added by this attempt is shown. With 2 warnings before and 3
                // after, the third appears; with 2 before and 2 after, a failed opening stays
                // silent.
                const std::size_t before = file->Warnings().size();
                if (!file->OpenPartShown(name) && file->Warnings().size() > before)
                    failed(file->Warnings().back());
            });
        case ShowLayout:
            if (!layoutNode || !part || !layoutNode->Layout()) return false;
            return Run(id, nullptr, [part, layout = layoutNode->Layout()] { part->LoadLayout(layout); });
        case NewPart:
        case NewFromTemplate:
            if (!fileNode) return false;
            return Run(id, nullptr, [this, id, file, failed] {
                std::string path;
                if (id == NewFromTemplate) {
                    ZVMainController* app = frame_.AppCommands();
                    // Leaving the template prompt without a choice ends the command before any
                    // part is made. For a plain new part the path stays empty.
                    if (!app || !app->PromptForTemplate(path)) return;
                }
                auto made = file->OnNewPart(true, path);
                if (!made.ok()) failed(made.error().message);
            });
        case SaveFile:
            if (!fileNode) return false;
            return Run(id, nullptr, [file] { (void)file->DoFileSave(); });
        case CloseFile:
            if (!fileNode) return false;
            return Run(id, nullptr, [file] {
                // A refused close leaves the file open and its row in place. Removing it from the
                // template comes last because the file may not survive that call; the Sync in Run
                // then drops the row.
                if (!file->TryCloseDocument()) return;
                if (ZVDFDocTemplate* docs = file->GetDocTemplate()) docs->RemoveDesignFile(file);
            });
        case ClosePart:
            if (!partNode || !part) return false;
            return Run(id, nullptr, [file, name] { (void)file->OnClosePart(name, true); });
        case ReloadPart:
            if (!partNode || !part) return false;
            return Run(id, nullptr, [file, name] {
                // Zero means the reload succeeded. The document is looked up again by name, as the
                // pointer held before may no longer be the part's document.
                if (file->OnReloadPart(name) == 0)
                    if (ZVPartDoc* again = file->GetPart(name)) again->UpdateAllViews();
            });
        case DeleteNode:
            if (partNode) return Run(id, nullptr, [node] { node->Delete(); });
            if (layoutNode && part)
                return Run(id, part, [this, node, part] {
                    // The part is captured separately because the node may be gone once Delete
                    // returns.
                    node->Delete();
                    Core()->NoteCommandState(*part);
                });
            return false;
        // Does not go through Run, since it only opens the editor. The rename itself comes later,
        // from the delegate through EndLabelEdit, so true here means that editing began and not
        // that the name changed.
        case RenameNode:
            if (!node->CanRename() || ZVWinApp::DBLocked()) return false;
            editItem(node->Item(), 0);
            return state() == QAbstractItemView::EditingState;
        case FileProperties:
            if (!fileNode || !Commands().fileProperties) return false;
            return Run(id, nullptr, [file] { Commands().fileProperties(*file); });
        case PartProperties:
            if (!part || !partNode || !Commands().partProperties) return false;
            return Run(id, nullptr, [part] { Commands().partProperties(*part); });
        case PlaceReference:
            if (!partNode) return false;
            return Run(id, nullptr, [this, file, name] {
                // A reference names its part by file path, so a part of a file without a path
                // cannot be placed.
                if (file->GetPathName().empty()) {
                    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kNoPathForReference);
                    return;
                }
                ZVPartDoc* active = frame_.ActivePartDoc();
                if (!active || !Commands().placeReference) return;
                // Path and part name are joined by a number sign: file "dir/f" and part "P1" give
                // "dir/f#P1".
                const std::string reference = file->GetPathName() + "#" + name;
                // The hook is called again with the same document and reference for as long as it
                // asks for a restart; any other result ends the placing.
                while (Commands().placeReference(*active, reference) == kRestartEvent) {
                }
            });
        case HideReferences:
        case SuppressReferences:
        case ShowReferences:
        case UnsuppressReferences:
            if (!partNode || !part) return false;
            return Run(id, part, [id, part] {
                if (id == HideReferences)
                    part->HideAllReferences();
                else if (id == SuppressReferences)
                    part->SuppressAllReferences();
                else if (id == ShowReferences)
                    part->UnHideAllReferences();
                else
                    part->UnSuppressAllReferences();
            });
        default:
            return false;
    }
}

// Ends a label edit by letting the node rename itself inside Run. Null text is handed on as null,
// distinct from an empty name. The result is true only if the node accepted; when Run refuses,
// `accepted` keeps its initial false.
bool ZVPartTree::EndLabelEdit(QTreeWidgetItem* item, const QString* text) {
    ZVPartTreeNode* node = NodeOf(item);
    if (!node) return false;
    const std::string wanted = text ? text->toStdString() : std::string();
    const std::string* given = text ? &wanted : nullptr;
    auto* layout = dynamic_cast<ZVPartTreeLayoutNode*>(node);
    ZVPartDoc* part = layout ? layout->PartNode().Document() : nullptr;
    bool accepted = false;
    (void)Run(RenameNode, part, [&] {
        accepted = node->Rename(given);
        if (accepted && part) Core()->NoteCommandState(*part);
    });
    // Whatever the node made of it, the row shows what the node stands for.
    if (ZVPartTreeNode* still = NodeOf(item); still && !accepted) still->Refresh();
    return accepted;
}

// Builds the menu for a node's kind from the language catalog. It returns null for a negative
// index, a missing catalog or too few menus: index 2 needs at least three.
std::unique_ptr<QMenu> ZVPartTree::MakeContextMenu(const ZVPartTreeNode& node) {
    const int index = node.MenuIndex();
    const ZVLanguageCatalog* texts = ZVWinApp::Catalog();
    const std::vector<ZVCatalogMenuItem>* menus = texts ? texts->Menu(kMenuResource) : nullptr;
    if (index < 0 || !menus || menus->size() <= std::size_t(index)) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    for (const ZVCatalogMenuItem& item : (*menus)[std::size_t(index)].children) {
        if (item.kind == ZVCatalogMenuItem::Kind::Separator) {
            menu->addSeparator();
            continue;
        }
        // Only separators and plain commands are taken over; an entry of any other kind is left
        // out.
        if (item.kind != ZVCatalogMenuItem::Kind::Command) continue;
        QAction* action = menu->addAction(QString::fromStdString(item.text));
        action->setData(item.id);
        // Decided once, while the menu is built, from the selected row rather than from `node`;
        // the caller must have selected the row first.
        action->setEnabled(IsCommandEnabled(item.id));
        connect(action, &QAction::triggered, this, [this, id = item.id] { (void)RunCommand(id); });
    }
    return menu;
}

// ---- keyboard and menus

void ZVPartTree::focusInEvent(QFocusEvent* event) {
    if (ZVMainFrameCore* core = Core()) {
        // A negative value means nothing is saved. The state is taken only then, so focus
        // returning from the label editor does not overwrite the original with one of the tree's
        // own states.
        if (savedAccel_ < 0) savedAccel_ = core->GetAccelState();
        // A running preview keeps its own state, here and in KeyboardLeft.
        if (core->GetAccelState() != ZVS::AccelPreview) (void)core->SetAccelState(ZVS::AccelTree);
    }
    QTreeWidget::focusInEvent(event);
}

void ZVPartTree::focusOutEvent(QFocusEvent* event) {
    // The label editor is part of the tree: the keyboard stays blocked for it.
    QWidget* now = QApplication::focusWidget();
    // Qt has already set the new focus widget when this event arrives, so a move into the label
    // editor can be told from leaving the tree.
    if (!(editor_ && now == editor_)) KeyboardLeft();
    QTreeWidget::focusOutEvent(event);
}

// Puts the saved state back and forgets it, so a second call does nothing. During a preview the
// state is left alone, but the saved value is still dropped.
void ZVPartTree::KeyboardLeft() {
    if (savedAccel_ < 0) return;
    ZVMainFrameCore* core = Core();
    if (core && core->GetAccelState() != ZVS::AccelPreview)
        (void)core->SetAccelState(ZVS::AccelBlockState(savedAccel_));
    savedAccel_ = -1;
}

void ZVPartTree::EditorOpened(QWidget* editor) {
    editor_ = editor;
    if (!editor) return;
    // Focus events go to the editor and not to the tree, so they have to be watched through a
    // filter.
    editor->installEventFilter(this);
    connect(editor, &QObject::destroyed, this, [this, editor] {
        // Only the address is compared, because the editor is already being destroyed. If a newer
        // editor has taken its place, that one stays registered.
        if (editor_ != editor) return;
        editor_ = nullptr;
        ZVMainFrameCore* core = Core();
        // Back to the tree's state only if the tree has the focus and the label state still holds;
        // otherwise another change has already decided the state.
        if (core && hasFocus() && core->GetAccelState() == ZVS::AccelTreeLabel)
            (void)core->SetAccelState(ZVS::AccelTree);
    });
    ZVMainFrameCore* core = Core();
    if (!core) return;
    // Needed when the editor opens before the tree itself has had the focus; otherwise the earlier
    // saved state is kept.
    if (savedAccel_ < 0) savedAccel_ = core->GetAccelState();
    (void)core->SetAccelState(ZVS::AccelTreeLabel);
}

bool ZVPartTree::eventFilter(QObject* watched, QEvent* event) {
    ZVMainFrameCore* core = Core();
    if (core && watched == editor_ && editor_) {
        if (event->type() == QEvent::FocusIn) {
            (void)core->SetAccelState(ZVS::AccelTreeLabel);
        } else if (event->type() == QEvent::FocusOut) {
            QWidget* now = QApplication::focusWidget();
            // Focus going back to the tree only ends the label state; going anywhere else restores
            // the state from before the tree was entered.
            if (now == this)
                (void)core->SetAccelState(ZVS::AccelTree);
            else
                KeyboardLeft();
        }
    }
    // The filter only observes; the editor still receives its focus events unless the base class
    // stops them.
    return QTreeWidget::eventFilter(watched, event);
}

bool ZVPartTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Qt also calls this with no trigger, merely to offer an event to the delegate, and such calls
    // pass through. Real requests, editItem included, need a renamable node and an unlocked
    // database.
    if (trigger != NoEditTriggers && index.isValid()) {
        const ZVPartTreeNode* node = NodeOf(itemFromIndex(index));
        if (!node || !node->CanRename() || ZVWinApp::DBLocked()) return false;
    }
    return QTreeWidget::edit(index, trigger, event);
}

void ZVPartTree::contextMenuEvent(QContextMenuEvent* event) {
    // Makes the clicked row current, so that the menu and the command chosen from it concern the
    // same row. Away from any row, the selection stays as it was.
    if (QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()))) setCurrentItem(item);
    const ZVPartTreeNode* node = SelectedNode();
    std::unique_ptr<QMenu> menu = node ? MakeContextMenu(*node) : nullptr;
    if (!menu) return QTreeWidget::contextMenuEvent(event);
    // Blocks until the menu closes, and the chosen command runs meanwhile. That command may remove
    // the row, so `node` must not be used after this call.
    menu->exec(event->globalPos());
    event->accept();
}
