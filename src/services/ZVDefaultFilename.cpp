/*
 * Builds a prompt pattern from a name's last-used folder and, once a path is assigned, stores that
 * path's folder under the name on destruction.
 */
#include "services/ZVDefaultFilename.h"

#include "services/ZVWinApp.h"

namespace {
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // Keeps the slash of the root: "/a.zvd" gives "/", while "/ZVD/a.zvd" gives "/ZVD".
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    // Only the last extension goes, "a.b.zvd" to "a.b"; a leading dot is part of the name.
    if (dot != std::string::npos && dot != 0) file.erase(dot);
    return file;
}
}  // namespace

ZVDefaultFilename::ZVDefaultFilename(const std::string& name, const std::string& extension,
                                     const std::string& fullPath)
    : name_(name) {
    std::string base = fullPath.empty() ? std::string() : BaseNameOf(fullPath);
    if (base.empty()) base.push_back('*');
    // The folder comes from the name alone; the one in fullPath is not used.
    std::string folder = ZVWinApp::GetLastUsedPath(name);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    path_ = folder;
    path_ += base;
    path_ += '.';
    path_ += extension;
}

ZVDefaultFilename::~ZVDefaultFilename() {
    if (chosen_ && !name_.empty()) ZVWinApp::SetLastUsedPath(name_, FolderOf(path_));
}

ZVDefaultFilename& ZVDefaultFilename::operator=(const std::string& chosenPath) {
    path_ = chosenPath;
    chosen_ = true;
    return *this;
}
