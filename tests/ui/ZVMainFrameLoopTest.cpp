// The window side of the frame's loop: a command waits in a nested Qt event loop while the window
// stays alive, a close while it waits is deferred, a quit ends every loop.
#include "tests/ui/ZVFrameFixture.h"
#include "ui/bars/ZVConversationBar.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr unsigned kWaitingCommand = 41000;

// A command that waits for one input event, as a prompt does, and keeps what ended the wait.
class WaitingCommand : public ZVController {
public:
    explicit WaitingCommand(ZVMainFrameCore& core) : core_(core) { core.AddController(this); }
    ~WaitingCommand() override { core_.RemoveController(this); }
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override {
        if (id != kWaitingCommand) return false;
        if (code == ZVCmdCode::UpdateUI) {
            if (ui) ui->Enable(true);
            return true;
        }
        ++started;
        core_.ShowButtons(ZVMenuState::kAcceptBit | ZVMenuState::kBackupBit);
        if (whileWaiting) QTimer::singleShot(0, whileWaiting);
        ended.push_back(core_.MessageLoop(false, false, false, 0, false));
        return true;
    }
    std::function<void()> whileWaiting;
    int started = 0;
    std::vector<int> ended;

private:
    ZVMainFrameCore& core_;
};

class ZVMainFrameLoopTest : public ZVFrameFixture {
protected:
    ZVMainFrameLoopTest() { frame->show(); }
    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    WaitingCommand command{frame->Core()};
};

TEST_F(ZVMainFrameLoopTest, BarButtonEndsTheWaitAndTheWindowStaysAliveMeanwhile) {
    bool viewToggled = false;
    command.whileWaiting = [&] {
        EXPECT_TRUE(frame->Core().InMessageLoop());
        // Menus keep working while the command waits: the part tree's toggle runs inside it, and the
        // command waits on for the accept.
        frame->MenuAction(ZVMainFrame::ViewTree)->trigger();
        QTimer::singleShot(0, [&] {
            viewToggled = !frame->DockingWindow()->isVisible();
            EXPECT_TRUE(command.ended.empty());
            frame->ConvBarWidget()->Button(ZVConversationBar::kAccept)->click();
        });
    };
    Run(*frame, kWaitingCommand);
    EXPECT_EQ(command.ended, std::vector<int>{EvAccept});
    EXPECT_TRUE(viewToggled);
    EXPECT_FALSE(frame->Core().InMessageLoop());
}

TEST_F(ZVMainFrameLoopTest, CloseWhileACommandWaitsClosesOnceAfterTheLoopEnded) {
    command.whileWaiting = [&] {
        QCloseEvent close;
        QApplication::sendEvent(frame.get(), &close);
        EXPECT_FALSE(close.isAccepted()) << "refused while the command waits";
        EXPECT_TRUE(frame->isVisible());
        EXPECT_FALSE(host.settings->GetBytes("Settings", "Placement")) << "nothing saved yet";
    };
    Run(*frame, kWaitingCommand);
    Turn();
    EXPECT_EQ(command.ended, std::vector<int>{EvClose});
    EXPECT_FALSE(frame->isVisible()) << "closed once the loop had ended";
    EXPECT_TRUE(host.settings->GetBytes("Settings", "Placement"));
    EXPECT_TRUE(host.settings->GetBytes("Toolbars\\Settings", "Toolbars"));
}

// Under the application's own loop, as in the program. A loop that would not end fails the test
// instead of hanging it.
int RunApplication() {
    QTimer::singleShot(10000, [] { QCoreApplication::exit(-1); });
    return QApplication::exec();
}

TEST_F(ZVMainFrameLoopTest, ExitWhileLoopsAreNestedEndsEveryLoopAndTheApplication) {
    command.whileWaiting = [&] {
        QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
        command.ended.push_back(frame->Core().MessageLoop(false, false, false, 0, false));
    };
    QTimer::singleShot(0, [&] { frame->PostCommand(kWaitingCommand, 0); });
    EXPECT_EQ(RunApplication(), 3);
    ASSERT_EQ(command.ended.size(), 2u) << "the inner loop, then the outer one";
    EXPECT_EQ(command.ended[0], EvClose);
    EXPECT_EQ(command.ended[1], EvClose);
    EXPECT_EQ(frame->Core().ExitCode(), 3);
    EXPECT_TRUE(frame->Core().QuitRequested());
    EXPECT_FALSE(frame->Core().InMessageLoop());
}

TEST_F(ZVMainFrameLoopTest, QuitWhileACommandWaitsClosesTheWindowAfterTheWaitAndEnds) {
    // Qt closes the windows before it quits: the close waits for the command, then goes through.
    command.whileWaiting = [&] { QTimer::singleShot(0, [] { QCoreApplication::quit(); }); };
    QTimer::singleShot(0, [&] { frame->PostCommand(kWaitingCommand, 0); });
    EXPECT_EQ(RunApplication(), 0);
    EXPECT_EQ(command.ended, std::vector<int>{EvClose});
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(host.settings->GetBytes("Settings", "Placement"));
}

}  // namespace
