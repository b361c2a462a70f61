// The multi-column tree view: its nodes' life, the column layout it remembers, sorting that keeps
// the selection, label editing and the keyboard modes, deleting, and drag and drop between nodes.
#include "dialog/trees/ZVTreeView.h"

#include "app/frame/ZVHeadlessFrame.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVPartViewCore.h"
#include "dialog/controls/ZVImageLists.h"
#include "dialog/trees/ZVTreeCtrl.h"
#include "dialog/trees/ZVTreeDoctorRows.h"
#include "dialog/trees/ZVTreeLayout.h"
#include "entities/document/ZVController.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVDoctorNode.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>
#include <memory>
#include <vector>

namespace {

// What the nodes of a test did, in order.
struct Log {
    // Each vector keeps the order of the calls. A node's destructor writes to gone and its
    // OnDelete to deleted, so a node that goes along with its parent appears in gone alone.
    std::vector<QString> gone, deleted, deselected, dropped, entered, exited;
};

// A node whose answers are set by each test through its flags and callbacks, and which reports
// what happens to it in a shared Log. It holds the log by reference, so the log has to outlive
// every node.
class Node : public ZVTreeNode {
public:
    Node(ZVTreeView* view, QTreeWidgetItem* parent, const QString& label, Log& log, int key = 0)
        : ZVTreeNode(view, parent, nullptr, -1, label, key), name(label), log_(log) {}
    // The name is the node's own copy, so it can be logged without reading the tree item. Editing
    // the label does not change it.
    ~Node() override { log_.gone.push_back(name); }

    bool IsDraggable() const override { return draggable; }
    bool CanDelete() const override { return deletable; }
    // An empty callback means refusal. The check comes first because calling an empty
    // std::function throws.
    bool CanAcceptDrop(ZVTreeNode* dragged, unsigned) const override { return accepts && accepts(dragged); }
    void OnDragEnter() override { log_.entered.push_back(name); }
    void OnDragExit() override { log_.exited.push_back(name); }
    void OnDrop(ZVTreeNode* dragged, unsigned) override {
        log_.dropped.push_back(static_cast<Node*>(dragged)->name);
        if (onDrop) onDrop(dragged);
    }
    // The node logs and runs its callback before it destroys itself, and nothing may touch a
    // member after that. If the callback throws, the node stays alive although its name is already
    // in deleted.
    void OnDelete() override {
        log_.deleted.push_back(name);
        if (onDelete) onDelete();
        delete this;
    }
    void OnDeselect(bool notify, bool single) override {
        log_.deselected.push_back(name);
        ZVTreeNode::OnDeselect(notify, single);
    }
    // The base class is told about the edit, but its answer is dropped: the editable flag alone
    // decides.
    bool OnBeginLabelEdit(int physical) override {
        ZVTreeNode::OnBeginLabelEdit(physical);
        return editable;
    }
    // Column 0 takes any text. Another column turns down just the text "refused", which lets a
    // test try both outcomes with one node.
    bool OnEndLabelEdit(int column, const QString& text) override {
        ZVTreeNode::OnEndLabelEdit(column, text);
        return column == 0 || text != "refused";
    }

