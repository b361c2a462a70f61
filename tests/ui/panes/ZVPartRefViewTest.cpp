// The reference pane, offscreen: its rows follow the part's references; the toggles act on the
// selection by the first reference's state, a new name is trimmed, an empty chooser entry removes
// an override, a row of an unloaded reference loses its expand button, and the in-context mark
// goes only to the row whose whole chain matches.
#include "app/documents/ZVDesignFileDoc.h"
#include "dialog/controls/ZVImageLists.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/structure/ZVLevel.h"
#include "macro/ZVMLInterpreter.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/panes/ZVPartRefView.h"
#include "tests/support/ZVPartLibrary.h"

#include <QHeaderView>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs the reference pane over a few small parts and checks its rows, columns and commands, up to
// the macro text that a burst records. The fixture files the parts in a library under paths and
// then makes references to those paths, so that a reference finds its part by its stored path.
// Tests change references directly or through the pane and find rows by their reference; a direct
// change is closed with NoteState before the rows are checked. Open is a separate step, so a test
// can prepare references or image lists before the view exists.
class PartRefViewTest : public ZVFrameFixture {
public:
    // The order counts: each part gets its level first, because Ref looks up level 1 of the
    // holder, and the library is filled before the first Ref, because Ref loads the part at once.
    // The closing NoteState calls end the set-up as a step of its own, apart from what a test does
    // later.
    PartRefViewTest() {
        level = Level(doc);
        Level(inner);
        Level(leaf);
        library.Put("/w/leaf.zvd", leaf);
        library.Put("/w/first.zvd", inner);
        library.Put("/w/second.zvd", inner);
        // This part shows `inner` twice; `inner` shows `leaf`.
        // `missing` names a file that is nowhere.
        nested = Ref(inner, "leaf", &leaf);
        first = Ref(doc, "first", &inner);
        second = Ref(doc, "second", &inner);
        unloaded = Ref(doc, "missing", nullptr);
        doc.NoteState();
        inner.NoteState();
    }
    // Drops the view while the parts it shows still exist.
    ~PartRefViewTest() override { view.reset(); }
    // Each level made here has the number 1 and the name "L". Ref's lookup depends on the number,
    // and the check of the rebuilt levels' names depends on the "L".
    static ZVLevel* Level(ZVPartDoc& part) {
        ZVLevel* l = part.GetGDoc(false).create<ZVLevel>(nullptr, "L", 1, true, true, true);
        part.GetDatabase()->AddLevel(l);
        return l;
    }
    // A reference named `name` to the file "/w/<name>.zvd", loaded when it is to show `shown`.
    static ZVPartRef* Ref(ZVPartDoc& holder, const char* name, ZVPartDoc* shown) {
        // For the name "first" the stored path becomes "/w/first.zvd#P": the file, a hash sign and
        // the part's name, which is P for every reference made here.
        auto* r = holder.GetGDoc(false).create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(),
                                                          std::string("/w/") + name + ".zvd#P", name);
        holder.GetDatabase()->GetLevelByNumber("1", nullptr, false)->add_entity(r);
        if (shown) {
            // Zero means loaded. The document reached must be the very object that was put into
            // the library, not an equal one.
            EXPECT_EQ(r->LoadRefPart(false), 0);
            EXPECT_EQ(r->GetPartRefDoc(), shown);
        }
        return r;
    }
    void Open() {
        view = std::make_unique<ZVPartRefView>(&doc);
        view->resize(600, 300);
        view->OnInitialUpdate();
    }
    // Replaces the selection instead of adding to it, so the listed nodes are all that a command
    // acts on. The nodes must not be null, as they are used unchecked.
    void Select(std::initializer_list<ZVTreeNode*> nodes) {
        view->clearSelection();
        for (ZVTreeNode* n : nodes) n->GetSafeTreeItem()->setSelected(true);
    }
    // Expands the row before asking for its child, so child rows that appear on expanding are
    // there. The result is null when there is no child or it is another kind of node, so callers
    // check it or rely on inner holding exactly one reference.
    ZVPartRefNode* Nested(ZVPartRefNode* row) {
        row->GetSafeTreeItem()->setExpanded(true);
        return dynamic_cast<ZVPartRefNode*>(row->GetFirstChild());
    }

    ZVPartLibrary library;
    ZVPartDoc doc, inner, leaf;
    ZVLevel* level = nullptr;
    // Borrowed pointers: the references live in the stores of doc and inner, and no test deletes
    // them.
    ZVPartRef *first = nullptr, *second = nullptr, *nested = nullptr, *unloaded = nullptr;
    std::unique_ptr<ZVPartRefView> view;
};

}  // namespace

