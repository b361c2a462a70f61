/*
 * Reads and writes settings in two INI files through QSettings, one of the user and one for the
 * whole machine. The constructor opens both and notes in problems_ what it could not use. A getter
 * asks the user's copy first, then the machine's, and takes the first value that converts, else
 * the default. Changes go to the user's copy alone. The Put calls for single values keep only what
 * differs from the machine's value or the default, while those for lists and bytes store an empty
 * value where a machine value has to be hidden.
 */
#include "services/ZVSettingsStore.h"

#include "base/ZVNumText.h"
#include "services/ZVRegularFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <climits>
#include <cmath>

// Either pointer may be null: no file name was given, the name is not a regular file, or the
// machine-wide file could not be read. Reads skip a null copy; writes to a null user copy return
// false.
struct ZVSettingsStore::Copies {
    std::unique_ptr<QSettings> user;
    std::unique_ptr<QSettings> machine;
};

namespace {

// Section View\Grid with name Step gives Settings/View/Grid/Step. The name is added after the
// replacement, so a backslash in it is passed on unchanged.
QString Key(std::string_view section, std::string_view name) {
    QString key = QStringLiteral("Settings/") + QString::fromUtf8(section.data(), qsizetype(section.size()));
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key + QLatin1Char('/') + QString::fromUtf8(name.data(), qsizetype(name.size()));
}

std::optional<QVariant> Raw(const QSettings* copy, const QString& key) {
    // The contains test tells a stored empty value, which can hide a machine value, from a missing
    // one.
    if (copy == nullptr || !copy->contains(key)) return std::nullopt;
    return copy->value(key);
}

// A value is written as text so that the file reads the same in every locale; a value that does not
// parse as the kind asked for reads as absent, so the next copy or the default applies.
std::optional<int> AsInt(const QVariant& v) {
    const QString text = v.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return 1;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return 0;
    const std::optional<long long> n = zv::ParseInt(text.toStdString());
    // The range joins signed and unsigned 32-bit values: 4294967295 is accepted and returned as
    // -1, while 4294967296 reads as absent.
    if (!n || *n < INT_MIN || *n > UINT_MAX) return std::nullopt;
    return int(static_cast<unsigned>(*n));  // an unsigned 32-bit value keeps its bits, as a DWORD would
}

// No setting is infinite or not a number: such a value (a hand-edited "inf") reads as absent.
std::optional<double> AsDouble(const QVariant& v) {
    const std::optional<double> d = zv::ParseDouble(v.toString().toStdString());
    return d && std::isfinite(*d) ? d : std::nullopt;
}

std::optional<std::string> AsString(const QVariant& v) {
    // QSettings splits an INI value at unquoted commas and returns a list; such a value does not
    // count as a string, so the search goes on.
    if (v.typeId() == QMetaType::QStringList) return std::nullopt;
    return v.toString().toStdString();
}

// Gives a list for whatever is stored, so a value in the user's copy ends the search even when it
// is empty. A list of one entry comes back from an INI file as plain text, which the else branch
// turns into a list again.
std::optional<std::vector<std::string>> AsList(const QVariant& v) {
    std::vector<std::string> out;
    if (v.typeId() == QMetaType::QStringList) {
        for (const QString& s : v.toStringList()) out.push_back(s.toStdString());
    } else {
        const QString s = v.toString();
        if (!s.isEmpty()) out.push_back(s.toStdString());  // the empty text is the empty list that hides
    }
    return out;
}

std::vector<unsigned char> AsBytes(const QVariant& v) {
    // Plain text, as typed into the file by hand, counts as its UTF-8 bytes.
    const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

template <typename T, typename Convert>
std::optional<T> Read(const QSettings* user, const QSettings* machine, const QString& key, Convert convert) {
    // The order gives the user's copy precedence. With "abc" in the user's file and "7" in the
    // machine's, GetInt returns 7, because a failed conversion moves on to the next copy.
    for (const QSettings* copy : {user, machine}) {
        if (const std::optional<QVariant> raw = Raw(copy, key)) {
            if (std::optional<T> value = convert(*raw)) return value;
        }
    }
    return std::nullopt;
}

bool Store(QSettings* user, const QString& key, const QVariant& value) {
    if (user == nullptr) return false;
    user->setValue(key, value);
    // setValue changes only the copy in memory; sync writes the file, and the status tells of a
    // failed write only after that.
    user->sync();
    return user->status() == QSettings::NoError;
}

bool Remove(QSettings* user, const QString& key) {
    if (user == nullptr) return false;
    // A key that is not there counts as removed, which also spares the file a needless write.
    if (!user->contains(key)) return true;
    user->remove(key);
    user->sync();
    return user->status() == QSettings::NoError;
}

QString ConfigHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString FirstConfigDir() {
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    // Relative entries are skipped: "conf:/opt/xdg:/etc/xdg" gives /opt/xdg. An unset or empty
    // variable falls through to the default below.
    for (const QString& d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(d)) return d;
    }
    return QStringLiteral("/etc/xdg");
}

QString ProfileFile(const QString& root, std::string_view profile) {
    QString p = QString::fromUtf8(profile.data(), qsizetype(profile.size()));
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(root + QStringLiteral("/ZOLVEN Corporation/") + p + QStringLiteral(".conf"));
}

}  // namespace