    QString name;
    bool draggable = true, deletable = true, editable = false;
    std::function<bool(ZVTreeNode*)> accepts;
    std::function<void()> onDelete;
    std::function<void(ZVTreeNode*)> onDrop;

private:
    Log& log_;
};

// No class of its own for the meta-object: its layout is stored under "ZVTreeView".
class View : public ZVTreeView {
public:
    using ZVTreeView::ZVTreeView;
    // The nodes go while this object is still a View. Once this destructor ends, a virtual call on
    // the view would no longer reach this class.
    ~View() override { DeleteAllNodes(); }
    // Counts the calls, so that a test can tell one note for a whole operation from one note per
    // node.
    void NoteState() override { ++notes; }
    int notes = 0;
};

// With 3 items dragged and 1 accepted, text 231 reads "Only 1 of the 3 dragged items can be
// dropped here. Drop those 1?": %1 is the total and %2, used twice, the accepted part.
constexpr const char* kTexts =
    "[texts]\n"
    "220 = Delete the selected items?\n"
    "231 = Only %2 of the %1 dragged items can be dropped here. Drop those %2?\n";

// Puts all the words into the order list and leaves widths and sort unset, so Encode writes them
// one after another, unchecked. That gives both valid values, such as 0, 2, 1, 120, 80, 45, -2,
// and damaged ones.
std::vector<unsigned char> TreeWords(std::initializer_list<int> words) {
    ZVTreeLayout l;
    for (int w : words) l.order.push_back(w);
    return ZVTreeLayoutCodec::Encode(l);
}

// The tests read an empty result as "no layout is stored".
std::vector<unsigned char> Stored() {
    std::vector<unsigned char> value;
    ZVWinApp::GetSetting(ZVTreeView::kLayoutSection, "ZVTreeView", value);
    return value;
}

class ZVTreeViewTest : public ZVHeadlessFixture {
protected:
    // The texts have to be in place before a test opens a message box, since the tests compare the
    // wording.
    ZVTreeViewTest() {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        host.texts->Parse(kTexts, {{231, 2}});
    }
    // Without a parent the node becomes a top-level row. Without a view it goes into the fixture's
    // own; a test with a second tree has to name it, even when it also passes a parent.
    Node* Add(const QString& label, Node* parent = nullptr, ZVTreeView* in = nullptr) {
        return new Node(in ? in : &view, ZVTreeNode::GetSafeTreeItem(parent), label, log);
    }
    // Sorted, so that a test compares which nodes are there and not the order they were returned
    // in.
    static QStringList Labels(const std::vector<ZVTreeNode*>& nodes) {
        QStringList out;
        for (const ZVTreeNode* n : nodes) out << static_cast<const Node*>(n)->name;
        out.sort();
        return out;
    }
    // Not sorted, unlike Labels: the order of the rows is what the sorting tests check.
    static QStringList Children(QTreeWidgetItem* parent) {
        QStringList out;
        for (int i = 0; i < parent->childCount(); ++i) out << parent->child(i)->text(0);
        return out;
    }
    void Select(std::initializer_list<Node*> nodes) {
        for (Node* n : nodes) n->SetSelectedState(true);
    }
    // The index is the position on screen and the value the column shown there, so {0, 2, 1} has
    // column 2 in the middle.
    static std::vector<int> Order(const ZVTreeView& v) {
        std::vector<int> out;
        for (int p = 0; p < v.DataColumns(); ++p) out.push_back(v.PhysicalToDataColumn(p));
        return out;
    }
    // The header takes a column's own index, not its position, so each position is mapped to its
    // column first. The result then has the same order as the widths in a stored layout.
    static std::vector<int> Widths(const ZVTreeView& v) {
        std::vector<int> out;
        for (int p = 0; p < v.DataColumns(); ++p)
            out.push_back(v.header()->sectionSize(v.PhysicalToDataColumn(p)));
        return out;
    }
    // Fits views of three columns: natural order, 50 wide each, sorted by column 0 ascending.
    void ExpectDefaultLayout(const ZVTreeView& v) {
        EXPECT_EQ(Order(v), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(Widths(v), (std::vector<int>{50, 50, 50}));
        EXPECT_EQ(v.SortColumn(), 0);
        EXPECT_TRUE(v.SortAscending());
    }

    // Declared before the view and so destroyed after it: the view's nodes still write to the log
    // while they go.
    Log log;
    View view{3};
};

// ---- nodes ------------------------------------------------------------------------------------

TEST_F(ZVTreeViewTest, DeletingANodeTakesItsChildrenAndDeselectsItFirst) {
    Node* parent = Add("parent");
    Node* first = Add("first", parent);
    Node* second = Add("second", parent);
    // Selects a child, not the node to be deleted, so the selection has to be cleared for the
    // whole subtree.
    second->SetSelectedState(true);
    ASSERT_TRUE(second->IsSelected()) << "the node's mark follows its row";
    EXPECT_EQ(parent->GetFirstChild(), first);
    EXPECT_EQ(parent->GetNextChild(first), second);
    EXPECT_EQ(first->GetNextNode(), second);
    EXPECT_EQ(second->GetParent(), parent);

    delete parent;
    EXPECT_TRUE(view.selectedItems().isEmpty());
    EXPECT_EQ(log.gone.size(), 3u);
    EXPECT_EQ(view.topLevelItemCount(), 0);

    // Items the tree deletes itself take their nodes along.
    Add("a");
    // The inner Add runs first, so b becomes a child of c. With a, that makes three more nodes on
    // top of the three already gone.
    Add("b", Add("c"));
    view.clear();
    EXPECT_EQ(log.gone.size(), 6u);
}

TEST_F(ZVTreeViewTest, FindsChildrenByKeyAndItemsByWalkingTheTree) {
    Node* parent = Add("parent");
    // Built directly because Add has no way to pass a key.
    auto* keyed = new Node(&view, parent->GetSafeTreeItem(), "keyed", log, 42);
    EXPECT_EQ(parent->GetChild(42), keyed);
    EXPECT_EQ(parent->GetChild(7), nullptr);
    EXPECT_TRUE(view.ContainsItem(keyed->GetSafeTreeItem()));
    // Belongs to no tree at all, so walking the view's rows cannot come across it.
    QTreeWidgetItem stranger;
    EXPECT_FALSE(view.ContainsItem(&stranger));

    // In double arithmetic the sum is 0.30000000000000004; the cell shows it rounded.
    ZVTreeView::SetItemNumber(keyed->GetSafeTreeItem(), 1, 0.1 + 0.2);
    EXPECT_EQ(keyed->GetSafeTreeItem()->text(1), "0.3");
    // The largest 32-bit unsigned value, which would show as -1 if it went through a signed 32-bit
    // int.
    ZVTreeView::SetItemNumber(keyed->GetSafeTreeItem(), 2, 4294967295ul);
    EXPECT_EQ(keyed->GetSafeTreeItem()->text(2), "4294967295");
}

TEST_F(ZVTreeViewTest, NodesShowTheirImagesFromTheViewsList) {
    ZVImageLists::Create();
    view.SetImageList(&ZVImageLists::LevelStates());
    auto* shown = new Node(&view, nullptr, "shown", log);
    shown->SetImage(1);
    EXPECT_FALSE(shown->GetSafeTreeItem()->icon(0).isNull());
    // An index outside the list has to clear the picture set just before, not leave it standing.
    shown->SetImage(99);
    EXPECT_TRUE(shown->GetSafeTreeItem()->icon(0).isNull()) << "past the list: no picture";
    shown->SetImage(0);
    shown->SetOverlayImage(1);
    EXPECT_EQ(shown->GetOverlayImage(), 1);
    EXPECT_FALSE(shown->GetSafeTreeItem()->icon(0).isNull());
    shown->SetBold(true);
    EXPECT_TRUE(shown->IsBold());
}

TEST_F(ZVTreeViewTest, BuildsUnderAParentWithoutAnyPartOpen) {
    // What the control gallery shows: a few columns and nodes, no part.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The window owns the tree, so the tree and its nodes go at the end of the test, while the
    // fixture's log still exists.
    auto* tree = new View(3, &window);
    layout->addWidget(tree);
    tree->setHeaderLabels({"Name", "Colour", "Count"});
    Node* top = Add("Levels", nullptr, tree);
    Add("Geometry", top, tree)->SetItemNumber(2, 12);
    top->Expand();
    window.show();
    EXPECT_EQ(tree->GetDocument(), nullptr);
    EXPECT_EQ(ZVTreeView::TreeViewFromHandle(tree), tree);
    EXPECT_EQ(top->GetFirstChild()->GetSafeTreeItem()->text(2), "12");
    EXPECT_FALSE(tree->OnCmdMsg(57600, ZVCmdCode::Command, nullptr)) << "nowhere to send another command";
}

// ---- the column layout ---------------------------------------------------------------------------

TEST_F(ZVTreeViewTest, LayoutSavedAndLoadedByteForByte) {
    // Moves the column at position 2 to just before position 1, so 0, 1, 2 becomes 0, 2, 1.
    view.RepositionColumn(2, 1);
    // The header counts by column, not by position. Column 2 gets 80 and column 1 gets 45, so from
    // left to right the widths are 120, 80, 45.
    view.header()->resizeSection(0, 120);
    view.header()->resizeSection(2, 80);
    view.header()->resizeSection(1, 45);
    // SetSortColumn takes a position. Column 2 now stands at position 1, hence the mapping;
    // passing 2 would sort by column 1.
    view.SetSortColumn(view.DataToPhysicalColumn(2));
    view.SetSortColumn(view.DataToPhysicalColumn(2));  // again: descending
    ASSERT_EQ(Order(view), (std::vector<int>{0, 2, 1}));
    view.OnCmdMsg(ZVTreeView::kCmdSaveLayout, ZVCmdCode::Command, nullptr);
    const std::vector<unsigned char> saved = Stored();
    EXPECT_EQ(saved, TreeWords({0, 2, 1, 120, 80, 45, -2}));

    View fresh(3);
    ASSERT_TRUE(fresh.LoadLayout());
    EXPECT_EQ(Order(fresh), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(Widths(fresh), (std::vector<int>{120, 80, 45}));
    EXPECT_EQ(fresh.SortColumn(), 2);
    EXPECT_FALSE(fresh.SortAscending());
    // Without this, the comparison below would pass on the value the first view stored, even if
    // the second view saved nothing.
    ZVWinApp::DeleteSetting(ZVTreeView::kLayoutSection, "ZVTreeView");
    fresh.SaveLayout();
    EXPECT_EQ(Stored(), saved);

    // Reset puts the view itself back to the default, while the clear command below removes the
    // stored value, after which there is nothing left to load.
    fresh.OnCmdMsg(ZVTreeView::kCmdResetLayout, ZVCmdCode::Command, nullptr);
    ExpectDefaultLayout(fresh);
    fresh.OnCmdMsg(ZVTreeView::kCmdClearLayout, ZVCmdCode::Command, nullptr);
    EXPECT_TRUE(Stored().empty());
    EXPECT_FALSE(fresh.LoadLayout());
}

TEST_F(ZVTreeViewTest, ColumnZeroDescendingLoadsAscending) {
    // A new view is already sorted by column 0 ascending, so naming that column again reverses it.
    view.SetSortColumn(0);  // column 0 again: descending
    ASSERT_FALSE(view.SortAscending());
    view.SaveLayout();
    View fresh(3);
    // Moves the sort away from the default, so that finding column 0 afterwards proves the load
    // set it.
    fresh.SetSortColumn(1);
    ASSERT_TRUE(fresh.LoadLayout());
    EXPECT_EQ(fresh.SortColumn(), 0);
    EXPECT_TRUE(fresh.SortAscending());
}

// A value of the wrong length is removed from the settings, while one of the right length with bad
// content stays stored. In both cases LoadLayout fails and the view is left as it was.
TEST_F(ZVTreeViewTest, DamagedLayoutsKeepTheDefaultAndWrongLengthsAreDeleted) {
    struct Case {
        const char* what;
        std::vector<unsigned char> value;
        bool deleted;
    };
    // Six words, 24 bytes, would be a valid layout without a sort entry; the extra byte makes it
    // 25.
    std::vector<unsigned char> odd = TreeWords({0, 2, 1, 60, 60, 60});
    odd.push_back(1);
    // The valid parts differ from the defaults on purpose, with order 0, 2, 1 and widths of 60, so
    // a layout applied halfway would show up in the default check.
    const Case cases[] = {
        {"8N - 4 bytes", TreeWords({0, 2, 1, 60, 60}), true},
        {"odd length", odd, true},
        {"a column out of range", TreeWords({0, 5, 1, 60, 60, 60, 0}), false},
        {"a negative width", TreeWords({0, 2, 1, 60, -60, 60, 0}), false},
        {"a huge width", TreeWords({0, 2, 1, 60, 60, 2000000000, 0}), false},
        {"a sort column out of range", TreeWords({0, 2, 1, 60, 60, 60, -7}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVWinApp::PutSetting(ZVTreeView::kLayoutSection, "ZVTreeView", c.value);
        View fresh(3);
        EXPECT_FALSE(fresh.LoadLayout());
        ExpectDefaultLayout(fresh);
        EXPECT_EQ(Stored().empty(), c.deleted);
    }
}

TEST_F(ZVTreeViewTest, RepositionMovesAColumnJustBeforeAPosition) {
    View wide(4);
    // Both arguments are positions in the current order. The second may be one past the last, here
    // 4, which puts the column at the end: taking column 1 out leaves 0, 2, 3, and it is added
    // after them.
    wide.RepositionColumn(1, 4);
    EXPECT_EQ(Order(wide), (std::vector<int>{0, 2, 3, 1}));
    // Position 3 now holds column 1. Moving it to just before position 1 restores the natural
    // order.
    wide.RepositionColumn(3, 1);
    EXPECT_EQ(Order(wide), (std::vector<int>{0, 1, 2, 3}));
    wide.RepositionColumn(2, 3);  // just before the next one: where it is
    wide.RepositionColumn(2, 9);  // out of range: nothing
    EXPECT_EQ(Order(wide), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(wide.PhysicalToDataColumn(7), 7) << "beyond the maps an index maps to itself";
}

// ---- sorting ---------------------------------------------------------------------------------------

TEST_F(ZVTreeViewTest, SortingIgnoresCaseAndKeepsTheSelectionAndTheCaret) {
    view.resize(400, 300);
    // The clicks below need a header that is laid out, with real section positions and sizes.
    view.show();
    Node* top = Add("top");
    Node* cherry = Add("cherry", top);
    Node* apple = Add("apple", top);
    Node* banana = Add("Banana", top);
    // The numbers run against the alphabet: by column 1 the order is cherry, Banana, apple, the
    // reverse of the order by label, so the two sorts cannot be confused.
    cherry->SetItemText(1, "1");
    apple->SetItemText(1, "3");
    banana->SetItemText(1, "2");
    top->Expand();
    Select({cherry, apple});
    // NoUpdate leaves both rows selected while the caret goes to cherry.
    view.setCurrentItem(cherry->GetSafeTreeItem(), 0, QItemSelectionModel::NoUpdate);

    // A click on the second column's header sorts by it; on the first, by the labels.
    const auto click = [this](int logical) {
        QHeaderView* head = view.header();
        // The middle of the section, in the header viewport's coordinates. A press near a
        // section's edge would start resizing the column instead of sorting.
        const QPoint at(head->sectionViewportPosition(logical) + head->sectionSize(logical) / 2,
                        head->height() / 2);
        QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, at);
    };
    click(1);
    EXPECT_EQ(Children(top->GetSafeTreeItem()), (QStringList{"cherry", "Banana", "apple"}));
    click(0);
    EXPECT_EQ(Children(top->GetSafeTreeItem()), (QStringList{"apple", "Banana", "cherry"}));
    // The same column a second time reverses the direction, and the header's arrow has to follow.
    click(0);
    EXPECT_EQ(Children(top->GetSafeTreeItem()), (QStringList{"cherry", "Banana", "apple"}));
    EXPECT_FALSE(view.SortAscending());
    EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);

    EXPECT_EQ(Labels(view.SelectedNodes()), (QStringList{"apple", "cherry"}));
    EXPECT_TRUE(apple->IsSelected() && cherry->IsSelected() && !banana->IsSelected());
    EXPECT_EQ(view.GetSelectedNode(), cherry) << "the caret stays on its row";

    // A node sorts its own children the same way.
    view.SetSortColumn(0);
    top->SortChildren();
    EXPECT_EQ(Children(top->GetSafeTreeItem()), (QStringList{"apple", "Banana", "cherry"}));
    EXPECT_EQ(view.GetSelectedNode(), cherry);
}

// ---- label editing and the keyboard modes ------------------------------------------------------

class ZVTreeViewFocusTest : public ZVTreeViewTest {
protected:
    // The edit field mode is set before the window gets the focus: it is the mode a tree finds on
    // entry and has to put back when it loses the focus. Activation is up to the window system, so
    // the constructor waits for it; without an active window no widget would have the focus.
    ZVTreeViewFocusTest() {
        frame.Core().SetAccelState(ZVS::AccelEditField);
        auto* layout = new QVBoxLayout(&window);
        tree = new View(2, &window);
        other = new QLineEdit(&window);
        layout->addWidget(tree);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        ZVWaitFor([this] { return window.isActiveWindow(); });
    }
    int Mode() { return frame.Core().GetAccelState(); }
    // Focus can arrive after setFocus returns, so the tests read the mode only after this wait.
    void Focus(QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        ZVWaitFor([w] { return w->hasFocus(); });
    }

    // Declared before the window and so destroyed after it: the frame that holds the keyboard mode
    // still exists while the window's widgets go.
    ZVHeadlessFrame frame;
    QWidget window;
    // The window owns both widgets; these pointers are just for access. The view inherited from
    // the base fixture is a separate tree, so nodes here are added with tree named explicitly.
    View* tree = nullptr;
    QLineEdit* other = nullptr;
};

// Follows the mode through a whole visit: the tree's mode on focus, the label mode while an editor
// is open, the tree's mode again after Return, and the earlier mode once the focus leaves. The
// editor is a widget of its own, so its taking the focus must not count as leaving the tree.
TEST_F(ZVTreeViewFocusTest, KeyboardModeFollowsFocusAndLabelEditing) {
    Node* node = Add("old", nullptr, tree);
    Focus(tree);
    EXPECT_EQ(Mode(), ZVS::AccelTree);

    // A node that refuses edits keeps the tree's mode and opens no editor.
    tree->editItem(node->GetSafeTreeItem(), 0);
    EXPECT_FALSE(tree->IsEditingLabel());
    EXPECT_EQ(Mode(), ZVS::AccelTree);

    node->editable = true;
    tree->editItem(node->GetSafeTreeItem(), 0);
    ASSERT_TRUE(tree->IsEditingLabel());
    EXPECT_EQ(Mode(), ZVS::AccelTreeLabel);
    // The editor is found through the application's focus widget, so it must have the focus before
    // it is looked up.
    ZVWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; });
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Mode(), ZVS::AccelTreeLabel) << "the focus went to the tree's own editor";
    editor->setText("new");
    QTest::keyClick(editor, Qt::Key_Return);
    // The end of the edit may need the event loop to run, so label and mode are read only after
    // it.
    ZVWaitFor([this] { return !tree->IsEditingLabel(); });
    EXPECT_EQ(node->GetLabel(), "new");
    EXPECT_EQ(Mode(), ZVS::AccelTree);