TEST_F(PartRefViewTest, RowsFollowTheReferencesAddedAndRemovedThroughUndo) {
    Open();
    ASSERT_NE(view->FindNode(first), nullptr);
    EXPECT_EQ(view->FindNode(first)->GetLabel(), "first");
    EXPECT_EQ(view->FindNode(first)->GetSafeTreeItem()->text(ZVPartRefView::kPath), "/w/first.zvd#P");
    // The file "/w/added.zvd" is not in the library; a reference gets its row without its part
    // being loaded.
    ZVPartRef* added = Ref(doc, "added", nullptr);
    doc.NoteState();
    EXPECT_NE(view->FindNode(added), nullptr);
    g_forget(added);
    doc.NoteState();
    EXPECT_EQ(view->FindNode(added), nullptr);
    // The step taken back is the removal, the last one closed by NoteState. The old pointer is
    // used for the lookup again, so the reference must return at the same address.
    ASSERT_TRUE(doc.Undo());
    EXPECT_NE(view->FindNode(added), nullptr);
}

// A reference to the one part of its file shows the file alone; a part of a file of several
// parts, or a part not loaded, shows the whole stored path.
TEST_F(PartRefViewTest, APathNamesThePartOnlyWhenItsFileHoldsOthers) {
    std::unique_ptr<ZVDesignFileDoc> single = ZVDesignFileDoc::OnNewDocument();
    std::unique_ptr<ZVDesignFileDoc> several = ZVDesignFileDoc::OnNewDocument();
    ZVPartDoc* alone = single->OnOpenPart("P", ZVDesignFileDoc::OpenOrCreate).value();
    ZVPartDoc* one = several->OnOpenPart("P", ZVDesignFileDoc::OpenOrCreate).value();
    // The second part Q is the one difference that matters: both files hold a part P, yet the path
    // shown is "/w/single.zvd" for one and "/w/several.zvd#P" for the other.
    ASSERT_TRUE(several->OnOpenPart("Q", ZVDesignFileDoc::OpenOrCreate).ok());
    // Guards the premise: a new document must not bring a part of its own, or the path would
    // rightly name P here too.
    ASSERT_EQ(single->GetPartsList().size(), 1u);
    for (ZVPartDoc* part : {alone, one}) Level(*part);
    library.Put("/w/single.zvd", *alone);
    library.Put("/w/several.zvd", *one);
    ZVPartRef* toAlone = Ref(doc, "single", alone);
    ZVPartRef* toOne = Ref(doc, "several", one);
    doc.NoteState();
    Open();
    const auto shown = [&](const ZVPartRef* r) {
        return view->FindNode(r)->GetSafeTreeItem()->text(ZVPartRefView::kPath).toStdString();
    };
    EXPECT_EQ(shown(toAlone), "/w/single.zvd");
    EXPECT_EQ(shown(toOne), "/w/several.zvd#P");
    EXPECT_EQ(shown(unloaded), "/w/missing.zvd#P");
    // The design files are locals and end with this test, while doc lives on in the fixture. So
    // the view and the references into those files are removed first.
    view.reset();
    for (ZVPartRef* r : {toAlone, toOne}) g_forget(r);
    doc.NoteState();
}

