#pragma once
// The main window's customizable toolbars: their definitions and buttons, the pictures of every
// command's buttons (small and large), the two-part buttons, the large-button option, bars locked in
// place, toolbars of extension modules, and customize mode, in which commands are dragged onto and
// off the toolbars. Works over QToolBar and QAction; each button is an action of its own, so one
// command may sit on a toolbar twice. The manager only shows buttons: a pressed button goes to the
// command sink, which queues the command.
#include "services/ZVLanguageCatalog.h"

#include <QByteArray>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QMainWindow;
class QToolBar;
class ZVCommandTextSource;

class ZVToolBarManager : public QObject {
    Q_OBJECT
public:
    // Bar ids of customizable toolbars: the built-in ones first, then those of extension modules.
    static constexpr unsigned kFirstBarId = 59396, kLastBarId = 59423;
    static constexpr unsigned kSeparator = 0;  // in a list of button ids
    static constexpr const char* kCommandMime = "application/x-zolven-command";

    explicit ZVToolBarManager(QMainWindow& frame);
    ~ZVToolBarManager() override;

    // Where a pressed button's command goes (none: nowhere).
    void SetCommandSink(std::function<void(unsigned id)> sink) { sink_ = std::move(sink); }
    // Told the command of a toolbar button the user picks up in customize mode (null: nobody).
    void SetButtonSelected(std::function<void(unsigned id)> selected) { selected_ = std::move(selected); }
    // Where the texts (names, tooltips, status tips) of commands that are not built in come from:
    // extension commands, palette commands, macros. Kept, not owned; null: built-in texts only.
    void SetTextSource(const ZVCommandTextSource* source) { texts_ = source; }

    // Defines a toolbar with the next free bar id, docked in `area`; null when all bar ids are taken.
    QToolBar* DefineToolbar(const QString& title, const std::vector<unsigned>& ids, Qt::ToolBarArea area);
    // One toolbar per popup of a catalog toolbar resource (its title, its items as buttons).
    int DefineToolbars(const std::vector<ZVCatalogMenuItem>& resource, Qt::ToolBarArea area);
    // A toolbar of an extension module: floating at (100, 100) and hidden until the user shows it.
    // It goes (and its bar id is free again) once RemoveCommandButtons has taken its last button.
    QToolBar* CreateExtensionToolbar(const QString& name, const std::vector<unsigned>& ids);

    // The customizable toolbars in the order they were defined.
    std::vector<QToolBar*> Toolbars() const;
    QToolBar* Toolbar(unsigned barId) const;
    static unsigned BarId(const QToolBar& bar);

    // Buttons: `index` counts buttons and separators; -1 appends.
    void AddButton(QToolBar& bar, unsigned id, int index = -1);
    bool RemoveButtonAt(QToolBar& bar, int index);
    // Removes every button of the command from every toolbar; returns how many went. An extension
    // toolbar left without buttons (separators alone count as none) goes with them.
    int RemoveCommandButtons(unsigned id);
    std::vector<unsigned> Buttons(const QToolBar& bar) const;
    void RenameToolbar(QToolBar& bar, const QString& title);

    // Pictures from files (either may be empty or unreadable: that size keeps its drawn picture).
    void AddButtonImage(const QString& smallFile, const QString& largeFile, unsigned id);
    // Like AddButtonImage for an id without pictures; otherwise replaces only the given ones.
    void SetButtonImage(const QString& smallFile, const QString& largeFile, unsigned id);
    void RemoveButtonImage(unsigned id);
    // The picture of the size the large-button option asks for: a registered one, else a drawn one for
    // a command with a text; null for an id without either.
    QPixmap GetButtonBitmap(unsigned id) const;
    QIcon ButtonIcon(unsigned id) const;  // both sizes

    void SetLargeButtons(bool large);
    bool LargeButtons() const { return large_; }

    // Locked: no docked toolbar or docking window can be dragged away.
    void SetLocked(bool locked);
    bool Locked() const { return locked_; }

    // Customize mode: buttons are dragged instead of pressed, and the frame's docked bars marked
    // with the property kDisabledWhileCustomizing are disabled (not the toolbars and palettes).
    static constexpr const char* kDisabledWhileCustomizing = "zvDisabledWhileCustomizing";
    void SetCustomizeMode(bool on);
    bool InCustomizeMode() const { return customizing_; }

    // The toolbars with their titles and buttons, for "Toolbars\Settings" and workspaces. Restore
    // checks all of it before it changes anything: false (and nothing changed) for damaged data.
    // Toolbars with bar ids outside the customizable range are dropped.
    QByteArray SaveState() const;
    [[nodiscard]] bool RestoreState(const QByteArray& state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Images {
        QPixmap small, large;
    };
    QToolBar* MakeToolbar(unsigned barId, const QString& title);
    QAction* MakeButton(QToolBar& bar, unsigned id);
    void Watch(QToolBar& bar, QAction* button);
    void StartDrag(QToolBar& bar, QAction* button);
    int DropIndex(QToolBar& bar, const QPoint& at) const;
    unsigned NextBarId() const;

    QString ShortName(unsigned id) const;

    QMainWindow& frame_;
    const ZVCommandTextSource* texts_ = nullptr;
    std::function<void(unsigned)> sink_;
    std::function<void(unsigned)> selected_;
    std::vector<QToolBar*> bars_;
    std::map<unsigned, Images> images_;
    bool large_ = false;
    bool locked_ = false;
    bool customizing_ = false;
};