    Focus(other);
    EXPECT_EQ(Mode(), ZVS::AccelEditField) << "the mode found on entry comes back";
    // The value -1 means that no mode is being held; the saved one was used up when the focus
    // left.
    EXPECT_EQ(tree->SavedKeyboardMode(), -1);
}

TEST_F(ZVTreeViewFocusTest, AnotherColumnTakesTheTextOnlyWhenTheNodeAgrees) {
    Node* node = Add("row", nullptr, tree);
    node->editable = true;
    Focus(tree);
    // The node turns down the first text and agrees to the second. Either way the edit has to end
    // and give the tree's mode back, otherwise the second round could not open its editor.
    for (const char* text : {"refused", "taken"}) {
        SCOPED_TRACE(text);
        tree->editItem(node->GetSafeTreeItem(), 1);
        ZVWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; });
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        ZVWaitFor([this] { return !tree->IsEditingLabel(); });
        EXPECT_EQ(Mode(), ZVS::AccelTree);
    }
    EXPECT_EQ(node->GetSafeTreeItem()->text(1), "taken");
}

TEST_F(ZVTreeViewFocusTest, AnInPlaceEditorEndsTheEdit) {
    Node* node = Add("row", nullptr, tree);
    node->editable = true;
    Focus(tree);
    tree->editItem(node->GetSafeTreeItem(), 0);
    ZVWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; });
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText("chosen");
    // Ends the edit through the interface in-place editors use; true keeps the typed text. There
    // is no wait afterwards, so label, editing state and mode must be settled when the call
    // returns.
    static_cast<ZVInPlaceEditOwner*>(tree)->ProcessAndDestroyEditLabel(true);
    EXPECT_FALSE(tree->IsEditingLabel());
    EXPECT_EQ(node->GetLabel(), "chosen");
    EXPECT_EQ(Mode(), ZVS::AccelTree);
    Focus(other);
    EXPECT_EQ(Mode(), ZVS::AccelEditField) << "the keys are the shortcuts' again";
}

