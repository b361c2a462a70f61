#include "ui/ZVMainFrame.h"

#include "app/frame/ZVConvBarInterface.h"
#include "app/frame/ZVInputQueue.h"
#include "app/frame/ZVMenuState.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/commands/ZVInputScript.h"
#include "app/frame/ZVMacroMenus.h"
#include "app/commands/ZVMainController.h"
#include "app/documents/ZVRecentFileList.h"
#include "app/frame/ZVWinKeys.h"
#include "dialog/framework/ZVInterfaceFonts.h"
#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/controls/ZVPartColorWell.h"
#include "dialog/controls/ZVTBWellButton.h"
#include "dialog/controls/ZVStatusBarProgress.h"
#include "macro/ZVMLModuleHost.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVSettingsStore.h"
#include "select/ZVSmartCur.h"
#include "services/ZVWinApp.h"
#include "ui/CAboutDlg.h"
#include "ui/CWindowDlg.h"
#include "ui/ZVAppCommandWindow.h"
#include "ui/bars/ZVButtonImage.h"
#include "ui/bars/ZVConversationBar.h"
#include "ui/bars/ZVCustomizeSheet.h"
#include "ui/bars/ZVDialogButtons.h"
#include "ui/bars/ZVHistoryBar.h"
#include "ui/bars/ZVSettingsBar.h"
#include "ui/ZVFrameExtensions.h"
#include "ui/ZVFrameHost.h"
#include "ui/ZVBandedPaint.h"
#include "ui/ZVDockSizeKeeper.h"
#include "ui/ZVModalScope.h"
#include "ui/ZVPartFrame.h"
#include "ui/panes/ZVPaneTabs.h"
#include "ui/panes/ZVPartTree.h"
#include "ui/ZVPartWindowCommands.h"
#include "ui/ZVQtSmartCurTooltip.h"
#include "ui/ZVScreenInfo.h"
#include "ui/bars/ZVToolBarManager.h"
#include "ui/panes/ZVWormView.h"
#include "ui/ZVWorkspaceMgr.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QKeyEvent>
#include <QLineEdit>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLabel>
#include <QAbstractSpinBox>
#include <QDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <QTreeView>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace {

constexpr unsigned kMainMenu = 125, kContextMenus = 499, kToolbars = 904;

// The smart cursor's tooltip over the part views; it keeps no state of its own.
ZVQtSmartCurTooltip& SnapTooltip() {
    static ZVQtSmartCurTooltip tooltip;
    return tooltip;
}

// Ctrl and Shift as the input event shows them, for the prompts that ask which are held (the smart
// cursor). A modifier key's own press or release may not be in its event's modifiers yet.
void NoteHeldKeys(const QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            break;
        default:
            return;
    }
    const Qt::KeyboardModifiers mods = static_cast<const QInputEvent&>(event).modifiers();
    bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
    if (event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease) {
        const int key = static_cast<const QKeyEvent&>(event).key();
        if (key == Qt::Key_Control) ctrl = event.type() == QEvent::KeyPress;
        if (key == Qt::Key_Shift) shift = event.type() == QEvent::KeyPress;
    }
    ZVHeldKeys::Set(ctrl, shift);
}
constexpr int kFrameContextMenu = 10;  // the frame's own popup of menu 499
constexpr int kFirstToolbarItem = 7;   // where the toolbars go in it
constexpr const char* kBarSection = "Toolbars\\Settings";

QString Text(unsigned id) {
    const ZVLanguageCatalog* texts = ZVWinApp::Catalog();
    return QString::fromStdString(texts ? texts->Text(id) : "[missing text " + std::to_string(id) + "]");
}

QByteArray Bytes(const char* section, const char* name) {
    ZVSettingsStore* settings = ZVWinApp::Settings();
    if (!settings) return {};
    const auto bytes = settings->GetBytes(section, name);
    if (!bytes) return {};
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
}

void PutBytes(const char* section, const char* name, const QByteArray& value) {
    if (ZVSettingsStore* settings = ZVWinApp::Settings())
        (void)settings->PutBytes(section, name, std::vector<unsigned char>(value.begin(), value.end()));
}

}  // namespace

ZVMainFrame::ZVMainFrame(QWidget* parent) : QMainWindow(parent) {
    core_ = std::make_unique<ZVMainFrameCore>(*this);
    host_ = std::make_unique<ZVFrameHost>(*this);
    convBar_ = new ZVConversationBar(*core_, this);
    core_->UpdateClassicMode();
    toolBars_ = new ZVToolBarManager(*this);
    toolBars_->SetCommandSink([this](unsigned id) { PostCommand(id, 0); });
    // The toolbar's colour button passes a press on to its bar while the bars are customised.
    ZVPartColorWell::SetCustomizingQuery([bars = toolBars_] { return bars->InCustomizeMode(); });
    workspaces_ = std::make_unique<ZVWorkspaceMgr>(*this);
    setWindowTitle(ZVWinApp::GetProductName());
    setObjectName("ZVMainFrame");
    // The window fills its own background (PaintBackground).
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The bar posts to the core: it goes first.
ZVMainFrame::~ZVMainFrame() {
    // Nothing of Qt's reaches the frame while it goes.
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    if (mdi_) {
        // The part windows that go with the workspace below tell no one of their deactivation:
        // the core they would post to is gone by then.
        disconnect(mdi_, &QMdiArea::subWindowActivated, nullptr, nullptr);
        // Macros run in the parts of this window only while it is there.
        if (auto* frame = dynamic_cast<ZVPartFrame*>(mdi_->currentSubWindow());
            frame && frame->GetPartDoc() == ZVMLModuleHost::Target())
            ZVMLModuleHost::SetTarget(nullptr);
    }
    ZVSmartCur::SetTooltip(nullptr);
    ZVPartColorWell::SetCustomizingQuery(nullptr);
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        disconnect(dispatcher, nullptr, this, nullptr);
    delete convBar_;
    convBar_ = nullptr;
    for (auto& [id, timer] : timers_) timer->stop();
    // The worm's-eye view tells the core as it goes: before the core.
    if (auto* worm = dynamic_cast<ZVWormView*>(core_->GetWormView())) delete worm->window();
    if (progress_) progress_->Uninstall();
    // The application's commands use the window side: they go first.
    core_->SetMainController(nullptr);
    appCommands_ = nullptr;
    if (extensions_) {
        // The palettes take away what they installed while the frame still has all of it.
        if (ZVExtensionHost::Get() == extensions_.get()) ZVExtensionHost::Set(nullptr);
        extensions_->DestroyPalettes();
        core_->SetCommandTextSource(nullptr);
        if (toolBars_) toolBars_->SetTextSource(nullptr);
        core_->RemoveController(extensions_.get());
    }
    if (macros_) {
        core_->SetCommandTextSource(nullptr);
        core_->RemoveController(macros_.get());
        macros_.reset();
    }
    extensions_.reset();
    appWindow_.reset();
    host_.reset();
    core_.reset();
}

ZVConvBarInterface& ZVMainFrame::ConvBar() {
    return *convBar_;
}

QDockWidget* ZVMainFrame::ConvBarDock() const {
    return convBar_;
}

QDockWidget* ZVMainFrame::SettingsBar() const {
    if (settingsBar_) settingsBar_->MakeFields();
    return settings_;
}

void ZVMainFrame::FrameWait::Wake() {
    loops_.Wake();
    frame_.ScheduleDrain();
}

void ZVMainFrame::ScheduleDrain() {
    // Outside any loop the queue is emptied at the next turn of Qt's loop; inside one the loop
    // takes what was posted.
    if (drainScheduled_ || !core_ || core_->InMessageLoop()) return;
    drainScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            drainScheduled_ = false;
            if (core_->InMessageLoop()) return;
            core_->DrainQueue();
            // A quit of the core (not Qt's own, which ends Qt's loops itself) ends the application's
            // loop too, once the command loops unwound.
            if (core_->QuitRequested() && !wait_.QtQuit()) QCoreApplication::exit(core_->ExitCode());
        },
        Qt::QueuedConnection);
}

