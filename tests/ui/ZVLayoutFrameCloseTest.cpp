// Closing a part's layout window while a command waits for input: the command is cancelled first
// and the close comes back once it has gone; a command that keeps waiting is cancelled once more
// when the retries run out, and the part closes all the same.
#include "entities/drawing/ZVLayout.h"
#include "tests/ui/ZVFrameFixture.h"
#include "tests/ui/ZVPartFrameStandIns.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr unsigned kWaitingCommand = 41001;

// A command that waits for input `waits` times over, and keeps what ended each wait.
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
        if (whileWaiting) QTimer::singleShot(0, whileWaiting);
        while (int(ended.size()) < waits) ended.push_back(core_.MessageLoop(false, false, false, 0, false));
        return true;
    }
    std::function<void()> whileWaiting;
    int waits = 1;
    std::vector<int> ended;

private:
    ZVMainFrameCore& core_;
};

class LayoutFrameClose : public ZVFrameFixture {
protected:
    LayoutFrameClose() {
        frame->show();
        ZVPartDoc::SetFrameMaker(&maker);
        maker.OpenPartFrame(part);
        maker.model->show();
        sheet.SetName("Sheet1");
        part.LoadLayout(&sheet);
        part.SetModifiedFlag(true);
    }
    ~LayoutFrameClose() override {
        ZVPartDoc::SetFrameMaker(nullptr);
        delete maker.model.data();
        delete maker.layout.data();
    }

    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    WaitingCommand command{frame->Core()};
    ZVStandInFrameMaker maker{*frame->MdiArea()};
    ZVPartDoc part;
    ZVLayout sheet;
};

}  // namespace

TEST_F(LayoutFrameClose, AWaitingCommandIsCancelledBeforeThePartCloses) {
    ASSERT_TRUE(maker.layout);
    command.whileWaiting = [&] {
        maker.layout->close();
        EXPECT_EQ(maker.questions, 0) << "nothing asked while the command waits";
        EXPECT_TRUE(part.InLayoutMode());
    };
    Run(*frame, kWaitingCommand);
    Turn();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(command.ended, std::vector<int>{EvCancel});
    EXPECT_FALSE(frame->Core().InMessageLoop());
    EXPECT_EQ(maker.questions, 1);
    EXPECT_FALSE(maker.layout) << "both windows went";
    EXPECT_EQ(maker.model->closes, 1);
    EXPECT_EQ(part.GetModelFrame(), nullptr);
}

TEST_F(LayoutFrameClose, OutOfRetriesTheStillWaitingCommandIsCancelledAndThePartCloses) {
    // Each retry cancels one wait: the command waits once more than there are retries.
    command.waits = ZVLayoutFrame::kCloseRetries + 1;
    command.whileWaiting = [&] { maker.layout->close(); };
    bool askedWhileWaiting = false;
    maker.onQuestion = [&] { askedWhileWaiting = frame->Core().InMessageLoop(); };
    Run(*frame, kWaitingCommand);
    Turn();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(askedWhileWaiting) << "out of retries, the close went on during the last wait";
    EXPECT_EQ(command.ended, std::vector<int>(ZVLayoutFrame::kCloseRetries + 1, EvCancel))
        << "and cancelled it";
    EXPECT_FALSE(frame->Core().InMessageLoop());
    EXPECT_EQ(maker.questions, 1);
    EXPECT_FALSE(maker.layout);
    EXPECT_EQ(maker.model->closes, 1);
    EXPECT_FALSE(part.InLayoutMode());
}
