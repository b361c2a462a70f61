// The application's own commands in the main window: toolbars, the window arrangements, the
// Tools-Options sheet, the list choice and the macro file dialog of the interpreter's commands.
#include "app/extensions/ZVExtensionRegistry.h"
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/dialogs/ZVListDlg.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "macro/ZVMLModuleHost.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/ZVAppCommandWindow.h"
#include "ui/bars/ZVToolBarManager.h"

#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <fstream>
#include <functional>

namespace {

using ZVAppCommandWindowTest = ZVFrameFixture;

// Does `act` to the modal dialog of type T as soon as it shows.
template <typename T>
void WhenShown(std::function<void(T&)> act) {
    // The caller sets this up first and then makes the call that opens the dialog: a modal dialog
    // blocks its caller, but its own event loop still runs timers, so the tick finds the dialog
    // from inside that call.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The timer pointer and the action are captured by copy because this function returns before
    // the first tick. Whatever the action itself holds by reference must live until the dialog has
    // been answered.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // With no modal widget, or one of another type, the cast gives null and the next tick
        // looks again.
        if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before acting, so that a further tick cannot answer the same dialog twice if
            // the action runs events. The deletion is deferred because this code runs inside the
            // timer's own signal, and the captured action is still needed on the next line.
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        }
    });
    timer->start();
}

TEST_F(ZVAppCommandWindowTest, ToolbarTogglesFollowTheFramesToolbars) {
    auto frame = MakeFrame();
    // Children of a hidden window report isVisible() as false, so the visibility checks need the
    // frame shown.
    frame->show();
    const auto bars = frame->ToolBars().Toolbars();
    // The test works on the bar at index 1, so there must be at least two.
    ASSERT_GE(bars.size(), 2u);
    // The starting state is read, not assumed: the test holds whether the bar begins shown or
    // hidden.
    const bool wasVisible = bars[1]->isVisible();
    EXPECT_EQ(frame->Core().UpdateCommand(ZVMainController::FirstToolbar + 1).check, wasVisible ? 1 : 0);
    Run(*frame, ZVMainController::FirstToolbar + 1);
    EXPECT_EQ(bars[1]->isVisible(), !wasVisible);
    EXPECT_EQ(frame->Core().UpdateCommand(ZVMainController::FirstToolbar + 1).check, wasVisible ? 0 : 1);
    // The command ids count from zero, so with two bars the offsets 0 and 1 are theirs and offset
    // 2, the first past the end, must be disabled.
    EXPECT_FALSE(frame->Core().UpdateCommand(ZVMainController::FirstToolbar + unsigned(bars.size())).enabled);
}

TEST_F(ZVAppCommandWindowTest, WindowArrangementsArrangeTheOpenWindows) {
    auto frame = MakeFrame();
    frame->show();
    QMdiArea& mdi = *frame->MdiArea();
    for (int i = 0; i < 2; ++i) {
        QMdiSubWindow* window = mdi.addSubWindow(new QLabel("part"));
        window->resize(200, 150);
        window->show();
    }
    // Taken once, so that index 0 and index 1 mean the same two windows after each arrangement,
    // whatever order they are stacked in.
    const QList<QMdiSubWindow*> windows = mdi.subWindowList();
    Run(*frame, ZVMainController::WindowTileVertically);
    // Tiled vertically means side by side: one top edge, different left edges. The horizontal
    // tiling below is the reverse.
    EXPECT_EQ(windows[0]->geometry().top(), windows[1]->geometry().top());
    EXPECT_NE(windows[0]->geometry().left(), windows[1]->geometry().left());
    Run(*frame, ZVMainController::WindowTileHorizontally);
    EXPECT_EQ(windows[0]->geometry().left(), windows[1]->geometry().left());
    EXPECT_NE(windows[0]->geometry().top(), windows[1]->geometry().top());
    Run(*frame, ZVMainController::WindowCascade);
    EXPECT_NE(windows[0]->geometry().topLeft(), windows[1]->geometry().topLeft());
    // The left edges were equal after the horizontal tiling, so this difference can only come from
    // the cascade; the corners already differed before it.
    EXPECT_NE(windows[0]->geometry().left(), windows[1]->geometry().left());
}

