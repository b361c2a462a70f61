// On a real display: the drawing-view level pane of a sheet with two views. Clicking a level's box
// stops the view showing it, greys its child in that view only, and is one undo step; the pane's
// commands act on their kind of row and on nothing while the database is locked; the context menu
// offers them; the rows sort by number or count and the column layout comes back. Screenshots of
// the pane before and after the click and with its menu open.
#include "dialog/trees/ZVInstLevelNodes.h"
#include "dialog/trees/ZVInstLevelView.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const auto* const kEnv =
    ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_inst_level_window_tests"));

QString Shots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

class InstLevelWindow : public EntityDb {
protected:
    void SetUp() override {
        EntityDb::SetUp();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG));
        parent = TopLevel(1, "Parent");
        child = ChildLevel(parent, 2, "Child");
        other = TopLevel(2, "Other");
        (void)Entity(child);
        (void)Entity(child);
        (void)Entity(other);
        sheet = store().create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
        db()->add_layout(sheet);
        ZVLevel* views = store().create<ZVLevel>(nullptr, "Views", 1, true, true, true);
        ASSERT_EQ(sheet->AddLevel(views), 0);
        for (ZVDrawInst** v : {&front, &top}) {
            *v = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, v == &front ? "Front" : "Top");
            for (ZVLevel* l : {parent, child, other}) ASSERT_TRUE((*v)->add_level(l));
            views->add_entity(*v);
        }
        sheet->SetActiveInstance(top, false);
        doc().PurgeUndo(true);
    }
    void TearDown() override {
        pane.reset();
        EntityDb::TearDown();
    }
    void Open() {
        pane = std::make_unique<ZVInstLevelView>(&doc());
        pane->resize(460, 300);
        pane->OnInitialUpdate();
        pane->SetLayout(sheet);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    }
    ZVInstLevelNode* Row(const ZVDrawInst* inst, const ZVLevel* level) const {
        return pane->FindLevelNode(inst, level);
    }
    void Select(const std::vector<ZVTreeNode*>& rows) {
        pane->clearSelection();
        for (ZVTreeNode* row : rows) row->GetSafeTreeItem()->setSelected(true);
        pane->setCurrentItem(rows.front()->GetSafeTreeItem(), 0, QItemSelectionModel::NoUpdate);
    }
    // Whether command `id` is enabled on the selection, and its check mark.
    std::pair<bool, int> State(unsigned id) {
        ZVCmdUI ui;
        ui.id = id;
        EXPECT_TRUE(pane->OnCmdMsg(id, ZVCmdCode::UpdateUI, &ui));
        return {ui.enabled, ui.check};
    }
    std::size_t Steps() { return store().undo_count(); }
    // The centre of a row's data column, in the viewport.
    QPoint Cell(const ZVTreeNode* row, int column) const {
        return pane->visualRect(pane->indexFromItem(row->GetSafeTreeItem(), column)).center();
    }

    ZVLevel* parent = nullptr;
    ZVLevel* child = nullptr;
    ZVLevel* other = nullptr;
    ZVLayout* sheet = nullptr;
    ZVDrawInst* front = nullptr;
    ZVDrawInst* top = nullptr;
    std::unique_ptr<ZVInstLevelView> pane;
};

}  // namespace

TEST_F(InstLevelWindow, ClickingALevelsBoxHidesItInThatViewAndGreysItsChild) {
    Open();
    ASSERT_EQ(pane->topLevelItemCount(), 2);
    ASSERT_NE(pane->FindInstNode(top), nullptr);
    EXPECT_TRUE(pane->FindInstNode(top)->IsBold()) << "the active view";
    EXPECT_FALSE(pane->FindInstNode(front)->IsBold());
    ASSERT_NE(Row(front, child), nullptr);
    EXPECT_EQ(Row(front, child)->GetSafeTreeItem()->text(ZVInstLevelView::kNumber), "1.2");
    EXPECT_EQ(Row(front, child)->GetSafeTreeItem()->text(ZVInstLevelView::kCount), "2");
    EXPECT_TRUE(pane->grab().save(Shots() + "/drawing-view-levels.png"));

    // A click on the box of the view's Parent row, as the mouse gives it.
    const std::size_t steps = Steps();
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {},
                      Cell(Row(front, parent), ZVInstLevelView::kShown));
    EXPECT_FALSE(front->IsLevelShown(parent));
    EXPECT_TRUE(top->IsLevelShown(parent)) << "the other view keeps it";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(Row(front, parent)->Shown());
    EXPECT_TRUE(Row(front, child)->IsGreyed()) << "greyed under a level the view does not show";
    EXPECT_TRUE(Row(front, child)->Shown()) << "its own state stays";
    EXPECT_FALSE(Row(top, child)->IsGreyed());
    EXPECT_FALSE(Row(front, other)->IsGreyed());
    EXPECT_TRUE(pane->grab().save(Shots() + "/drawing-view-levels-hidden.png"));

    // A second click on the same box shows it again; undo takes that back, and the rows follow.
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {},
                      Cell(Row(front, parent), ZVInstLevelView::kShown));
    EXPECT_TRUE(front->IsLevelShown(parent));
    ASSERT_TRUE(doc().Undo());
    EXPECT_FALSE(front->IsLevelShown(parent)) << "each click one undo step";
    EXPECT_TRUE(ZVWaitFor([&] { return !Row(front, parent)->Shown() && Row(front, child)->IsGreyed(); }));
}

