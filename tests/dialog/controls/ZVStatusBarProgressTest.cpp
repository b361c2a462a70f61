// The progress scopes in the status bar of a plain main window: the bar and its text, the repaint
// lock on the central area, the wait cursor and the activity.
#include "dialog/controls/ZVStatusBarProgress.h"

#include "services/ZVProgressCtrl.h"
#include "services/ZVWaitMessage.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Window {
    Window() {
        auto* central = new QLabel("parts");
        main.setCentralWidget(central);
        main.resize(600, 300);
        sink = new ZVStatusBarProgress(*main.statusBar(), central);
        sink->Install();
        main.show();
    }
    QMainWindow main;
    ZVStatusBarProgress* sink;
};

TEST(ZVStatusBarProgress, AProgressRunShowsInAPlainMainWindow) {
    Window w;
    EXPECT_EQ(&ZVProgressSink::Current(), w.sink);
    {
        ZVProgressCtrl outer("Building the display...", 4, true, 0, 1);
        QProgressBar* bar = w.sink->Bar();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->maximum(), 4);
        EXPECT_EQ(bar->value(), 1);
        EXPECT_EQ(w.main.statusBar()->currentMessage(), "Building the display...");
        EXPECT_FALSE(w.main.centralWidget()->updatesEnabled());
        {
            ZVProgressCtrl inner("", 10);
            for (int i = 0; i < 5; ++i) inner.Step();
            EXPECT_EQ(bar->maximum(), 40);
            EXPECT_EQ(bar->value(), 15);
            EXPECT_FALSE(w.main.centralWidget()->updatesEnabled());
        }
        outer.Step();
        EXPECT_EQ(bar->maximum(), 4);
        EXPECT_EQ(bar->value(), 2);
    }
    EXPECT_FALSE(w.sink->Bar()->isVisible());
    EXPECT_TRUE(w.main.centralWidget()->updatesEnabled());
    EXPECT_EQ(w.main.statusBar()->currentMessage(), "");
}

// Ranges beyond the bar's int numbers are scaled down, not wrapped into negative values.
TEST(ZVStatusBarProgress, HugeRangesFitTheBar) {
    Window w;
    ZVProgressCtrl progress("Meshing", 4'000'000'000u, true, 0, 3'000'000'000u);
    QProgressBar* bar = w.sink->Bar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_NEAR(double(bar->value()) / bar->maximum(), 0.75, 1e-6);
}

// The wait cursor shows while a wait message lives, and the innermost activity stands in the
// status bar while no progress runs; the progress text takes over while one does.
TEST(ZVStatusBarProgress, WaitMessagesShowTheCursorAndTheInnermostActivity) {
    Window w;
    w.sink->SetIdleText([] { return QString("Ready"); });
    {
        ZVWaitMessage outer("Loading part");
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_EQ(w.main.statusBar()->currentMessage(), "Loading part  ");
        {
            ZVWaitMessage inner("Reading solids");
            EXPECT_EQ(w.main.statusBar()->currentMessage(), "Reading solids  ");
            {
                ZVProgressCtrl progress("Building the display...", 3);
                EXPECT_EQ(w.main.statusBar()->currentMessage(), "Building the display...");
            }
            EXPECT_EQ(w.main.statusBar()->currentMessage(), "Reading solids  ");
        }
        EXPECT_EQ(w.main.statusBar()->currentMessage(), "Loading part  ");
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w.main.statusBar()->currentMessage(), "Ready");
}

TEST(ZVStatusBarProgress, TheSinkBeforeComesBackWhenItGoes) {
    ZVProgressSink* before = &ZVProgressSink::Current();
    {
        Window outer;
        {
            Window inner;
            EXPECT_EQ(&ZVProgressSink::Current(), inner.sink);
        }
        EXPECT_EQ(&ZVProgressSink::Current(), outer.sink);
    }
    EXPECT_EQ(&ZVProgressSink::Current(), before);
}

}  // namespace
