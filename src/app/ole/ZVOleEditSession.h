#pragma once
// Editing an embedded file with the desktop's own program: the file is written into a private
// temporary folder made for this session alone and handed to the desktop's opener; a watcher
// takes every changed copy back into the item. The program never runs what it embeds: files
// that are programs, scripts or desktop entries (by name or by content) are refused, and the
// copy is written without execute permission. Names carried by items never leave the folder.
#include "base/ZVResult.h"

#include <QFileSystemWatcher>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ZVCntrItem;

class ZVOleEditSession {
public:
    // What hands a file to the desktop; QDesktopServices::openUrl unless a test sets its own.
    using Opener = std::function<bool(const QUrl&)>;
    static void SetOpener(Opener opener);  // null restores the desktop's
    static bool OpenUrl(const QUrl& url);   // through the opener in force

    // Writes the item's embedded file and opens it. Refused (and nothing written or kept) for
    // objects that hold no file, for programs and desktop entries, and when the folder cannot be
    // made or the opener fails.
    [[nodiscard]] static ZVResult<std::unique_ptr<ZVOleEditSession>> Start(ZVCntrItem& item);
    ~ZVOleEditSession();  // the folder and its copy go with the session
    ZVOleEditSession(const ZVOleEditSession&) = delete;
    ZVOleEditSession& operator=(const ZVOleEditSession&) = delete;

    const std::string& FilePath() const { return path_; }
    // Takes the copy back when it changed since it was written or last taken: true when it did.
    // The watcher calls it; callers may too.
    bool TakeBackChanges();

    // Whether private folders for copies can be made and written (start-up checks it once).
    [[nodiscard]] static ZVStatus CheckFolders();

    // The file name an item's label gives inside the folder: its last path component, without
    // control characters, never "", "." or ".."; "object" when nothing is left.
    static std::string SafeFileName(const std::string& label);
    // Programs, scripts and desktop entries, by the name's ending or the first bytes.
    static bool IsRunnable(const std::string& name, const std::uint8_t* head, std::size_t size);

private:
    explicit ZVOleEditSession(ZVCntrItem& item);

    ZVCntrItem* item_;
    QTemporaryDir dir_;
    std::string path_;
    QFileSystemWatcher watcher_;
    QByteArray lastHash_;
};
