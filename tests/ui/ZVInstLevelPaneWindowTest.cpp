// The drawing-view level pane of a sheet's window in the program's main window, reached as a user
// reaches it: the bracket gets a sheet with two drawing views, the sheet's window shows its
// Instance Levels tab, and the pane's context menu hides a model level in one view (one undo step,
// recorded with the command's description), makes the other view the active one, and renames a
// view; Edit > Undo takes the renaming and the hidden level back. Screenshots of the screen with
// the menu open and of the window after each change.
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/trees/ZVInstLevelNodes.h"
#include "dialog/trees/ZVInstLevelView.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVQtTestApp.h"
#include "tests/ui/ZVProgramFixture.h"
#include "ui/ZVLayoutFrame.h"
#include "ui/ZVModelFrame.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

class InstLevelPaneWindow : public ZVProgramFixture {
protected:
    void SetUp() override {
        arguments = {MakeBracket("bracket.zvd")};
        ZVProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        // The pane's context menu is opened on purpose here.
        dismisser.stop();
        ASSERT_TRUE(
            ZVWaitFor([this] { return dynamic_cast<ZVModelFrame*>(window->MdiArea()->activeSubWindow()); }));
        part = dynamic_cast<ZVModelFrame*>(window->MdiArea()->activeSubWindow())->GetPartDoc();
        ASSERT_NE(part, nullptr);
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    }

    // A drawing view of the whole model placed on the sheet's level.
    ZVDrawInst* PlaceView(ZVLevel* on, const char* name, double x) {
        auto* inst = part->GetGDoc(false).create<ZVDrawInst>(0.0, ZVMatrix(), 0.04, 1, name);
        EXPECT_EQ(inst->SetHalfSizes(2, 1.5), 0);
        const ZVCoord at(x, 4.25, 0);
        inst->SetPosition(&at, nullptr, false);
        std::vector<ZVLevel*> levels = part->GetDatabase()->level_list().elements();
        for (std::size_t i = 0; i < levels.size(); ++i) {
            EXPECT_TRUE(inst->add_level(levels[i]));
            for (ZVLevel* below : levels[i]->level_list()) levels.push_back(below);
        }
        on->add_entity(inst);
        return inst;
    }
    // Right-clicks the row as the mouse does and, from the menu that opens, chooses `item`.
    void ChooseFromMenu(ZVTreeNode* row, const QString& item) {
        Then([this, row] {
            const QRect cell = pane->visualItemRect(row->GetSafeTreeItem());
            const QPoint at = pane->viewport()->mapTo(window, QPoint(cell.left() + 40, cell.center().y()));
            QTest::mouseMove(window->windowHandle(), at);
            QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
        });
        Then([this, item] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no context menu";
            const QString name =
                QStringLiteral(ZV_TEST_SCREENSHOTS "/instance-levels-menu-%1.png").arg(++menus);
            EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(name));
            for (QAction* a : menu->actions())
                if (a->text().remove('&') == item) {
                    EXPECT_TRUE(a->isEnabled()) << item.toStdString();
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            ADD_FAILURE() << "no item " << item.toStdString();
            menu->close();
        });
    }
    void Shoot(const char* name) {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS "/%1.png").arg(name)));
    }
    std::string RecordedText() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    ZVPartDoc* part = nullptr;
    ZVInstLevelView* pane = nullptr;
    int menus = 0;
};

}  // namespace