// A view deleted loses its row once the step is noted; undo brings the row back, and a view placed
// later gets one.
TEST_F(InstLevelWindow, TheViewRowsFollowTheViewsOfTheSheet) {
    Open();
    g_forget(top);
    doc().NoteState();
    ASSERT_TRUE(ZVWaitFor([&] { return pane->topLevelItemCount() == 1; }));
    EXPECT_EQ(pane->FindInstNode(top), nullptr);
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(ZVWaitFor([&] { return pane->topLevelItemCount() == 2; }));
    ASSERT_NE(pane->FindInstNode(top), nullptr);
    EXPECT_NE(Row(top, child), nullptr);

    auto* side = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Side");
    ASSERT_TRUE(side->add_level(other));
    sheet->GetLevels().front()->add_entity(side);
    doc().NoteState();
    ASSERT_TRUE(ZVWaitFor([&] { return pane->FindInstNode(side) != nullptr; }));
    EXPECT_TRUE(Row(side, other)->Shown());
    EXPECT_FALSE(Row(side, parent)->Shown());
}

TEST_F(InstLevelWindow, TheCommandsActOnTheirKindOfRowOnly) {
    Open();
    ZVInstNode* frontRow = pane->FindInstNode(front);
    using C = ZVInstLevelView;
    struct Case {
        const char* what;
        std::vector<ZVTreeNode*> rows;
        bool activate, rename, shown;
    };
    const Case cases[] = {
        {"a view", {frontRow}, true, true, false},
        {"two levels", {Row(front, parent), Row(top, other)}, false, false, true},
        {"a level and a view", {Row(front, parent), frontRow}, false, false, false},
        {"two views", {frontRow, pane->FindInstNode(top)}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.rows);
        EXPECT_EQ(State(C::kCmdActivate).first, c.activate);
        EXPECT_EQ(State(C::kCmdRename).first, c.rename);
        EXPECT_EQ(State(C::kCmdShown).first, c.shown);
        // The level pane's own commands of the shared menu act on nothing here.
        EXPECT_FALSE(State(43669).first);
        EXPECT_FALSE(State(43647).first);
    }

    // Make Active: the view becomes the sheet's active one, bold, and no undo step is made.
    const std::size_t steps = Steps();
    Select({frontRow});
    ASSERT_TRUE(pane->OnCmdMsg(C::kCmdActivate, ZVCmdCode::Command, nullptr));
    EXPECT_EQ(sheet->GetActiveInstance(), front);
    EXPECT_TRUE(frontRow->IsBold());
    EXPECT_FALSE(pane->FindInstNode(top)->IsBold());
    EXPECT_EQ(Steps(), steps);

    // Displayed on three levels whose first is hidden in its view: all three are shown after.
    ASSERT_TRUE(front->RemoveLevel(parent));
    ASSERT_TRUE(top->RemoveLevel(other));
    doc().NoteState();
    pane->UpdateAllNodes();
    Select({Row(front, parent), Row(front, other), Row(top, other)});
    EXPECT_EQ(State(C::kCmdShown), std::make_pair(true, 0)) << "unchecked: the first is hidden";
    ASSERT_TRUE(pane->OnCmdMsg(C::kCmdShown, ZVCmdCode::Command, nullptr));
    EXPECT_TRUE(front->IsLevelShown(parent));
    EXPECT_TRUE(front->IsLevelShown(other));
    EXPECT_TRUE(top->IsLevelShown(other));
    EXPECT_EQ(State(C::kCmdShown), std::make_pair(true, 1));
    ASSERT_TRUE(pane->OnCmdMsg(C::kCmdShown, ZVCmdCode::Command, nullptr));
    EXPECT_FALSE(front->IsLevelShown(other)) << "now all follow the shown first";
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(front->IsLevelShown(other));
    EXPECT_TRUE(top->IsLevelShown(other));

    // Rename: the name column's editor opens on the view's row; its text becomes the view's name
    // as one undo step, and undo brings the old name back to the row.
    Select({frontRow});
    ASSERT_TRUE(pane->OnCmdMsg(C::kCmdRename, ZVCmdCode::Command, nullptr));
    ASSERT_TRUE(pane->IsEditingLabel());
    auto* edit = pane->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText("Front Section");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(ZVWaitFor([&] { return !pane->IsEditingLabel(); }));
    EXPECT_EQ(front->GetName(), "Front Section");
    EXPECT_EQ(frontRow->GetLabel(), "Front Section");
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(front->GetName(), "Front");
    EXPECT_TRUE(ZVWaitFor([&] { return frontRow->GetLabel() == "Front"; }));
}

