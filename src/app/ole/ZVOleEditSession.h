#pragma once
// Editing an embedded file with the desktop's own program: the file is written into a private
// temporary folder made for this session alone and handed to the desktop's opener; a watcher
// takes every changed copy back into the item. The program never runs what it embeds: only the
// document and picture types of an allow list, whose first bytes agree with the name, are handed
// to the opener. Programs, scripts and desktop entries (by name or by content) are refused; any
// other file is only offered: a read-only copy in the private folder, and the folder (not the
// file) goes to the opener. Copies are written without execute permission. Names carried by items
// never leave the folder.
#include "base/ZVResult.h"

#include <QFileSystemWatcher>
#include <QTemporaryDir>
#include <QUrl>

#include <cstddef>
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

    // What Open Object does with a file, by its name and its first bytes.
    enum class Handling {
        Open,    // a document or picture of the allow list: handed to the desktop's opener
        Offer,   // anything else: a read-only copy whose folder is shown
        Refuse,  // a program, script or desktop entry: never written out
    };
    // The first bytes that Classify needs at most.
    static constexpr std::size_t kHeadBytes = 64;
    static Handling Classify(const std::string& name, const std::uint8_t* head, std::size_t size);

    // Writes the item's embedded file and opens it, or for a type that is not opened, writes a
    // read-only copy and shows its folder (Note() says so). Refused (and nothing written or kept)
    // for objects that hold no file, for programs and desktop entries, and when the folder cannot
    // be made or the opener fails.
    [[nodiscard]] static ZVResult<std::unique_ptr<ZVOleEditSession>> Start(ZVCntrItem& item);
    ~ZVOleEditSession();  // the folder and its copy go with the session
    ZVOleEditSession(const ZVOleEditSession&) = delete;
    ZVOleEditSession& operator=(const ZVOleEditSession&) = delete;

    const std::string& FilePath() const { return path_; }
    bool IsReadOnlyCopy() const { return readOnly_; }
    // What the user is told about a copy that was only offered; empty for an opened file.
    const std::string& Note() const { return note_; }
    // Takes the copy back when it changed since it was written or last taken: true when it did.
    // The watcher calls it; callers may too.
    bool TakeBackChanges();

    // Whether private folders for copies can be made and written (start-up checks it once).
    [[nodiscard]] static ZVStatus CheckFolders();

    // The file name an item's label gives inside the folder: its last path component, without
    // control characters, never "", "." or ".."; "object" when nothing is left.
    static std::string SafeFileName(const std::string& label);

private:
    explicit ZVOleEditSession(ZVCntrItem& item);

    ZVCntrItem* item_;
    QTemporaryDir dir_;
    std::string path_;
    bool readOnly_ = false;
    std::string note_;
    QFileSystemWatcher watcher_;
    QByteArray lastHash_;
};
