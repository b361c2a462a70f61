// The reference pane, offscreen: its rows follow the part's references; the toggles act on the
// selection by the first reference's state, a new name is trimmed, an empty chooser entry removes
// an override, a row of an unloaded reference loses its expand button, and the in-context mark
// goes only to the row whose whole chain matches.
#include "dialog/controls/ZVImageLists.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartRef.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/panes/ZVPartRefView.h"
#include "tests/support/ZVPartLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class PartRefViewTest : public ZVFrameFixture {
public:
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
    ~PartRefViewTest() override { view.reset(); }
    static ZVLevel* Level(ZVPartDoc& part) {
        ZVLevel* l = part.GetGDoc(false).create<ZVLevel>(nullptr, "L", 1, true, true, true);
        part.GetDatabase()->AddLevel(l);
        return l;
    }
    // A reference named `name` to the file "/w/<name>.zvd", loaded when it is to show `shown`.
    static ZVPartRef* Ref(ZVPartDoc& holder, const char* name, ZVPartDoc* shown) {
        auto* r = holder.GetGDoc(false).create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(),
                                                          std::string("/w/") + name + ".zvd#P", name);
        holder.GetDatabase()->GetLevelByNumber("1", nullptr, false)->add_entity(r);
        if (shown) {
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
    void Select(std::initializer_list<ZVTreeNode*> nodes) {
        view->clearSelection();
        for (ZVTreeNode* n : nodes) n->GetSafeTreeItem()->setSelected(true);
    }
    ZVPartRefNode* Nested(ZVPartRefNode* row) {
        row->GetSafeTreeItem()->setExpanded(true);
        return dynamic_cast<ZVPartRefNode*>(row->GetFirstChild());
    }

    ZVPartLibrary library;
    ZVPartDoc doc, inner, leaf;
    ZVLevel* level = nullptr;
    ZVPartRef *first = nullptr, *second = nullptr, *nested = nullptr, *unloaded = nullptr;
    std::unique_ptr<ZVPartRefView> view;
};

}  // namespace

TEST_F(PartRefViewTest, RowsFollowTheReferencesAddedAndRemovedThroughUndo) {
    Open();
    ASSERT_NE(view->FindNode(first), nullptr);
    EXPECT_EQ(view->FindNode(first)->GetLabel(), "first");
    EXPECT_EQ(view->FindNode(first)->GetSafeTreeItem()->text(ZVPartRefView::kPath), "/w/first.zvd#P");
    ZVPartRef* added = Ref(doc, "added", nullptr);
    doc.NoteState();
    EXPECT_NE(view->FindNode(added), nullptr);
    g_forget(added);
    doc.NoteState();
    EXPECT_EQ(view->FindNode(added), nullptr);
    ASSERT_TRUE(doc.Undo());
    EXPECT_NE(view->FindNode(added), nullptr);
}

TEST_F(PartRefViewTest, TogglesSetEverySelectedReferenceByTheFirstAndExplodeSkipsNestedOnes) {
    Open();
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
    Select({rowFirst, rowNested});
    ASSERT_TRUE(view->ToggleExplode());
    EXPECT_TRUE(first->IsExploded());
    EXPECT_FALSE(nested->IsExploded()) << "a nested reference is its own part's";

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
    EXPECT_FALSE(view->Rename(row, "   "));
    EXPECT_EQ(first->GetName(), "Bracket");

    struct Case {
        int column, value;
        unsigned char shown;
    };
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
    EXPECT_EQ(first->GetColorFlags() & 3, 1) << "inherited again";
}

TEST_F(PartRefViewTest, AnUnloadedReferenceLosesItsExpandButtonAndOnlyTheWholeChainIsMarked) {
    Open();
    ZVPartRefNode* rowMissing = view->FindNode(unloaded);
    EXPECT_TRUE(rowMissing->HasExpandButton());
    rowMissing->GetSafeTreeItem()->setExpanded(true);
    EXPECT_FALSE(rowMissing->HasExpandButton());

    ZVPartRefNode* viaFirst = Nested(view->FindNode(first));
    ZVPartRefNode* viaSecond = Nested(view->FindNode(second));
    ASSERT_TRUE(viaFirst && viaSecond);
    view->EditInContext(viaSecond);
    ASSERT_TRUE(doc.InContextEditing());
    ASSERT_EQ(doc.GetInContextRefs().size(), 2u);
    EXPECT_EQ(doc.GetInContextRefs()[0].get(), second);
    EXPECT_EQ(view->InContextNode(), viaSecond);
    EXPECT_TRUE(viaSecond->IsBold());
    EXPECT_EQ(viaSecond->GetOverlayImage(), 1);
    EXPECT_FALSE(viaFirst->IsBold()) << "the same part shown elsewhere is not the one edited";
    EXPECT_FALSE(view->FindNode(second)->IsBold());
    doc.EndInContextEdit();
    view->UpdateInContextMarks();
    EXPECT_FALSE(viaSecond->IsBold());
    EXPECT_EQ(view->InContextNode(), nullptr);
}

TEST_F(PartRefViewTest, ThePanesCommandsShowTheFirstReferencesStateAndActOnTheSelection) {
    Open();
    second->Suppress(true);
    doc.NoteState();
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
    EXPECT_TRUE(view->OnCmdMsg(ZVPartRefView::kCmdHide, ZVCmdCode::Command, nullptr));
    EXPECT_TRUE(first->IsHidden() && second->IsHidden());
    EXPECT_EQ(state(ZVPartRefView::kCmdHide).second, 1);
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
    host.boxes.Clear();
    EXPECT_TRUE(view->OnCmdMsg(ZVPartRefView::kCmdBurst, ZVCmdCode::Command, nullptr));
    EXPECT_FALSE(unloaded->is_ghost());
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_NE(host.boxes.Shown()[0].text.find("missing"), std::string::npos) << host.boxes.Shown()[0].text;

    StartRecording();
    Select({view->FindNode(first)});
    EXPECT_TRUE(enabled(ZVPartRefView::kCmdBurst));
    EXPECT_TRUE(view->OnCmdMsg(ZVPartRefView::kCmdBurst, ZVCmdCode::Command, nullptr));
    EXPECT_TRUE(first->is_ghost());
    EXPECT_EQ(view->FindNode(first), nullptr) << "its row goes with it";
    int lines = 0;
    ZVPartRef* copied = nullptr;
    for (ZVLevel* l : level->GetChildLevels())
        for (ZVEntity* e : l->entities()) {
            lines += dynamic_cast<ZVLine*>(e) != nullptr;
            if (auto* r = dynamic_cast<ZVPartRef*>(e)) copied = r;
        }
    EXPECT_EQ(lines, 1);
    ASSERT_TRUE(copied) << "the part's own reference comes along";
    EXPECT_NE(view->FindNode(copied), nullptr) << "and gets a row of this part";
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("LINE"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("NoteState"), std::string::npos) << recorded;
    EXPECT_EQ(copied->GetPartRefDoc(), &leaf) << "the copy shows the part the original shows";
}
