// The multiple-file chooser's expansion of folders, wildcards and file lists (no window needed).
#include "dialog/dialogs/ZVMultiFileDlg.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A separator at the very end opens no further field, and empty text gives no fields: "a|b||"
// splits into "a", "b" and "".
std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, at)) out.push_back(field);
    return out;
}

bool Blank(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

// The entry as a path of its own: relative ones below `base` (else the working directory), without
// "." and ".." steps and without a trailing separator.
fs::path Resolve(const std::string& entry, const std::string& base) {
    fs::path path(entry);
    if (path.is_relative()) {
        std::error_code ec;
        const fs::path from = base.empty() ? fs::current_path(ec) : fs::path(base);
        path = from / path;
    }
    // The cleanup works on the text alone, so the path need not exist. Below "/data", the entry
    // "x/../parts/" first becomes "/data/parts/"; its empty file name then makes the next step
    // take the parent, "/data/parts". Different spellings of one path thus end as the same text,
    // which Collector relies on.
    path = path.lexically_normal();
    if (!path.has_filename() && path != path.root_path()) path = path.parent_path();
    return path;
}

// Keeps files in the order they were found while `seen` drops repeats. Two paths count as the same
// only when their text is equal.
struct Collector {
    std::vector<std::string> files;
    std::set<std::string> seen;
    void Add(const fs::path& path) {
        std::string text = path.string();
        if (seen.insert(text).second) files.push_back(std::move(text));
    }
};

// Adds a folder's own matches before descending. `searched` holds canonical paths, so links that
// lead back to a folder already visited end the recursion.
void Search(const fs::path& folder, const QRegularExpression& wildcard, bool subFolders,
            std::set<fs::path>& searched, Collector& out) {
    std::error_code ec;
    const fs::path identity = fs::canonical(folder, ec);
    if (ec || !searched.insert(identity).second) return;
    std::vector<fs::path> matches, folders;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_directory(kind)) {
            if (subFolders) folders.push_back(it->path());
        } else if (it->is_regular_file(kind) &&
                   wildcard.match(QString::fromStdString(it->path().filename().string())).hasMatch()) {
            matches.push_back(it->path());
        }
    }
    // A directory iterator promises no order, so both lists are sorted to give the same result on
    // each run.
    std::sort(matches.begin(), matches.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& file : matches) out.Add(file);
    for (const fs::path& sub : folders) Search(sub, wildcard, subFolders, searched, out);
}

}  // namespace

std::vector<std::string> ZVMultiFileDlg::FilterPatterns(const std::string& filter) {
    std::vector<std::string> patterns;
    const std::vector<std::string> fields = Split(filter, '|');
    // Patterns stand at the odd positions: "IGES|*.igs; *.iges|All|*.*||" yields "*.igs" and
    // "*.iges", with the space trimmed and "*.*" left out.
    for (std::size_t i = 1; i < fields.size(); i += 2) {
        // A file type may list several wildcards ("*.igs;*.iges"); each is searched for.
        for (std::string pattern : Split(fields[i], ';')) {
            const auto first = pattern.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            pattern = pattern.substr(first, pattern.find_last_not_of(' ') - first + 1);
            if (pattern == "*.*") continue;
            // The comparison minds case, so "*.igs" and "*.IGS" both stay; Collector still lists
            // their files once.
            if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
                patterns.push_back(pattern);
        }
    }
    return patterns;
}

ZVMultiFileDlg::Result ZVMultiFileDlg::Expand(const std::vector<std::string>& folderEntries,
                                              const std::vector<std::string>& fileEntries,
                                              const std::vector<std::string>& patterns, bool subFolders,
                                              const std::string& base) {
    Result result;
    Collector files;
    std::vector<QRegularExpression> wildcards;
    for (const std::string& pattern : patterns)
        wildcards.push_back(
            QRegularExpression::fromWildcard(QString::fromStdString(pattern), Qt::CaseInsensitive));

    for (const std::string& entry : folderEntries) {
        if (Blank(entry)) continue;
        const fs::path folder = Resolve(entry, base);
        // Without wildcards nothing is read from disk: the folder is passed on whether or not it
        // exists.
        if (wildcards.empty()) {
            result.folders.push_back(folder.string());
            continue;
        }
        // Each wildcard needs a fresh `searched`; with a shared one, the second wildcard would
        // find every folder already visited and add nothing. The files therefore come grouped by
        // wildcard within each folder entry.
        for (const QRegularExpression& wildcard : wildcards) {
            std::set<fs::path> searched;
            Search(folder, wildcard, subFolders, searched, files);
        }
    }
    // Single files share the collector with the folder search, so one already found there is not
    // repeated. They are not checked against the wildcards or for existence.
    for (const std::string& entry : fileEntries)
        for (const std::string& part : Split(entry, ';'))
            if (!Blank(part)) files.Add(Resolve(part, base));
    result.files = std::move(files.files);
    return result;
}