bool ZVMainFrame::Create() {
    const ZVLanguageCatalog* texts = ZVWinApp::Catalog();
    if (!texts || !texts->Menu(kMainMenu) || !texts->Menu(kToolbars)) return false;

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName("mdiClient");
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { FollowActivePart(); });

    toolBars_->SetLocked(ZVWinApp::Settings() &&
                         ZVWinApp::Settings()->GetBool("Misc", "LockControlBars", false));
    if (toolBars_->DefineToolbars(*texts->Menu(kToolbars), Qt::TopToolBarArea) == 0) return false;

    BuildStatusBar();
    setDockOptions(dockOptions() | QMainWindow::AllowNestedDocks);
    BuildDocks();

    // The bar's menus now, their items as they are first needed (MenuAction).
    const std::function<void(const std::vector<ZVCatalogMenuItem>&, std::size_t)> noteCommands =
        [&](const std::vector<ZVCatalogMenuItem>& items, std::size_t index) {
            for (const ZVCatalogMenuItem& item : items) {
                if (item.kind == ZVCatalogMenuItem::Kind::Command) firstMenuOf_.emplace(item.id, index);
                if (item.kind == ZVCatalogMenuItem::Kind::Popup) noteCommands(item.children, index);
            }
        };
    for (const ZVCatalogMenuItem& item : *texts->Menu(kMainMenu)) {
        if (item.kind != ZVCatalogMenuItem::Kind::Popup) continue;
        QMenu* menu = menuBar()->addMenu(QString::fromStdString(item.text));
        const std::size_t index = mainMenus_.size();
        mainMenus_.push_back({menu, item.children, false});
        noteCommands(item.children, index);
        connect(menu, &QMenu::aboutToShow, this, [this, index] { MakeMainMenu(index); });
        WireMenu(*menu);
    }
    // The window list and the recent files, as their menus are made.
    WhenMenuItemMade(WindowCascade, [this](QAction& cascade) {
        windowMenu_ = qobject_cast<QMenu*>(cascade.parent());
        if (!windowMenu_) return;
        connect(windowMenu_, &QMenu::aboutToShow, this, [this] { RefreshWindowMenu(); });
        RefreshWindowMenu();
    });
    WhenMenuItemMade(FirstRecentFile, [this](QAction& recent) {
        fileMenu_ = qobject_cast<QMenu*>(recent.parent());
        if (!fileMenu_) return;
        recentPlaceholder_ = recent.text();
        connect(fileMenu_, &QMenu::aboutToShow, this, [this] { RefreshRecentFileMenu(); });
        RefreshRecentFileMenu();
    });
    toolBars_->SetLocked(toolBars_->Locked());  // the docks made above follow the lock too
    // The idle moment: when Qt's loop is about to wait with no command loop running (inside one the
    // core calls OnIdle itself).
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        if (!core_ || core_->InMessageLoop()) return;
        // A quit that ended the command loops ends the application's loop too, once they unwound.
        if (core_->QuitRequested() && !wait_.QtQuit()) return QCoreApplication::exit(core_->ExitCode());
        if (isVisible()) (void)OnIdle(0);
    });
    core_->ResetAutoSaveTimer();
    // The application's own commands see every command first.
    appWindow_ = std::make_unique<ZVAppCommandWindow>(*this);
    auto appCommands = std::make_unique<ZVMainController>(*core_, appWindow_.get());
    appCommands_ = appCommands.get();
    core_->SetMainController(std::move(appCommands));
    WhenMenuItemMade(ZVMainController::FirstRecentTemplate, [this](QAction& placeholder) {
        templateMenu_ = qobject_cast<QMenu*>(placeholder.parent());
        templatePlaceholder_ = placeholder.text();
        if (templateMenu_)
            connect(templateMenu_, &QMenu::aboutToShow, this, [this] { RefreshRecentTemplateMenu(); });
    });
    // The stored macro lists: their commands, texts and button pictures (any picture Qt reads).
    macros_ = std::make_unique<ZVMacroMenus>(*core_);
    macros_->SetButtonImageSink([bars = toolBars_](unsigned id, const std::string& bmp) {
        bars->SetButtonImage(QString::fromStdString(bmp), QString(), id);
    });
    macros_->ReadMacroLists();
    core_->AddController(macros_.get());
    // Extension modules install their toolbars, palettes and menus through the frame; the texts of
    // every command that is not built in are answered there too (the macros' by the macro menus).
    extensions_ = std::make_unique<ZVFrameExtensions>(*this);
    core_->AddController(extensions_.get());
    core_->SetCommandTextSource(extensions_.get());
    toolBars_->SetTextSource(extensions_.get());
    ZVExtensionHost::Set(extensions_.get());
    // Keys are the frame's own accelerators; the focus tells the keyboard blocking who holds them.
    qApp->installEventFilter(this);
    // The input code measures the cursor's snap radius and drags on this screen, and names snaps
    // in Qt's tooltip.
    ZVScreenInfo::SetInputMetrics(screen());
    ZVSmartCur::SetTooltip(&SnapTooltip());
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FollowFocus(now); });
    return mdi_ && docking_ && convBar_ && settings_ && statusBar();
}

void ZVMainFrame::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("statusBar59393");
    bar->setFont(ZVInterfaceFonts::fontCommon());
    // Every pane is a permanent widget: the framework's message pane (1) shows the status tips itself,
    // so no temporary message ever hides the other panes.
    for (std::size_t i = 0; i < kStatusPanes.size(); ++i) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QStringLiteral("pane%1").arg(kStatusPanes[i]));
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setMinimumWidth(i == 1 ? 20 : 12);
        bar->addPermanentWidget(pane, i == 1 ? 1 : 0);
        panes_[i] = pane;
    }
    // The progress scopes of the layers below show here, beside the message pane.
    progress_ = new ZVStatusBarProgress(*bar, mdi_, panes_[1], 2);
    progress_->SetIdleText([this] { return core_ ? QString::fromStdString(core_->StatusText()) : QString(); });
    progress_->Install();
}