// The plain tree control must save and restore the mode in the same way, although no ZVTreeView
// takes part.
TEST_F(ZVTreeViewFocusTest, TheDialogsTreeControlHoldsTheKeyboardToo) {
    auto* control = new ZVTreeCtrl(&window);
    window.layout()->addWidget(control);
    Focus(control);
    EXPECT_EQ(Mode(), ZVS::AccelTree);
    Focus(other);
    EXPECT_EQ(Mode(), ZVS::AccelEditField);
}

TEST_F(ZVTreeViewFocusTest, AFailingNodeIsReportedAndTheTreeGoesOn) {
    Node* bad = Add("bad", nullptr, tree);
    // Thrown from inside OnDelete, before the node destroys itself, so the node is still in the
    // tree afterwards.
    bad->onDelete = [] { throw std::runtime_error("model refused"); };
    bad->SetSelectedState(true);
    Focus(tree);
    // The question opens inside keyClick, so its answer has to be queued beforehand.
    boxes->QueueAnswer(ZVID::Yes);
    QTest::keyClick(tree, Qt::Key_Delete);
    ASSERT_EQ(boxes->Shown().size(), 2u) << "the question, then the report";
    EXPECT_EQ(boxes->Shown()[1].type & ZVMB::TypeMask, ZVMB::OK);
    // Nothing was deleted, so no state may be noted.
    EXPECT_EQ(tree->notes, 0);
    EXPECT_EQ(Mode(), ZVS::AccelTree);
}