// Sorted by an attribute column, the references go by the value they show there, those without an
// override last; the other way round when the column is sorted again.
TEST_F(PartRefViewTest, TheAttributeColumnsSortByTheirValues) {
    // In both columns second has the lower value, 3 against 9 and 5 against 9, although first was
    // made earlier. Rows left in the order of creation would therefore fail the check.
    ASSERT_EQ(first->SetColor(9), 0);
    ASSERT_EQ(second->SetColor(3), 0);
    ASSERT_EQ(second->SetWidth(5), 0);
    ASSERT_EQ(first->SetWidth(9), 0);
    doc.NoteState();
    Open();
    const auto order = [&] {
        std::vector<std::string> names;
        QTreeWidgetItem* root = view->RootNode()->GetSafeTreeItem();
        for (int i = 0; i < root->childCount(); ++i) names.push_back(root->child(i)->text(ZVPartRefView::kName).toStdString());
        return names;
    };
    struct Case {
        int column;
        std::vector<std::string> ascending;
    };
    const Case cases[] = {
        {ZVPartRefView::kColor, {"second", "first", "missing"}},
        {ZVPartRefView::kWidth, {"second", "first", "missing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // SetSortColumn takes the place where the column is shown, while SortColumn returns the
        // column's own number, so the header has to translate.
        const int shownColumn = view->header()->visualIndex(c.column);
        view->SetSortColumn(shownColumn);
        // Sorting by the current column again turns the direction round. The second call is
        // therefore made only if the first one left the order descending.
        if (!view->SortAscending()) view->SetSortColumn(shownColumn);
        ASSERT_EQ(view->SortColumn(), c.column);
        EXPECT_EQ(order(), c.ascending);
        view->SetSortColumn(shownColumn);
        // Descending is the exact reverse, so "missing", which has no override and came last, now
        // comes first.
        EXPECT_EQ(order(), std::vector<std::string>(c.ascending.rbegin(), c.ascending.rend()));
    }
}

TEST_F(PartRefViewTest, TogglesSetEverySelectedReferenceByTheFirstAndExplodeSkipsNestedOnes) {
    Open();
    // The two references start in opposite states. With equal states, a toggle of each by itself
    // would give the same result and prove nothing.
    second->Hide(true);
    doc.NoteState();
    ZVPartRefNode* rowFirst = view->FindNode(first);
    ZVPartRefNode* rowSecond = view->FindNode(second);
    Select({rowFirst, rowSecond});
    ASSERT_TRUE(view->ToggleHide());
    EXPECT_TRUE(first->IsHidden());
    EXPECT_TRUE(second->IsHidden()) << "the opposite of the first, not of each";
    EXPECT_EQ(rowSecond->GetImage(), ZVPartRefView::kHidden);

    ZVPartRefNode* rowNested = Nested(rowFirst);
    ASSERT_NE(rowNested, nullptr);
    EXPECT_FALSE(rowNested->IsTopLevel());
    // The nested row in the selection must not make the command fail: it still returns true for
    // the top-level row and passes over the other.
    Select({rowFirst, rowNested});
    ASSERT_TRUE(view->ToggleExplode());
    EXPECT_TRUE(first->IsExploded());
    EXPECT_FALSE(nested->IsExploded()) << "a nested reference is its own part's";

    // The lock is static and would outlast the test, so no fatal check may stand between locking
    // and unlocking.
    ZVWinApp::LockDB();
    EXPECT_FALSE(view->ToggleHide()) << "refused while the database is locked";
    ZVWinApp::UnlockDB();
    EXPECT_TRUE(first->IsHidden());
}

TEST_F(PartRefViewTest, ANameIsTrimmedAndAnEmptyChooserEntryRemovesTheOverride) {
    Open();
    ZVPartRefNode* row = view->FindNode(first);
    EXPECT_TRUE(view->Rename(row, "  Bracket  "));
    EXPECT_EQ(first->GetName(), "Bracket");
    // Blanks alone trim to nothing, so the rename is refused and the name set before stays.
    EXPECT_FALSE(view->Rename(row, "   "));
    EXPECT_EQ(first->GetName(), "Bracket");

    struct Case {
        int column, value;
        unsigned char shown;
    };
    // The value is the chooser's entry, and shown is the index the row then reports. They agree
    // for the colour, where 5 gives 5, but not for the pen, where 3 gives 2, or the width, where 5
    // gives 2. The entry that removes an override is 0 for the pen and -1 for the other two; 255
    // then stands for no override. Each removal follows a setting in the same column, so there is
    // something to remove.
    for (const Case c : {Case{ZVPartRefView::kColor, 5, 5}, Case{ZVPartRefView::kColor, -1, 255},
                         Case{ZVPartRefView::kPen, 3, 2}, Case{ZVPartRefView::kPen, 0, 255},
                         Case{ZVPartRefView::kWidth, 5, 2}, Case{ZVPartRefView::kWidth, -1, 255}}) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.value);
        ASSERT_TRUE(view->SetAttribute(row, c.column, c.value));
        const unsigned char got = c.column == ZVPartRefView::kColor ? row->ColorIndex()
                                  : c.column == ZVPartRefView::kPen ? row->PenIndex()
                                                                    : row->WidthIndex();
        EXPECT_EQ(got, c.shown);
    }
    // The mask keeps the two lowest bits, so other colour flags do not affect the check.
    EXPECT_EQ(first->GetColorFlags() & 3, 1) << "inherited again";
}

