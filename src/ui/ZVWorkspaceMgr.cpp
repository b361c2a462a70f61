/*
 * Stores the main window's arrangement in a binary stream, brings it back, and carries out the
 * workspace commands. OnCommand takes a path from Choose, from current_ or from the recent list
 * and hands it to Open or Save. Open decodes and checks the complete stream into local variables
 * before it touches the frame, so damaged data is turned away with nothing to undo. After a
 * success both make the path the current one and move it to the front of the recent list in the
 * settings.
 */
#include "ui/ZVWorkspaceMgr.h"

#include "dialog/framework/ZVFileDialog.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRegularFile.h"
#include "services/ZVReplacingFile.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZVModalScope.h"
#include "ui/bars/ZVToolBarManager.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace {

constexpr quint32 kTag = 0x5A565753u;  // "ZVWS"
constexpr quint32 kVersion = 1;
// These limits are checked against counts read from the file before those counts drive any loop,
// so a damaged count cannot make Open collect entries without end.
constexpr quint32 kMaxFiles = 1000, kMaxWindows = 100;
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
constexpr const char* kRecentSection = "Workspaces";

// Without a language catalog the message is the bare path, so the user still learns which file it
// concerns.
std::string Message(unsigned id, const QString& path) {
    const ZVLanguageCatalog* texts = ZVWinApp::Catalog();
    return texts ? texts->Format(id, {path.toStdString()}) : path.toStdString();
}

}  // namespace

ZVWorkspaceMgr::ZVWorkspaceMgr(ZVMainFrame& frame) : frame_(frame) {}

void ZVWorkspaceMgr::SetDocumentHooks(std::function<std::vector<DesignFile>()> list,
                                      std::function<void(const std::vector<DesignFile>&)> open) {
    listDocuments_ = std::move(list);
    openDocuments_ = std::move(open);
}

void ZVWorkspaceMgr::Tell(const QString& text) const {
    (void)ZVWinApp::DoMessageBox(text.toStdString(), ZVMB::OK | ZVMB::IconWarning);
}

bool ZVWorkspaceMgr::Open(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        Tell(QString::fromStdString(Message(kMissingFile, path)));
        return false;
    }
    // Read as every data file is: what stands under the name now may be a FIFO or a device.
    const auto read = ZVRegularFile::Read(path.toStdString(), kMaxFileBytes);
    // A folder passes the existence test above but fails isFile, so it gets the message for an
    // unreadable file.
    if (!info.isFile() || !read.ok()) {
        Tell(QString::fromStdString(Message(kUnreadableFile, path)));
        return false;
    }
    const QByteArray bytes = QByteArray::fromStdString(*read);
    const auto refuse = [&] {
        Tell(QStringLiteral("%1 is not a workspace file or it is damaged; nothing was changed.").arg(path));
        return false;
    };

    QDataStream in(bytes);
    // Fixes the encoding of strings and byte arrays whatever Qt the program runs with. Save sets
    // the same version, and the two must change together.
    in.setVersion(QDataStream::Qt_6_0);
    quint32 tag = 0, version = 0, files = 0;
    QByteArray geometry, toolbars, bars;
    bool classic = false;
    in >> tag >> version;
    // The status is tested along with the values because a read past the end does not throw; it
    // only marks the stream and leaves zeros behind.
    if (in.status() != QDataStream::Ok || tag != kTag || version != kVersion) return refuse();
    in >> geometry >> toolbars >> bars >> classic >> files;
    if (in.status() != QDataStream::Ok || files > kMaxFiles) return refuse();
    std::vector<DesignFile> documents;
    for (quint32 i = 0; i < files; ++i) {
        DesignFile d;
        quint32 windows = 0;
        in >> d.path >> windows;
        if (in.status() != QDataStream::Ok || windows > kMaxWindows) return refuse();
        d.windows = windows;
        documents.push_back(d);
    }
    // Bytes left over mean the layout is not the one Save writes, even if every field so far
    // looked right.
    if (!in.atEnd()) return refuse();

    // Applied as a whole: what Qt refuses puts back what was there before.
    const QByteArray oldToolbars = frame_.ToolBars().SaveState();
    // All three snapshots are taken before the first change, since restoring the toolbars already
    // alters the frame.
    const QByteArray oldBars = frame_.saveState();
    const QByteArray oldGeometry = frame_.saveGeometry();
    // The toolbars come before the window state because QMainWindow::restoreState finds bars by
    // their object names and can place only those that exist.
    if (!frame_.ToolBars().RestoreState(toolbars)) return refuse();
    if (!frame_.restoreState(bars) || !frame_.restoreGeometry(geometry)) {
        (void)frame_.ToolBars().RestoreState(oldToolbars);
        // The old state goes back in the same order, toolbars first, even when only the geometry
        // was refused.
        frame_.restoreState(oldBars);
        frame_.restoreGeometry(oldGeometry);
        return refuse();
    }
    // Toolbars outside the customizable ids never come back (the manager drops them); the others
    // got their buttons above.
    frame_.SetClassicMode(classic);
    // Design files are opened last, so a refused arrangement opens none of them.
    if (openDocuments_) openDocuments_(documents);
    current_ = path;
    Remember(path);
    return true;
}