void ZVMainFrame::BuildDocks() {
    // Docks squashed by a shrink of the window get their sizes back as it grows again.
    new ZVDockSizeKeeper(*this);
    const auto makeDock = [this](unsigned title, const char* name, Qt::DockWidgetAreas areas) {
        auto* dock = new QDockWidget(Text(title), this);
        dock->setObjectName(name);
        dock->setAllowedAreas(areas);
        return dock;
    };

    // The part tree's docking window: a tab window holding the tree.
    docking_ = makeDock(10474, "dockingWindow", Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    tabs_ = new ZVPaneTabs(docking_);
    tabs_->setTabPosition(QTabWidget::South);
    tree_ = new ZVPartTree(*this, tabs_);
    tree_->setObjectName("partTree102");
    tabs_->addTab(tree_, QIcon(ZVButtonImage::Draw(497, Text(230), ZVButtonImage::kSmall)), Text(230));
    docking_->setWidget(tabs_);

    convBar_->setWindowTitle(Text(10475));
    convBar_->widget()->setFont(ZVInterfaceFonts::fontCommon());
    convBar_->setProperty(ZVToolBarManager::kDisabledWhileCustomizing, true);

    settingsBar_ = new ZVSettingsBar(Text(10476), [this] { return ActivePartDoc(); }, this);
    settings_ = settingsBar_;
    settings_->setObjectName("settingsBar");
    settings_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    settings_->setProperty(ZVToolBarManager::kDisabledWhileCustomizing, true);
    // It stays hidden, its column free for the views, until the user asks for it (View > Settings
    // Bar) or a saved workspace shows it.
    settings_->hide();

    // Top: the conversation bar below the toolbars. Left: the part tree in the outer column and the
    // settings bar in the column beside it.
    addDockWidget(Qt::TopDockWidgetArea, convBar_);
    addDockWidget(Qt::LeftDockWidgetArea, docking_);
    addDockWidget(Qt::LeftDockWidgetArea, settings_);
    splitDockWidget(docking_, settings_, Qt::Horizontal);
    resizeDocks({docking_, settings_}, {200, 170}, Qt::Horizontal);
    // The classic side menu in a column of its own at the left, beside the views (shown in classic
    // mode).
    convBar_->DockClassicBar(*this);

    int historyLength = kHistoryBarDefault;
    if (ZVSettingsStore* settings = ZVWinApp::Settings())
        historyLength = settings->GetInt("Misc", "HistoryBarLen", kHistoryBarDefault);
    if (historyLength < 0) historyLength = kHistoryBarDefault;
    if (historyLength != 0) {
        history_ = new ZVHistoryBar(Text(291), this);
        history_->setObjectName("historyBar");
        history_->setIconSize(toolBars_->LargeButtons() ? QSize(32, 32) : QSize(16, 16));
        addToolBar(Qt::RightToolBarArea, history_);
    }
}

namespace {

// A command's status tip: the first line of its text.
QString StatusTipOf(unsigned id) {
    const std::optional<std::string> text = ZVWinApp::Catalog() ? ZVWinApp::Catalog()->Find(id) : std::nullopt;
    if (!text) return {};
    const QString status = QString::fromStdString(*text);
    return status.left(status.indexOf(u'\n'));  // the whole text when it has one line
}

// Marks an item of a menu made by FillMenu: the menu posts its command.
constexpr const char* kPostedByMenu = "zvPostedByMenu";

// The items of a menu made by FillMenu get their status tips as the menu first opens: a tip shows
// only while its menu is open, and most menus are never opened in a run.
void FillStatusTips(QMenu& menu) {
    if (menu.property("zvStatusTips").toBool()) return;
    menu.setProperty("zvStatusTips", true);
    for (QAction* action : menu.actions()) {
        const unsigned id = action->property("zvCommandId").toUInt();
        if (id != 0 && !action->menu() && action->statusTip().isEmpty()) action->setStatusTip(StatusTipOf(id));
    }
}

}  // namespace

QAction* ZVMainFrame::CommandActionFor(unsigned id, const QString& text, QObject* owner, bool remember,
                                       bool menuItem) {
    auto* action = new QAction(text, owner);
    action->setProperty("zvCommandId", id);
    if (menuItem)
        action->setProperty(kPostedByMenu, true);
    else {
        action->setStatusTip(StatusTipOf(id));
        connect(action, &QAction::triggered, this, [this, id] { PostCommand(id, 0); });
    }
    // A command in several menus of the bar: its item in the first of them.
    if (remember) {
        const auto first = firstMenuOf_.find(id);
        if (!filling_ || (first != firstMenuOf_.end() && first->second == *filling_)) menuActions_.emplace(id, action);
    }
    return action;
}

void ZVMainFrame::FillMenu(QMenu& menu, const std::vector<ZVCatalogMenuItem>& items, bool remember) {
    FillItems(menu, items, remember);
    WireMenu(menu);
}

void ZVMainFrame::MakeMainMenu(std::size_t index) {
    if (index >= mainMenus_.size() || mainMenus_[index].made) return;
    MainMenu& entry = mainMenus_[index];
    entry.made = true;
    const std::vector<ZVCatalogMenuItem> items = std::move(entry.items);
    entry.items.clear();
    filling_ = index;
    FillItems(*entry.menu, items, true);
    filling_.reset();
    if (keysShown_) ShowMenuKeys(index);
    // The wirings that waited for this menu, in the order they were asked for (one may ask for
    // another).
    std::vector<ItemWiring> ready;
    for (auto it = itemWirings_.begin(); it != itemWirings_.end();) {
        if (it->menu != index) {
            ++it;
            continue;
        }
        ready.push_back(std::move(*it));
        it = itemWirings_.erase(it);
    }
    for (ItemWiring& wiring : ready)
        if (QAction* action = MenuAction(wiring.id)) wiring.wire(*action);
}

void ZVMainFrame::WhenMenuItemMade(unsigned id, std::function<void(QAction&)> wire) {
    if (const auto menu = firstMenuOf_.find(id); menu != firstMenuOf_.end() && !mainMenus_[menu->second].made) {
        itemWirings_.push_back({menu->second, id, std::move(wire)});
        return;
    }
    if (QAction* action = MenuAction(id)) wire(*action);
}

void ZVMainFrame::MakeMenus() {
    for (std::size_t i = 0; i < mainMenus_.size(); ++i) MakeMainMenu(i);
}

void ZVMainFrame::FillItems(QMenu& menu, const std::vector<ZVCatalogMenuItem>& items, bool remember) {
    for (const ZVCatalogMenuItem& item : items) {
        switch (item.kind) {
            case ZVCatalogMenuItem::Kind::Separator:
                menu.addSeparator();
                break;
            case ZVCatalogMenuItem::Kind::Popup:
                FillMenu(*menu.addMenu(QString::fromStdString(item.text)), item.children, remember);
                break;
            case ZVCatalogMenuItem::Kind::Command:
                menu.addAction(CommandActionFor(item.id, QString::fromStdString(item.text), &menu, remember, true));
                break;
        }
    }
}

void ZVMainFrame::WireMenu(QMenu& menu) {
    connect(&menu, &QMenu::aboutToShow, this, [this, &menu] {
        FillStatusTips(menu);
        UpdateMenu(menu);
    });
    // The menu posts the commands of its own items (a menu also hears its submenus' items).
    connect(&menu, &QMenu::triggered, this, [this, &menu](QAction* action) {
        if (action->parent() == &menu && action->property(kPostedByMenu).toBool())
            PostCommand(action->property("zvCommandId").toUInt(), 0);
    });
}

void ZVMainFrame::UpdateMenu(QMenu& menu) {
    // Every item asks its update handler, as the framework does when a menu opens; an item nobody
    // answers for is disabled.
    for (QAction* action : menu.actions()) {
        const unsigned id = action->property("zvCommandId").toUInt();
        if (id == 0 || action->menu()) continue;
        const ZVCmdUI ui = core_->UpdateCommand(id);
        action->setEnabled(ui.enabled);
        action->setCheckable(ui.check != 0 || action->isCheckable());
        action->setChecked(ui.check == 1);
    }
}

QAction* ZVMainFrame::MenuAction(unsigned id) const {
    auto it = menuActions_.find(id);
    if (it == menuActions_.end()) {
        const auto menu = firstMenuOf_.find(id);
        if (menu == firstMenuOf_.end() || mainMenus_[menu->second].made) return nullptr;
        // Looking an item up makes its menu's items.
        const_cast<ZVMainFrame*>(this)->MakeMainMenu(menu->second);
        it = menuActions_.find(id);
        if (it == menuActions_.end()) return nullptr;
    }
    return it->second;
}

int ZVMainFrame::AddPalette(ZVAppPalette* palette) {
    return extensions_ ? extensions_->AddPalette(palette) : -1;
}

int ZVMainFrame::RemovePalette(ZVAppPalette* palette) {
    return extensions_ ? extensions_->RemovePalette(palette) : -1;
}

int ZVMainFrame::TrackFuncMenu(QMenu* menu) {
    return extensions_ ? extensions_->TrackFuncMenu(menu) : 0;
}

void ZVMainFrame::PostCommand(unsigned id, int step) {
    core_->PostCommand(id, step);
}

bool ZVMainFrame::RunFrameCommand(unsigned id) {
    // The frame's view and tool commands run inside a waiting command (light frame); the window list
    // cancels it first, as a command of its own does.
    const auto light = [this, id](const std::function<void()>& body) {
        core_->RunHandler(id, ZVPreamble::Light, body, ZVCommandFrame::Light);
        return true;
    };
    switch (id) {
        case ViewTree:
            return light([this] { OnViewTree(); });
        case ViewConvBar:
            core_->RunHandler(
                id, ZVPreamble::None, [this] { OnViewConvBar(); }, ZVCommandFrame::Short);
            return true;
        case ViewSettings:
            return light([this] { OnViewSettings(); });
        case ViewClassic:
            return light([this] { convBar_->ToggleClassicBar(); });
        case ViewStatusBar:
            return light([this] { statusBar()->setVisible(!statusBar()->isVisible()); });
        case ToolsCustomize:
            return light([this] { OnToolsCustomize(); });
        case WindowManage:
            core_->RunHandler(id, ZVPreamble::CancelRestart, [this] { OnWindowManage(); });
            return true;
        case WormsEye:
            core_->RunHandler(
                id, ZVPreamble::None, [this] { (void)ZVWormFrame::Toggle(*core_, this); }, ZVCommandFrame::Short);
            return true;
        case Exit:
            // As the window's close button: once the command has ended, so that the close asks
            // about the changed files with nothing waiting.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return true;
        case About:
            return light([this] {
                ZVModalScope modal;
                CAboutDlg about(this);
                about.exec();
            });
        default:
            if (id >= FirstRecentFile && id <= LastRecentFile) {
                if (!opener_ || !recent_) return false;
                core_->RunHandler(id, ZVPreamble::CancelRestart, [this, id] {
                    const std::size_t n = id - FirstRecentFile;
                    if (n >= recent_->Entries().size()) return;
                    const std::string path = recent_->Entries()[n];
                    if (OpenDocumentFile(path)) return;
                    // A file that no longer opens leaves the list.
                    recent_->Remove(n);
                    recent_->WriteList();
                });
                return true;
            }
            if ((id >= ZVWorkspaceMgr::kOpen && id <= ZVWorkspaceMgr::kSaveNow) ||
                (id >= ZVWorkspaceMgr::kFirstRecent && id <= ZVWorkspaceMgr::kLastRecent)) {
                bool known = false;
                const bool recent = id >= ZVWorkspaceMgr::kFirstRecent;
                core_->RunHandler(
                    id, recent ? ZVPreamble::None : ZVPreamble::Light,
                    [this, id, &known] {
                        QApplication::setOverrideCursor(Qt::WaitCursor);
                        known = workspaces_->OnCommand(id);
                        QApplication::restoreOverrideCursor();
                    },
                    recent ? ZVCommandFrame::Bare : ZVCommandFrame::Light);
                return known || !recent || true;
            }
            return false;
    }
}

bool ZVMainFrame::UpdateFrameCommand(unsigned id, ZVCmdUI& ui) {
    switch (id) {
        case ViewTree:
            ui.SetCheck(docking_ && docking_->isVisible() ? 1 : 0);
            return true;
        case ViewConvBar:
            ui.SetCheck(convBar_ && convBar_->isVisible() ? 1 : 0);
            return true;
        case ViewSettings:
            ui.SetCheck(settings_ && settings_->isVisible() ? 1 : 0);
            return true;
        case ViewStatusBar:
            ui.SetCheck(statusBar()->isVisible() ? 1 : 0);
            return true;
        case ViewClassic:
            ui.Enable(InClassicMode());
            ui.SetCheck(convBar_->IsClassicBarVisible() ? 1 : 0);
            return true;
        case WormsEye:
            ui.SetCheck(ZVWormFrame::IsOpen(*core_) ? 1 : 0);
            return true;
        case ToolsCustomize:
        case WindowManage:
        case About:
        case Exit:
            ui.Enable(true);
            return true;
        default:
            if (id >= FirstRecentFile && id <= LastRecentFile) {
                const std::size_t n = id - FirstRecentFile;
                ui.Enable(opener_ && recent_ && n < recent_->Entries().size());
                return true;
            }
            if (id >= ZVWorkspaceMgr::kOpen && id <= ZVWorkspaceMgr::kSaveNow) {
                ui.Enable(true);
                return true;
            }
            if (id >= ZVWorkspaceMgr::kFirstRecent && id <= ZVWorkspaceMgr::kLastRecent) {
                ui.Enable(qsizetype(id - ZVWorkspaceMgr::kFirstRecent) < workspaces_->Recent().size());
                return true;
            }
            return false;
    }
}

bool ZVMainFrame::RouteCommand(unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    if (ZVPartWindowCommands::Route(mdi_ ? mdi_->currentSubWindow() : nullptr, id, code, ui)) return true;
    if (code == ZVCmdCode::UpdateUI) return ui && UpdateFrameCommand(id, *ui);
    return RunFrameCommand(id);
}

void ZVMainFrame::FollowActivePart() {
    // The current window, not the active one: while a dialog of ours is up (the macro file's, the
    // run's own questions) no window of the workspace is active, yet macros still run in its part.
    auto* frame = mdi_ ? dynamic_cast<ZVPartFrame*>(mdi_->currentSubWindow()) : nullptr;
    ZVMLModuleHost::SetTarget(frame ? frame->GetPartDoc() : nullptr);
}

ZVPartDoc* ZVMainFrame::ActivePartDoc() {
    // The workspace's current window, not Qt's active one, which is none while the program is not the
    // active application (another program in front, a box just closed): commands and their prompts go
    // on in the part all the same. A window on its way out stays current until it is deleted: it
    // shows no part then.
    auto* frame = mdi_ ? dynamic_cast<ZVPartFrame*>(mdi_->currentSubWindow()) : nullptr;
    return frame && !frame->IsBeingDestroyed() ? frame->GetPartDoc() : nullptr;
}

bool ZVMainFrame::OnIdle(long count) {
    if (count == 0) {
        // Toolbar buttons follow their update handlers, as menus do when they open.
        for (QToolBar* bar : toolBars_->Toolbars()) {
            if (!bar->isVisible()) continue;
            for (QAction* action : bar->actions()) {
                const unsigned id = action->property("zvCommandId").toUInt();
                if (id == 0) continue;
                if (QWidget* control = bar->widgetForAction(action);
                    control && UpdateToolbarControl(*action, *control, id))
                    continue;
                const ZVCmdUI ui = core_->UpdateCommand(id);
                if (action->isEnabled() != ui.enabled) action->setEnabled(ui.enabled);
                if (ui.check != 0 || action->isCheckable()) {
                    action->setCheckable(true);
                    if (action->isChecked() != (ui.check == 1)) action->setChecked(ui.check == 1);
                }
            }
        }
        UpdateStatusPanes();
        if (settingsBar_ && settingsBar_->isVisible()) settingsBar_->UpdateFields();
        if (extensions_) extensions_->UpdatePalettes();
        core_->OnIdle();
    }
    return false;
}

bool ZVMainFrame::UpdateToolbarControl(QAction& holder, QWidget& control, unsigned id) {
    ZVCmdUI ui;
    ui.id = id;
    if (auto* list = qobject_cast<ZVAttrCombo*>(&control)) {
        ui.element = ZVCmdUI::Element::List;
        ui.index = list->currentIndex();
        ui.droppedDown = list->view() && list->view()->isVisible();
        const ZVCmdUI answer = core_->UpdateCommand(std::move(ui));
        if (holder.isEnabled() != answer.enabled) holder.setEnabled(answer.enabled);
        if (answer.select && *answer.select != list->currentIndex())
            list->setCurrentIndex(*answer.select >= 0 && *answer.select < list->count() ? *answer.select
                                                                                        : -1);
        return true;
    }
    if (auto* button = qobject_cast<ZVTBWellButton*>(&control)) {
        ZVPartColorWell* well = button->Well();
        if (!well) return false;
        ui.element = ZVCmdUI::Element::ColourWell;
        ui.index = well->GetColorNumber();
        ui.colourValue = well->GetColorValue();
        const ZVCmdUI answer = core_->UpdateCommand(std::move(ui));
        if (holder.isEnabled() != answer.enabled) holder.setEnabled(answer.enabled);
        if (answer.select && *answer.select >= 0 && *answer.select < 256) {
            well->SetColorNumber(static_cast<unsigned char>(*answer.select));
            well->update();
        }
        return true;
    }
    return false;
}

void ZVMainFrame::UpdateStatusPanes() {
    if (!statusBar()->isVisible()) return;
    for (std::size_t i = 0; i < kStatusPanes.size(); ++i) {
        if (kStatusPanes[i] == 0) continue;  // the message pane shows the frame's status text
        ZVCmdUI ui;
        ui.id = kStatusPanes[i];
        ui.element = ZVCmdUI::Element::Pane;
        ui.index = static_cast<int>(i);
        const ZVCmdUI answer = core_->UpdateCommand(std::move(ui));
        if (answer.text) paneTexts_[i] = QString::fromStdString(*answer.text);
        // A pane nobody answers for (no part active) shows nothing, and its text again once it is
        // answered: the handlers give a text only when it changes.
        ShowPaneText(i, answer.enabled ? paneTexts_[i] : QString());
    }
}

void ZVMainFrame::ShowPaneText(std::size_t index, const QString& text) {
    QLabel* pane = panes_[index];
    if (pane->text() == text) return;
    // A fixed size keeps a new text from laying the bar out; the width grows only for a text that
    // would not fit, and a little more, so that the coordinates' digits do not grow it at every move.
    const int needed = pane->fontMetrics().horizontalAdvance(text + QStringLiteral("00")) +
                       2 * pane->frameWidth() + 2 * pane->margin();
    if (needed > pane->width() || pane->minimumWidth() != pane->maximumWidth())
        pane->setFixedWidth(std::max({needed, pane->minimumWidth(), pane->width()}));
    if (pane->minimumHeight() != pane->maximumHeight()) pane->setFixedHeight(pane->sizeHint().height());
    pane->setText(text);
}

int ZVMainFrame::ModalCount() const {
    return ZVModalScope::Count();
}

void ZVMainFrame::EnableMainWindow() {
    setEnabled(true);
}

void ZVMainFrame::CloseMainWindow() {
    close();
}

void ZVMainFrame::HistoryBarChanged() {
    if (!history_) return;
    history_->clear();
    for (unsigned id : core_->HistoryBar()) {
        QAction* action = history_->addAction(toolBars_->ButtonIcon(id), {});
        std::string tip;
        if (core_->GetToolTip(id, tip)) action->setToolTip(QString::fromStdString(tip));
        action->setProperty("zvCommandId", id);
        connect(action, &QAction::triggered, this, [this, id] { PostCommand(id, 0); });
    }
}

void ZVMainFrame::StatusTextChanged() {
    // A text longer than the pane is cut at its right; its tip shows it whole.
    const QString text = QString::fromStdString(core_->StatusText());
    panes_[1]->setText(text);
    panes_[1]->setToolTip(text);
}

bool ZVMainFrame::FocusInSettingsBar() const {
    const QWidget* focus = QApplication::focusWidget();
    return settings_ && focus && settings_->isAncestorOf(focus);
}

void ZVMainFrame::SettingsBarAccept() {
    if (settingsBar_) (void)settingsBar_->AcceptFocused();
}

bool ZVMainFrame::SetTimer(int id, int ms) {
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("timer%1").arg(id));
        connect(timer, &QTimer::timeout, this,
                [this, id] { core_->ExceptionFrame([&] { core_->OnTimer(id); }); });
    }
    timer->start(ms);
    return true;
}