ZVSettingsStore::ZVSettingsStore(const std::string& userFile, const std::string& machineFile)
    : copies_(std::make_unique<Copies>()) {
    const auto open = [this](const std::string& file, bool user) {
        // No name means no copy, and that is not reported as a problem.
        if (file.empty()) return std::unique_ptr<QSettings>();
        // Reading a FIFO or a device would block or never end, and writing one would be no better:
        // such a name is not used at all, and the program runs on its built-in settings.
        if (ZVRegularFile::IsSomethingElse(file)) {
            problems_.push_back((user ? "The settings file " : "The machine-wide settings file ") + file +
                                " is not a regular file; it is not used and built-in settings apply.");
            return std::unique_ptr<QSettings>();
        }
        const QString path = QString::fromStdString(file);
        auto s = std::make_unique<QSettings>(path, QSettings::IniFormat);
        s->setFallbacksEnabled(false);
        (void)s->childGroups();  // the file is parsed on first use; its status is known only then
        const QFileInfo info(path);
        // A file that does not exist yet is fine: it reads as empty, and the first stored value
        // creates it.
        if (s->status() == QSettings::NoError && (!info.exists() || info.isReadable())) return s;
        if (!user) {
            problems_.push_back("The machine-wide settings file " + file +
                                " could not be read; it is ignored.");
            return std::unique_ptr<QSettings>();
        }
        // A damaged user file would refuse every later write: keep it aside for the user and start
        // an empty one in its place, in the same folder.
        s.reset();
        const QString aside = path + QStringLiteral(".damaged");
        // QFile::rename does not overwrite, so an earlier .damaged file has to go first; only the
        // latest one is kept.
        QFile::remove(aside);
        if (QFile::rename(path, aside)) {
            problems_.push_back("The settings file " + file + " could not be read; it was kept as " +
                                aside.toStdString() + " and built-in settings are used.");
        } else {
            problems_.push_back("The settings file " + file +
                                " could not be read; built-in settings are used.");
        }
        s = std::make_unique<QSettings>(path, QSettings::IniFormat);
        s->setFallbacksEnabled(false);
        return s;
    };
    copies_->user = open(userFile, true);
    copies_->machine = open(machineFile, false);
}

// Defined here because destroying the unique_ptr needs the complete type Copies.
ZVSettingsStore::~ZVSettingsStore() = default;

std::string ZVSettingsStore::UserFileFor(std::string_view profile) {
    return ProfileFile(ConfigHome(), profile).toStdString();
}

std::string ZVSettingsStore::MachineFileFor(std::string_view profile) {
    return ProfileFile(FirstConfigDir(), profile).toStdString();
}

int ZVSettingsStore::GetInt(std::string_view section, std::string_view name, int def) const {
    return Read<int>(copies_->user.get(), copies_->machine.get(), Key(section, name), AsInt).value_or(def);
}

bool ZVSettingsStore::GetBool(std::string_view section, std::string_view name, bool def) const {
    // Goes through GetInt, so "true" and "false" are understood and any number but 0 is true.
    return GetInt(section, name, def ? 1 : 0) != 0;
}

double ZVSettingsStore::GetDouble(std::string_view section, std::string_view name, double def) const {
    return Read<double>(copies_->user.get(), copies_->machine.get(), Key(section, name), AsDouble)
        .value_or(def);
}

std::string ZVSettingsStore::GetString(std::string_view section, std::string_view name,
                                       std::string_view def) const {
    return Read<std::string>(copies_->user.get(), copies_->machine.get(), Key(section, name), AsString)
        .value_or(std::string(def));
}

bool ZVSettingsStore::GetStringList(std::string_view section, std::string_view name,
                                    std::vector<std::string>& out) const {
    // The list is emptied even when nothing is found. True with an empty list means that a stored
    // empty value was found.
    out.clear();
    std::optional<std::vector<std::string>> list = Read<std::vector<std::string>>(
        copies_->user.get(), copies_->machine.get(), Key(section, name), AsList);
    if (!list) return false;
    out = std::move(*list);
    return true;
}

std::optional<std::vector<unsigned char>> ZVSettingsStore::GetBytes(std::string_view section,
                                                                    std::string_view name) const {
    return Read<std::vector<unsigned char>>(copies_->user.get(), copies_->machine.get(), Key(section, name),
                                            [](const QVariant& v) { return std::optional(AsBytes(v)); });
}

