// The level pane, offscreen: its rows follow the part's levels; every toggle, rename, renumber,
// attribute cell and drop is one undo step that undo takes back whole; the greyed boxes, the
// inherited attributes, the renumbering against siblings, the refused moves and typed texts, the
// flag commands on a selection, the count column, the text export, and the database lock.
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/trees/ZVInPlaceLists.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/panes/ZVLevelDBLayoutNode.h"
#include "ui/panes/ZVLevelNode.h"
#include "ui/panes/ZVLevelView.h"

#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

// What a level is, as far as the pane can change it.
struct LevelState {
    // The level's own text and number. A move can change the number together with the parent, so
    // both belong to what undo has to bring back.
    std::string name;
    int number = 0;
    bool displayed = false, selectable = false, refDisplayed = false;
    // Each attribute is held twice, as a value here and as flags below. Inheritance is a bit in
    // the flags, so comparing the values alone would miss a switch between an own pen and an
    // inherited one.
    unsigned char colour = 0, pen = 0, style = 0, width = 0;
    unsigned char colourFlags = 0, penFlags = 0, styleFlags = 0, widthFlags = 0;
    // Compared by address, so a move to another parent counts as a change even when the level
    // keeps its number.
    const ZVLevel* parent = nullptr;
    // The defaulted comparison goes member by member and also gives the != that the undo test
    // needs. A field added to the struct joins the comparison by itself, but StateOf has to fill
    // it as well.
    bool operator==(const LevelState&) const = default;
};

// Takes a snapshot to compare before and after an edit. The braces fill LevelState by position, so
// the order here must match the order of its fields; two flags swapped would still compile and be
// compared under the wrong names.
LevelState StateOf(const ZVLevel* l) {
    const ZVAttrib& a = l->GetAttrib();
    return {l->GetDescriptor(),
            l->GetLevelNumber(),
            l->IsDisplayedFlagSet(),
            l->IsSelectableFlagSet(),
            l->IsRefDisplayedFlagSet(),
            a.GetColor(),
            a.GetPen(),
            a.GetStyle(),
            a.GetWidth(),
            a.GetColorFlags(),
            a.GetPenFlags(),
            a.GetStyleFlags(),
            a.GetWidthFlags(),
            l->GetParentLevel()};
}

// Holds one part with six levels and, once Open has run, a pane over it. The tests edit through
// the pane and then check the level, its row and the undo count against each other.
class LevelViewTest : public ZVFrameFixture {
public:  // the tables of cases reach the levels and the pane
    LevelViewTest() {
        // Top levels A 1, B 2, C 3; A holds A1 1 and A2 2; A1 holds A11 1.
        a = Top(1, "A");
        b = Top(2, "B");
        c = Top(3, "C");
        // Numbers are unique among siblings, not across the part: A, A1 and A11 are all number 1.
        // Moving one of them next to another is what forces the renumbering tested below.
        a1 = Child(a, 1, "A1");
        a2 = Child(a, 2, "A2");
        a11 = Child(a1, 1, "A11");
        (void)doc.SetActiveLevel(a, nullptr);
        // Closes the building of the levels as a state of its own, so that an Undo in a test takes
        // back the test's edit and not the levels it works on.
        doc.NoteState();
    }
    // The pane was given the address of doc and, when there is a frame, was opened after it. So
    // the pane goes first, then the frame, both while doc is still alive.
    ~LevelViewTest() override {
        view.reset();
        frame.reset();
    }

    // Makes a level directly in the model's list. It starts displayed, selectable and with its
    // references displayed, and the tests count on that: a first toggle switches a flag off.
    ZVLevel* Top(int number, const char* name) {
        ZVLevel* l = doc.GetGDoc(false).create<ZVLevel>(nullptr, name, number, true, true, true);
        doc.GetDatabase()->AddLevel(l);
        return l;
    }
    // Same as Top, but the level hangs under a parent, so its dotted number starts with the
    // parent's. The parent must already be in place.
    ZVLevel* Child(ZVLevel* parent, int number, const char* name) {
        ZVLevel* l = doc.GetGDoc(false).create<ZVLevel>(nullptr, name, number, true, true, true);
        parent->AddLevel(l);
        return l;
    }
    // Builds the pane over the levels made so far. A wanted frame has to exist before the pane,
    // and the rows are expanded so that nested levels have cells on screen for the mouse and the
    // editors.
    void Open(bool withFrame = false) {
        if (withFrame) frame = MakeFrame();
        view = std::make_unique<ZVLevelView>(&doc);
        view->resize(900, 400);
        view->OnInitialUpdate();
        view->expandAll();
    }
    // Gives null when the level has no row in the tree now shown; several tests use that to prove
    // a level is absent. Nodes are looked up afresh after an edit instead of being kept.
    ZVLevelNode* Row(const ZVLevel* l) const { return view->FindNode(l); }
    // Tests take this before an edit and compare afterwards: one more means one undo step, the
    // same means that nothing was recorded.
    std::size_t Steps() { return doc.GetGDoc().undo_count(); }
    // Reads the text the tree item really shows, not the level. The level must have a row, as the
    // result of Row is used without a check.
    QString Cell(const ZVLevel* l, int column) const { return Row(l)->GetSafeTreeItem()->text(column); }
    // The texts of the message boxes shown since the last Clear, in order. Tests with several
    // cases clear the boxes between them so that counts do not add up.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }

