// A macro hung on a command id, on a real display: it runs from a menu item and from its button,
// which shows the macro's picture on a toolbar (screenshot "macro-toolbar.png").
#include "app/frame/ZVMacroMenus.h"
#include "services/ZVNamedFolders.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/bars/ZVToolBarManager.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using ZVMacroMenusWindowTest = ZVFrameFixture;

TEST_F(ZVMacroMenusWindowTest, AMacroRunsFromItsMenuItemAndItsToolbarButton) {
    // The program's folders: the language folder and the user's macro folder with one macro.
    fs::create_directories(fs::path(dir.Path()) / "Lang" / "English");
    host.folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir.Path());
    host.folders->SetSupportPath(dir.Path());
    host.folders->SetUserDataPath(dir.Path());
    ASSERT_EQ(host.folders->RegisterPath("Macro", ZVRegisteredPath::UserData, "Macros", "./Macro"), 0);
    const fs::path macros = fs::path(dir.Path()) / "Macro";
    fs::create_directories(macros);
    std::ofstream(macros / "example.zml") << "// draws nothing\n";
    std::ofstream(macros / "example.txt") << "Run the example macro\nExample\n";

    auto frame = MakeFrame();
    ZVMacroMenus* menus = frame->MacroMenus();
    ASSERT_NE(menus, nullptr);
    std::vector<std::string> ran;
    menus->SetRunner([&ran](const std::string& path) {
        ran.push_back(path);
        return 0;
    });
    menus->SetMacroLists({"example.zml"}, {});
    ASSERT_TRUE(fs::exists(macros / "example.bmp")) << "the default picture was copied beside it";
    // The button shows the macro's picture, as it is in the file.
    const QImage picture = frame->ToolBars().GetButtonBitmap(ZVMacroMenus::kFirstRoot).toImage();
    EXPECT_EQ(picture.size(), QSize(22, 20));
    EXPECT_EQ(picture.pixel(7, 13), qRgb(0, 0x80, 0));

    // The user put the macro on the first toolbar and in a menu of its own (as customizing does).
    QToolBar* bar = frame->ToolBars().Toolbars().at(0);
    frame->ToolBars().AddButton(*bar, ZVMacroMenus::kFirstRoot, 0);
    QMenu* menu = frame->menuBar()->addMenu("&Macros");
    QAction* item = menu->addAction("Example");
    QObject::connect(item, &QAction::triggered, frame.get(),
                     [f = frame.get()] { f->PostCommand(ZVMacroMenus::kFirstRoot, 0); });
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));

    item->trigger();
    Turn();
    EXPECT_EQ(ran, std::vector<std::string>{"example.zml"});

    QAction* button = bar->actions().at(0);
    // The button shows the picture itself, not a drawn stand-in.
    EXPECT_EQ(button->icon().pixmap(bar->iconSize()).toImage().pixel(5, 10), qRgb(0, 0x80, 0));
    button->trigger();
    Turn();
    EXPECT_EQ(ran, (std::vector<std::string>{"example.zml", "example.zml"}));
    std::string text;
    EXPECT_TRUE(frame->Core().GetFunctionText(ZVMacroMenus::kFirstRoot, text));
    EXPECT_EQ(text, "Run the example macro\nExample");

    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(shots);
    EXPECT_TRUE(bar->grab().save(shots + "/macro-toolbar.png"));
}

}  // namespace