TEST_F(PartRefViewTest, AnUnloadedReferenceLosesItsExpandButtonAndOnlyTheWholeChainIsMarked) {
    Open();
    ZVPartRefNode* rowMissing = view->FindNode(unloaded);
    EXPECT_TRUE(rowMissing->HasExpandButton());
    // The button is offered before anything was tried; expanding finds no part to show and takes
    // it away.
    rowMissing->GetSafeTreeItem()->setExpanded(true);
    EXPECT_FALSE(rowMissing->HasExpandButton());

    // Both rows stand for the same reference, nested, which inner holds once. Only their parent
    // rows tell them apart, so a mark set by reference alone would land on both.
    ZVPartRefNode* viaFirst = Nested(view->FindNode(first));
    ZVPartRefNode* viaSecond = Nested(view->FindNode(second));
    ASSERT_TRUE(viaFirst && viaSecond);
    view->EditInContext(viaSecond);
    ASSERT_TRUE(doc.InContextEditing());
    // The chain starts at the outermost reference: second, then the one inside it.
    ASSERT_EQ(doc.GetInContextRefs().size(), 2u);
    EXPECT_EQ(doc.GetInContextRefs()[0].get(), second);
    EXPECT_EQ(view->InContextNode(), viaSecond);
    EXPECT_TRUE(viaSecond->IsBold());
    EXPECT_EQ(viaSecond->GetOverlayImage(), 1);
    EXPECT_FALSE(viaFirst->IsBold()) << "the same part shown elsewhere is not the one edited";
    EXPECT_FALSE(view->FindNode(second)->IsBold());
    // The edit is ended on the document, not through the pane, so the marks are brought up to date
    // by a call of their own before they are checked.
    doc.EndInContextEdit();
    view->UpdateInContextMarks();
    EXPECT_FALSE(viaSecond->IsBold());
    EXPECT_EQ(view->InContextNode(), nullptr);
}

