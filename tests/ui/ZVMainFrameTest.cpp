#include "tests/ui/ZVFrameFixture.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVWinKeys.h"
#include "entities/document/ZVPartDoc.h"
#include "app/documents/ZVRecentFileList.h"
#include "dialog/controls/ZVImageLists.h"
#include "ui/ZVFrameExtensions.h"
#include "ui/bars/ZVClassicBar.h"
#include "ui/bars/ZVConversationBar.h"
#include "ui/bars/ZVSettingsBar.h"
#include "ui/bars/ZVToolBarManager.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QStatusTipEvent>

#include <climits>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>

namespace {

using ZVMainFrameTest = ZVFrameFixture;

TEST_F(ZVMainFrameTest, HistoryBarFollowsHistoryBarLen) {
    const struct {
        const char* what;
        int value;  // INT_MIN: not stored
        bool present;
    } cases[] = {
        {"not stored", INT_MIN, true}, {"zero", 0, false}, {"negative", -4, true}, {"five", 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)host.settings->Delete("Misc", "HistoryBarLen");
        if (c.value != INT_MIN) {
            ASSERT_TRUE(host.settings->PutInt("Misc", "HistoryBarLen", c.value, 99));
        }
        auto frame = MakeFrame();
        EXPECT_EQ(frame->HistoryBar() != nullptr, c.present);
        if (frame->HistoryBar()) {
            EXPECT_EQ(frame->toolBarArea(frame->HistoryBar()), Qt::RightToolBarArea);
            EXPECT_EQ(frame->HistoryBar()->windowTitle(), "History");
        }
    }
}

TEST_F(ZVMainFrameTest, CreateFailsWithoutTheMainMenuOrToolbars) {
    host.texts->Parse("[texts]\n230 = Parts\n[menu 904]\npopup A\nitem 57600\nend\n");
    ZVMainFrame frame;
    EXPECT_FALSE(frame.Create());
}

TEST_F(ZVMainFrameTest, MenusQueueTheirCommandsAndShowTheBarsState) {
    auto frame = MakeFrame();
    frame->show();
    ZVRecordingController seen(frame->Core());
    ASSERT_NE(frame->MenuAction(43730), nullptr);
    frame->MenuAction(43730)->trigger();
    EXPECT_EQ(frame->Core().Queue().Size(), 1u) << "queued, not run";
    EXPECT_TRUE(frame->DockingWindow()->isVisible());
    Turn();
    // The part tree's toggle runs in the light frame: re-posted once, then run.
    EXPECT_EQ(seen.seen, (std::vector<std::pair<unsigned, int>>{{43730, 0}, {43730, 3}}));
    EXPECT_FALSE(frame->DockingWindow()->isVisible());
    EXPECT_EQ(frame->Core().StatusDepth(), 1u) << "the status text was popped again";

    // A menu asks the update handlers when it opens: the view items are checked by their panes.
    QMenu* view = nullptr;
    for (QAction* menu : frame->menuBar()->actions())
        if (menu->text() == "&View") view = menu->menu();
    ASSERT_NE(view, nullptr);
    emit view->aboutToShow();
    EXPECT_FALSE(frame->MenuAction(43730)->isChecked());
    EXPECT_TRUE(frame->MenuAction(43728)->isChecked());
    EXPECT_FALSE(frame->MenuAction(43727)->isEnabled()) << "classic menu only in classic mode";

    QStringList titles;
    for (QAction* menu : frame->menuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Create", "&Detail", "La&yout", "M&odify", "&View", "&Measure", "&Tools", "&Window", "&Help"}));
}

// Every menu item queues its command once, whether it sits in a menu of the bar, in a submenu
// (whose parents hear its trigger too) or in the frame's context menu.
TEST_F(ZVMainFrameTest, EachMenuItemQueuesItsCommandOnce) {
    auto frame = MakeFrame();
    frame->show();
    frame->MakeMenus();  // as the first idle moment does
    QAction* nested = nullptr;
    for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>()) {
        if (!qobject_cast<QMenu*>(menu->parent())) continue;  // a submenu
        for (QAction* action : menu->actions())
            if (!nested && !action->menu() && action->property("zvCommandId").toUInt() != 0) nested = action;
    }
    ASSERT_NE(nested, nullptr);
    std::unique_ptr<QMenu> context(frame->MakeContextMenu());
    ASSERT_NE(context, nullptr);
    QAction* first = context->actions().value(0);
    ASSERT_NE(first, nullptr);
    QAction* toolbar = context->actions().value(7);  // a toolbar's toggle
    ASSERT_NE(toolbar, nullptr);
    for (QAction* action : {frame->MenuAction(57600), nested, first, toolbar}) {
        SCOPED_TRACE(action->text().toStdString());
        const std::size_t before = frame->Core().Queue().Size();
        action->trigger();
        EXPECT_EQ(frame->Core().Queue().Size(), before + 1);
    }
}

// A menu of the bar gets its items when it first opens or when one of them is looked up. Whichever
// menu is made first, a command in two menus is looked up as the first one's item, and the items
// show the keys of the keyboard map built before they were made.
TEST_F(ZVMainFrameTest, MenuItemsMadeLateAreFoundWithTheirKeys) {
    host.texts = std::make_unique<ZVLanguageCatalog>();
    host.texts->Parse(
        "[texts]\n230 = Parts\n"
        "[menu 125]\n"
        "popup &One\nitem 57603 &Save\npopup &Inner\nitem 57600 &New\nend\nend\n"
        "popup &Two\nitem 43730 &Part Tree\nitem 57603 Save &Again\nend\n"
        "popup &Three\nitem 57601 &Open...\nend\n"
        "[menu 904]\npopup Bar\nitem 57600\nend\n");
    auto frame = MakeFrame();
    auto& keys = frame->Shortcuts().Entries();
    keys.clear();
    keys.push_back({ZVWinKeys::kVirtKey, 0x51, 57603});                                          // Q
    keys.push_back({std::uint8_t(ZVWinKeys::kVirtKey | ZVWinKeys::kControl), 0x4F, 57601});  // Ctrl+O
    frame->BuildAccelerators();
    const QList<QAction*> bar = frame->menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    for (QAction* menu : bar) EXPECT_TRUE(menu->menu()->actions().isEmpty()) << "not made before it is needed";

    // Opening a menu makes its items, with their keys.
    emit bar[2]->menu()->aboutToShow();
    ASSERT_EQ(bar[2]->menu()->actions().size(), 1);
    EXPECT_EQ(bar[2]->menu()->actions()[0]->text(), "&Open...\tCtrl+O");

    // The second menu is made first (asking for the palettes menu, which heads the menu with the
    // part tree's item, looks that item up), yet the first one's item is found for the command both
    // hold.
    QMenu* palettes = frame->Extensions().PalettesMenu();
    ASSERT_NE(palettes, nullptr);
    EXPECT_EQ(palettes->parent(), bar[1]->menu());
    EXPECT_TRUE(bar[0]->menu()->actions().isEmpty());
    const struct {
        unsigned id;
        const char* menu;  // the title of the menu holding the item found
        const char* text;
    } cases[] = {{57603, "&One", "&Save\tQ"}, {57600, "&Inner", "&New"}, {43730, "&Two", "&Part Tree"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QAction* item = frame->MenuAction(c.id);
        ASSERT_NE(item, nullptr);
        auto* menu = qobject_cast<QMenu*>(item->parent());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), c.menu);
        EXPECT_TRUE(menu->actions().contains(item));
        EXPECT_EQ(item->text(), c.text);
        // Its menu posts its command.
        const std::size_t before = frame->Core().Queue().Size();
        item->trigger();
        EXPECT_EQ(frame->Core().Queue().Size(), before + 1);
    }
    EXPECT_EQ(frame->MenuAction(57602), nullptr) << "in no menu";
}

