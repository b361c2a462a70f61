/*
 * Builds the time-stamped names of a design file's copies and thins out old ones on disk.
 * VersionName and the searches split the path the same way, so a name built for a ".zvd" file is
 * recognised again later. Prune first clears leftover temporaries, then passes the sorted result
 * of FindVersions through ToDelete and unlinks what that returns. No state is kept between calls:
 * the folder listing is read afresh each time.
 */
#include "platform/storage/ZVSaveVersions.h"

#include "platform/storage/ZVStorageError.h"
#include "services/ZVReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace {

struct Parts {
    std::string folder;  // with a trailing '/', or empty for the current folder
    std::string base;
    std::string extension;  // with its '.', or empty
};

// The dot is looked for in the last path component only, so "/a.b/plan" has no extension, and
// "/d/plan.v2.zvd" gives "/d/", "plan.v2" and ".zvd". A folder setting replaces the file's own
// folder entirely.
Parts Split(const std::string& filePath, const std::string& folderSetting) {
    Parts p;
    size_t slash = filePath.find_last_of('/');
    std::string name = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
    p.folder = slash == std::string::npos ? "" : filePath.substr(0, slash + 1);
    size_t dot = name.find_last_of('.');
    p.base = dot == std::string::npos ? name : name.substr(0, dot);
    p.extension = dot == std::string::npos ? "" : name.substr(dot);
    if (!folderSetting.empty()) {
        p.folder = folderSetting;
        if (p.folder.back() != '/') p.folder += '/';
    }
    return p;
}

const char* Mark(ZVSaveVersions::Kind kind) {
    return kind == ZVSaveVersions::Kind::Backup ? "-B" : "-A";
}

// Pads on the left and never cuts: 7 at width 2 gives "07", while a value wider than `width` keeps
// all its digits.
std::string Digits(int value, int width) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, end);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool LessCaseBlind(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

bool SameCaseBlind(const std::string& a, const std::string& b) {
    return !LessCaseBlind(a, b) && !LessCaseBlind(b, a);
}

// base + mark + twelve digits + ".zvd" (extension in any case).
bool IsVersionOf(const std::string& name, const std::string& prefix) {
    constexpr size_t kStamp = 12;
    // The exact length comes first: it keeps the indexing below in range and rejects longer names
    // that merely start alike. With prefix "plan-B" only names of 6 + 12 + 4 = 22 characters pass.
    // The prefix itself must match in case.
    if (name.size() != prefix.size() + kStamp + 4 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = 0; i < kStamp; ++i) {
        char c = name[prefix.size() + i];
        if (c < '0' || c > '9') return false;
    }
    return SameCaseBlind(name.substr(name.size() - 4), ".zvd");
}

}  // namespace

// "/d/plan.zvd" backed up on 5 March 2024 at 09:07 becomes "/d/plan-B202403050907.zvd". Seconds
// are left out, so two copies made within one minute get the same name.
std::string ZVSaveVersions::VersionName(const std::string& filePath, Kind kind, int keep,
                                        const std::string& folder, const std::tm& t) {
    if (keep <= 0) return {};
    Parts p = Split(filePath, folder);
    std::string stamp = Digits(t.tm_year + 1900, 4) + Digits(t.tm_mon + 1, 2) + Digits(t.tm_mday, 2) +
                        Digits(t.tm_hour, 2) + Digits(t.tm_min, 2);
    return p.folder + p.base + Mark(kind) + stamp + p.extension;
}

std::vector<std::string> ZVSaveVersions::FindVersions(const std::string& filePath, Kind kind,
                                                      const std::string& folder) {
    Parts p = Split(filePath, folder);
    std::string prefix = p.base + Mark(kind);
    std::vector<std::string> found;
    // A folder that cannot be opened counts as one without versions, so nothing is deleted from
    // it. For the current folder "." is opened, but the paths found stay bare names, the form
    // VersionName gives.
    DIR* dir = ::opendir(p.folder.empty() ? "." : p.folder.c_str());
    if (!dir) return found;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (IsVersionOf(name, prefix)) found.push_back(p.folder + name);
    }
    ::closedir(dir);
    // The names share their prefix and have zero-padded stamps of fixed width, so text order is
    // time order. ToDelete relies on this to find the oldest at the front.
    std::sort(found.begin(), found.end(), LessCaseBlind);
    found.erase(std::unique(found.begin(), found.end(), SameCaseBlind), found.end());
    return found;
}

std::vector<std::string> ZVSaveVersions::ToDelete(const std::vector<std::string>& found,
                                                  const std::string& newName, int keep) {
    std::vector<std::string> others;
    for (const std::string& f : found) {
        if (f != newName) others.push_back(f);
    }
    // One of the `keep` places belongs to `newName`. With keep 3 and five other versions, two may
    // stay, and the resize leaves the three oldest as the ones to delete.
    size_t allowed = keep > 0 ? static_cast<size_t>(keep) - 1 : 0;
    if (others.size() <= allowed) return {};
    others.resize(others.size() - allowed);
    return others;
}

ZVStatus ZVSaveVersions::Prune(const std::string& filePath, Kind kind, int keep, const std::string& folder,
                               const std::string& newName) {
    if (keep <= 0) return {};
    const Parts p = Split(filePath, folder);
    const std::string prefix = p.base + Mark(kind);
    if (DIR* dir = ::opendir(p.folder.empty() ? "." : p.folder.c_str())) {
        std::vector<std::string> versions;
        while (dirent* e = ::readdir(dir)) {
            // "." + version name + "." + six characters: what a killed copy leaves.
            const std::string name = e->d_name;
            // Six characters and a dot end the name, so the second dot sits at size - 7; the size
            // test keeps that subtraction from wrapping. ".plan-B202403050907.zvd.abcdef" has 30
            // characters, the dot at 23, and the version name in the 22 between.
            const size_t dot = name.size() > 8 ? name.size() - 7 : 0;
            if (dot > 1 && name[0] == '.' && name[dot] == '.' && IsVersionOf(name.substr(1, dot - 1), prefix))
                versions.push_back(p.folder + name.substr(1, dot - 1));
        }
        ::closedir(dir);
        // Done after the listing is closed, so the folder is not changed while it is being read.
        // The result is dropped: a leftover that stays does not fail the pruning.
        for (const std::string& v : versions) (void)ZVReplacingFile::RemoveStaleTemporaries(v);
    }
    for (const std::string& old : ToDelete(FindVersions(filePath, kind, folder), newName, keep)) {
        // A copy that is already gone counts as deleted. Any other failure ends the loop, leaving
        // the newer candidates in place.
        if (::unlink(old.c_str()) != 0 && errno != ENOENT) {
            return ZVError{zvstg::kAccessDenied,
                           "cannot delete the old copy \"" + old + "\": " + std::strerror(errno)};
        }
    }
    return {};
}