TEST_F(PartRefViewTest, ThePanesCommandsShowTheFirstReferencesStateAndActOnTheSelection) {
    Open();
    second->Suppress(true);
    doc.NoteState();
    // Asks for a command's state as a menu would and returns whether it is enabled and its check
    // mark. The pane must answer true for a disabled command as well, since it still handles it.
    const auto state = [&](unsigned id) {
        ZVCmdUI ui;
        ui.id = id;
        EXPECT_TRUE(view->OnCmdMsg(id, ZVCmdCode::UpdateUI, &ui));
        return std::make_pair(ui.enabled, ui.check);
    };
    Select({view->FindNode(second)});
    EXPECT_FALSE(state(ZVPartRefView::kCmdHide).first) << "a suppressed reference is not hidden";
    EXPECT_EQ(state(ZVPartRefView::kCmdSuppress).second, 1);
    Select({view->FindNode(first), view->FindNode(second)});
    EXPECT_FALSE(state(ZVPartRefView::kCmdEditInContext).first) << "one row at a time";
    EXPECT_FALSE(state(ZVPartRefView::kCmdMove).first) << "one row at a time";
    // Alone, the suppressed second could not be hidden. Selected together with first, the command
    // goes by the state of first and hides both.
    EXPECT_TRUE(view->OnCmdMsg(ZVPartRefView::kCmdHide, ZVCmdCode::Command, nullptr));
    EXPECT_TRUE(first->IsHidden() && second->IsHidden());
    EXPECT_EQ(state(ZVPartRefView::kCmdHide).second, 1);
    // By now first is hidden, which bars neither moving it nor editing it in context.
    Select({view->FindNode(first)});
    EXPECT_FALSE(state(ZVPartRefView::kCmdEndInContext).first);
    EXPECT_TRUE(state(ZVPartRefView::kCmdMove).first);
    EXPECT_TRUE(view->OnCmdMsg(ZVPartRefView::kCmdEditInContext, ZVCmdCode::Command, nullptr));
    EXPECT_TRUE(doc.InContextEditing());
    EXPECT_TRUE(state(ZVPartRefView::kCmdEndInContext).first);
    EXPECT_TRUE(view->OnCmdMsg(ZVPartRefView::kCmdEndInContext, ZVCmdCode::Command, nullptr));
    EXPECT_FALSE(doc.InContextEditing());
}