TEST_F(ZVMainFrameTest, ViewCommandsToggleTheirPanes) {
    auto frame = MakeFrame();
    frame->show();
    const struct {
        unsigned id;
        QWidget* pane;
    } cases[] = {{ZVMainFrame::ViewTree, frame->DockingWindow()},
                 {ZVMainFrame::ViewConvBar, frame->ConvBarDock()},
                 {ZVMainFrame::ViewSettings, frame->SettingsBar()}};
    // The settings bar starts hidden while it has nothing to show: its command brings it up.
    EXPECT_FALSE(frame->SettingsBar()->isVisible());
    Run(*frame, ZVMainFrame::ViewSettings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(c.pane->isVisible());
        Run(*frame, c.id);
        EXPECT_FALSE(c.pane->isVisible());
        Run(*frame, c.id);
        EXPECT_TRUE(c.pane->isVisible());
    }
    EXPECT_FALSE(frame->RouteCommand(57600, ZVCmdCode::Command, nullptr)) << "not the frame's own";
}

// The classic side menu's buttons are made when the bar first shows (or a button is looked up),
// not with the window: outside classic mode they are never made.
TEST_F(ZVMainFrameTest, TheClassicSideMenuMakesItsButtonsWhenItFirstShows) {
    {
        auto frame = MakeFrame();
        frame->show();
        Turn();
        ZVClassicBar* bar = frame->ConvBarWidget()->ClassicBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->HasButtons());
        frame->SetClassicMode(true);
        Turn();
        ASSERT_TRUE(bar->isVisible());
        EXPECT_TRUE(bar->HasButtons());
        EXPECT_EQ(frame->dockWidgetArea(bar), Qt::LeftDockWidgetArea);
        ASSERT_NE(bar->Button(ZVClassicBar::kEscape), nullptr);
        EXPECT_FALSE(bar->Button(ZVClassicBar::kEscape)->text().isEmpty());
        frame->SaveBarState();
    }
    // Started in classic mode (kept from the last run) with the bars' places restored, it shows
    // with its buttons at once.
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->RestoreBarState());
    frame->show();
    Turn();
    ZVClassicBar* bar = frame->ConvBarWidget()->ClassicBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->HasButtons());
    EXPECT_EQ(frame->Core().UpdateCommand(ZVMainFrame::ViewClassic).check, 1);
    frame->SetClassicMode(false);
    Turn();
    EXPECT_TRUE(bar->isHidden());
    // A lookup before any show makes the buttons too: a button is never missing.
    auto fresh = MakeFrame();
    EXPECT_NE(fresh->ConvBarWidget()->ClassicBar()->Button(43537), nullptr);
}

