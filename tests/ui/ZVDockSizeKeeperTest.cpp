// Docks of a main window made tiny and large again come back at the sizes they had.
#include "tests/ui/ZVFrameFixture.h"
#include "ui/ZVDockSizeKeeper.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

namespace {

class ZVDockSizeKeeperTest : public ZVFrameFixture {};

// Resizes the window and lets its layout and the keeper settle.
void ResizeTo(QMainWindow& window, QSize size) {
    window.resize(size);
    for (int i = 0; i < 3; ++i) QTest::qWait(10);
}

TEST_F(ZVDockSizeKeeperTest, DocksComeBackAtTheirSizesWhenTheWindowGrowsAgain) {
    struct Step {
        QSize shrunk;   // the size the window is made first
        QSize between;  // then, on its way back (empty: straight back)
    };
    const Step steps[] = {
        {QSize(220, 160), QSize()},          // tiny in both directions
        {QSize(240, 700), QSize()},          // narrower only
        {QSize(220, 160), QSize(600, 400)},  // back in two steps
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.shrunk.width() << "x" << step.shrunk.height());
        QMainWindow window;
        window.setCentralWidget(new QLabel("centre"));
        auto* left = new QDockWidget("Levels", &window);
        left->setObjectName("left");
        left->setWidget(new QLabel("levels"));
        auto* bottom = new QDockWidget("Bar", &window);
        bottom->setObjectName("bottom");
        bottom->setWidget(new QLabel("bar"));
        window.addDockWidget(Qt::LeftDockWidgetArea, left);
        window.addDockWidget(Qt::BottomDockWidgetArea, bottom);
        auto* keeper = new ZVDockSizeKeeper(window);
        window.resize(1000, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.resizeDocks({left}, {300}, Qt::Horizontal);
        window.resizeDocks({bottom}, {180}, Qt::Vertical);
        QTest::qWait(20);
        const int width = left->width(), height = bottom->height();
        ASSERT_NEAR(width, 300, 10);
        ASSERT_NEAR(height, 180, 10);

        ResizeTo(window, step.shrunk);
        ASSERT_TRUE(step.shrunk.width() == 1000 || left->width() < width) << "the shrink squashed the dock";
        if (step.between.isValid()) ResizeTo(window, step.between);
        ResizeTo(window, QSize(1000, 700));
        EXPECT_EQ(left->width(), width);
        EXPECT_EQ(bottom->height(), height);
        EXPECT_FALSE(keeper->Remembers()) << "whole again: the next shrink notes the sizes anew";
    }
}

TEST_F(ZVDockSizeKeeperTest, TheMainWindowKeepsItsDocks) {
    const std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    EXPECT_NE(frame->findChild<ZVDockSizeKeeper*>(), nullptr);
}

}  // namespace