TEST_F(InstLevelWindow, WhileTheDatabaseIsLockedNothingChanges) {
    Open();
    ZVInstNode* frontRow = pane->FindInstNode(front);
    const std::size_t steps = Steps();
    {
        ZVDBLock lock;
        Select({frontRow});
        EXPECT_FALSE(State(ZVInstLevelView::kCmdRename).first);
        pane->editItem(frontRow->GetSafeTreeItem(), ZVInstLevelView::kName);
        EXPECT_FALSE(pane->IsEditingLabel()) << "no rename starts";
        EXPECT_FALSE(pane->Rename(front, "Locked"));
        Select({Row(front, parent)});
        EXPECT_FALSE(State(ZVInstLevelView::kCmdShown).first);
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {},
                          Cell(Row(front, parent), ZVInstLevelView::kShown));
    }
    EXPECT_EQ(front->GetName(), "Front");
    EXPECT_TRUE(front->IsLevelShown(parent));
    EXPECT_EQ(Steps(), steps);
}

TEST_F(InstLevelWindow, TheRowsSortByNumberOrCountAndTheColumnLayoutComesBack) {
    // The same sheet again builds no rows anew; a sheet without views shows none.
    Open();
    ZVInstNode* frontRow = pane->FindInstNode(front);
    pane->SetLayout(sheet);
    EXPECT_EQ(pane->FindInstNode(front), frontRow);
    ZVLayout* empty = store().create<ZVLayout>(1.0, 0L, "Empty", "", true, 11.0, 8.5, true);
    db()->add_layout(empty);
    pane->SetLayout(empty);
    EXPECT_EQ(pane->topLevelItemCount(), 0);
    pane->SetLayout(sheet);
    frontRow = pane->FindInstNode(front);
    ASSERT_NE(frontRow, nullptr);

    // By number first (1 Parent, 2 Other, 3 Third); a header click on the count column: Third (no
    // entity) before Other (1) before Parent (2), a second click the other way round.
    const auto order = [&] {
        std::vector<std::string> names;
        for (ZVTreeNode* n = frontRow->GetFirstChild(); n; n = frontRow->GetNextChild(n))
            names.push_back(n->GetLabel().toStdString());
        return names;
    };
    (void)TopLevel(3, "Third");
    (void)Entity(parent);
    (void)Entity(parent);
    pane->UpdateAllNodes();
    EXPECT_EQ(order(), (std::vector<std::string>{"Parent", "Other", "Third"}));
    const int x = pane->header()->sectionViewportPosition(ZVInstLevelView::kCount) + 10;
    QTest::mouseClick(pane->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    EXPECT_EQ(pane->SortColumn(), ZVInstLevelView::kCount);
    EXPECT_EQ(order(), (std::vector<std::string>{"Third", "Other", "Parent"}));
    QTest::mouseClick(pane->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    EXPECT_EQ(order(), (std::vector<std::string>{"Parent", "Other", "Third"}));

    // A wider name column and the count column first after the name, saved, come back in a new pane.
    pane->header()->resizeSection(ZVInstLevelView::kName, 230);
    pane->header()->moveSection(pane->header()->visualIndex(ZVInstLevelView::kCount), 1);
    pane->SaveLayout();
    ZVInstLevelView fresh(&doc());
    fresh.OnInitialUpdate();
    EXPECT_EQ(fresh.header()->sectionSize(ZVInstLevelView::kName), 230);
    EXPECT_EQ(fresh.header()->visualIndex(ZVInstLevelView::kCount), 1);
}

// The context menu of a level row, opened by the mouse: the pane's commands enabled as the row
// allows, Displayed checked; choosing Displayed hides the level in that view.
TEST_F(InstLevelWindow, TheContextMenuOffersThePanesCommands) {
    Open();
    ZVInstLevelNode* row = Row(front, other);
    Select({row});
    std::vector<std::pair<std::string, bool>> items;
    bool checked = false;
    QTimer::singleShot(100, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        EXPECT_TRUE(menu->grab().save(Shots() + "/drawing-view-levels-menu.png"));
        QAction* displayed = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            items.emplace_back(a->text().remove('&').toStdString(), a->isEnabled());
            if (a->text().remove('&') == "Displayed") displayed = a;
        }
        if (!displayed) {
            menu->close();
            return;
        }
        checked = displayed->isChecked();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(displayed).center());
    });
    const QPoint at = Cell(row, ZVInstLevelView::kName);
    QTest::mouseClick(pane->windowHandle(), Qt::RightButton, {}, pane->viewport()->mapTo(pane.get(), at));
    ASSERT_TRUE(ZVWaitFor([&] { return !items.empty() && !QApplication::activePopupWidget(); }));
    const auto enabled = [&](const char* text) {
        for (const auto& [t, on] : items)
            if (t == text) return on;
        ADD_FAILURE() << "no item " << text;
        return false;
    };
    EXPECT_FALSE(enabled("Make Active"));
    EXPECT_FALSE(enabled("Rename"));
    EXPECT_TRUE(enabled("Displayed"));
    EXPECT_FALSE(enabled("New Level"));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(front->IsLevelShown(other));
    EXPECT_TRUE(top->IsLevelShown(other));
}
