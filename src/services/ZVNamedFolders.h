#pragma once
// The folders the program finds its files through: the support folder (its own data, companion and
// extension modules), the user-data folder (documents and settings files), the registered named
// folders below them, the language folder, and the last-used folders of file prompts (memory only).
// Locations the user chose live in the settings section "Paths". Every returned folder is absolute
// and clean (no "." or ".." parts); nothing is ever resolved against the working directory.
#include "services/ZVRegisteredPath.h"

#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ZVSettingsStore;

class ZVNamedFolders {
public:
    // `settings` may be null (nothing stored: defaults apply, writes fail); it must outlive this.
    // `programFolder` is the folder of the executable.
    ZVNamedFolders(ZVSettingsStore* settings, std::string programFolder);

    const std::string& ProgramFolder() const { return programFolder_; }

    // 0, or -2 when a text is missing. Registering a name twice keeps both (the newer is found first).
    int RegisterPath(const std::string& name, int base, const std::string& displayText,
                     const std::string& defaultFolder);
    int UnRegisterPath(const std::string& name);                   // -1 when not registered
    int GetPath(const std::string& name, std::string& out) const;  // -1 when not registered
    // A folder inside the base is stored relative to it; nullopt removes the user's choice.
    // 0, -1 when not registered, -2 when the settings could not be written.
    int SetPath(const std::string& name, const std::optional<std::string>& folder);
    std::string GetPathDisplayText(const std::string& name) const;
    const std::list<ZVRegisteredPath>& GetRegisteredPaths() const { return paths_; }

    std::string GetSupportPath() const;
    int SetSupportPath(const std::string& path);  // -1 for an empty path
    std::string GetUserDataPath() const;
    int SetUserDataPath(const std::string& path);  // -1 for an empty path
    // Why `path` (relative to the program folder) cannot become the support folder, or with
    // `userData` the user-data folder; "" when it can. It must be an existing folder, reached
    // without a loop of links, that can be read (the support folder: the installed one is
    // read-only) or written (the user-data folder). The folder in use is always accepted again.
    std::string BaseFolderProblem(const std::string& path, bool userData) const;

    // Last-used folders: an empty name means the user-data folder; a registered name its record.
    std::string GetLastUsedPath(const std::string& name) const;
    void SetLastUsedPath(const std::string& name, const std::string& folder);

    // The language folder with a trailing "/", or "" when the language root has no sub-folder.
    // Decided once per object; with several languages and no "Startup"\"Language" the chooser
    // picks one (the default chooser takes "English", else the first by name).
    using LanguageChooser = std::function<std::string(const std::vector<std::string>& names)>;
    void SetLanguageChooser(LanguageChooser chooser) { chooser_ = std::move(chooser); }
    std::string GetCurrentLanguageDir() const;

    // `path` joined to `base` when relative, then cleaned.
    static std::string Resolve(const std::string& base, const std::string& path);
    // `path` relative to `base` when it lies inside it (at a folder boundary), else unchanged.
    static std::string RelativeIfInside(const std::string& base, const std::string& path);

private:
    const ZVRegisteredPath* Find(const std::string& name) const;
    ZVRegisteredPath* Find(const std::string& name);
    std::string BaseFolder(int base) const;
    // A base folder from "Paths" (relative to the program folder), else its default.
    std::string StoredBase(const char* name, const std::string& def) const;
    bool SetBase(const char* name, const std::string& path, const std::string& def, int base);
    std::string DefaultSupportPath() const;
    std::string DefaultUserDataPath() const;

    ZVSettingsStore* settings_;
    std::string programFolder_;
    std::list<ZVRegisteredPath> paths_;
    std::map<std::string, std::string> lastUsed_;
    LanguageChooser chooser_;
    mutable std::optional<std::string> languageDir_;
};
