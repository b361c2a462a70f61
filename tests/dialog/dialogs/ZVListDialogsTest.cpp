// The entity count, composite and group lists: the rows each one gives, and the lists the dialogs
// show with their headers.
#include "dialog/dialogs/ZVCompListDlg.h"
#include "dialog/dialogs/ZVEntCountDlg.h"
#include "dialog/dialogs/ZVGroupListDlg.h"
#include "dialog/trees/ZVTreeCtrl.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVGroup.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/app/ZVMaskTestSupport.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QHeaderView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Tests three list dialogs from two sides: first the static functions that work out the rows as
// plain text, then a shown dialog whose tree has to hold the same rows under the right headers.
// The entities go onto the levels that the base fixture supplies, where low lies below mid, so a
// count for one level can differ from a count with its sub-levels. The constructor loads the text
// catalogue before a test body runs, because headers and type names are compared as literal
// English texts.
class ListDialogsTest : public MaskFixture {
protected:
    ListDialogsTest() {
        // The checks here are EXPECT, not ASSERT, because a fatal assertion returns from its
        // function and cannot be used in a constructor.
        host.texts = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
    }
    // The store creates the composite and the level then lists it. An empty name is allowed, and
    // the returned pointer lets a test nest further composites inside.
    ZVComposite* Composite(ZVLevel* on, const char* name) {
        auto* c = store().create<ZVComposite>(nullptr, ZVEntityAttrib(), name);
        on->add_entity(c);
        return c;
    }
    // Reads as many cells as the item itself has columns, so a row or header with a missing or
    // extra column fails the comparison too.
    static std::vector<std::string> Texts(const QTreeWidgetItem* item) {
        std::vector<std::string> out;
        for (int c = 0; c < item->columnCount(); ++c) out.push_back(item->text(c).toStdString());
        return out;
    }
};

// The index into the counts is the entity type number. With both arrays zero there is no row at
// all, so a type needs a count on at least one side to be listed.
TEST_F(ListDialogsTest, TheCountListShowsTheCountedTypesInTheMaskListsOrder) {
    ZVEntityCounts first{}, second{};
    EXPECT_TRUE(ZVEntCountDlg::Rows(first, second).empty());

    // Only lines: one row.
    first[2] = 3;
    second[2] = 7;
    EXPECT_EQ(ZVEntCountDlg::Rows(first, second), (std::vector<ZVEntCountDlg::Row>{{"Lines", "3", "7"}}));

    // Composites come after the solids in the list, points first; a type that the list does not
    // show (solid faces) is left out.
    second[8] = 2;
    // Set after types 2 and 8 on purpose: the points row still comes first, so the rows do not
    // follow the order in which counts were made.
    second[1] = 1;
    second[43] = 9;
    const auto rows = ZVEntCountDlg::Rows(first, second);
    // Four types have counts by now (1, 2, 8 and 43), yet three rows come out. The lines row is
    // left from the first half of the test.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (ZVEntCountDlg::Row{"Points", "0", "1"}));
    EXPECT_EQ(rows[1][0], "Lines");
    EXPECT_EQ(rows[2], (ZVEntCountDlg::Row{"Composites", "0", "2"}));
}

TEST_F(ListDialogsTest, ThePartsCountsShowInTheDialogWithThePartHeaders) {
    Make(top, 2);
    Make(low, 2);
    Make(low, 3);
    // The first count covers the active level alone, the second the part. With top active that
    // gives 1 and 2 for lines, and 0 and 1 for arcs, since the arc lies on low.
    ASSERT_EQ(doc.SetActiveLevel(top, nullptr), 0);
    const ZVEntityCountPair counts = CountPartEntities(&doc);
    // The same counts go into both forms, so the flag may change the headers but not the rows.
    for (const bool partForm : {true, false}) {
        ZVEntCountDlg dialog(&counts.first, &counts.second, partForm);
        dialog.show();
        ASSERT_TRUE(ZVWaitFor([&] { return dialog.isVisible(); }));
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Entity Count");
        const QTreeWidgetItem* header = dialog.List()->headerItem();
        EXPECT_EQ(Texts(header),
                  (partForm ? std::vector<std::string>{"Entity type", "Active level", "Part"}
                            : std::vector<std::string>{"Entity type", "On the level", "With sub-levels"}));
        ASSERT_EQ(dialog.List()->topLevelItemCount(), 2);
        EXPECT_EQ(Texts(dialog.List()->topLevelItem(0)), (std::vector<std::string>{"Lines", "1", "2"}));
        EXPECT_EQ(Texts(dialog.List()->topLevelItem(1)), (std::vector<std::string>{"Arcs", "0", "1"}));
        // One pixel of tolerance covers the rounding when the width does not divide by four.
        EXPECT_NEAR(dialog.List()->columnWidth(1), dialog.width() / 4, 1) << "a quarter of the window";
        dialog.accept();
    }
}