void ZVMainFrame::KillTimer(int id) {
    if (const auto it = timers_.find(id); it != timers_.end()) it->second->stop();
}

const QTimer* ZVMainFrame::Timer(int id) const {
    const auto it = timers_.find(id);
    return it == timers_.end() ? nullptr : it->second;
}

void ZVMainFrame::ShowWaitCursor(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void ZVMainFrame::ToggleDock(QDockWidget* dock) {
    dock->setVisible(!dock->isVisible());
}

void ZVMainFrame::OnViewTree() {
    ToggleDock(docking_);
}

void ZVMainFrame::OnViewConvBar() {
    if (convBar_->isVisible()) convBarWasFloating_ = convBar_->isFloating();
    ToggleDock(convBar_);
}

void ZVMainFrame::OnViewSettings() {
    ToggleDock(settings_);
}

void ZVMainFrame::OnToolsCustomize() {
    ZVModalScope modal;
    ZVCustomizeSheet sheet(*this);
    sheet.exec();
}

void ZVMainFrame::OnWindowManage() {
    ZVModalScope modal;
    CWindowDlg list(*mdi_, {}, this);
    list.exec();
}

void ZVMainFrame::RefreshWindowMenu() {
    if (!windowMenu_) return;
    bool enabled = true;
    for (QAction* action : windowMenu_->actions()) {
        if (action->property("zvCommandId").toUInt() != WindowManage) continue;
        enabled = action->isEnabled();
        windowMenu_->removeAction(action);
        // No look-up may keep the item that goes.
        if (const auto kept = menuActions_.find(WindowManage); kept != menuActions_.end() && kept->second == action)
            menuActions_.erase(kept);
        plainTexts_.erase(action);
        action->deleteLater();
    }
    QAction* list = CommandActionFor(WindowManage, Text(934), windowMenu_, false);
    list->setEnabled(enabled);
    windowMenu_->addAction(list);
}

bool ZVMainFrame::OpenDocumentFile(const std::string& path) {
    if (!opener_ || !opener_(path)) return false;
    if (recent_) {
        recent_->Add(path);
        recent_->WriteList();
    }
    return true;
}

void ZVMainFrame::RefreshRecentFileMenu() {
    if (!fileMenu_) return;
    // The entries, or the placeholder alone, stand where the placeholder stood.
    QAction* before = nullptr;
    const QList<QAction*> present = fileMenu_->actions();
    for (qsizetype i = 0; i < present.size(); ++i) {
        const unsigned id = present[i]->property("zvCommandId").toUInt();
        if (id < FirstRecentFile || id > LastRecentFile) continue;
        before = i + 1 < present.size() ? present[i + 1] : nullptr;
        fileMenu_->removeAction(present[i]);
        if (present[i] != MenuAction(FirstRecentFile)) present[i]->deleteLater();
    }
    const std::vector<std::string> none;
    const std::vector<std::string>& entries = recent_ ? recent_->Entries() : none;
    QAction* placeholder = MenuAction(FirstRecentFile);
    if (entries.empty()) {
        if (placeholder) {
            placeholder->setText(recentPlaceholder_);
            fileMenu_->insertAction(before, placeholder);
            placeholder->setEnabled(false);
        }
        return;
    }
    for (std::size_t i = 0; i < entries.size() && i <= LastRecentFile - FirstRecentFile; ++i) {
        const unsigned id = FirstRecentFile + unsigned(i);
        QString shown = QString::fromStdString(entries[i]);
        if (shown.size() > 60) shown = shown.left(20) + QStringLiteral("...") + shown.right(37);
        shown.replace('&', QStringLiteral("&&"));
        QAction* item = i == 0 && placeholder ? placeholder : CommandActionFor(id, {}, fileMenu_, false);
        item->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        item->setEnabled(bool(opener_));
        fileMenu_->insertAction(before, item);
    }
}

void ZVMainFrame::RefreshRecentTemplateMenu() {
    if (!templateMenu_ || !appCommands_) return;
    constexpr unsigned first = ZVMainController::FirstRecentTemplate, last = ZVMainController::LastRecentTemplate;
    QAction* placeholder = MenuAction(first);
    for (QAction* action : templateMenu_->actions()) {
        const unsigned id = action->property("zvCommandId").toUInt();
        if (id < first || id > last || action == placeholder) continue;
        templateMenu_->removeAction(action);
        action->deleteLater();
    }
    const std::vector<std::string>& entries = appCommands_->RecentTemplates().Entries();
    if (placeholder) {
        placeholder->setText(templatePlaceholder_);
        placeholder->setEnabled(!entries.empty());
    }
    for (std::size_t i = 0; i < entries.size() && i <= last - first; ++i) {
        QString shown = QString::fromStdString(entries[i]);
        if (shown.size() > 30) shown = shown.left(10) + QStringLiteral("...") + shown.right(17);
        shown.replace('&', QStringLiteral("&&"));
        QAction* item = i == 0 && placeholder ? placeholder : CommandActionFor(first + unsigned(i), {}, templateMenu_, false);
        item->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        item->setEnabled(true);
        if (item != placeholder) templateMenu_->addAction(item);
    }
}

void ZVMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (!opener_ || !event->mimeData()->hasUrls()) return;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) return event->acceptProposedAction();
}

