#pragma once
// The program's main window: the MDI client that holds the part windows, the status bar with its
// fourteen panes, the docked bars (part tree, conversation bar, detail text settings bar, history bar),
// the menu bar and the customizable toolbars. It shows and hides its panes, keeps the bar state and
// the window's placement across runs and closes. It is the window side of the frame's core
// (ZVMainFrameCore): menus, toolbars and bar buttons queue their commands there, loops wait in a
// nested Qt event loop, and the frame's own commands run in the core's handler routine.
#include "app/frame/ZVEventLoopWaitSource.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/frame/ZVShortcutTable.h"
#include "ui/panes/ZVPartTree.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QKeyEvent;
class QLabel;
class QMouseEvent;
class QProgressBar;
class QRegion;
class QTimer;
class QMdiArea;
class QMenu;
class QTabWidget;
class QToolBar;
class QDockWidget;
class ZVAppCommandWindow;
class ZVMacroMenus;
class ZVMainController;
class ZVConversationBar;
class ZVRecentFileList;
class ZVAppPalette;
class ZVDesignFileDoc;
class ZVSettingsBar;
class ZVFrameExtensions;
class ZVFrameHost;
class ZVStatusBarProgress;
class ZVToolBarManager;
class ZVWorkspaceMgr;
struct ZVCatalogMenuItem;

