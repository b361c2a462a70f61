#pragma once
// Workspaces: a saved arrangement of the main window, kept in a file of its own ("*.wsp"), opened and
// saved by the workspace commands and at start-up, with the last nine files under "Workspaces".
//
// The file (all numbers big-endian, strings and byte arrays as QDataStream writes them, Qt 6.0):
//   "ZVWS" tag (quint32 0x5A565753), format version (quint32, 1),
//   the main window's geometry (QByteArray, QWidget::saveGeometry),
//   the toolbars with their titles and buttons (QByteArray, ZVToolBarManager::SaveState),
//   the places of the bars and docks (QByteArray, QMainWindow::saveState),
//   "Classic" (bool, the classic side menu mode),
//   the open design files: a count (quint32, at most 1000), then per file its path (QString) and the
//   number of its part windows (quint32, at most 100),
// and nothing after that. A file that is short, long, of another version or not ours is refused whole
// and the frame stays as it was.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ZVMainFrame;

class ZVWorkspaceMgr {
public:
    // Command ids.
    static constexpr unsigned kOpen = 43008, kSaveAs = 43009, kSave = 43012, kSaveNow = 43013;
    static constexpr unsigned kFirstRecent = 43031, kLastRecent = 43039;
    static constexpr unsigned kMissingFile = 10822, kUnreadableFile = 10823;

    struct DesignFile {
        QString path;
        unsigned windows = 1;
        bool operator==(const DesignFile&) const = default;
    };

    explicit ZVWorkspaceMgr(ZVMainFrame& frame);

    // The open design files and how to open them again (the program's document windows give them at
    // start-up); without them none are listed and none are opened.
    void SetDocumentHooks(std::function<std::vector<DesignFile>()> list,
                          std::function<void(const std::vector<DesignFile>&)> open);

    // Opens a workspace file. A missing file shows message 10822, an unreadable one 10823, a damaged
    // one says so; in each case the frame is unchanged and the result false.
    bool Open(const QString& path);
    // Writes the frame's arrangement into `path`, replacing what was there; false (and a message) when
    // it cannot be written.
    bool Save(const QString& path);
    // The workspace open now (the last opened or saved); empty when none.
    const QString& Current() const { return current_; }

    // The command handler of the workspace commands; false for other ids. 43008 and 43009 ask for a
    // file, 43012 saves into the current one (asking when there is none), 43013 saves into the
    // current one without asking.
    bool OnCommand(unsigned id);
    // Chooses a file (the hook replaces the dialog in tests); empty when the user cancelled.
    void SetFileChooser(std::function<QString(bool save)> chooser) { chooser_ = std::move(chooser); }

    // The recent workspaces, newest first (at most nine), kept under "Workspaces".
    QStringList Recent() const;

private:
    void Remember(const QString& path);
    QString Choose(bool save);
    void Tell(const QString& text) const;

    ZVMainFrame& frame_;
    QString current_;
    QString lastChosen_;
    std::function<std::vector<DesignFile>()> listDocuments_;
    std::function<void(const std::vector<DesignFile>&)> openDocuments_;
    std::function<QString(bool)> chooser_;
};