// The conversation bar makes its menu buttons and labelled fields with the first prompt that
// shows one; a prompt of text alone leaves them unmade, and the bar keeps its height either way.
TEST_F(ZVMainFrameTest, TheConversationBarMakesItsControlsWithTheFirstPromptThatShowsThem) {
    auto frame = MakeFrame();
    frame->show();
    Turn();
    ZVConversationBar* bar = frame->ConvBarWidget();
    const int height = bar->height();
    bar->SetPrompt("Pick a point");
    Turn();
    EXPECT_FALSE(bar->HasControls());
    EXPECT_EQ(bar->Prompt()->text(), "Pick a point");

    bar->SetEditPrompts("X", "Y", "Z");
    bar->SetEditValues(1, 2, 3);
    bar->SetMenuText(3, "Center");  // the third menu button
    Turn();
    ASSERT_TRUE(bar->HasControls());
    EXPECT_EQ(bar->height(), height);
    QPushButton* center = bar->Button(ZVConversationBar::kFirstMenu + 2);
    EXPECT_TRUE(center->isVisible());
    EXPECT_EQ(center->text(), "Center");
    // Left to right as they were always laid out: menu buttons, then the fields with their labels.
    EXPECT_LT(bar->Button(ZVConversationBar::kFirstMenu)->parentWidget()->layout()->indexOf(center),
              bar->Button(ZVConversationBar::kAccept)->parentWidget()->layout()->indexOf(
                  bar->Button(ZVConversationBar::kAccept)));
    int lastX = -1;
    for (int i = 1; i < ZVConversationBar::kFields; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(bar->Field(i)->isVisible());
        EXPECT_GT(bar->FieldLabel(i)->x(), lastX);
        EXPECT_GT(bar->Field(i)->x(), bar->FieldLabel(i)->x());
        lastX = bar->Field(i)->x();
    }
    EXPECT_EQ(bar->FieldLabel(2)->text(), "Y");
    EXPECT_EQ(bar->Field(1)->nextInFocusChain(), bar->Field(2)) << "Tab goes on to the next field";
    EXPECT_EQ(bar->findChildren<QLineEdit*>().size(), ZVConversationBar::kFields) << "made once";
}

