// A progress run in the status bar of a plain main window on a real display, beside this part's
// small controls: the bar at 15 of 40 (step 5 of a nested scope of 10 at the outer's step 1 of 4),
// the part windows' area frozen meanwhile, a separator, a history combo and a hot-key field.
// Writes progress-statusbar.png.
#include "dialog/controls/CSeparator.h"
#include "dialog/controls/ZVHistoryCombo.h"
#include "dialog/controls/ZVHotKeyCtrl.h"
#include "dialog/controls/ZVStatusBarProgress.h"

#include "services/ZVProgressCtrl.h"
#include "tests/support/ZVQtTestApp.h"

#include <QDir>
#include <QDockWidget>
#include <QFormLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

const auto* const kEnv =
    ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_progress_window_tests"));

TEST(ZVProgressWindow, AProgressRunInTheStatusBarOfAMainWindow) {
    QMainWindow main;
    auto* mdi = new QMdiArea;
    main.setCentralWidget(mdi);
    QMdiSubWindow* part =
        mdi->addSubWindow(new QLabel("  Part1: the part windows do not repaint meanwhile  "));
    part->setWindowTitle("Part1");
    part->resize(360, 160);
    auto* form = new QWidget;
    auto* layout = new QFormLayout(form);
    layout->addRow(new CSeparator("Tolerances"));
    auto* combo = new ZVHistoryCombo;
    combo->addItems({"0.005", "0.002", "0.01"});
    layout->addRow("Upper", combo);
    auto* hotKey = new ZVHotKeyCtrl;
    hotKey->SetHotKey(QKeyCombination(Qt::NoModifier, Qt::Key_Escape));
    layout->addRow("Key", hotKey);
    auto* dock = new QDockWidget("Controls");
    dock->setWidget(form);
    main.addDockWidget(Qt::RightDockWidgetArea, dock);
    auto* sink = new ZVStatusBarProgress(*main.statusBar(), mdi);
    sink->Install();
    main.resize(760, 360);
    main.show();
    ASSERT_TRUE(ZVWaitFor([&] { return main.isVisible() && main.windowHandle()->isExposed(); }));

    {
        ZVProgressCtrl outer("Building the display...", 4, true, 0, 1);
        ZVProgressCtrl inner("", 10);
        for (int i = 0; i < 5; ++i) inner.Step();
        QApplication::processEvents();
        ASSERT_NE(sink->Bar(), nullptr);
        EXPECT_TRUE(sink->Bar()->isVisible());
        EXPECT_EQ(sink->Bar()->value(), 15);
        EXPECT_EQ(sink->Bar()->maximum(), 40);
        EXPECT_FALSE(mdi->updatesEnabled());
        EXPECT_EQ(main.statusBar()->currentMessage(), "Building the display...");

        const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
        ASSERT_TRUE(QDir().mkpath(shots));
        const QImage shot = main.screen()->grabWindow(main.winId()).toImage();
        EXPECT_TRUE(shot.save(shots + "/progress-statusbar.png"));
    }
    EXPECT_TRUE(mdi->updatesEnabled());
    EXPECT_FALSE(sink->Bar()->isVisible());
}

}  // namespace