TEST_F(PartRefViewTest, BurstTurnsARowsReferenceIntoItsPartsGeometryAndKeepsOneThatCannotLoad) {
    // Gives inner a line besides its reference to leaf, so a burst has both geometry and a
    // reference to bring over.
    inner.GetDatabase()->GetLevelByNumber("1", nullptr, false)->add_entity(
        inner.GetGDoc(false).create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0)));
    inner.NoteState();
    ZVImageLists::Create();  // as start-up makes them
    Open();
    // Every row shows its state's picture: shown, hidden, suppressed.
    ASSERT_TRUE(view->ImageList());
    EXPECT_EQ(view->ImageList()->images.size(), 6u);
    second->Hide(true);
    doc.NoteState();
    EXPECT_EQ(view->FindNode(second)->GetImage(), ZVPartRefView::kHidden);
    for (ZVPartRef* r : {first, second})
        EXPECT_FALSE(view->FindNode(r)->GetSafeTreeItem()->icon(0).isNull()) << r->GetName();

    const auto enabled = [&](unsigned id) {
        ZVCmdUI ui;
        ui.id = id;
        EXPECT_TRUE(view->OnCmdMsg(id, ZVCmdCode::UpdateUI, &ui));
        return ui.enabled;
    };
    Select({view->FindNode(first), view->FindNode(second)});
    EXPECT_FALSE(enabled(ZVPartRefView::kCmdBurst)) << "one row at a time";
    Select({Nested(view->FindNode(first))});
    EXPECT_FALSE(enabled(ZVPartRefView::kCmdBurst)) << "a nested reference belongs to its own part";

    Select({view->FindNode(unloaded)});
    // Empties the list of message boxes, so the count of one below belongs to this burst. The
    // reference must survive the failure, and the message must name it.
    host.boxes.Clear();
    EXPECT_TRUE(view->OnCmdMsg(ZVPartRefView::kCmdBurst, ZVCmdCode::Command, nullptr));
    EXPECT_FALSE(unloaded->is_ghost());
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_NE(host.boxes.Shown()[0].text.find("missing"), std::string::npos) << host.boxes.Shown()[0].text;

    // Recording starts after the failed burst, so the text holds the successful one alone.
    StartRecording();
    Select({view->FindNode(first)});
    EXPECT_TRUE(enabled(ZVPartRefView::kCmdBurst));
    EXPECT_TRUE(view->OnCmdMsg(ZVPartRefView::kCmdBurst, ZVCmdCode::Command, nullptr));
    // The object can still be asked through the old pointer after the burst, and that pointer
    // serves as the key for the row lookup.
    EXPECT_TRUE(first->is_ghost());
    EXPECT_EQ(view->FindNode(first), nullptr) << "its row goes with it";
    int lines = 0;
    ZVPartRef* copied = nullptr;
    // The burst's result lies on child levels of the reference's level, so that level's own
    // entities are left out of the count.
    for (ZVLevel* l : level->GetChildLevels())
        for (ZVEntity* e : l->entities()) {
            // The comparison adds 1 for a line and 0 for any other entity.
            lines += dynamic_cast<ZVLine*>(e) != nullptr;
            if (auto* r = dynamic_cast<ZVPartRef*>(e)) copied = r;
        }
    EXPECT_EQ(lines, 1);
    ASSERT_TRUE(copied) << "the part's own reference comes along";
    EXPECT_NE(view->FindNode(copied), nullptr) << "and gets a row of this part";
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("LINE"), std::string::npos) << recorded;
    // The record must also close the undo step, not just build the entities.
    EXPECT_NE(recorded.find("NoteState"), std::string::npos) << recorded;
    EXPECT_EQ(copied->GetPartRefDoc(), &leaf) << "the copy shows the part the original shows";
}