    // Declared before the frame and the pane, so it is destroyed after them even without the
    // resets in the destructor.
    ZVPartDoc doc;
    ZVLevel *a = nullptr, *b = nullptr, *c = nullptr, *a1 = nullptr, *a2 = nullptr, *a11 = nullptr;
    std::unique_ptr<ZVMainFrame> frame;
    std::unique_ptr<ZVLevelView> view;
};

// The pane has to notice changes to a sheet it already shows. SetLayout is called once before the
// level is added, so the rows below can appear and vanish only by the pane following the document.
TEST_F(LevelViewTest, ASheetsRowsFollowItsLevelsThroughUndoAndRedo) {
    Open();
    ZVLayout* sheet = doc.GetGDoc(false).create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
    doc.GetDatabase()->add_layout(sheet);
    doc.NoteState();
    // Switches the tree from the model's levels to the sheet's; the null passed at the end
    // switches it back.
    view->SetLayout(sheet);
    ASSERT_NE(view->RootNode(), nullptr);
    EXPECT_EQ(view->RootNode()->GetFirstChild(), nullptr);

    ZVLevel* notes = doc.GetGDoc(false).create<ZVLevel>(nullptr, "Notes", 1, true, true, true);
    // Zero means the level was taken.
    ASSERT_EQ(sheet->AddLevel(notes), 0);
    // The sheet itself was noted earlier as its own state, so the Undo below removes Notes and
    // leaves the sheet that the pane is showing.
    doc.NoteState();
    EXPECT_NE(Row(notes), nullptr) << "shown as it is added";
    EXPECT_EQ(Row(a), nullptr) << "the model's levels are not the sheet's";
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Row(notes), nullptr);
    ASSERT_TRUE(doc.Redo());
    EXPECT_NE(Row(notes), nullptr);
    view->SetLayout(nullptr);
    EXPECT_NE(Row(a), nullptr);
}

TEST_F(LevelViewTest, RowsShowTheLevelsSortedByNumberUnderTheModel) {
    Open();
    ZVLevelDBLayoutNode* root = view->RootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetLabel(), "Model");
    EXPECT_EQ(root->GetImage(), 4);
    EXPECT_EQ(view->headerItem()->text(ZVLevelView::kDisplayed), "Displayed");
    QStringList tops;
    // Walks the root's direct children alone, so A1, A2 and A11 must not turn up in the list even
    // though they are expanded.
    for (ZVTreeNode* n = root->GetFirstChild(); n; n = root->GetNextChild(n)) tops << n->GetLabel();
    EXPECT_EQ(tops, QStringList({"A", "B", "C"}));
    // The text joins the numbers from the top level down: 1 for A, 1 for A1, 1 for A11. A2 has
    // number 2 under A and so reads 1.2.
    EXPECT_EQ(Cell(a11, ZVLevelView::kNumber), "1.1.1");
    EXPECT_EQ(Cell(a2, ZVLevelView::kNumber), "1.2");
    EXPECT_EQ(Cell(a, ZVLevelView::kCount), "0");
    // The active level: the mark and the bold label, on its row alone.
    EXPECT_TRUE(Row(a)->IsActive());
    EXPECT_TRUE(Row(a)->IsBold());
    EXPECT_EQ(Row(a)->GetOverlayImage(), 1);
    EXPECT_FALSE(Row(b)->IsActive());
    EXPECT_EQ(Row(b)->GetImage(), 0);

    // Sorting by another column and back.
    view->SetSortColumn(view->DataToPhysicalColumn(ZVLevelView::kNumber));  // descending now
    // The rows began in ascending order of number, so choosing the number column again turns the
    // order round and C, number 3, comes first.
    EXPECT_EQ(root->GetFirstChild()->GetLabel(), "C");
}