TEST_F(ZVAppCommandWindowTest, ToolsOptionsShowsRegisteredPagesAndOkRestartsTheAutoSaveTimer) {
    auto frame = MakeFrame();
    // The factory hands back the page's widget and writes its tab title through the reference. The
    // number returned is what takes the page out again after the sheet has run.
    const int page = ZVToolsOptionsSheet::RegisterPage([](QString& title) {
        title = "Extension";
        return new QLabel("an extension's options");
    });
    // Written after the frame was made, so a timer set up during construction could not have seen
    // this value.
    ASSERT_TRUE(host.settings->PutInt("Saving", "AutoSaveTimer", 2, 0));
    QStringList tabs;
    QString caption;
    // Title and tab texts are copied into locals while the sheet is up, so the checks below need
    // not touch it after it closes.
    WhenShown<ZVToolsOptionsSheet>([&](ZVToolsOptionsSheet& sheet) {
        caption = sheet.windowTitle();
        for (int i = 0; i < sheet.Pages()->count(); ++i) tabs << sheet.Pages()->tabText(i);
        sheet.accept();
    });
    Run(*frame, ZVMainController::ToolsOptions);
    ZVToolsOptionsSheet::UnregisterPage(page);
    EXPECT_EQ(caption, "Options");
    // The comparison is exact: the registered page is the sheet's only tab.
    EXPECT_EQ(tabs, QStringList{"Extension"});
    ASSERT_NE(frame->Timer(ZVMainFrameCore::kAutoSaveTimer), nullptr);
    // The setting is in minutes and the interval in milliseconds: 2 * 60 * 1000 = 120000.
    EXPECT_EQ(frame->Timer(ZVMainFrameCore::kAutoSaveTimer)->interval(), 120000);
}

TEST_F(ZVAppCommandWindowTest, ListChoiceAnswersTheEntryDoubleClickedOrNothing) {
    {
        ZVListDlg dialog("Modules", {"Tool", "Other"}, 43644);
        WhenShown<ZVListDlg>([](ZVListDlg& d) {
            QListWidgetItem* item = d.List()->item(1);
            // Emitting the signal by hand does not move the current row as a real double click
            // would, so the row is set first.
            d.List()->setCurrentItem(item);
            // Nothing here calls accept(): the double click alone has to close the dialog with OK.
            emit d.List()->itemDoubleClicked(item);
        });
        EXPECT_EQ(dialog.DoModal(), ZVListDlg::IDOK);
        EXPECT_EQ(dialog.chosenIndex, 1);
        EXPECT_EQ(dialog.chosenText, "Other");
    }
    {
        // With an empty list OK still answers IDOK, so a caller must look at the index, -1 here,
        // before using the choice.
        ZVListDlg dialog("Modules", {}, 43644);
        WhenShown<ZVListDlg>([](ZVListDlg& d) { d.accept(); });
        EXPECT_EQ(dialog.DoModal(), ZVListDlg::IDOK);
        EXPECT_EQ(dialog.chosenIndex, -1);
        EXPECT_EQ(dialog.chosenText, "");
    }
    {
        ZVListDlg dialog("Modules", {"Tool"}, 43644);
        WhenShown<ZVListDlg>([](ZVListDlg& d) { d.reject(); });
        EXPECT_EQ(dialog.DoModal(), ZVListDlg::IDCANCEL);
    }
}

TEST_F(ZVAppCommandWindowTest, TheInterpretersRunCommandAsksForTheMacroFile) {
    const std::string path = dir / "run.zml";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the dialog looks for it.
    std::ofstream(path) << "// a macro\n";
    QString title;
    WhenShown<ZVFileDialog>([&](ZVFileDialog& d) {
        title = d.windowTitle();
        d.selectFile(QString::fromStdString(path));
        d.accept();
    });
    EXPECT_EQ(ZVAppCommandWindow::AskMacroToRun(43643), std::optional<std::string>(path));
    EXPECT_EQ(title, "Run Macro");
    // Each WhenShown answers one dialog, so the second question needs its own. Cancelling gives an
    // empty optional, not an empty path.
    WhenShown<ZVFileDialog>([](ZVFileDialog& d) { d.reject(); });
    EXPECT_EQ(ZVAppCommandWindow::AskMacroToRun(43571), std::nullopt);
}

}  // namespace

