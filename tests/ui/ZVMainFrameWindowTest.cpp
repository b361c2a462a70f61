// The main window on a real X display: its panes, bars and toolbars where a user sees them.
#include "tests/ui/ZVFrameFixture.h"
#include "ui/ZVInterfaceFonts.h"
#include "ui/ZVToolBarManager.h"

#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {

using ZVMainFrameWindowTest = ZVFrameFixture;

TEST_F(ZVMainFrameWindowTest, ShowsPanesBarsAndToolbarsInTheirPlaces) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ZVInterfaceFonts::Create();
    auto frame = MakeFrame();
    frame->resize(1100, 760);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->AddDesignFileToTree("Gearbox.zvd");
    frame->MdiArea()->addSubWindow(new QLabel("Part1"))->show();
    QTest::qWait(200);

    // The fourteen panes, left to right, in their order.
    std::vector<unsigned> ids;
    int lastX = -1;
    for (int i = 0; i < int(ZVMainFrame::kStatusPanes.size()); ++i) {
        QLabel* pane = frame->StatusPane(i);
        ASSERT_TRUE(pane->isVisible()) << i;
        EXPECT_GT(pane->x(), lastX) << i;
        lastX = pane->x();
        ids.push_back(pane->objectName().mid(4).toUInt());
    }
    EXPECT_EQ(ids, std::vector<unsigned>(ZVMainFrame::kStatusPanes.begin(), ZVMainFrame::kStatusPanes.end()));
    EXPECT_GT(frame->StatusPane(1)->width(), frame->StatusPane(2)->width()) << "the message pane stretches";

    // Sides, columns and rows.
    EXPECT_EQ(frame->dockWidgetArea(frame->ConvBarDock()), Qt::TopDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->DockingWindow()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->SettingsBar()), Qt::LeftDockWidgetArea);
    EXPECT_LT(frame->DockingWindow()->x(), frame->SettingsBar()->x())
        << "tree in column 0, settings in column 1";
    ASSERT_NE(frame->HistoryBar(), nullptr);
    EXPECT_EQ(frame->toolBarArea(frame->HistoryBar()), Qt::RightToolBarArea);
    EXPECT_GT(frame->HistoryBar()->x(), frame->MdiArea()->geometry().right() - 1);
    const auto toolbars = frame->ToolBars().Toolbars();
    ASSERT_EQ(toolbars.size(), 3u);
    for (QToolBar* bar : toolbars) {
        EXPECT_EQ(frame->toolBarArea(bar), Qt::TopToolBarArea);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_LT(bar->geometry().bottom(), frame->ConvBarDock()->y())
            << "toolbars above the conversation bar";
    }
    EXPECT_LT(frame->ConvBarDock()->geometry().bottom(), frame->MdiArea()->y());

    // The docking window holds its tab with the part tree.
    ASSERT_EQ(frame->DockingTabs()->count(), 1);
    EXPECT_EQ(frame->DockingTabs()->tabText(0), "Parts");
    EXPECT_FALSE(frame->DockingTabs()->tabIcon(0).isNull());
    EXPECT_EQ(frame->DockingTabs()->widget(0), static_cast<QWidget*>(frame->PartTree()));
    EXPECT_EQ(frame->DockingWindow()->windowTitle(), "Part Tree");

    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(frame->grab().save(shots + "/main-frame.png"));
}

}  // namespace
