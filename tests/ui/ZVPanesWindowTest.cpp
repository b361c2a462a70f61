// The panes beside a part on a real display: the bracket example open in a model frame, the part
// tree listing its design file and part with the part's row marked active, the level tree listing
// the example's two levels, while the display-view change asks for a plane in the conversation
// bar. The screenshot shows the main window in that state for a person to look at; the view's
// picture is put in its place as the window tests do (a grab of the window misses OpenGL).
#include "app/commands/ZVPartController.h"
#include "doccmd/ZVDocCommands.h"
#include "services/ZVWinApp.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "ui/bars/ZVConversationBar.h"
#include "ui/panes/ZVLevelView.h"
#include "ui/ZVMainFrame.h"
#include "ui/panes/ZVPartTree.h"
#include "ui/panes/ZVPartTreeFileNode.h"
#include "ui/panes/ZVPartTreePartNode.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QTreeWidgetItemIterator>

namespace {

constexpr unsigned kViewChange = 43603;

// Whether some row of the tree shows `text` in one of its columns.
bool ShowsRow(QTreeWidget& tree, const QString& text) {
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        for (int c = 0; c < tree.columnCount(); ++c)
            if ((*it)->text(c) == text) return true;
    return false;
}

class ZVPanesWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        // The part's own commands, as the program has them: the display-view change is one.
        ZVPartDoc::SetPartControllerClass(&ZVPartController::Create);
        ZVDocCommands::Install();
        OpenPart("../../../examples/bracket.zml", 0.8);
    }
    void TearDown() override {
        CloseAll();
        ZVDocCommands::Uninstall();
        ZVPartDoc::SetPartControllerClass(nullptr);
    }
};

TEST_F(ZVPanesWindowTest, TheTreesAreFilledWhileAPlaneIsDefined) {
    frame->AddDesignFileToTree(*file);
    ZVPartTree* parts = frame->PartTree();
    ASSERT_NE(parts, nullptr);
    parts->Sync();
    parts->UpdateActive();
    ASSERT_EQ(parts->Files().size(), 1u);
    ZVPartTreePartNode* row = parts->Files().front()->FindPart(part->GetPartName());
    ASSERT_NE(row, nullptr) << "the open part has its row";
    EXPECT_EQ(parts->ActiveNode(), static_cast<ZVPartTreeNode*>(row));
    EXPECT_TRUE(row->Item()->font(0).bold());

    ZVLevelView* levels = model->LevelView();
    ASSERT_NE(levels, nullptr);
    EXPECT_TRUE(ShowsRow(*levels, QStringLiteral("Outline")));
    EXPECT_TRUE(ShowsRow(*levels, QStringLiteral("Centre marks")));

    // The display-view change asks for the plane to look along; the bar shows its prompt. The
    // command waits in a loop of its own, so a timer looks at the window and ends it there.
    auto* bar = frame->findChild<ZVConversationBar*>();
    ASSERT_NE(bar, nullptr);
    const QString prompt = QString::fromStdString(ZVWinApp::LoadString(10164));
    EXPECT_FALSE(prompt.isEmpty());
    QString shown;
    bool looked = false;
    int ticks = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (looked || !frame->Core().InMessageLoop() || ++ticks < 5) return;
        looked = true;
        shown = bar->Prompt()->text();
        QImage shot = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        {
            QPainter p(&shot);
            p.drawImage(view->mapTo(frame.get(), QPoint(0, 0)), Picture());
        }
        Shot(shot, "panes-plane-input.png");
        frame->Core().PostEvent(EvEscape);
    });
    driver.start(60);
    // A command that would not end fails the test instead of hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { frame->Core().PostEvent(EvEscape); });
    guard.start(30000);
    frame->PostCommand(kViewChange, 0);
    EXPECT_TRUE(ZVWaitFor(
        [&] { return looked && frame->Core().RunningCommands() == 0 && !frame->Core().InMessageLoop(); }, 40000));
    EXPECT_TRUE(looked) << "the command waited for the plane";
    EXPECT_TRUE(shown.contains(prompt.left(12))) << shown.toStdString();
}

}  // namespace
