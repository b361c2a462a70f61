// The program's start-up with its window, as `zolven` runs it, against the build tree's program
// folder: splash, main window, placement and bar state, and the close that keeps them.
#include "app/frame/ZVMacroMenus.h"
#include "app/startup/ZVApplication.h"
#include "tests/support/ZVScratchFolder.h"
#include "services/ZVSettingsStore.h"
#include "ui/CAboutDlg.h"
#include "ui/ZVFrameStartup.h"
#include "dialog/controls/ZVImageLists.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZVQtMessageBoxes.h"
#include "ui/bars/ZVToolBarManager.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QIcon>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "zv_ui_startup_tests";
    static char* argv[] = {name, nullptr};
    // Left to the process's end on purpose (see ZVFrameFixture.h).
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class ZVFrameStartupWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application();
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
    ZVStartupOptions Options() {
        ZVStartupOptions o;
        o.programFolder = ZV_TEST_BIN_DIR;
        o.userSettingsFile = dir / "user.conf";
        o.machineSettingsFile = dir / "machine.conf";
        o.tempFolder = dir.Path();
        auto b = std::make_unique<ZVQtMessageBoxes>();
        boxes = b.get();
        o.messageBoxes = std::move(b);
        return o;
    }

    ZVScratchFolder dir;
    ZVQtMessageBoxes* boxes = nullptr;
};

TEST_F(ZVFrameStartupWindowTest, StartsShowsTheFrameAndKeepsItsPlaceAcrossRuns) {
    {
        ZVApplication app(Options());
        ZVFrameStartup frame(app, boxes);
        ASSERT_TRUE(app.InitInstance());
        ASSERT_NE(frame.Frame(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.Frame()));
        EXPECT_EQ(frame.Frame()->windowTitle(), "ZOLVEN");
        EXPECT_EQ(frame.Splash(), nullptr) << "the splash goes when the main window shows";
        EXPECT_EQ(frame.Frame()->ToolBars().Toolbars().size(), 5u);
        const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
        ASSERT_TRUE(QDir().mkpath(shots));
        // The windows carry the program's own icon, not the toolkit's.
        const QIcon icon = frame.Frame()->windowIcon();
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(icon.cacheKey(), QApplication::windowIcon().cacheKey());
        for (const int size : {16, 32, 48})
            EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        EXPECT_EQ(QGuiApplication::desktopFileName(), "zolven");
        EXPECT_TRUE(icon.pixmap(64).save(shots + "/program-icon.png"));
        // The splash and the About box name the same version.
        EXPECT_EQ(ZVFrameStartup::SplashText(), CAboutDlg::VersionText());
        EXPECT_TRUE(ZVFrameStartup::SplashText().startsWith("ZOLVEN V"))
            << ZVFrameStartup::SplashText().toStdString();
        EXPECT_TRUE(ZVFrameStartup::SplashPicture(ZVFrameStartup::SplashText()).save(shots + "/splash.png"));

        frame.Frame()->resize(820, 610);
        frame.Frame()->SettingsBar()->hide();
        frame.Frame()->ToolBars().Toolbars().at(2)->hide();
        frame.Frame()->close();
        app.Shutdown();
    }
    {
        ZVSettingsStore store(dir / "user.conf", dir / "machine.conf");
        ASSERT_TRUE(store.PutString("Recent File List", "File1", "/parts/Gearbox.zvd", "", false));
        ASSERT_TRUE(store.PutString("Recent File List", "File3", "/parts/Shaft.zvd", "", false));
    }
    ZVApplication app(Options());
    ZVFrameStartup frame(app, boxes);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.Frame()));
    // The image lists, the recent-file list (read at the profile step, empty entries passed over)
    // and the files dropped on the window.
    EXPECT_EQ(ZVImageLists::LevelStates().images.size(), 4u);
    EXPECT_EQ(ZVImageLists::NodeMarks().overlay1, 4);
    EXPECT_EQ(frame.RecentFiles().Entries(),
              (std::vector<std::string>{"/parts/Gearbox.zvd", "/parts/Shaft.zvd"}));
    EXPECT_EQ(frame.Frame()->RecentFiles(), &frame.RecentFiles());
    EXPECT_TRUE(frame.Frame()->acceptDrops());
    EXPECT_EQ(frame.Frame()->size(), QSize(820, 610));
    EXPECT_FALSE(frame.Frame()->SettingsBar()->isVisible());
    EXPECT_TRUE(frame.Frame()->DockingWindow()->isVisible());
    EXPECT_FALSE(frame.Frame()->ToolBars().Toolbars().at(2)->isVisible());
    EXPECT_TRUE(frame.Frame()->ToolBars().Toolbars().at(0)->isVisible());
    EXPECT_TRUE(boxes->Shown().empty());
    frame.Frame()->close();
    app.Shutdown();
}

// A main window left maximised comes back maximised at the next start, and one brought back to its
// normal size afterwards has the size it had before it was maximised.
TEST_F(ZVFrameStartupWindowTest, AMainWindowLeftMaximisedComesBackMaximised) {
    {
        ZVApplication app(Options());
        ZVFrameStartup frame(app, boxes);
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.Frame()));
        frame.Frame()->showNormal();
        frame.Frame()->resize(820, 610);
        QTest::qWait(50);
        frame.Frame()->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame.Frame()->isMaximized(); }));
        QTest::qWait(50);
        frame.Frame()->close();
        app.Shutdown();
    }
    ZVApplication app(Options());
    ZVFrameStartup frame(app, boxes);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.Frame()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.Frame()->isMaximized(); }));
    frame.Frame()->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.Frame()->size() == QSize(820, 610); }))
        << frame.Frame()->width() << "x" << frame.Frame()->height();
    frame.Frame()->close();
    app.Shutdown();
}

}  // namespace

// The start-up macros of "Macros"\"Startup" run in order through the main window's macro runner,
// once the window shows; empty entries are passed over and relative ones lie in the "Macro" folder.
TEST_F(ZVFrameStartupWindowTest, TheStartupMacrosRunInOrderThroughTheWindowsMacroRunner) {
    const std::string first = dir / "first.zml", second = dir / "second.zml";
    {
        ZVSettingsStore store(dir / "user.conf", dir / "machine.conf");
        ASSERT_TRUE(store.PutStringList("Macros", "Startup", {first, "", second}));
    }
    ZVApplication app(Options());
    ZVFrameStartup frame(app, boxes);
    std::vector<std::string> ran;
    bool shownWhenRun = false;
    app.AddToStep(ZVApplication::Step::CreateMainFrame, [&] {
        frame.Frame()->MacroMenus()->SetRunner([&](const std::string& path) {
            ran.push_back(path);
            shownWhenRun = frame.Frame()->isVisible();
            return 0;
        });
        return true;
    });
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(ran, (std::vector<std::string>{first, second}));
    EXPECT_TRUE(shownWhenRun);
    frame.Frame()->close();
    app.Shutdown();
}