// The settings bar's fields are made when it first shows, not with the window. The bar is there
// from the start all the same, so that its command, a stored bar state and the lock find it.
TEST_F(ZVMainFrameTest, TheSettingsBarMakesItsFieldsWhenItFirstShows) {
    QRect shownAt;
    {
        auto frame = MakeFrame();
        frame->show();
        Turn();
        auto* bar = frame->findChild<ZVSettingsBar*>("settingsBar");
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->HasFields());
        EXPECT_TRUE(bar->isHidden());
        // From the View menu, once: hidden and shown again it keeps the fields it made.
        for (int i = 0; i < 3; ++i) Run(*frame, ZVMainFrame::ViewSettings);
        ASSERT_TRUE(bar->isVisible());
        EXPECT_TRUE(bar->HasFields());
        EXPECT_EQ(bar->findChildren<QLineEdit*>().size(), 5);
        EXPECT_FALSE(bar->Field(ZVSettingsBarModel::kDimHeight)->isEnabled()) << "no part: updated at idle";
        // Beside the part tree, as before any laziness.
        EXPECT_EQ(frame->dockWidgetArea(bar), Qt::LeftDockWidgetArea);
        EXPECT_EQ(bar->geometry().left(), frame->DockingWindow()->geometry().right() + 1 +
                                              frame->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent));
        EXPECT_GT(bar->width(), 50);
        shownAt = bar->geometry();
        frame->SaveBarState();
    }
    // A stored state that shows the bar brings it up where it was, with its fields.
    {
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->RestoreBarState());
        frame->show();
        Turn();
        auto* bar = frame->findChild<ZVSettingsBar*>("settingsBar");
        ASSERT_TRUE(bar->isVisible());
        EXPECT_TRUE(bar->HasFields());
        EXPECT_EQ(bar->geometry(), shownAt);
        EXPECT_EQ(frame->Core().UpdateCommand(ZVMainFrame::ViewSettings).check, 1);
    }
    // The lock and customizing reach the bar before it ever showed.
    auto frame = MakeFrame();
    frame->ToolBars().SetLocked(true);
    frame->ToolBars().SetCustomizeMode(true);
    auto* bar = frame->findChild<ZVSettingsBar*>("settingsBar");
    EXPECT_FALSE(bar->features().testFlag(QDockWidget::DockWidgetMovable));
    EXPECT_FALSE(bar->isEnabled());
    frame->ToolBars().SetCustomizeMode(false);
    EXPECT_FALSE(bar->HasFields());
}

TEST_F(ZVMainFrameTest, ContextMenuListsTheToolbarsFromItsSeventhItem) {
    auto frame = MakeFrame();
    frame->show();
    frame->ToolBars().Toolbars().at(1)->hide();
    std::unique_ptr<QMenu> menu(frame->MakeContextMenu());
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[0]->text(), "&Part Tree");
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(items[6]->text(), "&Customize...");
    EXPECT_EQ(items[7]->text(), "Standard");
    EXPECT_TRUE(items[7]->isChecked());
    EXPECT_EQ(items[8]->text(), "View");
    EXPECT_FALSE(items[8]->isChecked());
    EXPECT_EQ(items[10]->text(), "Attributes");
    EXPECT_EQ(items[11]->text(), "Create");

    items[8]->trigger();  // 43694: the second toolbar
    Turn();
    EXPECT_TRUE(frame->ToolBars().Toolbars().at(1)->isVisible());
}

