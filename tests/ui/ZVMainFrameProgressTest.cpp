// The progress scopes of the model in the main window: the status bar's indicator beside the
// message pane, and an MDI area that does not repaint while the outermost scope lives.
#include "tests/ui/ZVFrameFixture.h"

#include "dialog/controls/ZVStatusBarProgress.h"
#include "services/ZVProgressCtrl.h"

#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>

namespace {

using ZVMainFrameProgressTest = ZVFrameFixture;

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(ZVMainFrameProgressTest, TheMdiAreaDoesNotRepaintWhileTheOutermostScopeLives) {
    auto frame = MakeFrame();
    frame->show();
    Turn();
    ASSERT_EQ(&ZVProgressSink::Current(), frame->ProgressSink());
    QWidget* viewport = frame->MdiArea()->viewport();
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    viewport->update();
    Turn();
    ASSERT_GT(counter.paints, 0) << "the area paints on this platform";
    counter.paints = 0;
    {
        ZVProgressCtrl outer("Building the display...", 2);
        Turn();  // the status bar makes room for the bar: no repaint of the windows' area either
        ASSERT_NE(frame->ProgressBar(), nullptr);
        EXPECT_TRUE(frame->ProgressBar()->isVisible());
        EXPECT_EQ(frame->StatusPane(1)->text(), "Building the display...");
        {
            ZVProgressCtrl inner("", 10);
            for (int i = 0; i < 10; ++i) {
                inner.Step();
                viewport->update();
                Turn();
            }
            EXPECT_EQ(frame->ProgressBar()->value(), 10);
            EXPECT_EQ(frame->ProgressBar()->maximum(), 20);
        }
        viewport->repaint();
        Turn();
        EXPECT_FALSE(frame->MdiArea()->updatesEnabled());
        EXPECT_EQ(counter.paints, 0);
    }
    EXPECT_TRUE(frame->MdiArea()->updatesEnabled());
    viewport->update();
    Turn();
    EXPECT_GT(counter.paints, 0) << "the area repaints again once the progress ends";
    EXPECT_FALSE(frame->ProgressBar()->isVisible());
    EXPECT_EQ(frame->StatusPane(1)->text().toStdString(), frame->Core().StatusText());

    ZVStatusBarProgress* sink = frame->ProgressSink();
    frame.reset();
    EXPECT_NE(&ZVProgressSink::Current(), static_cast<ZVProgressSink*>(sink))
        << "the window's sink goes with it";
}

}  // namespace
