#pragma once
// The program's main window: the MDI client that holds the part windows, the status bar with its
// fourteen panes, the docked bars (part tree, conversation bar, detail text settings bar, history bar),
// the menu bar and the customizable toolbars. It shows and hides its panes, keeps the bar state and
// the window's placement across runs and closes. Commands chosen in its menus, toolbars and bars go
// to the command sink (the command loop); without one the frame runs its own commands at once.
#include "app/ZVButtonGroups.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QTimer;
class QMdiArea;
class QMenu;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QDockWidget;
class ZVMinimalConvBar;
class ZVToolBarManager;
class ZVWorkspaceMgr;
struct ZVCatalogMenuItem;

class ZVMainFrame : public QMainWindow {
public:
    // The status bar's panes, left to right, by pane id (0: the message pane).
    static constexpr std::array<unsigned, 14> kStatusPanes = {
        59143, 0, 59163, 59144, 59144, 59144, 59154, 59155, 59146, 59147, 59149, 59152, 59153, 59145};
    static constexpr int kHistoryBarDefault = 16;  // "Misc"\"HistoryBarLen" when absent or negative
    static constexpr unsigned kFirstToolbarToggle = 43693, kLastToolbarToggle = 43724;

    // Command ids of the frame's own commands.
    enum Command : unsigned {
        ViewClassic = 43727,
        ViewConvBar = 43728,
        ViewSettings = 43729,
        ViewTree = 43730,
        WindowManage = 43732,
        ToolsCustomize = 43113,
        LockBars = 43569,
        ViewStatusBar = 59393,
        Help = 57670,
        About = 57664,
        WindowArrange = 57649,
        WindowCascade = 57650,
        WindowTileHorizontally = 57651,
        WindowTileVertically = 57652,
    };
    static constexpr int kAutoSaveTimer = 1000;  // the timer's id

    explicit ZVMainFrame(QWidget* parent = nullptr);
    ~ZVMainFrame() override;

    // Builds the panes, bars, menus and toolbars from the language texts. False when one of them could
    // not be made (the texts lack the main menu 125 or the toolbars 904); start-up stops then.
    [[nodiscard]] bool Create();

    // Where chosen commands go: id and restart step (0 from a menu, toolbar or bar button).
    using CommandSink = std::function<void(unsigned id, int step)>;
    void SetCommandSink(CommandSink sink) { sink_ = std::move(sink); }
    void PostCommand(unsigned id, int step);
    // Runs one of the frame's own commands (view toggles, customize, lock bars, toolbar toggles);
    // false for any other id.
    bool RunFrameCommand(unsigned id);

    QMdiArea* MdiArea() const { return mdi_; }
    QLabel* StatusPane(int index) const { return panes_.at(std::size_t(index)); }
    QDockWidget* DockingWindow() const { return docking_; }
    QTabWidget* DockingTabs() const { return tabs_; }
    QTreeWidget* PartTree() const { return tree_; }
    QDockWidget* ConvBarDock() const { return convDock_; }
    ZVMinimalConvBar* ConvBar() const { return convBar_; }
    QDockWidget* SettingsBar() const { return settings_; }
    QToolBar* HistoryBar() const { return history_; }  // null when "HistoryBarLen" is 0
    ZVToolBarManager& ToolBars() { return *toolBars_; }
    ZVButtonGroups& ButtonGroups() { return groups_; }
    ZVWorkspaceMgr& Workspaces() { return *workspaces_; }
    // The menu bar's action of a command (null when no menu holds it).
    QAction* MenuAction(unsigned id) const;

    void OnViewTree();
    void OnViewConvBar();
    void OnViewSettings();
    void OnToolsCustomize();
    // The classic side menu mode, stored as "Misc"\"ClassicMode".
    bool InClassicMode() const;
    void SetClassicMode(bool classic);
    // The window list (command 43732).
    void OnWindowManage();
    // The window menu (the one holding "Cascade"); it holds exactly one window-list entry 43732, last.
    QMenu* WindowMenu() const { return windowMenu_; }
    void RefreshWindowMenu();

    // The auto-save timer: "Saving"\"AutoSaveTimer" minutes (0 or negative: none). Each tick calls
    // the handler (the design files' auto-save, which owns what a tick does).
    void ResetAutoSaveTimer();
    void SetAutoSaveHandler(std::function<void()> handler) { autoSave_ = std::move(handler); }
    const QTimer* AutoSaveTimer() const { return autoSaveTimer_; }

    // Adds a plain node for a design file until the part tree can show its parts.
    void AddDesignFileToTree(const QString& title);

    // The toolbars with their buttons and the bars' places, under "Toolbars\Settings".
    void SaveBarState();
    // False (and nothing changed) when no state is stored or Qt refuses it.
    bool RestoreBarState();
    // The window's size and place under "Settings"\"Placement".
    void SavePlacement();
    // False when none is stored or Qt refuses it: the window is then shown normal.
    bool RestorePlacement();
    // The frame's context menu (popup 10 of menu 499 with the toolbars); null without menu 499.
    QMenu* MakeContextMenu();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildStatusBar();
    void BuildDocks();
    // `remember`: the menu bar's actions, found again by MenuAction.
    void FillMenu(QMenu& menu, const std::vector<ZVCatalogMenuItem>& items, bool remember);
    QAction* CommandActionFor(unsigned id, const QString& text, QObject* owner, bool remember);
    void UpdateMenu(QMenu& menu);
    void ToggleDock(QDockWidget* dock);

    CommandSink sink_;
    ZVToolBarManager* toolBars_ = nullptr;
    ZVButtonGroups groups_;
    std::unique_ptr<ZVWorkspaceMgr> workspaces_;
    QMdiArea* mdi_ = nullptr;
    std::array<QLabel*, kStatusPanes.size()> panes_{};
    QDockWidget* docking_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QDockWidget* convDock_ = nullptr;
    ZVMinimalConvBar* convBar_ = nullptr;
    QDockWidget* settings_ = nullptr;
    QToolBar* history_ = nullptr;
    std::map<unsigned, QAction*> menuActions_;
    QMenu* windowMenu_ = nullptr;
    QTimer* autoSaveTimer_ = nullptr;
    std::function<void()> autoSave_;
    bool convBarWasFloating_ = false;
    bool closed_ = false;
};