// Runs a table of edits, each with the same checks: the level changed, one step was added, and one
// Undo restores both the level and its row. A new kind of edit needs just another line in the
// table.
TEST_F(LevelViewTest, EachEditIsOneUndoStepAndUndoRestoresTheLevel) {
    struct Case {
        const char* what;
        // A pointer to member, so the table names the level and the loop looks it up in the
        // running fixture.
        ZVLevel* LevelViewTest::*level;
        // Returns what the pane's method returns, true when the edit was made.
        std::function<bool(LevelViewTest&)> edit;
    };
    const Case cases[] = {
        {"displayed", &LevelViewTest::b,
         [](LevelViewTest& t) { return t.view->ToggleFlag(t.b, ZVLevelView::kDisplayed); }},
        {"selectable", &LevelViewTest::b,
         [](LevelViewTest& t) { return t.view->ToggleFlag(t.b, ZVLevelView::kSelectable); }},
        {"references", &LevelViewTest::b,
         [](LevelViewTest& t) { return t.view->ToggleFlag(t.b, ZVLevelView::kRefDisplayed); }},
        {"rename", &LevelViewTest::b, [](LevelViewTest& t) { return t.view->Rename(t.b, "  Bolts  "); }},
        {"renumber", &LevelViewTest::b, [](LevelViewTest& t) { return t.view->Renumber(t.b, "7"); }},
        {"colour", &LevelViewTest::b,
         [](LevelViewTest& t) { return t.view->SetAttribute(t.b, ZVLevelView::kColor, 5); }},
        {"pen", &LevelViewTest::b,
         [](LevelViewTest& t) { return t.view->SetAttribute(t.b, ZVLevelView::kPen, 3); }},
        {"style", &LevelViewTest::b,
         [](LevelViewTest& t) { return t.view->SetAttribute(t.b, ZVLevelView::kStyle, 2); }},
        {"width", &LevelViewTest::b,
         [](LevelViewTest& t) { return t.view->SetAttribute(t.b, ZVLevelView::kWidth, 5); }},
        {"drop on a level", &LevelViewTest::b, [](LevelViewTest& t) { return t.view->MoveLevel(t.b, t.c); }},
        {"drop on the root", &LevelViewTest::a2,
         [](LevelViewTest& t) { return t.view->MoveLevel(t.a2, nullptr); }},
    };
    // Both passes use the same part. That works because each case is undone before the next, so
    // the second pass meets the levels just as the first did.
    for (const bool withFrame : {false, true}) {
        Open(withFrame);
        ASSERT_EQ(ZVMainFrameCore::Get() != nullptr, withFrame);
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (withFrame ? " in the frame" : " without a frame"));
            ZVLevel* level = this->*k.level;
            // Level, label and number text are all taken before the edit; after the undo the row
            // is compared with these and not with fixed texts, so one loop serves B and A2 alike.
            const LevelState before = StateOf(level);
            const QString label = Row(level)->GetLabel(), number = Cell(level, ZVLevelView::kNumber);
            const std::size_t steps = Steps();
            ASSERT_TRUE(k.edit(*this));
            // Without this check an edit that did nothing would pass the comparison after the
            // undo.
            EXPECT_NE(StateOf(level), before);
            // One step even where several things change: dropping A2 on the root clears its parent
            // and also turns its number from 2 to 4, since 1 to 3 are taken there.
            EXPECT_EQ(Steps(), steps + 1);
            ASSERT_TRUE(doc.Undo());
            EXPECT_EQ(StateOf(level), before);
            // The row follows the level back, where it was.
            ASSERT_NE(Row(level), nullptr);
            EXPECT_EQ(Row(level)->GetLabel(), label);
            EXPECT_EQ(Cell(level, ZVLevelView::kNumber), number);
            EXPECT_EQ(Row(level)->Displayed(), before.displayed);
            // 255 is the index of an inherited pen. Neither B nor A2 has a pen of its own at the
            // start, so this also shows that the pen case was taken back in the row.
            EXPECT_EQ(Row(level)->PenIndex(), 255);
        }
        view.reset();
        frame.reset();
    }
}

// The same edits seen from the rows, one on top of another without undo, so later checks depend on
// the earlier edits of B.
TEST_F(LevelViewTest, TheRowsFollowTheEditsThemselves) {
    Open();
    ASSERT_TRUE(view->Rename(b, "  Bolts  "));
    EXPECT_EQ(b->GetDescriptor(), "Bolts");
    EXPECT_EQ(Row(b)->GetLabel(), "Bolts");
    ASSERT_TRUE(view->ToggleFlag(b, ZVLevelView::kSelectable));
    // A displayed level that is not selectable has image 1, against 0 for one that is both.
    EXPECT_EQ(Row(b)->GetImage(), 1);
    ASSERT_TRUE(view->ToggleFlag(b, ZVLevelView::kDisplayed));
    // B is now neither selectable nor displayed and shows image 2, so being hidden wins over being
    // unselectable.
    EXPECT_EQ(Row(b)->GetImage(), 2);
    ASSERT_TRUE(view->SetAttribute(b, ZVLevelView::kColor, 1));
    EXPECT_EQ(Row(b)->ColorIndex(), 1);
    // The row keeps the low 24 bits of the part's colour value, so the comparison has to mask off
    // the rest.
    EXPECT_EQ(Row(b)->ColorRGB(), static_cast<int>(doc.GetColorValue(1) & 0xFFFFFF));
    ASSERT_TRUE(view->MoveLevel(b, c));
    ASSERT_NE(Row(b), nullptr);
    EXPECT_EQ(Row(b)->GetParent(), Row(c));
    // C has no other children, so B keeps its number 2 and reads 3.2 under C.
    EXPECT_EQ(Cell(b, ZVLevelView::kNumber), "3.2");
}