void ZVMainFrame::dropEvent(QDropEvent* event) {
    if (!opener_ || !event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    activateWindow();
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(QFileInfo(url.toLocalFile()).absoluteFilePath().toStdString());
    // Each file opens as a file opened by its path does; a failure is the opener's to report.
    core_->ExceptionFrame([&] {
        for (const std::string& path : paths) (void)OpenDocumentFile(path);
    });
}

void ZVMainFrame::AddDesignFileToTree(ZVDesignFileDoc& file) {
    (void)tree_->AddDesignFile(file);
}

void ZVMainFrame::SaveBarState() {
    PutBytes(kBarSection, "Toolbars", toolBars_->SaveState());
    PutBytes(kBarSection, "Bars", saveState());
}

bool ZVMainFrame::RestoreBarState() {
    const QByteArray toolbars = Bytes(kBarSection, "Toolbars");
    const QByteArray bars = Bytes(kBarSection, "Bars");
    if (toolbars.isEmpty() || bars.isEmpty()) return false;
    // The toolbars first: the bar state names them.
    if (!toolBars_->RestoreState(toolbars)) return false;
    return restoreState(bars);
}

void ZVMainFrame::SavePlacement() {
    PutBytes("Settings", "Placement", saveGeometry());
}

bool ZVMainFrame::RestorePlacement() {
    const QByteArray placement = Bytes("Settings", "Placement");
    if (!placement.isEmpty() && restoreGeometry(placement)) return true;
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    return false;
}

QMenu* ZVMainFrame::MakeContextMenu() {
    const ZVLanguageCatalog* texts = ZVWinApp::Catalog();
    const std::vector<ZVCatalogMenuItem>* menus = texts ? texts->Menu(kContextMenus) : nullptr;
    if (!menus || menus->size() <= std::size_t(kFrameContextMenu)) return nullptr;
    auto* menu = new QMenu(this);
    FillMenu(*menu, (*menus)[kFrameContextMenu].children, false);
    const auto bars = toolBars_->Toolbars();
    for (std::size_t i = 0; i < bars.size() && i <= kLastToolbarToggle - kFirstToolbarToggle; ++i) {
        const QList<QAction*> present = menu->actions();
        const int at = kFirstToolbarItem + int(i);
        QAction* before = at < present.size() ? present[at] : nullptr;
        QAction* item =
            CommandActionFor(kFirstToolbarToggle + unsigned(i), bars[i]->windowTitle(), menu, false);
        menu->insertAction(before, item);
    }
    UpdateMenu(*menu);
    return menu;
}

bool ZVMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // A menu item's tip shows while the pointer is on it; once it leaves (an empty tip), the
        // status text of the moment comes back.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (tip.isEmpty())
            StatusTextChanged();
        else
            panes_[1]->setText(tip);
        return true;
    }
    // The background under the bars, then what the main window paints itself (the separators).
    if (event->type() == QEvent::Paint) {
        PaintBackground(static_cast<QPaintEvent*>(event)->region());
        // The menus not opened yet get their items once the window is up.
        if (!menusScheduled_) {
            menusScheduled_ = true;
            QTimer::singleShot(0, this, [this] { MakeMenus(); });
        }
    }
    return QMainWindow::event(event);
}