// ---- deleting ---------------------------------------------------------------------------------------

TEST_F(ZVTreeViewTest, DeleteAsksOnceSkipsUndeletableAndGoneNodesAndNotesStateOnce) {
    Node* a = Add("a");
    Node* fixed = Add("fixed");
    Node* c = Add("c");
    // Selected with the others, but it has to survive and must not stop them from being deleted.
    fixed->deletable = false;
    // Each of the two takes the other with it: whichever runs first, the second is gone by then.
    ZVTreeNodeRef aRef = a->Ref(), cRef = c->Ref();
    // The references become null when their node goes. If a runs first, it deletes c and then
    // itself: one OnDelete call but two nodes gone. The captured copies stay valid for the
    // callback, whichever node is already gone.
    a->onDelete = [cRef] { delete cRef.get(); };
    c->onDelete = [aRef] { delete aRef.get(); };
    Select({a, fixed, c});

    // Answering No leaves the nodes and the selection alone, so the same call can be repeated
    // below with Yes.
    boxes->QueueAnswer(ZVID::No);
    view.DeleteSelectedNodes();
    EXPECT_TRUE(log.deleted.empty());
    EXPECT_EQ(view.notes, 0);

    boxes->QueueAnswer(ZVID::Yes);
    view.DeleteSelectedNodes();
    ASSERT_EQ(boxes->Shown().size(), 2u);
    EXPECT_EQ(boxes->Shown()[1].text, "Delete the selected items?");
    EXPECT_EQ(boxes->Shown()[1].type & ZVMB::TypeMask, ZVMB::YesNo);
    EXPECT_EQ(log.deleted.size(), 1u) << "the other one was gone before its turn";
    EXPECT_FALSE(aRef || cRef);
    // Of the three rows only the undeletable one is left.
    EXPECT_EQ(view.topLevelItemCount(), 1);
    // One note for the whole operation, although two nodes went.
    EXPECT_EQ(view.notes, 1);

    // "Don't ask again" with Yes: no box from then on.
    ZVWinApp::PutSetting("DontWarn", "TreeDelete", ZVID::Yes, 0);
    Node* d = Add("d");
    Select({d});
    view.DeleteSelectedNodes();
    // Still the two boxes from before: the stored answer took the place of a third.
    EXPECT_EQ(boxes->Shown().size(), 2u);
    EXPECT_EQ(log.deleted.back(), "d");
    EXPECT_EQ(view.notes, 2);
}