TEST_F(LevelViewTest, AHiddenParentGreysTheBoxesOfItsChildren) {
    Open();
    ASSERT_TRUE(view->ToggleFlag(a, ZVLevelView::kDisplayed));
    EXPECT_FALSE(Row(a)->IsGreyed(ZVLevelView::kDisplayed));
    // A hidden level greys its own selectable box, while its displayed box stays usable, as that
    // is the one that shows it again.
    EXPECT_TRUE(Row(a)->IsGreyed(ZVLevelView::kSelectable));  // its own selectable box
    for (const ZVLevel* child : {a1, a2}) {
        SCOPED_TRACE(child->GetDescriptor());
        EXPECT_TRUE(Row(child)->IsGreyed(ZVLevelView::kDisplayed));
        EXPECT_TRUE(Row(child)->IsGreyed(ZVLevelView::kSelectable));
        EXPECT_TRUE(Row(child)->Displayed()) << "the child's own value stays";
        EXPECT_TRUE(child->IsDisplayedFlagSet());
    }
    // One level further down the parent (A1) is shown: nothing greyed there.
    EXPECT_FALSE(Row(a11)->IsGreyed(ZVLevelView::kDisplayed));
    ASSERT_TRUE(view->ToggleFlag(a, ZVLevelView::kRefDisplayed));
    EXPECT_TRUE(Row(a1)->IsGreyed(ZVLevelView::kRefDisplayed));
    // The first Undo brings back the references flag, the second shows A again; with both gone the
    // boxes of A1 are free.
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(Row(a1)->IsGreyed(ZVLevelView::kDisplayed));
    EXPECT_FALSE(Row(a1)->IsGreyed(ZVLevelView::kRefDisplayed));
}

// Choosing from the list is checked with real clicks for the pen, and the inherit values of the
// other attributes through SetAttribute.
TEST_F(LevelViewTest, ThePenListsEmptyItemStoresInherit) {
    Open();
    view->show();
    // Opens the list on B's pen cell and clicks one of its rows. A failed ASSERT in here leaves
    // the lambda and not the test, so the checks after each call still run.
    const auto choose = [&](int row) {
        view->OpenPicker(Row(b), ZVLevelView::kPen);
        auto* list = qobject_cast<ZVInPlaceList*>(view->Picker());
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
        // Lets work queued by the click finish before the test looks at the picker and the level.
        QCoreApplication::processEvents();
    };
    // The empty item takes row 0, so row 3 is pen 3. The row's index counts from 0, which makes
    // pen 3 index 2.
    choose(3);
    EXPECT_EQ(view->Picker(), nullptr);
    EXPECT_EQ(b->GetPen(), 3);
    EXPECT_EQ(Row(b)->PenIndex(), 2);
    choose(0);
    // Masks out the one bit in question, so other flags of the pen do not matter.
    EXPECT_EQ(b->GetAttrib().GetPenFlags() & ZVAttrib::kInherit, ZVAttrib::kInherit);
    EXPECT_EQ(Row(b)->PenIndex(), 255);
    // The other cells by value: colour below 0 and style or width below 1 inherit.
    for (const auto& [column, value] :
         {std::pair{ZVLevelView::kColor, -1}, {ZVLevelView::kStyle, 0}, {ZVLevelView::kWidth, -1}}) {
        ASSERT_TRUE(view->SetAttribute(b, column, value));
        EXPECT_EQ(Row(b)->SortValue(column), 255);
    }
    // An inherited colour has no RGB value; -1 lies outside 0 to 0xFFFFFF and cannot be mistaken
    // for black.
    EXPECT_EQ(Row(b)->ColorRGB(), -1);
}

TEST_F(LevelViewTest, AttributesOfTheActiveLevelBecomeThePartsActiveOnes) {
    Open();
    // A was made active in the constructor, so its new width passes on to the part as well.
    ASSERT_TRUE(view->SetAttribute(a, ZVLevelView::kWidth, 7));
    EXPECT_EQ(doc.GetActiveWidth(), 7);
    ASSERT_TRUE(view->SetAttribute(b, ZVLevelView::kWidth, 9));
    EXPECT_EQ(doc.GetActiveWidth(), 7) << "B is not the active level";
}

// A typed number that is taken is not refused: the search goes upwards from it to the first one no
// sibling has.
TEST_F(LevelViewTest, TypedNumbersTakeTheFirstFreeNumberAmongSiblings) {
    Open();
    ASSERT_TRUE(view->Renumber(a, "2"));  // 2 and 3 are B's and C's
    EXPECT_EQ(a->GetLevelNumber(), 4);
    EXPECT_EQ(Cell(a, ZVLevelView::kNumber), "4");
    // A11 keeps its own number 1, but its text contains A's, so the cells of the whole branch have
    // to be refreshed.
    EXPECT_EQ(Cell(a11, ZVLevelView::kNumber), "4.1.1");
    // Zero is a valid number, the lowest one. The sole sibling here is A1 with number 1, so 0 is
    // free and taken as typed.
    ASSERT_TRUE(view->Renumber(a2, "0"));
    EXPECT_EQ(a2->GetLevelNumber(), 0);
    EXPECT_EQ(Cell(a2, ZVLevelView::kNumber), QString::fromStdString(a2->GetLevelNumberString()));
}