TEST_F(ZVMainFrameTest, CloseSavesBarsAndPlacementOnceAndTheyComeBack) {
    {
        auto frame = MakeFrame();
        frame->ToolBars().AddButton(*frame->ToolBars().Toolbars().at(0), 43113);
        frame->show();
        frame->resize(900, 640);
        frame->DockingWindow()->hide();
        QCloseEvent first;
        QApplication::sendEvent(frame.get(), &first);
        EXPECT_TRUE(first.isAccepted());
        // Later changes are not saved by a second close.
        frame->ToolBars().RemoveCommandButtons(43113);
        QCloseEvent second;
        QApplication::sendEvent(frame.get(), &second);
    }
    ASSERT_TRUE(host.settings->GetBytes("Toolbars\\Settings", "Toolbars"));
    ASSERT_TRUE(host.settings->GetBytes("Settings", "Placement"));

    auto frame = MakeFrame();
    ASSERT_TRUE(frame->RestoreBarState());
    EXPECT_TRUE(frame->RestorePlacement());
    frame->show();
    EXPECT_EQ(frame->ToolBars().Buttons(*frame->ToolBars().Toolbars().at(0)),
              (std::vector<unsigned>{57600, 57601, 57603, 43113}));
    EXPECT_FALSE(frame->DockingWindow()->isVisible());
    EXPECT_EQ(frame->size(), QSize(900, 640));
}

TEST_F(ZVMainFrameTest, DamagedPlacementAndBarStateLeaveTheDefaults) {
    ASSERT_TRUE(host.settings->PutBytes("Settings", "Placement", std::vector<unsigned char>(44, 7)));
    ASSERT_TRUE(host.settings->PutBytes("Toolbars\\Settings", "Toolbars", {1, 2, 3}));
    ASSERT_TRUE(host.settings->PutBytes("Toolbars\\Settings", "Bars", {4, 5}));
    auto frame = MakeFrame();
    EXPECT_FALSE(frame->RestoreBarState());
    EXPECT_FALSE(frame->RestorePlacement());
    EXPECT_EQ(frame->ToolBars().Toolbars().size(), 5u);
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_FALSE(frame->isMinimized());
}

TEST_F(ZVMainFrameTest, StatusTipsGoToTheMessagePaneAndTheOtherPanesStay) {
    auto frame = MakeFrame();
    frame->show();
    QStatusTipEvent tip("Create a new design file");
    QApplication::sendEvent(frame.get(), &tip);
    EXPECT_EQ(frame->StatusPane(1)->text(), "Create a new design file");
    EXPECT_TRUE(frame->StatusPane(13)->isVisible());
    // The pointer leaving the menu (an empty tip) brings back the status text of the moment, here a
    // notice such as a loaded module's, rather than leaving the pane empty.
    frame->Core().SetIdleStatus("The extension module SolidShapes is loaded.");
    QApplication::sendEvent(frame.get(), &tip);
    QStatusTipEvent left{QString()};
    QApplication::sendEvent(frame.get(), &left);
    EXPECT_EQ(frame->StatusPane(1)->text(), "The extension module SolidShapes is loaded.");
    frame->Core().SetIdleStatus(std::string());

    // A menu item's tip is the first line of its command's text, there once its menu opens; the
    // same in the frame's context menu.
    QAction* item = frame->MenuAction(57600);
    ASSERT_NE(item, nullptr);
    auto* file = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();
    EXPECT_EQ(item->statusTip(), "Create a new design file");
    const auto tipOnOpening = [](QMenu& menu, unsigned id) {
        emit menu.aboutToShow();
        for (QAction* action : menu.actions())
            if (action->property("zvCommandId").toUInt() == id) return action->statusTip();
        return QStringLiteral("<no item %1>").arg(id);
    };
    QAction* tree = frame->MenuAction(ZVMainFrame::ViewTree);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tipOnOpening(*qobject_cast<QMenu*>(tree->parent()), ZVMainFrame::ViewTree),
              "Show or hide the part tree");
    std::unique_ptr<QMenu> context(frame->MakeContextMenu());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(tipOnOpening(*context, ZVMainFrame::ViewTree), "Show or hide the part tree");
}

