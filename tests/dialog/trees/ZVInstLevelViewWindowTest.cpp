// On a real display: the drawing-view level pane of a sheet with two views. Clicking a level's box
// stops the view showing it, greys its child in that view only, and is one undo step. Screenshots
// before and after the click.
#include "dialog/trees/ZVInstLevelView.h"

#include "entities/document/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QDir>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const auto* const kEnv =
    ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_inst_level_window_tests"));

QString Shots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

QTreeWidgetItem* Find(QTreeWidget& tree, const QString& view, const QString& level) {
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree.topLevelItem(i);
        if (top->text(0) != view) continue;
        for (QTreeWidgetItemIterator it(top); *it; ++it)
            if ((*it)->text(0) == level && (*it)->parent()) return *it;
    }
    return nullptr;
}

class InstLevelWindow : public EntityDb {
protected:
    void SetUp() override {
        EntityDb::SetUp();
        parent = TopLevel(1, "Parent");
        child = ChildLevel(parent, 2, "Child");
        (void)Entity(child);
        (void)Entity(child);
        sheet = store().create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
        db()->add_layout(sheet);
        ZVLevel* views = store().create<ZVLevel>(nullptr, "Views", 1, true, true, true);
        ASSERT_EQ(sheet->AddLevel(views), 0);
        for (ZVDrawInst** v : {&front, &top}) {
            *v = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, v == &front ? "Front" : "Top");
            ASSERT_TRUE((*v)->add_level(parent));
            ASSERT_TRUE((*v)->add_level(child));
            views->add_entity(*v);
        }
        sheet->SetActiveInstance(top, false);
        doc().PurgeUndo(true);
    }
    ZVLevel* parent = nullptr;
    ZVLevel* child = nullptr;
    ZVLayout* sheet = nullptr;
    ZVDrawInst* front = nullptr;
    ZVDrawInst* top = nullptr;
};

}  // namespace

TEST_F(InstLevelWindow, ClickingALevelsBoxHidesItInThatViewAndGreysItsChild) {
    ZVInstLevelView pane;
    pane.resize(420, 260);
    pane.SetLayout(&doc(), sheet);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    ASSERT_EQ(pane.topLevelItemCount(), 2);
    EXPECT_FALSE(pane.topLevelItem(0)->font(0).bold());
    EXPECT_TRUE(pane.topLevelItem(1)->font(0).bold()) << "the active view";
    QTreeWidgetItem* box = Find(pane, "Front", "Parent");
    ASSERT_NE(box, nullptr);
    QTreeWidgetItem* childRow = Find(pane, "Front", "Child");
    ASSERT_NE(childRow, nullptr);
    EXPECT_EQ(childRow->text(2), "2");
    EXPECT_TRUE(pane.grab().save(Shots() + "/drawing-view-levels.png"));

    // A click on the box itself: the left edge of the row's first column, past the indentation.
    const QRect rect = pane.visualItemRect(box);
    QStyleOptionViewItem option;
    option.initFrom(&pane);
    option.rect = rect;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect check = pane.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &pane);
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, check.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !front->IsLevelShown(parent); }, 3000));
    EXPECT_TRUE(top->IsLevelShown(parent)) << "the other view keeps it";
    QTest::qWait(50);  // the pane fills itself again
    childRow = Find(pane, "Front", "Child");
    ASSERT_NE(childRow, nullptr);
    EXPECT_FALSE(childRow->flags() & Qt::ItemIsEnabled) << "greyed under a hidden parent";
    QTreeWidgetItem* other = Find(pane, "Top", "Child");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(pane.grab().save(Shots() + "/drawing-view-levels-hidden.png"));

    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(front->IsLevelShown(parent)) << "one undo step";
}
