#include "app/ole/ZVOleEditSession.h"

#include "app/ole/ZVCntrItem.h"
#include "base/ZVResultCode.h"
#include "platform/storage/ZVStorage.h"
#include "services/ZVRegularFile.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace {

ZVOleEditSession::Opener& CurrentOpener() {
    static ZVOleEditSession::Opener opener;
    return opener;
}

QByteArray HashOf(const QString& path) {
    // The copy lies in the private folder, but an editor may have put anything in its place.
    auto opened = ZVRegularFile::Open(path.toStdString());
    if (!opened.ok()) return {};
    QFile file;
    if (!file.open(*opened, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(*opened);
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};  // read in pieces
    return hash.result();
}

bool EndsWith(const std::string& s, const std::string& end) {
    if (end.size() > s.size()) return false;
    return std::equal(end.rbegin(), end.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

bool Starts(const std::uint8_t* head, std::size_t size, std::string_view magic, std::size_t at = 0) {
    return size >= at + magic.size() && std::memcmp(head + at, magic.data(), magic.size()) == 0;
}

// Programs (ELF, PE), scripts and desktop entries, whatever their names say.
bool LooksLikeAProgram(const std::uint8_t* head, std::size_t size) {
    return Starts(head, size, "\177ELF") || Starts(head, size, "MZ") || Starts(head, size, "#!") ||
           Starts(head, size, "[Desktop Entry]");
}

// Names that programs, scripts, launchers and libraries go by: refused even when their content
// says nothing.
constexpr std::array<const char*, 22> kProgramEndings = {
    ".desktop", ".exe",      ".com", ".bat", ".cmd", ".scr", ".pif", ".msi", ".sh",  ".bash", ".run",
    ".bin",     ".appimage", ".jar", ".py",  ".pl",  ".rb",  ".js",  ".vbs", ".ps1", ".lnk",  ".so"};

bool IsPng(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "\x89PNG\r\n\x1a\n");
}
bool IsJpeg(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "\xFF\xD8\xFF");
}
bool IsGif(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "GIF87a") || Starts(h, n, "GIF89a");
}
bool IsBmp(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "BM");
}
bool IsTiff(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, std::string_view("II*\0", 4)) || Starts(h, n, std::string_view("MM\0*", 4));
}
bool IsWebp(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "RIFF") && Starts(h, n, "WEBP", 8);
}
bool IsPdf(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "%PDF-");
}
bool IsZip(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "PK\x03\x04");
}
bool IsCompound(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}
bool IsRtf(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "{\\rtf");
}
bool IsText(const std::uint8_t* h, std::size_t n) {
    return std::find(h, h + n, std::uint8_t{0}) == h + n;
}

// The document and picture types Open Object hands to the desktop, each with the first bytes its
// files start with: a name that the content contradicts is not trusted.
struct Allowed {
    const char* ending;
    bool (*agrees)(const std::uint8_t*, std::size_t);
};
constexpr Allowed kAllowed[] = {
    {".png", IsPng},      {".jpg", IsJpeg},     {".jpeg", IsJpeg}, {".gif", IsGif},  {".bmp", IsBmp},
    {".tif", IsTiff},     {".tiff", IsTiff},    {".webp", IsWebp}, {".pdf", IsPdf},  {".txt", IsText},
    {".csv", IsText},     {".rtf", IsRtf},      {".odt", IsZip},   {".ods", IsZip},  {".odp", IsZip},
    {".odg", IsZip},      {".docx", IsZip},     {".xlsx", IsZip},  {".pptx", IsZip}, {".doc", IsCompound},
    {".xls", IsCompound}, {".ppt", IsCompound},
};

}  // namespace

void ZVOleEditSession::SetOpener(Opener opener) { CurrentOpener() = std::move(opener); }

bool ZVOleEditSession::OpenUrl(const QUrl& url) {
    const Opener& opener = CurrentOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

ZVStatus ZVOleEditSession::CheckFolders() {
    QTemporaryDir dir;
    if (!dir.isValid())
        return ZVError{kZVInvalid, "no private folder can be made under " + QDir::tempPath().toStdString()};
    QFile probe(dir.filePath(QStringLiteral("probe")));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly) || probe.write("1", 1) != 1 || !probe.flush())
        return ZVError{kZVInvalid, "no file can be written under " + QDir::tempPath().toStdString()};
    return {};
}

std::string ZVOleEditSession::SafeFileName(const std::string& label) {
    std::string name = label;
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ':'; });
    while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(name.begin());
    if (name.size() > 200) name = name.substr(name.size() - 200);
    return name.empty() ? "object" : name;
}