TEST_F(ZVTreeViewTest, TheDeleteKeyDeletesButNotTheKeypadOne) {
    Node* a = Add("a");
    Select({a});
    // The same key code, told apart by the keypad modifier alone.
    QTest::keyClick(&view, Qt::Key_Delete, Qt::KeypadModifier);
    EXPECT_TRUE(log.deleted.empty());
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(log.deleted, (std::vector<QString>{"a"}));
}

// ---- drag and drop ---------------------------------------------------------------------------------

class ZVTreeViewDropTest : public ZVTreeViewTest {
protected:
    ZVTreeViewDropTest() {
        for (Node* n : {a, b, c}) n->draggable = true;
        // Just one of the three dragged nodes is welcome, which makes a drop on the target a
        // partial one unless a test replaces this.
        target->accepts = [this](ZVTreeNode* n) { return n == b; };
        Select({a, b, c});
    }
    // These initializers run after the base fixture is built and before the constructor's body, so
    // the view exists when the nodes are added and the nodes exist when the body uses them.
    Node* a = Add("a");
    Node* b = Add("b");
    Node* c = Add("c");
    Node* target = Add("target");
};

TEST_F(ZVTreeViewDropTest, APartialDropAsksFirstAndYesDropsOnlyTheAcceptedNode) {
    // No comes first: it must leave everything in place, so that the same three nodes can be
    // dragged again and the second round starts from the same state.
    for (int answer : {ZVID::No, ZVID::Yes}) {
        SCOPED_TRACE(answer);
        log.dropped.clear();
        // Starting on one selected node drags the whole selection, which is where the 3 in the
        // question comes from.
        ASSERT_TRUE(view.BeginDrag(a->GetSafeTreeItem()));
        // One accepted node is enough for the target to count as a place to drop.
        EXPECT_TRUE(view.DragOver(&view, target->GetSafeTreeItem(), 0));
        EXPECT_EQ(view.GetDropHilightNode(), target);
        boxes->QueueAnswer(answer);
        view.Drop(&view, target->GetSafeTreeItem(), ZVTreeNode::kKeyControl);
        // The drag ends and the highlight goes whatever the answer was.
        EXPECT_FALSE(view.IsDragging());
        EXPECT_EQ(view.GetDropHilightNode(), nullptr);
        ASSERT_FALSE(boxes->Shown().empty());
        EXPECT_EQ(boxes->Shown().back().text,
                  "Only 1 of the 3 dragged items can be dropped here. Drop those 1?");
        EXPECT_EQ(boxes->Shown().back().type & ZVMB::TypeMask, ZVMB::YesNo);
        EXPECT_EQ(log.dropped, answer == ZVID::Yes ? std::vector<QString>{"b"} : std::vector<QString>{});
    }
    // Only dropped is cleared between the rounds. The other counts cover both: the target was
    // entered and left twice, but the state was noted once, for the round answered with Yes.
    EXPECT_EQ(view.notes, 1);
    EXPECT_EQ(log.entered, (std::vector<QString>{"target", "target"}));
    EXPECT_EQ(log.exited, (std::vector<QString>{"target", "target"}));
}

