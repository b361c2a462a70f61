/*
 * Builds absolute folder paths in layers: the program folder anchors the two base folders, and a
 * base anchors each registered folder whose location is relative. Getters read the settings again
 * at each call, so a relative folder follows its base as soon as the base changes; the language
 * folder alone is kept once found. Moving a folder or a base also forgets the last-used folders
 * the move could make stale, so prompts fall back to the configured place.
 */
#include "services/ZVNamedFolders.h"

#include "services/ZVSettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kPaths = "Paths";

// Folder names compare without regard to case, as the names users and macros type do.
bool SameName(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

std::string WithoutTrailingSlash(std::string s) {
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
}

}  // namespace

ZVNamedFolders::ZVNamedFolders(ZVSettingsStore* settings, std::string programFolder)
    : settings_(settings),
      programFolder_(
          WithoutTrailingSlash(QDir::cleanPath(QString::fromStdString(programFolder)).toStdString())) {}

// An absolute `path` wins outright and `base` is ignored. With base "/opt/z/bin", "../share" gives
// "/opt/z/share", and an empty path gives the base itself.
std::string ZVNamedFolders::Resolve(const std::string& base, const std::string& path) {
    const QString p = QString::fromStdString(path);
    if (QDir::isAbsolutePath(p)) return QDir::cleanPath(p).toStdString();
    return QDir::cleanPath(QString::fromStdString(base) + QLatin1Char('/') + p).toStdString();
}

std::string ZVNamedFolders::RelativeIfInside(const std::string& base, const std::string& path) {
    const QString b = QDir::cleanPath(QString::fromStdString(WithoutTrailingSlash(base)));
    const QString p = QDir::cleanPath(QString::fromStdString(path));
    // Paths on this system are case-sensitive, and "/data/ZOLVENX" is not inside "/data/ZOLVEN".
    if (p == b) return ".";
    // The root folder already ends in "/"; a second one would give "//", which no cleaned path
    // starts with, so nothing would count as inside the root.
    const QString prefix = b.endsWith(QLatin1Char('/')) ? b : b + QLatin1Char('/');
    if (!p.startsWith(prefix)) return path;
    // Base "/data/ZOLVEN" and path "/data/ZOLVEN/Macro" give "./Macro", which Resolve turns back
    // into the full path.
    return ("./" + p.mid(prefix.size())).toStdString();
}

int ZVNamedFolders::RegisterPath(const std::string& name, int base, const std::string& displayText,
                                 const std::string& defaultFolder) {
    if (name.empty() || defaultFolder.empty()) return -2;
    const QString key = QString::fromStdString(name);
    // Inserting before the first name that is not smaller keeps the list sorted without regard to
    // case, and puts a duplicate ahead of its older namesake, where Find meets it first.
    const auto at = std::find_if(paths_.begin(), paths_.end(), [&](const ZVRegisteredPath& p) {
        return QString::fromStdString(p.name).compare(key, Qt::CaseInsensitive) >= 0;
    });
    paths_.insert(at, ZVRegisteredPath{name, defaultFolder, displayText, base, {}});
    return 0;
}

// Removes the first match, so an older registration of the same name comes back into force. A
// location stored in the settings stays there.
int ZVNamedFolders::UnRegisterPath(const std::string& name) {
    const auto it = std::find_if(paths_.begin(), paths_.end(),
                                 [&](const ZVRegisteredPath& p) { return SameName(p.name, name); });
    if (it == paths_.end()) return -1;
    paths_.erase(it);
    return 0;
}

const ZVRegisteredPath* ZVNamedFolders::Find(const std::string& name) const {
    const auto it = std::find_if(paths_.begin(), paths_.end(),
                                 [&](const ZVRegisteredPath& p) { return SameName(p.name, name); });
    return it == paths_.end() ? nullptr : &*it;
}

ZVRegisteredPath* ZVNamedFolders::Find(const std::string& name) {
    return const_cast<ZVRegisteredPath*>(std::as_const(*this).Find(name));
}

std::string ZVNamedFolders::BaseFolder(int base) const {
    return base == ZVRegisteredPath::UserData ? GetUserDataPath() : GetSupportPath();
}