ZVOleEditSession::Handling ZVOleEditSession::Classify(const std::string& name, const std::uint8_t* head,
                                                      std::size_t size) {
    size = std::min(size, kHeadBytes);
    if (LooksLikeAProgram(head, size)) return Handling::Refuse;
    for (const char* e : kProgramEndings)
        if (EndsWith(name, e)) return Handling::Refuse;
    for (const Allowed& a : kAllowed)
        if (EndsWith(name, a.ending)) return a.agrees(head, size) ? Handling::Open : Handling::Offer;
    return Handling::Offer;
}

ZVOleEditSession::ZVOleEditSession(ZVCntrItem& item) : item_(&item) {}

ZVOleEditSession::~ZVOleEditSession() { watcher_.removePaths(watcher_.files()); }

ZVResult<std::unique_ptr<ZVOleEditSession>> ZVOleEditSession::Start(ZVCntrItem& item) {
    auto refused = [](const std::string& why) { return ZVError{kZVInvalid, why}; };
    if (!item.LoadItem(true)) return refused("the object has no storage");
    const std::optional<ZVOleObjectData::Package> package = item.ContentPackage();
    const ZVCntrItem::Kind kind = item.ContentKind();
    item.UnloadItem();
    if (!package || (kind != ZVCntrItem::Kind::Package && kind != ZVCntrItem::Kind::Picture))
        return refused("the object cannot be edited on this system");
    const std::vector<std::uint8_t>& bytes = item.Storage()->FindStream(ZVOleObjectData::kNativeStream)->bytes;
    const std::uint8_t* data = bytes.data() + package->dataOffset;
    const std::string name = SafeFileName(package->label.empty() ? package->sourcePath : package->label);
    const Handling handling = Classify(name, data, package->dataSize);
    if (handling == Handling::Refuse)
        return refused("\"" + name + "\" is a program or a desktop entry: it is never opened from a part");

    std::unique_ptr<ZVOleEditSession> session(new ZVOleEditSession(item));
    if (!session->dir_.isValid()) return refused("no private folder can be made for the copy");
    // QTemporaryDir makes the folder with a unique name and owner-only permissions.
    const QString path = QDir(session->dir_.path()).filePath(QString::fromStdString(name));
    if (QFileInfo(path).absolutePath() != QFileInfo(session->dir_.path()).absoluteFilePath())
        return refused("the object's name leaves its folder");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return refused("the copy cannot be written");
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    for (std::size_t at = 0; at < package->dataSize; at += kChunk) {
        const qint64 n = static_cast<qint64>(std::min(kChunk, package->dataSize - at));
        if (file.write(reinterpret_cast<const char*>(data + at), n) != n) return refused("the copy cannot be written");
    }
    if (!file.flush()) return refused("the copy cannot be written");
    file.close();
    session->path_ = path.toStdString();
    if (handling == Handling::Offer) {
        // Not opened: the user finds a copy that nothing takes back, in a folder the desktop shows.
        file.setPermissions(QFileDevice::ReadOwner);
        session->readOnly_ = true;
        session->note_ =
            "\"" + name +
            "\" is not a document or picture that is opened from a part: a read-only copy is in " +
            session->dir_.path().toStdString();
        if (!OpenUrl(QUrl::fromLocalFile(session->dir_.path())))
            return refused("no program shows the folder " + session->dir_.path().toStdString());
        return session;
    }
    session->lastHash_ = HashOf(path);

    ZVOleEditSession* raw = session.get();
    session->watcher_.addPath(path);
    session->watcher_.addPath(session->dir_.path());  // editors that save by renaming replace the file
    auto changed = [raw](const QString&) {
        // A replaced file leaves the watch list; watch it again.
        if (!raw->watcher_.files().contains(QString::fromStdString(raw->path_)) &&
            QFileInfo::exists(QString::fromStdString(raw->path_)))
            raw->watcher_.addPath(QString::fromStdString(raw->path_));
        (void)raw->TakeBackChanges();
    };
    QObject::connect(&session->watcher_, &QFileSystemWatcher::fileChanged, changed);
    QObject::connect(&session->watcher_, &QFileSystemWatcher::directoryChanged, changed);

    if (!OpenUrl(QUrl::fromLocalFile(path))) return refused("no program opens \"" + name + "\"");
    return session;
}

bool ZVOleEditSession::TakeBackChanges() {
    const QString path = QString::fromStdString(path_);
    const QByteArray hash = HashOf(path);
    if (hash.isEmpty() || hash == lastHash_) return false;
    if (!item_->ReplacePackageData(path_).ok()) return false;
    lastHash_ = hash;
    item_->OnChange();
    return true;
}