TEST_F(ZVTreeViewDropTest, AllAcceptedDropsWithoutAskingAndNeverOntoItself) {
    target->accepts = [](ZVTreeNode*) { return true; };
    target->draggable = true;
    // The target joins the selection and is then dragged onto itself. It accepts any node, so
    // leaving it out is up to the view, and leaving it out does not make the drop a partial one:
    // no question appears.
    target->SetSelectedState(true);
    ASSERT_TRUE(view.BeginDrag(target->GetSafeTreeItem()));
    view.Drop(&view, target->GetSafeTreeItem(), 0);
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(Labels({}).size(), 0);
    QStringList dropped;
    for (const QString& s : log.dropped) dropped << s;
    dropped.sort();
    EXPECT_EQ(dropped, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(view.notes, 1);
}

TEST_F(ZVTreeViewDropTest, NodesTheDropRemovesAreSkipped) {
    target->accepts = [](ZVTreeNode*) { return true; };
    // The first node dropped takes the other two with it.
    target->onDrop = [this](ZVTreeNode* first) {
        // Deletes nodes that are still waiting for their turn in the same drop, so the view has to
        // check that each one still exists. The fixture's pointers to them dangle afterwards and
        // must not be used again.
        for (Node* n : {a, b, c})
            if (n != first) delete n;
    };
    ASSERT_TRUE(view.BeginDrag(a->GetSafeTreeItem()));
    view.Drop(&view, target->GetSafeTreeItem(), 0);
    EXPECT_EQ(log.dropped.size(), 1u);
    EXPECT_EQ(view.notes, 1);
}

TEST_F(ZVTreeViewDropTest, ADropOntoAViewOfAnotherPartIsRefused) {
    ZVPartDoc mine, theirs;
    View same(3), other(3);
    view.SetDocument(&mine);
    same.SetDocument(&mine);
    other.SetDocument(&theirs);
    Node* there = Add("there", nullptr, &other);
    Node* here = Add("here", nullptr, &same);
    // Both nodes would accept any drag, so the refusal below can only come from the views showing
    // different parts.
    there->accepts = here->accepts = [](ZVTreeNode*) { return true; };

    ASSERT_TRUE(view.BeginDrag(a->GetSafeTreeItem()));
    EXPECT_FALSE(view.DragOver(&other, there->GetSafeTreeItem(), 0));
    EXPECT_EQ(other.GetDropHilightNode(), there) << "shown, but refused";
    view.Drop(&other, there->GetSafeTreeItem(), 0);
    EXPECT_TRUE(log.dropped.empty());
    EXPECT_EQ(view.notes, 0);

    // The same part in another view takes them.
    ASSERT_TRUE(view.BeginDrag(a->GetSafeTreeItem()));
    EXPECT_TRUE(view.DragOver(&same, here->GetSafeTreeItem(), 0));
    view.Drop(&same, here->GetSafeTreeItem(), 0);
    // All three were accepted, so they drop without a question, just as within one view.
    EXPECT_EQ(log.dropped.size(), 3u);
    EXPECT_EQ(view.notes, 1);
    EXPECT_EQ(same.notes, 0) << "the source view notes the change";
}

TEST_F(ZVTreeViewDropTest, OnlyADraggableNodeStartsADrag) {
    b->draggable = false;
    EXPECT_FALSE(view.BeginDrag(b->GetSafeTreeItem()));
    EXPECT_FALSE(view.IsDragging());
    // With no drag under way, DragOver refuses and Drop does nothing, though nodes are still
    // selected.
    EXPECT_FALSE(view.DragOver(&view, target->GetSafeTreeItem(), 0));
    view.Drop(&view, target->GetSafeTreeItem(), 0);
    EXPECT_TRUE(log.dropped.empty());
}

TEST_F(ZVTreeViewDropTest, TheMouseDragsThroughTheSameSteps) {
    target->accepts = [](ZVTreeNode*) { return true; };
    view.resize(300, 300);
    view.show();
    // The fixture selected a, b and c. Clearing that makes the press select a alone, so a alone is
    // dropped.
    view.clearSelection();
    const auto centre = [this](Node* n) { return view.visualItemRect(n->GetSafeTreeItem()).center(); };
    QWidget* port = view.viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, centre(a));
    ASSERT_EQ(view.GetSelectedNode(), a);
    // Past the drag distance, then over the target, then let go there.
    for (int step = 1; step <= 4; ++step) {
        // Moves in quarters of the way; at step 4 the point is exactly the target's centre.
        const QPoint at = centre(a) + (centre(target) - centre(a)) * step / 4;
        // A move event has no button of its own, so the first button argument is NoButton; the
        // held left button goes into the second, which is what marks the move as part of a drag.
        QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(port, &move);
    }
    EXPECT_TRUE(view.IsDragging());
    EXPECT_EQ(view.GetDropHilightNode(), target);
    QTest::mouseRelease(port, Qt::LeftButton, {}, centre(target));
    EXPECT_FALSE(view.IsDragging());
    EXPECT_EQ(log.dropped, (std::vector<QString>{"a"}));
    EXPECT_EQ(view.notes, 1);
}

// ---- commands and the context menu ----------------------------------------------------------------

TEST_F(ZVTreeViewTest, ContextMenuComesFromTheCatalogWhenItHasOne) {
    EXPECT_EQ(view.MakeContextMenu(), nullptr) << "the catalog has no menu 499";
    std::string menus = "[menu 499]\n";
    // Eleven empty popups, P0 to P10, push the one named Tree to index 11, the place the view
    // takes its menu from.
    for (int i = 0; i < 11; ++i) menus += "popup P" + std::to_string(i) + "\nend\n";
    menus += "popup Tree\nitem 43773 Select &All\nitem 43660 E&xpand\nitem 40001 Other\nend\n";
    host.texts->Parse(menus);
    Node* top = Add("top");
    Add("child", top);
    // Opened so that the child is a visible row when "Select All" runs.
    top->Expand();
    std::unique_ptr<QMenu> menu = view.MakeContextMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[2]->isEnabled()) << "a command nobody handles";
    // Triggering the action runs the view's own command: both rows end up selected.
    actions[0]->trigger();
    EXPECT_EQ(view.selectedItems().size(), 2);
}