bool ZVSettingsStore::Exists(std::string_view section, std::string_view name) const {
    // Tests presence only: a value that GetInt cannot convert still exists here, though GetInt
    // passes over it.
    const QString key = Key(section, name);
    return Raw(copies_->user.get(), key) || Raw(copies_->machine.get(), key);
}

bool ZVSettingsStore::PutInt(std::string_view section, std::string_view name, int value, int def) {
    // The user's own value goes first, so that GetInt then shows what applies without it. With 7
    // in the machine's file and a default of 5, putting 7 stores nothing, while putting 5 stores
    // 5, since the machine's 7 would win otherwise. The other Put calls for single values work the
    // same way.
    if (!Delete(section, name)) return false;
    if (GetInt(section, name, def) == value) return true;
    return Store(copies_->user.get(), Key(section, name), QString::fromStdString(zv::FormatInt(value)));
}

bool ZVSettingsStore::PutBool(std::string_view section, std::string_view name, bool value, bool def) {
    if (!Delete(section, name)) return false;
    if (GetBool(section, name, def) == value) return true;
    return Store(copies_->user.get(), Key(section, name), QStringLiteral("%1").arg(value ? 1 : 0));
}

bool ZVSettingsStore::PutDouble(std::string_view section, std::string_view name, double value, double def) {
    if (!Delete(section, name)) return false;
    if (GetDouble(section, name, def) == value) return true;
    return Store(copies_->user.get(), Key(section, name), QString::fromStdString(zv::FormatShortest(value)));
}

bool ZVSettingsStore::PutString(std::string_view section, std::string_view name, std::string_view value,
                                std::string_view def, bool noCase) {
    if (!Delete(section, name)) return false;
    const QString now = QString::fromStdString(GetString(section, name, def));
    const QString wanted = QString::fromUtf8(value.data(), qsizetype(value.size()));
    // With noCase, a text that differs from the machine's value or the default only in case is not
    // stored, and GetString then returns that other spelling.
    if (now.compare(wanted, noCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0) return true;
    return Store(copies_->user.get(), Key(section, name), wanted);
}

bool ZVSettingsStore::PutStringList(std::string_view section, std::string_view name,
                                    const std::vector<std::string>& value) {
    const QString key = Key(section, name);
    // Unlike the single values, a list with entries is stored without comparing it with the
    // machine's.
    if (!value.empty()) {
        QStringList list;
        for (const std::string& s : value) list.push_back(QString::fromStdString(s));
        return Store(copies_->user.get(), key, list);
    }
    if (!Remove(copies_->user.get(), key)) return false;
    const std::optional<QVariant> machine = Raw(copies_->machine.get(), key);
    // Removing the user's value would let the machine's list show through, so an empty text is
    // stored over it. Where the machine has no list or an empty one, the removal is enough. AsList
    // returns a value for any input, so it can be dereferenced here.
    if (machine && !AsList(*machine)->empty()) return Store(copies_->user.get(), key, QString());
    return true;
}

bool ZVSettingsStore::PutBytes(std::string_view section, std::string_view name,
                               const std::vector<unsigned char>& value) {
    const QString key = Key(section, name);
    if (!value.empty()) {
        return Store(copies_->user.get(), key,
                     QByteArray(reinterpret_cast<const char*>(value.data()), qsizetype(value.size())));
    }
    if (!Remove(copies_->user.get(), key)) return false;
    const std::optional<QVariant> machine = Raw(copies_->machine.get(), key);
    // An empty array hides the machine's bytes, because GetBytes accepts it and stops at the
    // user's copy.
    if (machine && !AsBytes(*machine).empty()) return Store(copies_->user.get(), key, QByteArray());
    return true;
}

bool ZVSettingsStore::Delete(std::string_view section, std::string_view name) {
    return Remove(copies_->user.get(), Key(section, name));
}

std::vector<std::string> ZVSettingsStore::ChildGroups(std::string_view group) const {
    std::vector<std::string> out;
    if (copies_->user == nullptr) return out;
    QString g = QString::fromUtf8(group.data(), qsizetype(group.size())).trimmed();
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The group is a path from the root of the file: Key's "Settings/" prefix is not added here.
    // The endGroup below must match this call, or later lookups would run inside the group.
    copies_->user->beginGroup(g);
    for (const QString& child : copies_->user->childGroups()) out.push_back(child.toStdString());
    copies_->user->endGroup();
    return out;
}

bool ZVSettingsStore::DeleteGroup(std::string_view group) {
    if (copies_->user == nullptr) return false;
    QString g = QString::fromUtf8(group.data(), qsizetype(group.size())).trimmed();
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // QSettings::remove with an empty key deletes everything in the current group, which here is
    // the whole file, so an empty name returns before it.
    if (g.isEmpty()) return true;
    copies_->user->remove(g);
    copies_->user->sync();
    return copies_->user->status() == QSettings::NoError;
}