void ZVMainFrame::PaintBackground(const QRegion& region) {
    // What Qt fills for a window, rectangle by rectangle of what is to be painted; around the docks
    // and views these are tall strips, which go in bands of rows so that the raster engine keeps
    // them on the painting thread.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QBrush brush = palette().brush(QPalette::Window);
    for (const QRect& rect : region) {
        if (brush.style() != Qt::SolidPattern) {
            painter.fillRect(rect, brush);
            continue;
        }
        ZVForEachBand(rect, [&](const QRect& band) { painter.fillRect(band, brush); });
    }
}

void ZVMainFrame::FollowFocus(QWidget* now) {
    if (!core_ || !convBar_) return;
    // The conversation bar keeps the mode for its own fields: it saves and restores it.
    if (now && convBar_->isAncestorOf(now)) return;
    ZVS::AccelBlockState state = ZVS::AccelNone;
    if (now && settings_->isAncestorOf(now) && qobject_cast<QLineEdit*>(now))
        state = ZVS::AccelEditField;
    // The part tree keeps the states of its own (3, and 4 while a label is edited).
    else if (now && (now == tree_ || tree_->isAncestorOf(now)))
        return;
    // Print preview holds the keyboard until it ends.
    if (core_->GetAccelState() != ZVS::AccelPreview) (void)core_->SetAccelState(state);
}