TEST_F(InstLevelPaneWindow, TheContextMenuHidesALevelInOneViewMakesAViewActiveAndRenamesIt) {
    // ---- the sheet, its two views and its window on the Instance Levels tab
    ZVStore& store = part->GetGDoc(false);
    auto* sheet = store.create<ZVLayout>(1.0, "Drawing", "", true, 11.0, 8.5, true);
    part->GetDatabase()->add_layout(sheet);
    ZVLevel* views = store.create<ZVLevel>(nullptr, "Views", 1, true, true, true);
    ASSERT_EQ(sheet->AddLevel(views), 0);
    const std::vector<ZVLevel*> tops = part->GetDatabase()->level_list().elements();
    ASSERT_FALSE(tops.empty());
    ZVLevel* level = tops.front();
    ZVDrawInst* front = PlaceView(views, "Front", 3.0);
    ZVDrawInst* right = PlaceView(views, "Right", 8.0);
    sheet->SetActiveInstance(front, false);
    part->NoteState(true);
    part->LoadLayout(sheet);
    auto* sheetWindow = dynamic_cast<ZVLayoutFrame*>(part->GetLayoutFrame());
    ASSERT_NE(sheetWindow, nullptr);
    ASSERT_TRUE(ZVWaitFor([&] { return sheetWindow->isVisible(); }));
    sheetWindow->SetTabWidth(420);
    sheetWindow->GetTabWindow()->setCurrentIndex(1);
    pane = sheetWindow->GetInstLevelView();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(ZVWaitFor([&] { return pane->isVisible() && pane->FindLevelNode(front, level); }));
    ZVInstLevelNode* row = pane->FindLevelNode(front, level);
    EXPECT_TRUE(row->Shown());
    Shoot("instance-levels-window");

    // ---- Displayed from the level row's menu: the level leaves the front view only, as one undo
    // step that the recording marks with the command's description.
    ASSERT_NE(ZVWinApp::Recorder(), nullptr);
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    ChooseFromMenu(row, "Displayed");
    ASSERT_TRUE(RunSteps(150));
    EXPECT_FALSE(front->IsLevelShown(level));
    EXPECT_TRUE(right->IsLevelShown(level)) << "the other view keeps it";
    EXPECT_FALSE(row->Shown());
    const std::string recorded = RecordedText();
    const auto described = recorded.find("Show or hide the selected levels");
    EXPECT_NE(described, std::string::npos) << recorded;
    EXPECT_NE(recorded.find("NoteState", described == std::string::npos ? 0 : described), std::string::npos)
        << recorded;
    Shoot("instance-levels-hidden");

    // ---- Make Active from the other view's menu: it becomes the sheet's active view, bold.
    ZVInstNode* rightRow = pane->FindInstNode(right);
    ASSERT_NE(rightRow, nullptr);
    ChooseFromMenu(rightRow, "Make Active");
    ASSERT_TRUE(RunSteps(150));
    EXPECT_EQ(sheet->GetActiveInstance(), right);
    EXPECT_TRUE(rightRow->IsBold());
    EXPECT_FALSE(pane->FindInstNode(front)->IsBold());

    // ---- Rename from its menu: the name's editor opens in the row, the typed name is the view's.
    ChooseFromMenu(rightRow, "Rename");
    Then([this] {
        auto* edit = pane->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr) << "no editor";
        edit->selectAll();
        QTest::keyClicks(edit, "Right Side");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    ASSERT_TRUE(RunSteps(150));
    ASSERT_TRUE(ZVWaitFor([&] { return !pane->IsEditingLabel(); }));
    EXPECT_EQ(right->GetName(), "Right Side");
    EXPECT_EQ(rightRow->GetLabel(), "Right Side");
    Shoot("instance-levels-renamed");

    // ---- Edit > Undo twice: the old name, then the level shown again, and the rows follow.
    QAction* undo = window->MenuAction(57643);
    ASSERT_NE(undo, nullptr);
    Then([undo] { undo->trigger(); });
    Then([undo] { undo->trigger(); });
    ASSERT_TRUE(RunSteps(150));
    EXPECT_EQ(right->GetName(), "Right");
    EXPECT_TRUE(front->IsLevelShown(level));
    EXPECT_TRUE(ZVWaitFor([&] { return rightRow->GetLabel() == "Right" && row->Shown(); }));
    Shoot("instance-levels-undone");
}
