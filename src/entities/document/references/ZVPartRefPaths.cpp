// The two forms of a part reference's path and relative paths between design files.
#include "entities/document/references/ZVPartRef.h"

#include "entities/document/ZVPartDoc.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

bool StartsWith(const std::string& s, const char* prefix) {
    // Searching backwards from position 0 can match only at index 0, so the rest of the path is
    // never scanned.
    return s.rfind(prefix, 0) == 0;
}

// "C:" or "C|" at the start: a drive.
bool HasDrive(const std::string& s) {
    // The cast matters: isalpha is undefined for a negative char, which a non-ASCII path byte can
    // be.
    return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}

void Slashes(std::string& s) {
    for (char& c : s)
        if (c == '\\') c = '/';
}

}  // namespace

// The tail keeps its '#', so file + tail always gives back the input: "a/b#P" becomes "a/b" and
// "#P". The first '#' splits, so a part's name may hold another one but a file's path may not.
std::pair<std::string, std::string> ZVPartRef::SplitPath(const std::string& path) {
    const std::size_t hash = path.find('#');
    if (hash == std::string::npos) return {path, {}};
    return {path.substr(0, hash), path.substr(hash)};
}

// A bare "#P" counts as relative, which lets GetFullPartName resolve it to the holder's own design
// file. An empty path does not.
bool ZVPartRef::IsRelativePath(const std::string& path) {
    if (path.empty() || StartsWith(path, "file:") || path[0] == '/' || path[0] == '\\') return false;
    return !HasDrive(path);
}

std::string ZVPartRef::InternalToUserPath(const std::string& stored) {
    std::string out = stored;
    if (StartsWith(out, "file:///") && HasDrive(out.substr(8))) {
        out.erase(0, 8);
        out[1] = ':';
    } else if (StartsWith(out, "file:///")) {
        out.erase(0, 7);  // a URL's empty host: the path keeps its root
    } else if (StartsWith(out, "file:")) {
        out.erase(0, 5);
    }
    Slashes(out);
    if (StartsWith(out, "./")) out.erase(0, 2);
    return out;
}

std::string ZVPartRef::UserToInternalPath(const std::string& user) {
    if (user.empty() || IsRelativePath(user) || StartsWith(user, "file:")) return user;
    auto [file, tail] = SplitPath(user);
    std::string out = "file:";
    // Only the file part's drive colon changes: a part's name keeps what it holds.
    if (file.find(':') != std::string::npos) {
        for (char& c : file)
            if (c == ':') c = '|';
        out += "///";
    }
    out += file;
    // Runs before the tail is added, so a backslash in a part's name survives.
    Slashes(out);
    return out + tail;
}

// From "/d/x/a" to "/d/y/b#P" gives "../y/b#P". On false, `out` is untouched and the caller keeps
// its absolute path; that happens when either path is not absolute or no relative path joins them.
bool ZVPartRef::BuildRelativePath(const std::string& document, const std::string& referenced,
                                  std::string& out) {
    namespace fs = std::filesystem;
    const auto [file, tail] = SplitPath(referenced);
    std::string docText = document, fileText = file;
    Slashes(docText);
    Slashes(fileText);
    const fs::path doc = fs::path(docText).lexically_normal();
    const fs::path target = fs::path(fileText).lexically_normal();
    if (!doc.is_absolute() || !target.is_absolute()) return false;
    std::error_code ec;
    // The plain comparison comes first because equivalent() needs files that exist; with `ec` it
    // reports false instead of throwing.
    if (doc == target || fs::equivalent(doc, target, ec)) {
        out = tail;
        return true;
    }
    const fs::path relative = target.lexically_relative(doc.parent_path());
    if (relative.empty()) return false;
    out = relative.generic_string() + tail;
    return true;
}

bool ZVPartRef::IsReferableFile(const std::string& file) {
    return file.find('#') == std::string::npos;
}

// Resolves against the folder of the holder's design file: "../y/b#P" held by "/d/x/a" gives
// "/d/y/b#P". With no design path yet, a relative path comes back still relative.
std::string ZVPartRef::GetFullPartName() const {
    const ZVPartDoc* doc = GetDocument();
    const std::string design = doc ? doc->GetDesignFilePath() : std::string();
    std::string user = InternalToUserPath(path_);
    if (design.empty() || !IsRelativePath(user)) return user;
    const auto [file, tail] = SplitPath(user);
    if (file.empty()) return design + tail;
    std::string folder = design;
    Slashes(folder);
    const std::filesystem::path full = std::filesystem::path(folder).parent_path() / file;
    return full.lexically_normal().generic_string() + tail;
}

void ZVPartRef::SetReferencedPart(const std::string& userPath, bool relative) {
    backup_geometry();
    if (ZVPartDoc* shown = part_) {
        // Cleared before unregistering, so that nothing reached from that call finds the old part
        // still bound.
        part_ = nullptr;
        shown->UnregisterPartRef(this, true);  // may close the part it showed
    }
    cache_.clear();
    ignored_ = false;  // the new path is tried at the next load, whatever became of the old one
    std::string user = userPath;
    Slashes(user);
    relative_ = relative;
    if (IsRelativePath(user)) {
        path_ = user;
        // GetFullPartName reads path_, so the relative text has to be stored first.
        if (!relative) path_ = UserToInternalPath(GetFullPartName());
        return;
    }
    const ZVPartDoc* doc = GetDocument();
    const std::string design = doc ? doc->GetDesignFilePath() : std::string();
    if (relative && !design.empty()) {
        std::string made;
        if (BuildRelativePath(design, user, made)) user = made;
    }
    path_ = UserToInternalPath(user);
}

// Switching on changes only the flag and leaves the stored path as it is; switching off resolves
// the path to an absolute one where the design file's path is known.
void ZVPartRef::AllowRelativePaths(bool relative) {
    if (relative == relative_) return;
    backup_geometry();
    relative_ = relative;
    if (!relative) path_ = UserToInternalPath(GetFullPartName());
}
