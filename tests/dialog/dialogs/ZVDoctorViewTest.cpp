// The database browser: one closed row for the database, rows that the objects give when opened
// and forget when closed (so the next opening shows the part as it is then), "NULL" for a missing
// object, and the right click that centres the view on an entity.
#include "dialog/dialogs/ZVDoctorView.h"

#include "entities/planes/ZVPlane.h"
#include "tests/dialog/ZVDoctorViewFixture.h"

#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

constexpr double kTol = 1e-9;

using ZVDoctorViewTest = ZVDoctorViewFixture;

TEST_F(ZVDoctorViewTest, ThePartShowsAsOneClosedRowForItsDatabase) {
    ASSERT_EQ(browser->topLevelItemCount(), 1);
    EXPECT_EQ(browser->columnCount(), 2);
    EXPECT_EQ(Root()->text(0), Text(doc->GetDatabase()));
    EXPECT_TRUE(Root()->text(0).startsWith("ZVDatabase (0x"));
    EXPECT_EQ(Root()->childCount(), 0);
    EXPECT_EQ(Root()->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(browser->columnWidth(0), ZVDoctorView::kTreeColumnWidth);
    EXPECT_EQ(browser->columnWidth(1), ZVDoctorView::kValueColumnWidth);
    EXPECT_EQ(ZVDoctorView::Icons().images.size(), 1u);

    // Without a part there is nothing to show.
    ZVDoctorView empty;
    empty.OnInitialUpdate();
    EXPECT_EQ(empty.topLevelItemCount(), 0);
}

TEST_F(ZVDoctorViewTest, OpeningAgainAfterAChangeShowsTheChange) {
    Root()->setExpanded(true);
    QTreeWidgetItem* levels = Child(Root(), "Levels");
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->text(1), "1");
    ASSERT_EQ(levels->childCount(), 1);
    EXPECT_EQ(levels->child(0)->text(0), Text(level));

    auto* second = store().create<ZVLevel>(nullptr, "Second", 2, true, true, true);
    doc->GetDatabase()->AddLevel(second);
    EXPECT_EQ(Child(Root(), "Levels")->text(1), "1");  // shown rows are not live

    Root()->setExpanded(false);
    EXPECT_EQ(Root()->childCount(), 0);
    EXPECT_EQ(Root()->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    Root()->setExpanded(true);
    levels = Child(Root(), "Levels");
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->text(1), "2");
    EXPECT_NE(Child(levels, Text(second)), nullptr);
}

TEST_F(ZVDoctorViewTest, ObjectRowsOpenIntoTheObjectsOwnRows) {
    QTreeWidgetItem* line = EntityRow(Entity(Role::LineA));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_NE(dynamic_cast<ZVDoctorTreeNode*>(ZVTreeView::GetNode(line)), nullptr);
    line->setExpanded(true);
    QTreeWidgetItem* end = Child(line, "End");
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->childCount(), 3);
    EXPECT_EQ(end->child(0)->text(0), "X");
    EXPECT_EQ(end->child(0)->text(1), "4");
    QTreeWidgetItem* entity = Child(line, "ZVEntity");
    ASSERT_NE(entity, nullptr);
    QTreeWidgetItem* matrix = Child(entity, "Matrix");
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->text(1), "Top");
    // A plain row holds values, it does not open into an object.
    EXPECT_EQ(dynamic_cast<ZVDoctorTreeNode*>(ZVTreeView::GetNode(end)), nullptr);
}

TEST_F(ZVDoctorViewTest, AMissingObjectReadsNull) {
    auto* none = new ZVDoctorTreeNode(browser.get(), nullptr, nullptr, nullptr);
    EXPECT_EQ(none->GetLabel(), "NULL");
    none->GetSafeTreeItem()->setExpanded(true);
    EXPECT_EQ(none->GetSafeTreeItem()->childCount(), 0);

    // An object that went after its row was shown reads "NULL" when opened and shows nothing.
    ZVEntity* point = Entity(Role::Point);
    QTreeWidgetItem* row = EntityRow(point);
    ASSERT_NE(row, nullptr);
    level->remove_entity(point);
    store().forget(point);
    row->setExpanded(true);
    EXPECT_EQ(row->text(0), "NULL");
    EXPECT_EQ(row->childCount(), 0);
}

TEST_F(ZVDoctorViewTest, TheRightClickCentresTheViewOnTheEntity) {
    const double scale = view->GetScale();
    struct Case {
        const char* what;
        Role role;
        ZVCoord centre;
    };
    const Case cases[] = {
        {"a line: its midpoint", Role::LineA, {2, 2, 0}},
        {"a plane has no midpoint: its origin", Role::Plane, {6, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTreeWidgetItem* row = EntityRow(Entity(c.role));
        ASSERT_NE(row, nullptr);
        ZVTreeView::GetNode(row)->OnContextMenu(QPoint());
        HPoint target;
        view->GetCamera(&target, nullptr, nullptr, nullptr);
        EXPECT_NEAR(target.x, c.centre.x(), 1e-5);
        EXPECT_NEAR(target.y, c.centre.y(), 1e-5);
        EXPECT_NEAR(view->GetScale(), scale, 1e-6);
    }
    // The row of something that is no entity changes nothing.
    HPoint before;
    view->GetCamera(&before, nullptr, nullptr, nullptr);
    ZVTreeView::GetNode(Root())->OnContextMenu(QPoint());
    HPoint after;
    view->GetCamera(&after, nullptr, nullptr, nullptr);
    EXPECT_NEAR(after.x, before.x, kTol);
    EXPECT_NEAR(after.y, before.y, kTol);
}

TEST_F(ZVDoctorViewTest, AModuleOpensItAsATabOfAPartWindow) {
    QTabWidget tabs;
    ZVDoctorView* added = ZVDoctorView::AddToTabs(tabs, *doc);
    ASSERT_EQ(tabs.count(), 1);
    EXPECT_EQ(tabs.widget(0), added);
    EXPECT_EQ(added->GetDocument(), doc.get());
    EXPECT_EQ(added->topLevelItemCount(), 1);
}

}  // namespace
