#include "ui/ZVMainFrame.h"

#include "services/ZVLanguageCatalog.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "ui/CAboutDlg.h"
#include "ui/CWindowDlg.h"
#include "ui/ZVButtonImage.h"
#include "ui/ZVCustomizeSheet.h"
#include "ui/ZVInterfaceFonts.h"
#include "ui/ZVMinimalConvBar.h"
#include "ui/ZVToolBarManager.h"
#include "ui/ZVWorkspaceMgr.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace {

constexpr unsigned kMainMenu = 125, kContextMenus = 499, kToolbars = 904;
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
    toolBars_ = new ZVToolBarManager(*this);
    toolBars_->SetCommandSink([this](unsigned id) { PostCommand(id, 0); });
    workspaces_ = std::make_unique<ZVWorkspaceMgr>(*this);
    setWindowTitle(ZVWinApp::GetProductName());
    setObjectName("ZVMainFrame");
}

ZVMainFrame::~ZVMainFrame() = default;

bool ZVMainFrame::Create() {
    const ZVLanguageCatalog* texts = ZVWinApp::Catalog();
    if (!texts || !texts->Menu(kMainMenu) || !texts->Menu(kToolbars)) return false;

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName("mdiClient");
    setCentralWidget(mdi_);
    setAcceptDrops(true);

    toolBars_->SetLocked(ZVWinApp::Settings() &&
                         ZVWinApp::Settings()->GetBool("Misc", "LockControlBars", false));
    if (toolBars_->DefineToolbars(*texts->Menu(kToolbars), Qt::TopToolBarArea) == 0) return false;

    BuildStatusBar();
    setDockOptions(dockOptions() | QMainWindow::AllowNestedDocks);
    BuildDocks();

    for (const ZVCatalogMenuItem& item : *texts->Menu(kMainMenu)) {
        if (item.kind != ZVCatalogMenuItem::Kind::Popup) continue;
        QMenu* menu = menuBar()->addMenu(QString::fromStdString(item.text));
        FillMenu(*menu, item.children, true);
    }
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions())
            if (action->property("zvCommandId").toUInt() == WindowCascade) windowMenu_ = menu;
    }
    if (windowMenu_) {
        connect(windowMenu_, &QMenu::aboutToShow, this, [this] { RefreshWindowMenu(); });
        RefreshWindowMenu();
    }
    toolBars_->SetLocked(toolBars_->Locked());  // the docks made above follow the lock too
    autoSaveTimer_ = new QTimer(this);
    autoSaveTimer_->setObjectName("autoSaveTimer1000");
    connect(autoSaveTimer_, &QTimer::timeout, this, [this] {
        if (autoSave_) autoSave_();
    });
    ResetAutoSaveTimer();
    return mdi_ && docking_ && convDock_ && settings_ && statusBar();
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
}