// A refused text must leave the level alone and add no empty undo step. Bad numbers are reported
// in a message box; bad names and texts that change nothing are dropped in silence.
TEST_F(LevelViewTest, BadTypedNumbersAndNamesChangeNothing) {
    Open();
    struct Case {
        const char* what;
        // True sends the text to Renumber, false to Rename.
        bool number;
        QString text;
        bool message;
    };
    // The huge number does not fit in 64 bits and so cannot be converted, while 1000000000 fits in
    // an int and needs the pane's own upper limit. " B " becomes the present name once trimmed, so
    // it is no change.
    const Case cases[] = {
        {"not a number", true, "abc", true},
        {"a fraction", true, "1.5", true},
        {"negative", true, "-3", true},
        {"huge", true, "99999999999999999999", true},
        {"above the largest", true, "1000000000", true},
        {"blanks", true, "   ", true},
        {"its own number", true, "2", false},
        {"blank name", false, "    ", false},
        {"very long name", false, QString(ZVLevelView::kMaxNameLength + 1, QChar('x')), false},
        {"the same name", false, " B ", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case counts its own boxes, so those of the case before have to go.
        boxes->Clear();
        const LevelState before = StateOf(b);
        const std::size_t steps = Steps();
        EXPECT_FALSE(k.number ? view->Renumber(b, k.text) : view->Rename(b, k.text));
        EXPECT_EQ(StateOf(b), before);
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(boxes->Shown().size(), k.message ? 1u : 0u);
    }
    // A name of the longest length is taken.
    EXPECT_TRUE(view->Rename(b, QString(ZVLevelView::kMaxNameLength, QChar('y'))));
}

// Opens the tree's in-place editors and commits through them, which covers the starting text and
// the limit that direct calls to Renumber and Rename pass by.
TEST_F(LevelViewTest, TheLabelEditorsStartFromTheLevelsOwnValues) {
    Open();
    view->show();
    view->setCurrentItem(Row(a11)->GetSafeTreeItem(), ZVLevelView::kNumber);
    view->editItem(Row(a11)->GetSafeTreeItem(), ZVLevelView::kNumber);
    auto* edit = view->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "1") << "the own number, not the dotted text";
    edit->setText("5");
    // True commits the typed text; the number 5 below shows that it arrived.
    view->ProcessAndDestroyEditLabel(true);
    // Carries out pending deletions now. A first editor still waiting for deletion would remain a
    // child of the pane, and findChild below could return it in place of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(a11->GetLevelNumber(), 5);
    EXPECT_EQ(Cell(a11, ZVLevelView::kNumber), "1.1.5");

    view->editItem(Row(c)->GetSafeTreeItem(), ZVLevelView::kName);
    edit = view->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // The editor stops at the same length that Rename enforces, so a typed name cannot be refused
    // for being too long.
    EXPECT_EQ(edit->maxLength(), ZVLevelView::kMaxNameLength);
    edit->setText("  Covers ");
    view->ProcessAndDestroyEditLabel(true);
    EXPECT_EQ(c->GetDescriptor(), "Covers");
    EXPECT_EQ(Row(c)->GetLabel(), "Covers") << "the cell shows the trimmed name";
}

TEST_F(LevelViewTest, DropsOntoTheLevelItselfItsParentOrItsDescendantsMoveNothing) {
    Open();
    struct Case {
        const char* what;
        ZVLevel* LevelViewTest::*dropped;
        // A null member pointer stands for the root row.
        ZVLevel* LevelViewTest::*target;
        bool message;
    };
    // Dropping a level where it already is does nothing and says nothing. Dropping it below itself
    // would cut the branch off from the tree in a loop, so that is refused with a message, at
    // whatever depth: A11 is two levels below A.
    const Case cases[] = {
        {"own row", &LevelViewTest::a1, &LevelViewTest::a1, false},
        {"parent's row", &LevelViewTest::a1, &LevelViewTest::a, false},
        {"child", &LevelViewTest::a, &LevelViewTest::a1, true},
        {"grandchild", &LevelViewTest::a, &LevelViewTest::a11, true},
        {"top level onto the root", &LevelViewTest::b, nullptr, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        boxes->Clear();
        ZVLevel* dropped = this->*k.dropped;
        // The member pointer is tested first, as applying a null one is undefined.
        ZVLevel* target = k.target ? this->*k.target : nullptr;
        const LevelState before = StateOf(dropped);
        const std::size_t steps = Steps();
        // Through the tree's own drag and drop, as the mouse drives it.
        ASSERT_TRUE(view->BeginDrag(Row(dropped)->GetSafeTreeItem()));
        QTreeWidgetItem* onto = target ? Row(target)->GetSafeTreeItem() : view->RootNode()->GetSafeTreeItem();
        view->Drop(view.get(), onto, 0);
        EXPECT_EQ(StateOf(dropped), before);
        EXPECT_EQ(Steps(), steps);
        // An ASSERT, because the text of the first box is read right after it.
        ASSERT_EQ(Boxes().size(), k.message ? 1u : 0u);
        if (k.message) {
            EXPECT_EQ(Boxes()[0], "A level cannot be moved under one of its own sub-levels.");
        }
    }
    // After all the cases the tree still has its old shape, not just the dropped levels their old
    // state.
    EXPECT_EQ(Row(a11)->GetParent(), Row(a1));
}

// A moved level keeps its number if that is free among its new siblings; otherwise it takes the
// next free one and the user is told.
TEST_F(LevelViewTest, ADropOnTheRootMakesATopLevelAndTellsOfItsNewNumber) {
    Open();
    ASSERT_TRUE(view->BeginDrag(Row(a1)->GetSafeTreeItem()));
    view->Drop(view.get(), view->RootNode()->GetSafeTreeItem(), 0);
    EXPECT_EQ(a1->GetParentLevel(), nullptr);
    EXPECT_EQ(a1->GetLevelNumber(), 4);  // 1 to 3 are taken at the top
    EXPECT_EQ(Row(a1)->GetParent(), view->RootNode());
    // A11 moved along under A1 and its text follows the parent's new number 4.
    EXPECT_EQ(Cell(a11, ZVLevelView::kNumber), "4.1");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], ZVWinApp::LoadString(ZVLevelView::kNumberChanged));
    // A level that keeps its number moves without a word.
    boxes->Clear();
    ASSERT_TRUE(view->MoveLevel(a2, nullptr));
    // A2 brings number 2, but 1 to 4 are now taken by A, B, C and A1, so it ends at 5 and a box
    // appears.
    EXPECT_EQ(a2->GetLevelNumber(), 5);
    // Gives A11 a number that is free at the top as well, so that the move after it needs no
    // renumbering.
    ASSERT_TRUE(view->Renumber(a11, "9"));
    ASSERT_TRUE(view->MoveLevel(a11, nullptr));
    EXPECT_EQ(a11->GetLevelNumber(), 9);
    EXPECT_EQ(Boxes().size(), 1u) << "only the renumbering of A2";
}