TEST_F(ZVMainFrameTest, PrintPreviewHoldsTheKeyboardAndGivesTheStateBack) {
    auto frame = MakeFrame();
    ZVMainFrameCore& core = frame->Core();
    constexpr unsigned kA = 0x41, kEscape = 0x1B, kF5 = 0x74;
    (void)core.SetAccelState(ZVS::AccelEditField);  // a field of the settings bar has the focus
    frame->OnSetPreviewMode(true);
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelPreview);
    // The kit enters preview again when the page changes: the first state stays the one kept.
    frame->OnSetPreviewMode(true);
    EXPECT_TRUE(core.IsKeyBlocked(kA, false, true, false)) << "Ctrl+A is withheld in preview";
    EXPECT_FALSE(core.IsKeyBlocked(kEscape, false, false, false));
    EXPECT_FALSE(core.IsKeyBlocked(kF5, false, false, false));
    frame->OnSetPreviewMode(false);
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelEditField);
    // Leaving again (nothing kept) changes nothing.
    (void)core.SetAccelState(ZVS::AccelTree);
    frame->OnSetPreviewMode(false);
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelTree);
}

TEST_F(ZVMainFrameTest, TheWindowIsTheHostWhileItLives) {
    {
        auto frame = MakeFrame();
        frame->show();
        ZVHost& inCharge = ZVHost::Get();
        EXPECT_NE(&inCharge, &host) << "the window answers for the layers below";
        EXPECT_EQ(inCharge.Settings(), host.settings.get()) << "the services stay the application's";
        EXPECT_EQ(inCharge.LanguageTexts(), host.texts.get());

        // Progress goes to the status bar's indicator.
        inCharge.ShowProgress("Saving automatically...", 1, 4);
        ASSERT_NE(frame->ProgressBar(), nullptr);
        EXPECT_TRUE(frame->ProgressBar()->isVisible());
        EXPECT_EQ(frame->ProgressBar()->maximum(), 4);
        EXPECT_EQ(frame->ProgressBar()->value(), 1);
        EXPECT_EQ(frame->StatusPane(1)->text(), "Saving automatically...");
        inCharge.EndProgress();
        EXPECT_FALSE(frame->ProgressBar()->isVisible());

        // A part whose solids changed draws its views again; one that asks to be closed goes to the
        // application's host (which closes it through its design file); the in-context notice
        // ends a waiting command's wait as a deactivation does.
        ZVPartDoc part;
        const int updates = part.ViewUpdateCount();
        inCharge.RedrawPart(part);
        EXPECT_EQ(part.ViewUpdateCount(), updates + 1);
        inCharge.RequestClose(part);
        EXPECT_EQ(host.closeRequests, (std::vector<const ZVPartDoc*>{&part}));
        inCharge.InContextEditChanged(part);
        EXPECT_TRUE(host.contextChanges.empty());
        EXPECT_EQ(frame->Core().MessageLoop(false, false, false, 0, false), EvDeactivate);

        // The database lock is one lock, whoever holds it.
        ZVWinApp::LockDB();
        EXPECT_TRUE(ZVWinApp::DBLocked());
    }
    EXPECT_EQ(&ZVHost::Get(), &host);
    EXPECT_TRUE(ZVWinApp::DBLocked()) << "a lock taken under the window is still held";
    ZVWinApp::UnlockDB();
    EXPECT_FALSE(ZVWinApp::DBLocked());
}

// The File menu's entries of the recent-file list, as it shows them.
QStringList RecentEntries(ZVMainFrame& frame) {
    QMenu* file = nullptr;
    for (QAction* menu : frame.menuBar()->actions())
        if (menu->text() == "&File") file = menu->menu();
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    emit file->aboutToShow();
    QStringList entries;
    for (QAction* item : file->actions()) {
        const unsigned id = item->property("zvCommandId").toUInt();
        if (id >= ZVMainFrame::FirstRecentFile && id <= ZVMainFrame::LastRecentFile)
            entries << item->text() + (item->isEnabled() ? "" : " (off)");
    }
    return entries;
}