class ZVMainFrame : public QMainWindow, public ZVFrameWindow {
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
        Exit = 57665,
        WormsEye = 43623,
        WindowArrange = 57649,
        WindowCascade = 57650,
        WindowTileHorizontally = 57651,
        WindowTileVertically = 57652,
        FirstRecentFile = 57616,  // the recent-file entries, in the File menu
        LastRecentFile = 57631,
    };

    explicit ZVMainFrame(QWidget* parent = nullptr);
    ~ZVMainFrame() override;

    // Builds the panes, bars, menus and toolbars from the language texts. False when one of them could
    // not be made (the texts lack the main menu 125 or the toolbars 904); start-up stops then.
    [[nodiscard]] bool Create();

    ZVMainFrameCore& Core() { return *core_; }
    // Queues a command as a menu (step 0) or an accelerator (step 1) does. Outside any loop the
    // queue is drained at the next turn of Qt's event loop.
    void PostCommand(unsigned id, int step);
    // A command the frame itself handles, with its preamble (view toggles, customize, workspaces,
    // window list, About); false for any other id. The application's own commands (toolbar
    // toggles, lock bars, window arrangement and more) are its ZVMainController's, first in the
    // core's controller list.
    bool RunFrameCommand(unsigned id);
    // Its update: false when the frame does not handle the id.
    bool UpdateFrameCommand(unsigned id, ZVCmdUI& ui);

    // ---- the window side of the core
    ZVWaitSource& WaitSource() override { return wait_; }
    ZVConvBarInterface& ConvBar() override;
    bool OnIdle(long count) override;
    int ModalCount() const override;
    void EnableMainWindow() override;
    void CloseMainWindow() override;
    bool RouteCommand(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override;
    // The part of the workspace's active part window (model or layout frame); null when none.
    ZVPartDoc* ActivePartDoc() override;
    void HistoryBarChanged() override;
    void StatusTextChanged() override;
    bool FocusInSettingsBar() const override;
    void SettingsBarAccept() override;
    bool SetTimer(int id, int ms) override;
    void KillTimer(int id) override;
    void ShowWaitCursor(bool on) override;

    QMdiArea* MdiArea() const { return mdi_; }
    QLabel* StatusPane(int index) const { return panes_.at(std::size_t(index)); }
    QDockWidget* DockingWindow() const { return docking_; }
    QTabWidget* DockingTabs() const { return tabs_; }
    ZVPartTree* PartTree() const { return tree_; }
    QDockWidget* ConvBarDock() const;
    ZVConversationBar* ConvBarWidget() const { return convBar_; }
    // The settings bar's dock; looking it up makes its fields (the window itself makes them only
    // when the bar first shows).
    QDockWidget* SettingsBar() const;
    QToolBar* HistoryBar() const { return history_; }  // null when "HistoryBarLen" is 0
    ZVToolBarManager& ToolBars() { return *toolBars_; }
    ZVButtonGroups& ButtonGroups() { return core_->ButtonGroups(); }
    ZVWorkspaceMgr& Workspaces() { return *workspaces_; }
    // The macro files hung on command ids (made by Create).
    ZVMacroMenus* MacroMenus() const { return macros_.get(); }
    // The menu bar's action of a command (null when no menu holds it). The items of a menu of the
    // bar are made as it first opens, as a look-up asks for one of them, or at the first idle moment
    // after the window first painted, whichever comes first.
    QAction* MenuAction(unsigned id) const;
    // Calls `wire` with the bar's item of `id` once its menu has made its items (at once when it
    // has), so that wiring an item up does not make its menu before the window first shows.
    void WhenMenuItemMade(unsigned id, std::function<void(QAction&)> wire);
    // Makes the items of every menu of the bar not made yet.
    void MakeMenus();

    // ---- extension modules: the frame's side of installing them (made by Create, installed as the
    // extension host), its palettes by index and their pop-up menus.
    ZVFrameExtensions& Extensions() { return *extensions_; }
    // 0, or -1 when the palette's index (control id - 32768) lies outside 0-31 or is taken.
    int AddPalette(ZVAppPalette* palette);
    int RemovePalette(ZVAppPalette* palette);
    // Tracks a pop-up menu at the cursor and runs the command chosen: its id, or 0.
    int TrackFuncMenu(QMenu* menu);

    void OnViewTree();
    void OnViewConvBar();
    void OnViewSettings();
    void OnToolsCustomize();
    // The classic side menu mode, stored as "Misc"\"ClassicMode".
    bool InClassicMode() const { return core_->InClassicMode(); }
    void SetClassicMode(bool classic) { core_->SetClassicMode(classic); }
    // The window list (command 43732).
    void OnWindowManage();
    // The window menu (the one holding "Cascade"); it holds exactly one window-list entry 43732, last.
    QMenu* WindowMenu() const {
        (void)MenuAction(WindowCascade);
        return windowMenu_;
    }
    void RefreshWindowMenu();

    // The timer of an id the core set (null when none was set).
    const QTimer* Timer(int id) const;

    // The keyboard map. After a change of its entries, BuildAccelerators makes the window follow
    // them: keys are matched by the window itself (so that the keyboard blocking applies) and the
    // menus show them in their texts.
    ZVShortcutTable& Shortcuts() { return shortcuts_; }
    void BuildAccelerators();
    // Reads the keymap file, or takes the default keys when it is missing or unsound (reported with
    // one message, a missing file only with `reportMissing`), binds the selection toggle key to
    // 43536 and builds the accelerators: start-up's keymap step.
    void LoadKeymap(const std::string& path, bool reportMissing = true);

    // Opening a file by its path (a recent file, a file dropped on the window) goes to the opener the
    // document windows give; without one nothing is opened. True when the file was opened: it then
    // goes first in the recent-file list.
    using DocumentOpener = std::function<bool(const std::string& path)>;
    void SetDocumentOpener(DocumentOpener opener) { opener_ = std::move(opener); }
    bool OpenDocumentFile(const std::string& path);
    // The recent-file list the File menu shows (kept, not owned; null: none). An entry that no
    // longer opens is taken off it.
    void SetRecentFiles(ZVRecentFileList* list) { recent_ = list; }
    ZVRecentFileList* RecentFiles() const { return recent_; }
    // Puts the recent-file entries in place of the File menu's placeholder, as the menu opens.
    void RefreshRecentFileMenu();
    // The same for the recent part templates (display length 30).
    void RefreshRecentTemplateMenu();
    // The application's own command target (made by Create; the core owns it).
    ZVMainController* AppCommands() const { return appCommands_; }
    // The host in charge while the window lives.
    ZVFrameHost& Host() const { return *host_; }

    // Adds the design file's row, with its parts, to the part tree (the tree also follows the
    // document manager's files by itself at idle moments).
    void AddDesignFileToTree(ZVDesignFileDoc& file);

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

    // The mouse key of a button press: 2 right, 16 middle, 32 and 64 the extra buttons, plus 4 with
    // Shift and 8 with Ctrl; 0 for the left button and any other.
    static unsigned MouseKeyOf(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

    // Print preview holds the keyboard while it shows: entering it keeps the keyboard blocking state
    // (once) and sets the preview state; leaving it puts the kept state back.
    void OnSetPreviewMode(bool preview);

    // The status bar's progress indicator (the host's progress): shown under `text` at `position`
    // of `range` steps, removed by EndProgress. The progress scopes reach the same indicator
    // through the window's progress sink, which also keeps the MDI area from repainting while
    // the outermost scope lives.
    void ShowProgress(const QString& text, unsigned position, unsigned range);
    void EndProgress();
    QProgressBar* ProgressBar() const;
    ZVStatusBarProgress* ProgressSink() const { return progress_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Macros run in the part of the workspace's current window (none: no part).
    void FollowActivePart();
    void PaintBackground(const QRegion& region);
    void BuildStatusBar();
    // The panes ask their update handlers (the active part's controller answers with the cursor
    // coordinates, units, modes, depth, snap, plane and level): at idle moments, so after each
    // cursor move and each command. A pane only widens, so that a move never lays the bar out.
    void UpdateStatusPanes();
    void ShowPaneText(std::size_t index, const QString& text);
    // A toolbar control (an attribute list, the colour well) follows its update handler; false for
    // any other widget.
    bool UpdateToolbarControl(QAction& holder, QWidget& control, unsigned id);
    void BuildDocks();
    // `remember`: the menu bar's actions, found again by MenuAction. The items get their status
    // tips as their menu first opens, and the menu posts their commands.
    void FillMenu(QMenu& menu, const std::vector<ZVCatalogMenuItem>& items, bool remember);
    void FillItems(QMenu& menu, const std::vector<ZVCatalogMenuItem>& items, bool remember);
    void WireMenu(QMenu& menu);
    // Makes the items of the bar's menu at `index` (once).
    void MakeMainMenu(std::size_t index);
    // Menu items show the first key of their command; `only`: just the commands whose first item
    // is in that menu of the bar.
    void ShowMenuKeys(std::optional<std::size_t> only);
    // An action that posts its command when triggered, with its status tip; a `menuItem` of
    // FillMenu's menu `owner` leaves both to that menu.
    QAction* CommandActionFor(unsigned id, const QString& text, QObject* owner, bool remember,
                              bool menuItem = false);
    void UpdateMenu(QMenu& menu);
    void ToggleDock(QDockWidget* dock);
    // The command bound to a key press in this window (0 none, or the key is kept for the focused
    // field by the keyboard blocking).
    unsigned AcceleratorFor(const QKeyEvent& key) const;
    void FollowFocus(QWidget* now);
    // A right, middle or extra button pressed anywhere in the application: while a modal dialog
    // runs it answers the dialog (and is swallowed: true); otherwise a press in this window posts
    // its mapped command and goes on to the widget.
    bool OnMousePress(QWidget* widget, const QMouseEvent& press);

    // Waits in a nested event loop; outside any loop, a post has the queue drained soon.
    class FrameWait final : public ZVWaitSource {
    public:
        explicit FrameWait(ZVMainFrame& frame) : frame_(frame) {}
        Woken WaitForInput(ZVMainFrameCore& core) override {
            const Woken woken = loops_.WaitForInput(core);
            if (woken == Woken::Quit) qtQuit_ = true;
            return woken;
        }
        Woken Poll(ZVMainFrameCore& core) override { return loops_.Poll(core); }
        void Wake() override;
        int QuitCode() const override { return loops_.QuitCode(); }
        // Qt itself ended the loops (an exit of the application): its own loop ends as well.
        bool QtQuit() const { return qtQuit_; }

    private:
        ZVMainFrame& frame_;
        ZVEventLoopWaitSource loops_;
        bool qtQuit_ = false;
    };
    void ScheduleDrain();

    FrameWait wait_{*this};
    std::unique_ptr<ZVMainFrameCore> core_;
    std::map<int, QTimer*> timers_;
    ZVShortcutTable shortcuts_;
    std::map<QAction*, QString> plainTexts_;  // menu texts without their key
    bool drainScheduled_ = false;
    ZVToolBarManager* toolBars_ = nullptr;
    std::unique_ptr<ZVWorkspaceMgr> workspaces_;
    QMdiArea* mdi_ = nullptr;
    std::array<QLabel*, kStatusPanes.size()> panes_{};
    std::array<QString, kStatusPanes.size()> paneTexts_{};  // kept while a pane is disabled
    QDockWidget* docking_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    ZVPartTree* tree_ = nullptr;
    ZVConversationBar* convBar_ = nullptr;
    QDockWidget* settings_ = nullptr;
    ZVSettingsBar* settingsBar_ = nullptr;  // the same dock
    QToolBar* history_ = nullptr;
    std::map<unsigned, QAction*> menuActions_;
    // The menus of the bar, by their place, with the items still to make.
    struct MainMenu {
        QMenu* menu = nullptr;
        std::vector<ZVCatalogMenuItem> items;
        bool made = false;
    };
    std::vector<MainMenu> mainMenus_;
    // The bar's menu holding the first item of each command (MenuAction's item).
    std::unordered_map<unsigned, std::size_t> firstMenuOf_;
    std::optional<std::size_t> filling_;  // the bar's menu whose items are being made
    // Wirings waiting for their items' menus (WhenMenuItemMade): the menu's index, the command.
    struct ItemWiring {
        std::size_t menu;
        unsigned id;
        std::function<void(QAction&)> wire;
    };
    std::vector<ItemWiring> itemWirings_;
    bool keysShown_ = false;              // the menus show the keys (BuildAccelerators ran)
    bool menusScheduled_ = false;
    QMenu* windowMenu_ = nullptr;
    bool convBarWasFloating_ = false;
    bool closed_ = false;
    // The press handled last, seen again as it propagates to the parents.
    struct PressMark {
        quint64 time = 0;
        int type = 0;
        int button = 0;
        QPointF where;
        bool operator==(const PressMark&) const = default;
    } lastPress_;
    std::optional<ZVS::AccelBlockState> previewKept_;  // the blocking state before print preview
    ZVStatusBarProgress* progress_ = nullptr;  // a child of the status bar
    std::unique_ptr<ZVFrameHost> host_;
    std::unique_ptr<ZVAppCommandWindow> appWindow_;
    std::unique_ptr<ZVMacroMenus> macros_;
    std::unique_ptr<ZVFrameExtensions> extensions_;
    ZVMainController* appCommands_ = nullptr;
    QMenu* templateMenu_ = nullptr;
    QString templatePlaceholder_;
    DocumentOpener opener_;
    ZVRecentFileList* recent_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QString recentPlaceholder_;
};