// The command does not toggle level by level. It takes the opposite of the first selected level's
// flag and sets it on the whole selection, so B and C, already shown, stay shown.
TEST_F(LevelViewTest, DisplayedOnThreeLevelsWithTheFirstHiddenShowsAllThree) {
    Open();
    ASSERT_TRUE(view->ToggleFlag(a, ZVLevelView::kDisplayed));
    for (const ZVLevel* l : {a, b, c}) Row(l)->GetSafeTreeItem()->setSelected(true);
    ZVCmdUI ui;
    ASSERT_TRUE(view->OnCmdMsg(ZVLevelView::kCmdDisplayed, ZVCmdCode::UpdateUI, &ui));
    EXPECT_TRUE(ui.enabled);
    EXPECT_EQ(ui.check, 0) << "the first selected level is hidden";
    const std::size_t steps = Steps();
    ASSERT_TRUE(view->OnCmdMsg(ZVLevelView::kCmdDisplayed, ZVCmdCode::Command, nullptr));
    for (const ZVLevel* l : {a, b, c}) EXPECT_TRUE(l->IsDisplayedFlagSet()) << l->GetDescriptor();
    // One command is one step, however many levels are selected.
    EXPECT_EQ(Steps(), steps + 1);
    // Again: all three hide, as the first one is shown now.
    ASSERT_TRUE(view->OnCmdMsg(ZVLevelView::kCmdDisplayed, ZVCmdCode::Command, nullptr));
    for (const ZVLevel* l : {a, b, c}) EXPECT_FALSE(l->IsDisplayedFlagSet()) << l->GetDescriptor();
    // The second command really changed all three, and a single Undo brings all three back.
    ASSERT_TRUE(doc.Undo());
    for (const ZVLevel* l : {a, b, c}) EXPECT_TRUE(l->IsDisplayedFlagSet()) << l->GetDescriptor();
}

TEST_F(LevelViewTest, TheActiveColumnMovesTheMarkAndTheNewLevelCommandAddsAnActiveChild) {
    Open();
    // False stands for no change, not for an error.
    EXPECT_FALSE(view->MakeActive(a)) << "already active";
    const std::size_t steps = Steps();
    ASSERT_TRUE(view->MakeActive(b));
    EXPECT_EQ(doc.GetDatabase()->GetActiveLevel(), b);
    EXPECT_EQ(Steps(), steps) << "making a level active is no undo step";
    EXPECT_TRUE(Row(b)->IsActive());
    EXPECT_TRUE(Row(b)->IsBold());
    EXPECT_FALSE(Row(a)->IsActive());
    EXPECT_FALSE(Row(a)->IsBold());
    // Through the radio column, as the mouse clicks it.
    view->show();
    // The cell has a place on screen only for a shown and expanded row, hence the show before it.
    const QRect cell = view->visualRect(view->indexFromItem(Row(a)->GetSafeTreeItem(), ZVLevelView::kActive));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(doc.GetDatabase()->GetActiveLevel(), a);
    EXPECT_TRUE(Row(a)->IsActive());
    EXPECT_FALSE(Row(b)->IsActive());

    // New Level puts the level under the selected row, so the selection decides the parent.
    Row(a1)->SelectNode();
    ASSERT_TRUE(view->OnCmdMsg(ZVLevelView::kCmdNewLevel, ZVCmdCode::Command, nullptr));
    ASSERT_EQ(a1->level_list_size(), 2u);
    // The new level is made active, so the test can find it through the database without searching
    // the tree.
    ZVLevel* made = doc.GetDatabase()->GetActiveLevel();
    ASSERT_NE(made, a);
    EXPECT_EQ(made->GetParentLevel(), a1);
    EXPECT_EQ(made->GetLevelNumber(), 2);  // 1 is A11's
    EXPECT_EQ(made->GetDescriptor(), "Level");
    ASSERT_NE(Row(made), nullptr);
    EXPECT_TRUE(Row(made)->IsActive());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(a1->level_list_size(), 1u);
    EXPECT_EQ(Row(a1)->GetSafeTreeItem()->childCount(), 1);
}