void ZVMainFrame::BuildDocks() {
    const auto makeDock = [this](unsigned title, const char* name, Qt::DockWidgetAreas areas) {
        auto* dock = new QDockWidget(Text(title), this);
        dock->setObjectName(name);
        dock->setAllowedAreas(areas);
        return dock;
    };

    // The part tree's docking window: a tab window holding the tree.
    docking_ = makeDock(10474, "dockingWindow", Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    tabs_ = new QTabWidget(docking_);
    tabs_->setTabPosition(QTabWidget::South);
    tree_ = new QTreeWidget(tabs_);
    tree_->setObjectName("partTree102");
    tree_->setHeaderHidden(true);
    tabs_->addTab(tree_, QIcon(ZVButtonImage::Draw(497, Text(230), ZVButtonImage::kSmall)), Text(230));
    docking_->setWidget(tabs_);

    convDock_ = makeDock(10475, "conversationBar", Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    convBar_ = new ZVMinimalConvBar(convDock_);
    convBar_->setFont(ZVInterfaceFonts::fontCommon());
    convBar_->SetCommandSink([this](unsigned id) { PostCommand(id, 0); });
    convDock_->setWidget(convBar_);
    convDock_->setProperty(ZVToolBarManager::kDisabledWhileCustomizing, true);

    settings_ = makeDock(10476, "settingsBar", Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* settingsBody = new QWidget(settings_);
    settingsBody->setMinimumHeight(50);
    settings_->setWidget(settingsBody);
    settings_->setProperty(ZVToolBarManager::kDisabledWhileCustomizing, true);

    // Top: the conversation bar below the toolbars. Left: the part tree in the outer column and the
    // settings bar in the column beside it.
    addDockWidget(Qt::TopDockWidgetArea, convDock_);
    addDockWidget(Qt::LeftDockWidgetArea, docking_);
    addDockWidget(Qt::LeftDockWidgetArea, settings_);
    splitDockWidget(docking_, settings_, Qt::Horizontal);
    resizeDocks({docking_, settings_}, {200, 170}, Qt::Horizontal);

    int historyLength = kHistoryBarDefault;
    if (ZVSettingsStore* settings = ZVWinApp::Settings())
        historyLength = settings->GetInt("Misc", "HistoryBarLen", kHistoryBarDefault);
    if (historyLength < 0) historyLength = kHistoryBarDefault;
    if (historyLength != 0) {
        history_ = new QToolBar(Text(291), this);
        history_->setObjectName("historyBar");
        history_->setIconSize(toolBars_->LargeButtons() ? QSize(32, 32) : QSize(16, 16));
        addToolBar(Qt::RightToolBarArea, history_);
    }
}

QAction* ZVMainFrame::CommandActionFor(unsigned id, const QString& text, QObject* owner, bool remember) {
    auto* action = new QAction(text, owner);
    action->setProperty("zvCommandId", id);
    std::string status = ZVWinApp::Catalog() ? ZVWinApp::Catalog()->Find(id).value_or("") : "";
    action->setStatusTip(QString::fromStdString(status.substr(0, status.find('\n'))));
    connect(action, &QAction::triggered, this, [this, id] { PostCommand(id, 0); });
    if (remember) menuActions_.emplace(id, action);
    return action;
}

void ZVMainFrame::FillMenu(QMenu& menu, const std::vector<ZVCatalogMenuItem>& items, bool remember) {
    for (const ZVCatalogMenuItem& item : items) {
        switch (item.kind) {
            case ZVCatalogMenuItem::Kind::Separator:
                menu.addSeparator();
                break;
            case ZVCatalogMenuItem::Kind::Popup:
                FillMenu(*menu.addMenu(QString::fromStdString(item.text)), item.children, remember);
                break;
            case ZVCatalogMenuItem::Kind::Command:
                menu.addAction(CommandActionFor(item.id, QString::fromStdString(item.text), &menu, remember));
                break;
        }
    }
    connect(&menu, &QMenu::aboutToShow, this, [this, &menu] { UpdateMenu(menu); });
}

void ZVMainFrame::UpdateMenu(QMenu& menu) {
    for (QAction* action : menu.actions()) {
        const unsigned id = action->property("zvCommandId").toUInt();
        const auto check = [action](bool on) {
            action->setCheckable(true);
            action->setChecked(on);
        };
        switch (id) {
            case ViewTree:
                check(docking_->isVisible());
                break;
            case ViewConvBar:
                check(convDock_->isVisible());
                break;
            case ViewSettings:
                check(settings_->isVisible());
                break;
            case ViewStatusBar:
                check(statusBar()->isVisible());
                break;
            case LockBars:
                check(toolBars_->Locked());
                break;
            case ViewClassic:
                action->setEnabled(InClassicMode());
                check(false);  // the classic side menu comes with the extension interface
                break;
            default:
                if (id >= kFirstToolbarToggle && id <= kLastToolbarToggle) {
                    const auto bars = toolBars_->Toolbars();
                    const std::size_t n = id - kFirstToolbarToggle;
                    check(n < bars.size() && bars[n]->isVisible());
                }
                break;
        }
    }
}

QAction* ZVMainFrame::MenuAction(unsigned id) const {
    const auto it = menuActions_.find(id);
    return it == menuActions_.end() ? nullptr : it->second;
}

void ZVMainFrame::PostCommand(unsigned id, int step) {
    if (sink_) return sink_(id, step);
    RunFrameCommand(id);
}

bool ZVMainFrame::RunFrameCommand(unsigned id) {
    switch (id) {
        case ViewTree:
            OnViewTree();
            return true;
        case ViewConvBar:
            OnViewConvBar();
            return true;
        case ViewSettings:
            OnViewSettings();
            return true;
        case ViewStatusBar:
            statusBar()->setVisible(!statusBar()->isVisible());
            return true;
        case ToolsCustomize:
            OnToolsCustomize();
            return true;
        case WindowManage:
            OnWindowManage();
            return true;
        case About: {
            CAboutDlg about(this);
            about.exec();
            return true;
        }
        case WindowCascade:
            mdi_->cascadeSubWindows();
            return true;
        case WindowTileHorizontally:
            CWindowDlg::Tile(*mdi_, mdi_->subWindowList(), Qt::Horizontal);
            return true;
        case WindowTileVertically:
            CWindowDlg::Tile(*mdi_, mdi_->subWindowList(), Qt::Vertical);
            return true;
        case WindowArrange:
            return true;  // minimised windows line up by themselves
        case LockBars: {
            const bool locked = !toolBars_->Locked();
            toolBars_->SetLocked(locked);
            if (ZVSettingsStore* settings = ZVWinApp::Settings())
                (void)settings->PutBool("Misc", "LockControlBars", locked, false);
            return true;
        }
        default:
            if (workspaces_->OnCommand(id)) return true;
            if (id >= kFirstToolbarToggle && id <= kLastToolbarToggle) {
                const auto bars = toolBars_->Toolbars();
                const std::size_t n = id - kFirstToolbarToggle;
                if (n < bars.size()) bars[n]->setVisible(!bars[n]->isVisible());
                return true;
            }
            return false;
    }
}

void ZVMainFrame::ToggleDock(QDockWidget* dock) {
    dock->setVisible(!dock->isVisible());
}

void ZVMainFrame::OnViewTree() {
    ToggleDock(docking_);
}

void ZVMainFrame::OnViewConvBar() {
    if (convDock_->isVisible()) convBarWasFloating_ = convDock_->isFloating();
    ToggleDock(convDock_);
}

void ZVMainFrame::OnViewSettings() {
    ToggleDock(settings_);
}

void ZVMainFrame::OnToolsCustomize() {
    ZVCustomizeSheet sheet(*this);
    sheet.exec();
}

void ZVMainFrame::OnWindowManage() {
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
        action->deleteLater();
    }
    QAction* list = CommandActionFor(WindowManage, Text(934), windowMenu_, false);
    list->setEnabled(enabled);
    windowMenu_->addAction(list);
}

void ZVMainFrame::ResetAutoSaveTimer() {
    int minutes = 0;
    if (const ZVSettingsStore* settings = ZVWinApp::Settings())
        minutes = settings->GetInt("Saving", "AutoSaveTimer", 0);
    if (minutes > 0)
        autoSaveTimer_->start(std::min(minutes, 24 * 60) * 60000);  // a day at most: no overflow
    else
        autoSaveTimer_->stop();
}

bool ZVMainFrame::InClassicMode() const {
    const ZVSettingsStore* settings = ZVWinApp::Settings();
    return settings && settings->GetBool("Misc", "ClassicMode", false);
}

void ZVMainFrame::SetClassicMode(bool classic) {
    if (ZVSettingsStore* settings = ZVWinApp::Settings())
        (void)settings->PutBool("Misc", "ClassicMode", classic, false);
}

void ZVMainFrame::AddDesignFileToTree(const QString& title) {
    new QTreeWidgetItem(tree_, QStringList{title});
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
        panes_[1]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void ZVMainFrame::closeEvent(QCloseEvent* event) {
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
    QMenu* menu = MakeContextMenu();
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