TEST_F(ZVTreeViewTest, OtherCommandsGoToThePartOfTheLastPartViewWhenItIsThisViewsPart) {
    struct Probe : ZVController {
        explicit Probe(std::vector<unsigned>& runs) {
            OnCommand(40001, [&runs](unsigned id) { runs.push_back(id); });
        }
    };
    std::vector<unsigned> runs;
    // Registered before the parts are made, because a part creates its controllers when it is
    // constructed. The factory keeps a reference to runs, which is declared first and so outlives
    // both parts.
    ZVPartDoc::AddControllerClass("tree probe", [&runs] { return std::make_unique<Probe>(runs); });
    ZVPartDoc mine, theirs;
    // Taken out once both parts have their controllers, so that parts made by later tests do not
    // get a probe with a dangling reference.
    ZVPartDoc::RemoveControllerClass("tree probe");
    ZVHeadlessFrame frame;
    ZVPartViewCore partView(ZVPartView::Kind::Model, &mine, &frame.Core());
    view.SetDocument(&mine);
    EXPECT_FALSE(view.OnCmdMsg(40001, ZVCmdCode::Command, nullptr)) << "no part view used yet";
    // Makes partView the view used last. Its part is the one this tree shows, so the command now
    // gets through.
    frame.Core().SetLastCoord(&partView, HPoint{});
    EXPECT_TRUE(view.OnCmdMsg(40001, ZVCmdCode::Command, nullptr));
    EXPECT_EQ(runs, (std::vector<unsigned>{40001}));
    // The part view used last still belongs to the first part, so a command from a tree of the
    // second must not reach it.
    view.SetDocument(&theirs);
    EXPECT_FALSE(view.OnCmdMsg(40001, ZVCmdCode::Command, nullptr));
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(ZVTreeViewTest, ExpandCompletelyOpensEverySelectedSubtree) {
    Node* top = Add("top");
    Node* middle = Add("middle", top);
    Add("leaf", middle);
    Node* other = Add("other");
    Add("hidden", other);
    // Only top is selected: middle opens because it lies below it, and other stays closed because
    // nothing selects it.
    Select({top});
    view.OnCmdMsg(ZVTreeView::kCmdExpandCompletely, ZVCmdCode::Command, nullptr);
    EXPECT_TRUE(top->GetSafeTreeItem()->isExpanded() && middle->GetSafeTreeItem()->isExpanded());
    EXPECT_FALSE(other->GetSafeTreeItem()->isExpanded());
}

TEST_F(ZVTreeViewTest, FittingAColumnTakesItsWidestFirstLinePlusAMargin) {
    Node* top = Add("top");
    top->SetItemText(1, "short");
    // The second line has 24 characters against 18 in the first, so measuring it would give a
    // wider column. The row also sits under a closed parent and still counts.
    Add("child", top)->SetItemText(1, "a much longer text\nsecond line not measured");
    const int widest = QFontMetrics(view.font()).horizontalAdvance("a much longer text");
    // Makes sure that the text, not the lower limit of 39, decides the width in this case.
    ASSERT_GT(widest, 39);
    view.resizeColumnToContents(1);
    // Five per cent in integer arithmetic plus 11: a text 100 wide gives 100 + 5 + 11 = 116.
    EXPECT_EQ(view.header()->sectionSize(1), widest + widest * 5 / 100 + 11);
    View empty(2);
    empty.resizeColumnToContents(1);
    // No rows to measure, so the limit applies: 39 * 5 / 100 rounds down to 1, which gives 51.
    EXPECT_EQ(empty.header()->sectionSize(1), 39 + 39 * 5 / 100 + 11)
        << "never narrower than 39 plus the margin";
}

TEST_F(ZVTreeViewTest, LayoutCommandsNeedAColumn) {
    View none(0);
    ZVCmdUI ui;
    // True means that the view knows the command; that it cannot run now is told through
    // ui.enabled.
    EXPECT_TRUE(none.OnCmdMsg(ZVTreeView::kCmdSaveLayout, ZVCmdCode::UpdateUI, &ui));
    EXPECT_FALSE(ui.enabled);
    // Called directly, past the disabled command, it still must not store anything.
    none.SaveLayout();
    EXPECT_TRUE(Stored().empty());
}

// ---- the database browser's rows ----------------------------------------------------------------

TEST_F(ZVTreeViewTest, DoctorRowsBecomeNodesUnderTheirParents) {
    ZVDoctorNode rows;
    // InsertItem returns the row's index, which later rows pass as their parent; -1 puts a row at
    // the top.
    const int level = rows.InsertItem("Level", -1, 3);
    rows.InsertItem("Name", level, "Geometry");
    const int entities = rows.InsertItem("Entities", level);
    rows.InsertItem("Length", entities, 1.5);
    // No row has the index 99, so this one has no parent to go under and ends up at the top level
    // instead of being dropped.
    rows.InsertItem("Orphan", 99, "x");
    View browser(2);
    const std::vector<ZVTreeNode*> nodes = ZVFillTreeFromDoctorRows(browser, rows);
    // One node for each row, the orphan included, though only two of them are top-level.
    ASSERT_EQ(nodes.size(), 5u);
    ASSERT_EQ(browser.topLevelItemCount(), 2);
    QTreeWidgetItem* top = browser.topLevelItem(0);
    EXPECT_EQ(top->text(0), "Level");
    EXPECT_EQ(top->text(1), "3");
    EXPECT_EQ(Children(top), (QStringList{"Name", "Entities"}));
    EXPECT_EQ(top->child(0)->text(1), "Geometry");
    // Two levels down: Length under Entities under Level, with the number turned into text.
    EXPECT_EQ(top->child(1)->child(0)->text(1), "1.5");
    EXPECT_EQ(browser.topLevelItem(1)->text(0), "Orphan");
}

}  // namespace