// On a sheet's root row, New Level makes a top level of the sheet and the sheet's active level, and a
// model level dropped there becomes a top level of the sheet; the active mark follows the sheet's
// active level however it changes.
TEST_F(LevelViewTest, ASheetsRootTakesNewLevelsAndDropsAndShowsItsActiveLevel) {
    // The layout is set after Notes is in the sheet, so the tree is built with one level and New
    // Level has to avoid its number.
    Open();
    ZVLayout* sheet = doc.GetGDoc(false).create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
    doc.GetDatabase()->add_layout(sheet);
    ZVLevel* notes = doc.GetGDoc(false).create<ZVLevel>(nullptr, "Notes", 1, true, true, true);
    ASSERT_EQ(sheet->AddLevel(notes), 0);
    doc.NoteState();
    view->SetLayout(sheet);
    view->RootNode()->SelectNode();
    ASSERT_TRUE(view->OnCmdMsg(ZVLevelView::kCmdNewLevel, ZVCmdCode::Command, nullptr));
    ASSERT_EQ(sheet->level_list_size(), 2u);
    // A sheet has an active level of its own, apart from the one of the database.
    ZVLevel* made = sheet->GetActiveLevel();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, notes);
    EXPECT_EQ(made->GetLayout(), sheet);
    EXPECT_EQ(made->GetLevelNumber(), 2) << "1 is the sheet's Notes";
    EXPECT_EQ(doc.GetDatabase()->GetActiveLevel(), a) << "the model keeps its active level";
    ASSERT_NE(Row(made), nullptr);
    EXPECT_TRUE(Row(made)->IsActive());

    // Made active elsewhere: the sheet tells the pane.
    ASSERT_EQ(doc.SetActiveLevel(notes, sheet), 0);
    EXPECT_TRUE(Row(notes)->IsActive());
    EXPECT_FALSE(Row(made)->IsActive());

    // A null target means the root of what the pane shows, here the sheet and not the model. C
    // leaves the model by this move.
    ASSERT_TRUE(view->MoveLevel(c, nullptr));
    EXPECT_TRUE(sheet->contains_level(c));
    EXPECT_EQ(c->GetLayout(), sheet);
    // Notes has 1 and the new level 2, so C's own 3 is free and kept.
    EXPECT_EQ(c->GetLevelNumber(), 3);
    EXPECT_FALSE(doc.GetDatabase()->contains_level(c));
    EXPECT_NE(Row(c), nullptr);
    EXPECT_FALSE(view->MoveLevel(c, nullptr)) << "already a top level of the sheet";
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.GetDatabase()->contains_level(c));
    // C is back in the model, and the pane still shows the sheet, so there must be no row for it.
    EXPECT_EQ(Row(c), nullptr);
}

TEST_F(LevelViewTest, DeletingARowDeletesTheLevelAndUndoBringsTheRowBack) {
    Open();
    Row(a1)->SelectNode();
    // The answer is queued before the command, since the command asks its question while it runs.
    boxes->QueueAnswer(ZVID::Yes);
    const std::size_t steps = Steps();
    ASSERT_TRUE(view->OnCmdMsg(ZVLevelView::kCmdDelete, ZVCmdCode::Command, nullptr));
    // A deleted level stays as a ghost that Undo can revive, which is why the test may still use
    // the pointer a1.
    EXPECT_TRUE(a1->is_ghost());
    EXPECT_EQ(Row(a)->GetSafeTreeItem()->childCount(), 1);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(a1->is_ghost());
    ASSERT_NE(Row(a1), nullptr);
    // The sub-level has to return with its parent, under the same dotted number.
    ASSERT_NE(Row(a11), nullptr);
    EXPECT_EQ(Cell(a11, ZVLevelView::kNumber), "1.1.1");
}

TEST_F(LevelViewTest, TheCountColumnFollowsTheEntitiesOfItsLevel) {
    Open();
    ZVEntity* e1 = doc.GetGDoc(false).create<ZVEntity>();
    ZVEntity* e2 = doc.GetGDoc(false).create<ZVEntity>();
    // The entities go in through the level and not through the pane, so the column has to follow
    // the document.
    a2->add_entity(e1);
    a2->add_entity(e2);
    doc.NoteState();
    EXPECT_EQ(Cell(a2, ZVLevelView::kCount), "2");
    EXPECT_EQ(Row(a2)->EntityCount(), 2);
    // An entity is on one level at a time: adding e2 to B takes it off A2, and both cells have to
    // change.
    b->add_entity(e2);  // moves it
    doc.NoteState();
    EXPECT_EQ(Cell(a2, ZVLevelView::kCount), "1");
    EXPECT_EQ(Cell(b, ZVLevelView::kCount), "1");
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Cell(a2, ZVLevelView::kCount), "2");
    EXPECT_EQ(Cell(b, ZVLevelView::kCount), "0");
}