int ZVNamedFolders::GetPath(const std::string& name, std::string& out) const {
    const ZVRegisteredPath* record = Find(name);
    if (record == nullptr) return -1;
    // The key is the registered spelling, not the caller's, so "MACRO" and "Macro" reach one
    // stored value. An empty stored value counts as no choice and yields the default.
    const std::string stored =
        settings_ ? settings_->GetString(kPaths, record->name, record->defaultFolder) : record->defaultFolder;
    out = Resolve(BaseFolder(record->base), stored.empty() ? record->defaultFolder : stored);
    return 0;
}

int ZVNamedFolders::SetPath(const std::string& name, const std::optional<std::string>& folder) {
    ZVRegisteredPath* record = Find(name);
    if (record == nullptr) return -1;
    // Cleared before any write, so the remembered folder is gone even when this returns -2.
    record->lastUsed.clear();
    if (settings_ == nullptr) return -2;
    if (!folder) return settings_->Delete(kPaths, record->name) ? 0 : -2;
    // Kept relative, the choice moves along when the base folder is changed later; a folder
    // outside the base is stored as given.
    const std::string value = RelativeIfInside(BaseFolder(record->base), *folder);
    return settings_->PutString(kPaths, record->name, value, record->defaultFolder, false) ? 0 : -2;
}

std::string ZVNamedFolders::GetPathDisplayText(const std::string& name) const {
    const ZVRegisteredPath* record = Find(name);
    return record ? record->displayText : std::string();
}

// Looks at the disk at each call. A program in "/usr/bin" gets "/usr/share/zolven" if that folder
// exists, else "/usr/bin/support", which is not checked.
std::string ZVNamedFolders::DefaultSupportPath() const {
    // Installed, the program's data lies in <prefix>/share/zolven; in a build tree, beside the program.
    const QString installed = QDir::cleanPath(QString::fromStdString(programFolder_) + "/../share/zolven");
    return QFileInfo(installed).isDir() ? installed.toStdString() : programFolder_ + "/support";
}

std::string ZVNamedFolders::StoredBase(const char* name, const std::string& def) const {
    const std::string stored = settings_ ? settings_->GetString(kPaths, name, def) : def;
    return Resolve(programFolder_, stored.empty() ? def : stored);
}

// Blank text is turned away before anything changes. The trimmed text is stored unresolved, and
// StoredBase joins it to the program folder on reading; whether the folder exists is
// BaseFolderProblem's question.
bool ZVNamedFolders::SetBase(const char* name, const std::string& path, const std::string& def, int base) {
    const std::string trimmed = QString::fromStdString(path).trimmed().toStdString();
    if (trimmed.empty()) return false;
    if (settings_) (void)settings_->PutString(kPaths, name, trimmed, def, false);
    // Folders remembered below the old base may not exist below the new one.
    for (ZVRegisteredPath& p : paths_)
        if (p.base == base) p.lastUsed.clear();
    return true;
}

std::string ZVNamedFolders::BaseFolderProblem(const std::string& path, bool userData) const {
    const std::string trimmed = QString::fromStdString(path).trimmed().toStdString();
    if (trimmed.empty()) return "no folder is given";
    const std::string folder = Resolve(programFolder_, trimmed);
    // Compared before the disk is touched, so the folder in use passes even if it is missing or
    // unreadable at the moment.
    if (folder == (userData ? GetUserDataPath() : GetSupportPath())) return {};
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        if (errno == ELOOP) return "the path runs into a loop of links";
        if (errno == ENOENT || errno == ENOTDIR) return "the folder does not exist";
        return std::string("the folder cannot be reached (") + std::strerror(errno) + ")";
    }
    if (!S_ISDIR(info.st_mode)) return "it is a file, not a folder";
    if (::access(folder.c_str(), R_OK | X_OK) != 0) return "the folder cannot be read";
    if (userData && ::access(folder.c_str(), W_OK) != 0) return "the folder cannot be written";
    return {};
}

std::string ZVNamedFolders::GetSupportPath() const {
    return StoredBase("Support", DefaultSupportPath());
}