TEST_F(ZVMainFrameTest, RecentFilesOpenFromTheFileMenuAndOnesThatFailLeaveIt) {
    ZVRecentFileList recent;
    recent.Add("/parts/Shaft.zvd");
    recent.Add("/parts/Gearbox.zvd");
    auto frame = std::make_unique<ZVMainFrame>();
    frame->SetRecentFiles(&recent);
    ASSERT_TRUE(frame->Create());
    frame->show();
    EXPECT_EQ(RecentEntries(*frame),
              (QStringList{"&1 /parts/Gearbox.zvd (off)", "&2 /parts/Shaft.zvd (off)"}))
        << "nothing opens files yet";

    std::vector<std::string> opened;
    frame->SetDocumentOpener([&](const std::string& path) {
        opened.push_back(path);
        return path != "/parts/Gearbox.zvd";  // that one is gone
    });
    EXPECT_EQ(RecentEntries(*frame), (QStringList{"&1 /parts/Gearbox.zvd", "&2 /parts/Shaft.zvd"}));
    Run(*frame, ZVMainFrame::FirstRecentFile + 1);
    EXPECT_EQ(opened, (std::vector<std::string>{"/parts/Shaft.zvd"}));
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{"/parts/Shaft.zvd", "/parts/Gearbox.zvd"}));
    Run(*frame, ZVMainFrame::FirstRecentFile + 1);
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{"/parts/Shaft.zvd"})) << "a file that fails leaves";
    EXPECT_EQ(host.settings->GetString("Recent File List", "File1", ""), "/parts/Shaft.zvd");
    EXPECT_EQ(host.settings->GetString("Recent File List", "File2", ""), "");
    EXPECT_EQ(RecentEntries(*frame), (QStringList{"&1 /parts/Shaft.zvd"}));

    recent.Remove(0);
    EXPECT_EQ(RecentEntries(*frame), (QStringList{"Recent File (off)"})) << "the placeholder, greyed";
}

TEST_F(ZVMainFrameTest, DroppedFilesOpenByTheirPaths) {
    auto frame = MakeFrame();
    frame->setAcceptDrops(true);
    frame->show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/parts/Gearbox.zvd"), QUrl("https://example.com/a.zvd"),
                  QUrl::fromLocalFile("/parts/Shaft.zvd")});
    const auto drop = [&](std::vector<std::string>* opened) {
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &dropped);
        return opened != nullptr;
    };
    EXPECT_FALSE(drop(nullptr)) << "refused while nothing can open files";

    std::vector<std::string> opened;
    frame->SetDocumentOpener([&](const std::string& path) {
        opened.push_back(path);
        if (path == "/parts/Shaft.zvd") throw std::runtime_error("damaged");
        return true;
    });
    EXPECT_TRUE(drop(&opened));
    EXPECT_EQ(opened, (std::vector<std::string>{"/parts/Gearbox.zvd", "/parts/Shaft.zvd"}))
        << "local files only, in order";
    ASSERT_EQ(boxes->Shown().size(), 1u) << "an opener that throws is caught by the exception frame";
}

TEST_F(ZVMainFrameTest, ImageListsHoldTheirImagesAndOverlays) {
    ZVImageLists::Create();
    const struct {
        const ZVImageLists::List& list;
        std::size_t count;
        int overlay;
    } cases[] = {{ZVImageLists::LevelStates(), 4, 3}, {ZVImageLists::NodeMarks(), 5, 4}};
    for (const auto& c : cases) {
        ASSERT_EQ(c.list.images.size(), c.count);
        EXPECT_EQ(c.list.overlay1, c.overlay);
        for (const QPixmap& image : c.list.images) EXPECT_EQ(image.size(), QSize(16, 16));
        EXPECT_NE(ZVImageLists::WithOverlay(c.list, 0).toImage(), c.list.images[0].toImage());
        EXPECT_TRUE(ZVImageLists::WithOverlay(c.list, int(c.count)).isNull());
    }
    ZVImageLists::Release();
    EXPECT_TRUE(ZVImageLists::LevelStates().images.empty());
}

}  // namespace