namespace {

TEST_F(ZVAppCommandWindowTest, RecentTemplatesShowInTheFileMenuAndOneThatFailsLeavesIt) {
    ASSERT_TRUE(host.settings->PutString("Recent Template List", "File1", "/templates/gone.zvt", "", false));
    ASSERT_TRUE(host.settings->PutString("Recent Template List", "File2", "/t/plate.zvt", "", false));
    auto frame = MakeFrame();
    // Serves only to reach the menu that owns it; once the menu has opened, its actions are the
    // recent entries alone.
    QAction* placeholder = frame->MenuAction(ZVMainController::FirstRecentTemplate);
    ASSERT_NE(placeholder, nullptr);
    auto* menu = qobject_cast<QMenu*>(placeholder->parent());
    ASSERT_NE(menu, nullptr);
    // Emitting aboutToShow makes the menu refresh its entries without popping up. Disabled entries
    // are marked, so comparing the texts checks the enabled state too.
    const auto entries = [menu] {
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction* a : menu->actions()) texts << a->text() + (a->isEnabled() ? "" : " (off)");
        return texts;
    };
    EXPECT_EQ(entries(), (QStringList{"&1 /templates/gone.zvt", "&2 /t/plate.zvt"}));
    // Without a design-file manager nothing can be made: the entry goes, and so does its setting.
    menu->actions().at(0)->trigger();
    Turn();
    EXPECT_EQ(entries(), QStringList{"&1 /t/plate.zvt"});
    // The remaining entry moves up: the path from File2 is now in File1 and File2 is gone, so the
    // numbering keeps no gap.
    EXPECT_EQ(host.settings->GetString("Recent Template List", "File1", ""), "/t/plate.zvt");
    EXPECT_FALSE(host.settings->Exists("Recent Template List", "File2"));
}

}  // namespace

namespace {
// Import and export entries of the extension modules; nothing else registered.
class MenuRegistry final : public ZVExtensionRegistry {
public:
    bool GetFunction(unsigned, ZVExtensionCommand&) const override { return false; }
    bool Load(const std::string&) override { return false; }
    std::vector<std::string> ModuleNames() const override { return {}; }
    void Close(const std::string&) override {}
    std::vector<std::string> ExecutableFunctions() const override { return {}; }
    bool ExecuteFunction(const std::string&) override { return false; }
    std::vector<std::pair<unsigned, std::string>> ImportEntries() const override { return imports; }
    std::vector<std::pair<unsigned, std::string>> ExportEntries() const override { return {}; }
    // Command number and caption of each entry. ImportEntries() copies this on each call, so the
    // test can change it between two openings of the menu.
    std::vector<std::pair<unsigned, std::string>> imports;
};

// A separator as "-".
QStringList VisibleTexts(const QMenu& menu) {
    QStringList texts;
    // Hidden actions are left out, so the lists compare what a user would see.
    for (QAction* a : menu.actions())
        if (a->isVisible()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}
}  // namespace

TEST_F(ZVAppCommandWindowTest, ImportAndExportMenusShowTheModulesEntriesWhenTheyOpen) {
    // Declared before the frame, so it is destroyed after it and outlives the menus that ask it
    // for entries.
    MenuRegistry registry;
    ZVExtensionRegistry::Set(&registry);
    auto frame = MakeFrame();
    QAction* importItem = frame->MenuAction(ZVMainController::ImportMenu);
    QAction* exportItem = frame->MenuAction(ZVMainController::ExportMenu);
    ASSERT_NE(importItem, nullptr);
    ASSERT_NE(exportItem, nullptr);
    auto* importMenu = qobject_cast<QMenu*>(importItem->parent());
    auto* exportMenu = qobject_cast<QMenu*>(exportItem->parent());
    ASSERT_NE(importMenu, nullptr);
    ASSERT_NE(exportMenu, nullptr);

    // Without modules the menus hold only the part-file command, disabled with no part open.
    emit importMenu->aboutToShow();
    EXPECT_EQ(VisibleTexts(*importMenu), QStringList{"&Part File..."});
    EXPECT_FALSE(importItem->isEnabled());

    // With entries: the part file first, then one item each, which posts its command; the export
    // menu keeps its part-file item alone.
    registry.imports = {{12, "&IGES..."}, {7, "&DXF..."}};
    emit importMenu->aboutToShow();
    emit exportMenu->aboutToShow();
    // The entries keep the registry's order, not that of their numbers: 12 stands before 7. The
    // separator comes only with entries to set apart.
    EXPECT_EQ(VisibleTexts(*importMenu), (QStringList{"&Part File...", "-", "&IGES...", "&DXF..."}));
    EXPECT_EQ(VisibleTexts(*exportMenu), QStringList{"&Part File..."});
    // Opened again after a module went: rebuilt, not added to.
    registry.imports.pop_back();
    emit importMenu->aboutToShow();
    // No event loop runs between these steps, so actions given to deleteLater() would stay in the
    // menu; this destroys them before the texts are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(VisibleTexts(*importMenu), (QStringList{"&Part File...", "-", "&IGES..."}));
    registry.imports.clear();
    emit importMenu->aboutToShow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With the last entry gone the separator goes too.
    EXPECT_EQ(VisibleTexts(*importMenu), QStringList{"&Part File..."});
    // The registry is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    ZVExtensionRegistry::Set(nullptr);
}