// The text lists the levels depth first, each line with the dotted number, the name and the count
// of entities on that level itself; A shows 0 although its child A2 has one.
TEST_F(LevelViewTest, TheLevelListTextIsAHeadingARuleAndTheLevels) {
    Open();
    a2->add_entity(doc.GetGDoc(false).create<ZVEntity>());
    const std::string path = dir / "levels.txt";
    ASSERT_TRUE(view->WriteLevelText(path).ok());
    // Read as binary, so that the line ends are compared just as they were written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string want =
        "Levels\n================================================\n"
        "Level 1 A: 0 entities\nLevel 1.1 A1: 0 entities\nLevel 1.1.1 A11: 0 entities\n"
        "Level 1.2 A2: 1 entities\nLevel 2 B: 0 entities\nLevel 3 C: 0 entities\n";
    EXPECT_EQ(text.str(), want);
    // A file that cannot be made is an error, and leaves nothing behind.
    EXPECT_FALSE(view->WriteLevelText(dir / "missing/levels.txt").ok());
}

// Tries the editing methods, the label editor, the picker and the commands under a lock. All have
// to refuse without a message box and without an undo step.
TEST_F(LevelViewTest, WhileTheDatabaseIsLockedNothingChanges) {
    Open();
    const LevelState before[] = {StateOf(a), StateOf(b), StateOf(a1)};
    const std::size_t steps = Steps();
    {
        // The lock lasts to the end of this block; the comparisons follow after it is released.
        ZVDBLock lock;
        EXPECT_FALSE(view->ToggleFlag(b, ZVLevelView::kDisplayed));
        EXPECT_FALSE(view->Rename(b, "X"));
        EXPECT_FALSE(view->Renumber(b, "8"));
        EXPECT_FALSE(view->SetAttribute(b, ZVLevelView::kPen, 2));
        EXPECT_FALSE(view->MakeActive(b));
        EXPECT_FALSE(view->MoveLevel(a1, b));
        EXPECT_FALSE(Row(b)->OnBeginLabelEdit(view->DataToPhysicalColumn(ZVLevelView::kName)));
        view->OpenPicker(Row(b), ZVLevelView::kColor);
        EXPECT_EQ(view->Picker(), nullptr);
        // Gives the commands a row to work on, so that they are disabled because of the lock and
        // not for want of a selection.
        Row(b)->SelectNode();
        for (unsigned id : {ZVLevelView::kCmdDisplayed, ZVLevelView::kCmdNewLevel, ZVLevelView::kCmdDelete,
                            ZVLevelView::kCmdRename, ZVLevelView::kCmdAttributes}) {
            ZVCmdUI ui;
            view->OnCmdMsg(id, ZVCmdCode::UpdateUI, &ui);
            EXPECT_FALSE(ui.enabled) << id;
            // Sent even though the command is disabled: the handler must check the lock itself and
            // not rely on the greyed menu.
            view->OnCmdMsg(id, ZVCmdCode::Command, nullptr);
        }
    }
    EXPECT_EQ(StateOf(a), before[0]);
    EXPECT_EQ(StateOf(b), before[1]);
    EXPECT_EQ(StateOf(a1), before[2]);
    // Neither New Level on the selected B nor the move of A1 onto it has left a child there.
    EXPECT_EQ(b->level_list_size(), 0u);
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LevelViewTest, ClicksOnTheBoxesToggleThroughTheMouse) {
    Open();
    view->show();
    QTreeWidgetItem* item = Row(c)->GetSafeTreeItem();
    // Used just for the failure text below; the click goes by the cell's rectangle.
    const QPoint at = view->visualItemRect(item).topLeft();
    const QRect cell = view->visualRect(view->indexFromItem(item, ZVLevelView::kRefDisplayed));
    ASSERT_TRUE(cell.isValid()) << at.x();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(c->IsRefDisplayedFlagSet());
    // The net effect of a double click is one toggle: the flag was off before it and is on after.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(c->IsRefDisplayedFlagSet());
}

// Single clicks one after another on the same box of the row already selected: each one toggles
// it and is one undo step, and undo takes them back one at a time.
TEST_F(LevelViewTest, EveryClickOnTheSameBoxTogglesIt) {
    Open();
    view->show();
    for (const int column : {ZVLevelView::kDisplayed, ZVLevelView::kSelectable, ZVLevelView::kRefDisplayed}) {
        SCOPED_TRACE(column);
        // Reads the level and not the row, so a box that merely looks toggled would fail.
        const auto flag = [&] {
            return column == ZVLevelView::kDisplayed    ? b->IsDisplayedFlagSet()
                   : column == ZVLevelView::kSelectable ? b->IsSelectableFlagSet()
                                                        : b->IsRefDisplayedFlagSet();
        };
        const QRect cell = view->visualRect(view->indexFromItem(Row(b)->GetSafeTreeItem(), column));
        ASSERT_TRUE(cell.isValid());
        const std::size_t steps = Steps();
        // Keeps the flag's value before the first click and after each one: true, false, true,
        // false for a flag that starts on.
        std::vector<bool> seen{flag()};
        for (int click = 0; click < 3; ++click) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            EXPECT_NE(flag(), seen.back()) << "click " << click + 1;
            seen.push_back(flag());
            EXPECT_EQ(Steps(), steps + click + 1);
        }
        // The last entry, seen[3], is the present value, so the first Undo must give seen[2] and
        // the third seen[0]. That leaves B as it was for the next column.
        for (int undo = 2; undo >= 0; --undo) {
            ASSERT_TRUE(doc.Undo());
            EXPECT_EQ(flag(), seen[undo]);
        }
    }
}

}  // namespace