// The level's count: its own entities first, then with everything below it.
TEST_F(ListDialogsTest, ALevelsCountOpensTheDialogInItsLevelForm) {
    Make(mid, 2);
    Make(low, 2);
    Make(low, 1);
    std::vector<std::vector<std::string>> shown;
    // Has to be queued before the call below, which blocks in its own event loop until the dialog
    // closes. The timer fires inside that loop, and capturing by reference is fine because the
    // call returns within this scope.
    QTimer::singleShot(0, [&shown] {
        auto* dialog = dynamic_cast<ZVEntCountDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown.push_back(Texts(dialog->List()->headerItem()));
        for (int i = 0; i < dialog->List()->topLevelItemCount(); ++i)
            shown.push_back(Texts(dialog->List()->topLevelItem(i)));
        // Ends the modal loop; without it ShowLevelCounts would not return and the test would
        // hang.
        dialog->accept();
    });
    ZVEntCountDlg::ShowLevelCounts(mid);
    EXPECT_EQ(
        shown,
        (std::vector<std::vector<std::string>>{
            {"Entity type", "On the level", "With sub-levels"}, {"Points", "0", "1"}, {"Lines", "1", "2"}}));
}

TEST_F(ListDialogsTest, CompositesAreCountedByNameAndUnnamedOnesLeftOut) {
    Composite(top, "Bracket");
    Composite(low, "Bracket");
    Composite(mid, "");
    ZVComposite* outer = Composite(other, "Frame");
    // This one is put on no level, just inside the frame, so it is found only if the count
    // descends into composites. It makes the third bracket, after those on top and low.
    auto* inner = store().create<ZVComposite>(nullptr, ZVEntityAttrib(), "Bracket");
    outer->entity_list_append({inner});
    using Rows = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(ZVCompListDlg::Rows(&doc), (Rows{{"Bracket", 3}, {"Frame", 1}}));
    EXPECT_TRUE(ZVCompListDlg::Rows(nullptr).empty());

    ZVCompListDlg dialog(&doc);
    dialog.show();
    ASSERT_TRUE(ZVWaitFor([&] { return dialog.isVisible(); }));
    EXPECT_EQ(Texts(dialog.List()->headerItem()), (std::vector<std::string>{"Composite name", "Count"}));
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 2);
    EXPECT_EQ(Texts(dialog.List()->topLevelItem(0)), (std::vector<std::string>{"Bracket", "3"}));
    EXPECT_EQ(dialog.List()->columnWidth(0), ZVCompListDlg::kNameWidth);
    dialog.reject();
}

TEST_F(ListDialogsTest, GroupsListTheirDistinctSubGroupsAboveZero) {
    ZVDatabase* db = doc.GetDatabase();
    ZVGroup* bolts = db->GetGroupByName("Bolts", true);
    ZVGroup* plain = db->GetGroupByName("Plain", true);
    (void)db->GetGroupByName("Empty", true);
    ASSERT_TRUE(bolts && plain);
    // Sub-group 3 is used twice, so three members must give the two numbers 1 and 3, sorted and
    // without the repeat.
    for (const unsigned char sub : {3, 1, 3}) ASSERT_EQ(Make(top, 2)->AddToGroup(bolts->GetID(), sub), 0);
    for (int i = 0; i < 2; ++i) {
        // Members put straight into sub-group 0, as older parts hold them.
        ZVEntity* e = Make(top, 3);
        // The group number sits in the high byte and the sub-group in the low byte, so a multiple
        // of 256 means sub-group 0: group 2 would give 512. The entity's number and the group's
        // member list are set separately here.
        e->SetGroup(static_cast<std::uint16_t>(plain->GetID() * 256));
        plain->add_entity(e);
    }
    EXPECT_EQ(ZVGroupListDlg::SubGroups(*bolts), (std::vector<int>{1, 3}));
    const auto rows = ZVGroupListDlg::Rows(&doc);
    ASSERT_EQ(rows.size(), 3u);
    const auto text = [](const ZVGroupListDlg::Row& r) {
        return std::vector<std::string>{r.number, r.name, r.subGroupCount, r.subGroups};
    };
    EXPECT_EQ(text(rows[0]),
              (std::vector<std::string>{std::to_string(bolts->GetID()), "Bolts", "2", "1, 3"}));
    EXPECT_EQ(text(rows[1]), (std::vector<std::string>{std::to_string(plain->GetID()), "Plain", "0", ""}));
    // The group without members still gets a row, and looks the same as one whose members are all
    // in sub-group 0.
    EXPECT_EQ(text(rows[2])[2], "0");
    EXPECT_EQ(text(rows[2])[3], "");

    // The dialog shows them; OK gives the group of the current row.
    ZVGroupListDlg dialog(&doc);
    dialog.show();
    ASSERT_TRUE(ZVWaitFor([&] { return dialog.isVisible(); }));
    EXPECT_EQ(Texts(dialog.List()->headerItem()),
              (std::vector<std::string>{"Group", "Name", "Sub-groups", "Sub-group numbers"}));
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 3);
    // No row is current when the dialog opens, and 0 stands for no group.
    EXPECT_EQ(dialog.CurrentGroup(), 0);
    dialog.List()->setCurrentItem(dialog.List()->topLevelItem(1));
    EXPECT_EQ(dialog.CurrentGroup(), plain->GetID());
    dialog.reject();
}

}  // namespace
