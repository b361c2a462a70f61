// The model frame's splitters and close, offscreen: the active-pane border colours, the tab
// pane's remembered width (collapse, open, toggle), and a close while a command waits, which
// cancels the command first and closes on the retried close.
#include "entities/document/ZVPartDoc.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/CActivePaneSplitter.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVSplitterWnd.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

namespace {

TEST(ActivePaneColours, FollowTheHighlightsValue) {
    struct Case {
        QColor highlight, topLeft, bottomRight;
    };
    const Case cases[] = {
        {QColor(0, 0, 255), QColor(0, 0, 191), QColor(0, 0, 255)},      // value 1: a quarter darker
        {QColor(0, 0, 128), QColor(0, 0, 128), QColor(0, 0, 191)},      // just above 0.5: a quarter brighter
        {QColor(255, 0, 0), QColor(191, 0, 0), QColor(255, 0, 0)},
        {QColor(0, 0, 0), QColor(64, 64, 64), QColor(0, 0, 0)},         // black
        {QColor(40, 20, 60), QColor(40, 20, 60), QColor(125, 62, 187)},  // dark: a half brighter
        {QColor(128, 128, 128), QColor(128, 128, 128), QColor(191, 191, 191)},  // grey keeps no hue
    };
    for (const Case& k : cases) {
        const auto [tl, br] = CActivePaneSplitter::ActivePaneColors(k.highlight);
        EXPECT_EQ(tl, k.topLeft) << k.highlight.name().toStdString();
        EXPECT_EQ(br, k.bottomRight) << k.highlight.name().toStdString();
    }
}

class ModelFrameTest : public ZVFrameFixture {};

TEST_F(ModelFrameTest, TheTabPaneRemembersItsWidthThroughCollapseOpenAndToggle) {
    ZVSplitterWnd splitter;
    splitter.addWidget(new QLabel("tabs"));
    splitter.addWidget(new QLabel("views"));
    splitter.resize(806, 400);
    splitter.show();
    QApplication::processEvents();
    const int client = splitter.ColumnWidth(0) + splitter.ColumnWidth(1);
    ASSERT_GT(client, 700);
    splitter.SetColumnInfo(0, -180, 0);
    EXPECT_EQ(splitter.ColumnWidth(0), 0);
    EXPECT_EQ(splitter.RememberedWidth(), 180);
    splitter.TogglePane();
    EXPECT_EQ(splitter.ColumnWidth(0), 180);
    splitter.SetColumnInfo(0, 240, 0);
    splitter.ClosePane();
    EXPECT_EQ(splitter.ColumnWidth(0), 0);
    splitter.OpenPane();
    EXPECT_EQ(splitter.ColumnWidth(0), 240);
    splitter.OpenPane();  // an open pane widens to fill the splitter
    EXPECT_EQ(splitter.ColumnWidth(0), client);
    splitter.ClosePane();  // from filling the splitter back to its width
    EXPECT_EQ(splitter.ColumnWidth(0), 240);
    // Widths that leave no room, or none worth keeping, are not remembered.
    splitter.SetColumnInfo(0, client - 5, 0);
    splitter.SetColumnInfo(0, 8, 0);
    EXPECT_EQ(splitter.RememberedWidth(), 240);
    splitter.SetColumnInfo(0, std::numeric_limits<int>::min(), 0);
    EXPECT_EQ(splitter.RememberedWidth(), 240);
    EXPECT_EQ(splitter.ColumnWidth(0), 0);
}

TEST_F(ModelFrameTest, ACloseWhileACommandWaitsCancelsItThenCloses) {
    auto frame = MakeFrame();
    frame->show();
    ZVPartDoc part;
    QPointer<ZVModelFrame> window = ZVModelFrame::OpenPart(*frame->MdiArea(), part, &frame->Core());
    ASSERT_TRUE(window);
    EXPECT_EQ(part.GetModelFrame(), window.data());
    EXPECT_NE(part.GetPartView(0), nullptr);

    // A command that waits for input, as a prompt does.
    class Waiting : public ZVController {
    public:
        explicit Waiting(ZVMainFrameCore& core) : core_(core) { core.AddController(this); }
        ~Waiting() override { core_.RemoveController(this); }
        bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override {
            if (id != 41000) return false;
            if (code == ZVCmdCode::UpdateUI) {
                if (ui) ui->Enable(true);
                return true;
            }
            if (whileWaiting) QTimer::singleShot(0, whileWaiting);
            ended.push_back(core_.MessageLoop(false, false, false, 0, false));
            stillOpen = !window.isNull();
            return true;
        }
        std::function<void()> whileWaiting;
        std::vector<int> ended;
        QPointer<ZVModelFrame> window;
        bool stillOpen = false;

    private:
        ZVMainFrameCore& core_;
    } command(frame->Core());
    command.window = window;
    command.whileWaiting = [&] { window->close(); };
    Run(*frame, 41000);
    EXPECT_EQ(command.ended, std::vector<int>{EvCancel});
    EXPECT_TRUE(command.stillOpen) << "the frame waits for the command to end";
    QElapsedTimer waited;
    waited.start();
    while (window && waited.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(window.isNull()) << "closed on the retried close";
    EXPECT_EQ(part.GetModelFrame(), nullptr);
    EXPECT_EQ(part.GetPartView(0), nullptr);
}

}  // namespace