// What a burst records is the export text of what it built: played into a fresh part it builds the
// same geometry; a field spoilt in that text stops the macro at its line with the reason.
TEST_F(PartRefViewTest, ABurstsRecordedTextRebuildsItsGeometryInAFreshPartOrStopsAtAWrongField) {
    // The end point (1, 2, 0) has a different value in each coordinate, so the y field 2 can be
    // found in the recorded text and spoilt below.
    inner.GetDatabase()->GetLevelByNumber("1", nullptr, false)->add_entity(inner.GetGDoc(false).create<ZVLine>(
        nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 2, 0)));
    inner.NoteState();
    Open();
    StartRecording();
    Select({view->FindNode(first)});
    ASSERT_TRUE(view->OnCmdMsg(ZVPartRefView::kCmdBurst, ZVCmdCode::Command, nullptr));
    const std::string recorded = Recorded();

    // The copy the burst made, under a new child level of the reference's level.
    std::vector<ZVLine*> made;
    for (ZVLevel* l : level->GetChildLevels())
        for (ZVEntity* e : l->entities())
            if (auto* line = dynamic_cast<ZVLine*>(e)) made.push_back(line);
    ASSERT_EQ(made.size(), 1u);

    // Every level of `part`, children included, and every line on them with the names of its
    // level and the level's parent.
    struct Found {
        ZVLine* line;
        std::string level, parent;
    };
    // Walks the levels with a stack and returns how many different ones it met. The order of the
    // lines found follows the stack and carries no meaning, which is enough where at most one line
    // is expected. A level without a parent is entered with an empty parent name.
    const auto contents = [](ZVPartDoc& part, std::vector<Found>& found) {
        std::vector<ZVLevel*> todo = part.GetDatabase()->query_level(nullptr);
        std::set<ZVLevel*> seen;
        while (!todo.empty()) {
            ZVLevel* l = todo.back();
            todo.pop_back();
            // A level can come up both from the query and as a child of another; the set keeps it
            // from being counted and searched twice.
            if (!seen.insert(l).second) continue;
            for (ZVLevel* child : l->GetChildLevels()) todo.push_back(child);
            for (ZVEntity* e : l->entities())
                if (auto* line = dynamic_cast<ZVLine*>(e))
                    found.push_back({line, l->GetDescriptor(),
                                     l->GetParentLevel() ? l->GetParentLevel()->GetDescriptor() : ""});
        }
        return seen.size();
    };
    // Returns an empty string on success and the error's message otherwise, so a failed comparison
    // prints the reason. The name "burst.zml" is merely what messages start with; the text is
    // passed in directly.
    const auto replay = [](ZVPartDoc& part, const std::string& text) {
        ZVMLInterpreter interpreter(part);
        const ZVStatus st = interpreter.RunText(text, "burst.zml");
        return st.ok() ? std::string() : st.error().message;
    };

    ZVPartDoc fresh;
    ASSERT_EQ(replay(fresh, recorded), "") << recorded;
    std::vector<Found> rebuilt;
    // The fresh part had no level "L", so the text has to create both: the reference's level and
    // the child level below it.
    EXPECT_EQ(contents(fresh, rebuilt), 2u);
    ASSERT_EQ(rebuilt.size(), 1u) << recorded;
    // The coordinates went through decimal text and back, so they are compared by distance and not
    // bit by bit.
    EXPECT_LT((rebuilt[0].line->GetStart() - made[0]->GetStart()).Magnitude(), 1e-9);
    EXPECT_LT((rebuilt[0].line->GetEnd() - made[0]->GetEnd()).Magnitude(), 1e-9);
    EXPECT_TRUE(rebuilt[0].line->GetAttrib() == made[0]->GetAttrib());
    EXPECT_EQ(rebuilt[0].level, "L");
    EXPECT_EQ(rebuilt[0].parent, "L") << "the copy's level lies under the reference's, as burst made it";

    // One field spoilt at a time: the replay stops at that line, names it and says why, and the
    // statement builds nothing (what the lines before it made stays, as in any macro).
    const auto spoil = [&](const std::string& from, const std::string& to) {
        // Works on a new copy, so faults do not add up from case to case. The check is not a fatal
        // one because those need a function without a result; if nothing is found, the text comes
        // back unchanged.
        std::string text = recorded;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        std::string from, to;
        std::string says;
        std::size_t levels;
    };
    // The y and z of the line's end point with the fields after them, spelled exactly as recorded.
    // A change in the number format or in the handles breaks the search.
    const std::string point = "2.0000000000, 0.0000000000, 1, hLevel000000000000000A";
    for (const Case& c :
         {Case{point, "north, 0.0000000000, 1, hLevel000000000000000A",
               "burst.zml:9: LINE, argument 5: north is not a defined number variable", 2},
          Case{point, "2.0000000000, 0.0000000000, hLevel000000000000000A", "burst.zml:9: LINE", 2},
          Case{point, "2.0000000000, 0.0000000000, 1, hLevel000000000000000A, 9999", "burst.zml:9: LINE", 2},
          Case{point, "1e999, 0.0000000000, 1, hLevel000000000000000A", "burst.zml:9: LINE", 2},
          Case{"hLevel000000000000000A, hLevel0000000000000002,", "hLevel000000000000000A, hNoLevel,",
               "burst.zml:7: LEVEL, argument 2: hNoLevel is not defined", 1}}) {
        SCOPED_TRACE(c.to);
        ZVPartDoc other;
        const std::string error = replay(other, spoil(c.from, c.to));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
        // Three cases give no more than the place as their prefix, so the length shows that more
        // text follows it.
        EXPECT_GT(error.size(), std::string("burst.zml:9: LINE, argument 1: ").size()) << "and a reason: " << error;
        std::vector<Found> built;
        EXPECT_EQ(contents(other, built), c.levels);
        EXPECT_TRUE(built.empty());
    }
}