bool ZVWorkspaceMgr::Save(const QString& path) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kTag << kVersion << frame_.saveGeometry() << frame_.ToolBars().SaveState() << frame_.saveState()
        << frame_.InClassicMode();
    // Without a hook the count written is 0, which Open reads back as a valid file with no
    // documents.
    const std::vector<DesignFile> documents = listDocuments_ ? listDocuments_() : std::vector<DesignFile>{};
    out << quint32(documents.size());
    for (const DesignFile& d : documents) out << d.path << quint32(d.windows);

    ZVReplacingFile file;
    ZVStatus written = file.Open(path.toStdString());
    // Each step runs only if the one before it succeeded. On a failure current_ and the recent
    // list keep their old values.
    if (written) written = file.Write(bytes.constData(), std::size_t(bytes.size()));
    if (written) written = file.Commit();
    if (!written) {
        Tell(QString::fromStdString(written.error().message));
        return false;
    }
    current_ = path;
    Remember(path);
    return true;
}

QString ZVWorkspaceMgr::Choose(bool save) {
    if (chooser_) return chooser_(save);
    if (lastChosen_.isEmpty())
        lastChosen_ =
            QString::fromStdString((std::filesystem::path(ZVWinApp::GetSupportPath()) / "*.wsp").string());
    // The first default ends in the pattern "*.wsp" in place of a file name, so taking the
    // absolute path of its folder works for it just as for a file chosen earlier.
    const QString folder = QFileInfo(lastChosen_).absolutePath();
    const QString title =
        QString::fromStdString(ZVWinApp::Catalog() ? ZVWinApp::Catalog()->Text(save ? 20689 : 20686) : "");
    ZVModalScope modal;
    ZVFileDialog dialog(!save, "wsp", (folder + "/*.wsp").toStdString(),
                        "Workspaces (*.wsp)|*.wsp|All files (*.*)|*.*||", &frame_);
    dialog.setWindowTitle(title);
    if (dialog.DoModal() != ZVFileDialog::IDOK) return {};
    QString chosen = QString::fromStdString(dialog.GetPathName());
    if (chosen.isEmpty()) return {};
    // When saving, "plan" becomes "plan.wsp", while "plan.old" keeps its own suffix.
    if (save && QFileInfo(chosen).suffix().isEmpty()) chosen += ".wsp";
    lastChosen_ = chosen;
    return chosen;
}

// The result tells whether the id is a workspace command, not whether it succeeded: a cancelled
// dialog or a failed save still returns true.
bool ZVWorkspaceMgr::OnCommand(unsigned id) {
    switch (id) {
        case kOpen:
            if (const QString path = Choose(false); !path.isEmpty()) (void)Open(path);
            return true;
        case kSaveAs:
            if (const QString path = Choose(true); !path.isEmpty()) (void)Save(path);
            return true;
        case kSave:
        case kSaveNow: {
            QString path = current_;
            if (path.isEmpty() && id == kSave) path = Choose(true);
            if (!path.isEmpty()) (void)Save(path);
            return true;
        }
        default:
            if (id >= kFirstRecent && id <= kLastRecent) {
                const QStringList recent = Recent();
                // Id 43033 gives 2, the third entry of the list. An id past the end of the list
                // does nothing but still counts as handled.
                const qsizetype n = qsizetype(id - kFirstRecent);
                if (n < recent.size()) (void)Open(recent[n]);
                return true;
            }
            return false;
    }
}

QStringList ZVWorkspaceMgr::Recent() const {
    QStringList recent;
    const ZVSettingsStore* settings = ZVWinApp::Settings();
    if (!settings) return recent;
    // The keys run from "File1" to "File9". Empty ones are skipped, so a position in the result
    // can be lower than the number of its key.
    for (unsigned i = 1; i <= kLastRecent - kFirstRecent + 1; ++i) {
        const std::string path = settings->GetString(kRecentSection, "File" + std::to_string(i), "");
        if (!path.empty()) recent << QString::fromStdString(path);
    }
    return recent;
}

void ZVWorkspaceMgr::Remember(const QString& path) {
    ZVSettingsStore* settings = ZVWinApp::Settings();
    if (!settings) return;
    QStringList recent = Recent();
    const QString full = QFileInfo(path).absoluteFilePath();
    // Removing the path before putting it in front moves a reopened workspace up instead of
    // listing it twice. The absolute form makes relative and full spellings of one path match.
    recent.removeAll(full);
    recent.prepend(full);
    while (recent.size() > qsizetype(kLastRecent - kFirstRecent + 1)) recent.removeLast();
    for (qsizetype i = 0; i < recent.size(); ++i)
        (void)settings->PutString(kRecentSection, "File" + std::to_string(i + 1), recent[i].toStdString(), "",
                                  false);
}