unsigned ZVMainFrame::AcceleratorFor(const QKeyEvent& key) const {
    const unsigned vk = ZVWinKeys::FromQtKey(key.key(), key.modifiers() & Qt::KeypadModifier);
    if (vk == 0) return 0;
    const Qt::KeyboardModifiers mods = key.modifiers();
    const unsigned char flags =
        ZVWinKeys::FlagsFromQtModifiers(int(mods & ~Qt::KeypadModifier)) | ZVWinKeys::kVirtKey;
    const unsigned cmd = shortcuts_.Find(flags, std::uint16_t(vk));
    if (cmd == 0) return 0;
    if (core_->IsKeyBlocked(vk, mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier))
        return 0;
    return cmd;
}

unsigned ZVMainFrame::MouseKeyOf(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    unsigned key = 0;
    switch (button) {
        case Qt::RightButton:
            key = 2;
            break;
        case Qt::MiddleButton:
            key = 16;
            break;
        case Qt::XButton1:
            key = 32;
            break;
        case Qt::XButton2:
            key = 64;
            break;
        default:
            return 0;
    }
    if (modifiers & Qt::ShiftModifier) key |= 4;
    if (modifiers & Qt::ControlModifier) key |= 8;
    return key;
}

namespace {

// The window a press belongs to, followed to the main window through the bars floating off it.
bool BelongsTo(const QWidget* widget, const QWidget* frame) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == frame) return true;
    return false;
}

// Trees and edit fields keep their right clicks (they have context menus of their own).
bool IsTreeOrEdit(const QWidget* widget) {
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QTreeView*>(w) || qobject_cast<const QLineEdit*>(w) ||
            qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
            qobject_cast<const QAbstractSpinBox*>(w))
            return true;
    }
    return false;
}

// A widget that takes typed text.
bool IsTextField(const QWidget* widget) {
    if (!widget) return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// Whether a key typed outside the bar's fields begins a number: a digit, a sign or a point, with
// no modifier but Shift.
bool BeginsNumber(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key.text();
    return text.size() == 1 && QStringLiteral("0123456789.-+").contains(text[0]);
}

// Whether the waiting prompt asks for a position with the position methods' menu and no field of
// its own: the menu's ninth method, Key In, then takes what is typed.
bool AsksPositionByMethods(const ZVMenuState& state) {
    constexpr unsigned kMethodsMenu = 600;
    constexpr std::size_t kKeyIn = 8;
    if (state.fieldMask != 0 || !(state.buttonMask & (1ul << kKeyIn))) return false;
    const std::string methods = ZVWinApp::LoadString(kMethodsMenu);
    const std::size_t last = methods.rfind('|');
    return last != std::string::npos && state.menuTexts[kKeyIn] == methods.substr(last + 1);
}

// The modal dialog a press answers: the dialog window it was made in, else the one holding the
// keyboard focus, else the modal window in charge.
QWidget* DialogOf(QWidget* widget) {
    const auto dialogWindow = [](QWidget* w) -> QWidget* {
        QWidget* top = w ? w->window() : nullptr;
        return qobject_cast<QDialog*>(top) ? top : nullptr;
    };
    if (QWidget* dialog = dialogWindow(widget)) return dialog;
    if (QWidget* dialog = dialogWindow(QApplication::focusWidget())) return dialog;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return widget ? widget->window() : nullptr;
}

}  // namespace