int ZVNamedFolders::SetSupportPath(const std::string& path) {
    return SetBase("Support", path, DefaultSupportPath(), ZVRegisteredPath::Support) ? 0 : -1;
}

std::string ZVNamedFolders::DefaultUserDataPath() const {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Falling back to the support folder cannot recurse: GetSupportPath depends on the program
    // folder and the settings, never on the user-data folder.
    if (data.isEmpty()) return GetSupportPath();
    return QDir::cleanPath(data + QStringLiteral("/ZOLVEN")).toStdString();
}

std::string ZVNamedFolders::GetUserDataPath() const {
    return StoredBase("UserData", DefaultUserDataPath());
}

int ZVNamedFolders::SetUserDataPath(const std::string& path) {
    if (!SetBase("UserData", path, DefaultUserDataPath(), ZVRegisteredPath::UserData)) return -1;
    // Unregistered names fall back to the user-data folder, so their remembered folders go too;
    // SetBase has cleared just the registered ones under this base.
    lastUsed_.clear();
    return 0;
}

std::string ZVNamedFolders::GetLastUsedPath(const std::string& name) const {
    if (name.empty()) return GetUserDataPath();
    if (const ZVRegisteredPath* record = Find(name)) {
        if (!record->lastUsed.empty()) return record->lastUsed;
        std::string folder;
        (void)GetPath(name, folder);
        return folder;
    }
    // The map orders keys by exact spelling, so a lookup by key would miss "macro" stored as
    // "Macro"; hence the scan.
    for (const auto& [key, folder] : lastUsed_)
        if (SameName(key, name)) return folder;
    return GetUserDataPath();
}

void ZVNamedFolders::SetLastUsedPath(const std::string& name, const std::string& folder) {
    if (name.empty()) return;
    if (ZVRegisteredPath* record = Find(name)) {
        record->lastUsed = folder;
        return;
    }
    // Overwriting the entry that matches apart from case keeps one entry per name, under the
    // spelling first used.
    for (auto& [key, value] : lastUsed_) {
        if (SameName(key, name)) {
            value = folder;
            return;
        }
    }
    lastUsed_[name] = folder;
}

std::string ZVNamedFolders::GetCurrentLanguageDir() const {
    if (languageDir_) return *languageDir_;
    // "Langauges" is the value name existing settings use; it stays spelt that way.
    const std::string rootSetting = settings_ ? settings_->GetString(kPaths, "Langauges", "Lang") : "Lang";
    const QString root =
        QString::fromStdString(Resolve(GetSupportPath(), rootSetting.empty() ? "Lang" : rootSetting));
    const std::string chosen = settings_ ? settings_->GetString("Startup", "Language", "") : "";
    const QString chosenName = QString::fromStdString(chosen).trimmed();
    const auto remember = [this](const QString& folder) {
        languageDir_ = WithoutTrailingSlash(QDir::cleanPath(folder).toStdString()) + "/";
        return *languageDir_;
    };
    // Refusing ".." keeps the setting from leading out of the language root. A name without a
    // folder there falls through to the choice below.
    if (!chosenName.isEmpty() && !chosenName.contains(QLatin1String("..")) &&
        QFileInfo(root + QLatin1Char('/') + chosenName).isDir()) {
        return remember(root + QLatin1Char('/') + chosenName);
    }
    const QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Not remembered, so a later call looks again and finds folders added since.
    if (names.isEmpty()) return {};
    if (names.size() == 1) return remember(root + QLatin1Char('/') + names.front());
    std::vector<std::string> list;
    for (const QString& n : names) list.push_back(n.toStdString());
    std::string pick;
    if (chooser_) {
        pick = chooser_(list);
    } else {
        pick = std::find(list.begin(), list.end(), "English") != list.end() ? "English" : list.front();
    }
    // An answer that is not in the list, such as an empty one, becomes the first name. The list
    // holds at least two names here, so front() is valid.
    if (std::find(list.begin(), list.end(), pick) == list.end()) pick = list.front();
    return remember(root + QLatin1Char('/') + QString::fromStdString(pick));
}