bool ZVMainFrame::OnMousePress(QWidget* widget, const QMouseEvent& press) {
    const unsigned key = MouseKeyOf(press.button(), press.modifiers());
    if (key == 0) return false;
    // A press that a child left goes on to its parents as a copy: it is the same press.
    const PressMark mark{press.timestamp(), int(press.type()), int(press.button()), press.globalPosition()};
    if (mark == lastPress_) return false;
    lastPress_ = mark;
    if (ZVModalScope::Count() > 0) {
        if (const int button = core_->HandleDialogMouse(key))
            ZVDialogButtons::PressDialogButton(DialogOf(widget), button);
        return true;  // swallowed, mapped or not
    }
    // Menus and other pop-ups of the window keep their clicks, as the menu loop does.
    if (!BelongsTo(widget, this) || widget->window()->windowType() == Qt::Popup) return false;
    (void)core_->PreTranslateMouse(key, IsTreeOrEdit(widget) ? ZVMainFrameCore::MouseTarget::TreeOrEdit
                                                             : ZVMainFrameCore::MouseTarget::Other);
    return false;
}

void ZVMainFrame::OnSetPreviewMode(bool preview) {
    if (preview) {
        if (!previewKept_) previewKept_ = core_->GetAccelState();
        (void)core_->SetAccelState(ZVS::AccelPreview);
        KitFrameSwitch(false);
    } else {
        if (previewKept_) (void)core_->SetAccelState(*previewKept_);
        previewKept_.reset();
        KitFrameSwitch(true);
    }
}

void ZVMainFrame::ShowProgress(const QString& text, unsigned position, unsigned range) {
    if (!progress_) return;
    progress_->Start(text.toStdString(), 0, range, 1);
    progress_->SetPos(position);
}

void ZVMainFrame::EndProgress() {
    if (progress_) progress_->End();
}

QProgressBar* ZVMainFrame::ProgressBar() const {
    return progress_ ? progress_->Bar() : nullptr;
}

bool ZVMainFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    NoteHeldKeys(*event);
    // The context menu that a swallowed right click would still bring up stays away too.
    if (type == QEvent::ContextMenu && ZVModalScope::Count() > 0 &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse)
        return true;
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && core_ &&
        watched->isWidgetType())
        return OnMousePress(static_cast<QWidget*>(watched), *static_cast<QMouseEvent*>(event));
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !core_) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys of this window, not of a dialog over it.
    if (!widget || widget->window() != this || ZVModalScope::Count() > 0 || !isActiveWindow()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A number typed while a position is asked starts the typed coordinates: the Key In method
    // takes over and the character goes into its first field, as if typed there.
    if (type == QEvent::KeyPress && core_->InMessageLoop() && BeginsNumber(*key) &&
        !IsTextField(QApplication::focusWidget()) && AsksPositionByMethods(core_->ConvBar().State())) {
        const int code = key->key();
        const Qt::KeyboardModifiers mods = key->modifiers();
        const QString text = key->text();
        constexpr int kKeyInMethod = 9;
        core_->PostEvent(kKeyInMethod);
        core_->Post(ZVQueuedInput::Call([this, code, mods, text] {
            QLineEdit* first = convBar_->Field(1);
            if (!first || !first->isVisible()) return;
            first->setFocus(Qt::OtherFocusReason);
            first->selectAll();
            QKeyEvent typed(QEvent::KeyPress, code, mods, text);
            QCoreApplication::sendEvent(first, &typed);
        }));
        return true;
    }
    // A text field of a toolbar, a pane or a bar keeps its own Enter and Esc (a level number typed
    // into its box is taken there); the conversation bar's fields answer the prompt with them, as
    // the views do.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) &&
        IsTextField(QApplication::focusWidget()) && !convBar_->isAncestorOf(QApplication::focusWidget()))
        return false;
    const unsigned cmd = AcceleratorFor(*key);
    if (cmd == 0) {
        if (type == QEvent::KeyPress && key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier &&
            !menuBar()->actions().isEmpty()) {
            menuBar()->setActiveAction(menuBar()->actions().front());
            return true;
        }
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // Ours before any shortcut of Qt's (a menu mnemonic): it comes back as a key press.
        event->accept();
        return false;
    }
    core_->SetLastKeyDown(ZVWinKeys::FromQtKey(key->key(), key->modifiers() & Qt::KeypadModifier));
    PostCommand(cmd, 1);
    return true;
}

void ZVMainFrame::BuildAccelerators() {
    shortcuts_.BuildAccelTable();
    keysShown_ = true;
    ShowMenuKeys(std::nullopt);
}

void ZVMainFrame::ShowMenuKeys(std::optional<std::size_t> only) {
    // A menu item shows the first key of its command.
    std::unordered_map<unsigned, const ZVAccel*> firstKey;
    firstKey.reserve(shortcuts_.Entries().size());
    for (const ZVAccel& a : shortcuts_.Entries()) firstKey.emplace(a.cmd, &a);
    for (auto& [id, action] : menuActions_) {
        if (only) {
            const auto menu = firstMenuOf_.find(id);
            if (menu == firstMenuOf_.end() || menu->second != *only) continue;
        }
        auto plain = plainTexts_.find(action);
        if (plain == plainTexts_.end()) plain = plainTexts_.emplace(action, action->text()).first;
        QString text = plain->second;
        if (const auto key = firstKey.find(id); key != firstKey.end())
            text += '\t' + QString::fromStdString(ZVWinKeys::KeyName(key->second->flags, key->second->key));
        action->setText(text);
    }
}

void ZVMainFrame::LoadKeymap(const std::string& path, bool reportMissing) {
    shortcuts_.SetFilename(path);
    (void)shortcuts_.ReadKeymapOrDefaults(reportMissing);
    shortcuts_.Assign(ZVWinKeys::kVirtKey, std::uint16_t(core_->ToggleKey()), 43536);
    BuildAccelerators();
}

void ZVMainFrame::closeEvent(QCloseEvent* event) {
    // While a command waits the close is queued; the outermost loop closes again when it ended.
    if (core_->InMessageLoop()) {
        core_->OnClose();
        event->ignore();
        return;
    }
    // Each modified design file is offered for saving; a Cancel keeps the program running.
    if (ZVDFDocTemplate* docs = core_->DesignFiles(); docs && !closed_ && !docs->SaveAllModified().ok()) {
        event->ignore();
        return;
    }
    // Saved once, however often a close is asked for.
    if (!closed_) {
        SaveBarState();
        SavePlacement();
        const ZVSettingsStore* settings = ZVWinApp::Settings();
        if (settings && settings->GetBool("Startup", "SaveWorkspace", false) &&
            !workspaces_->Current().isEmpty())
            (void)workspaces_->Save(workspaces_->Current());
        closed_ = true;
    }
    event->accept();
}

void ZVMainFrame::contextMenuEvent(QContextMenuEvent* event) {
    const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
    if (!core_->OnContextMenu(keys & Qt::ShiftModifier, keys & Qt::ControlModifier)) return;
    QMenu* menu = MakeContextMenu();
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
