// ZVWinApp: the settings calls, file-name settings and the clearing of the store.
#include "services/ZVWinApp.h"

#include "services/ZVNamedFolders.h"
#include "services/ZVSettingsStore.h"

#include <cstring>

namespace {
// Passes typed settings, file-name settings and named folders on to the settings store and the
// folders object, either of which may be absent. Without a store, single values read as the
// caller's default, and list, byte and put calls return 0; without folders, calls return a
// negative code or an empty string. File-name settings are string settings whose relative names
// are joined to a base folder on reading. The clearing calls delete groups below "Settings" and
// return 0 whether or not anything was deleted.
ZVSettingsStore* Store() {
    return ZVWinApp::Settings();
}
}  // namespace

int ZVWinApp::GetSetting(const CKey& key, const char* name, int def) {
    return Store() ? Store()->GetInt(key.Section(), name, def) : def;
}

bool ZVWinApp::GetSetting(const CKey& key, const char* name, bool def) {
    return Store() ? Store()->GetBool(key.Section(), name, def) : def;
}

double ZVWinApp::GetSetting(const CKey& key, const char* name, double def) {
    return Store() ? Store()->GetDouble(key.Section(), name, def) : def;
}

std::string ZVWinApp::GetSetting(const CKey& key, const char* name, const char* def) {
    // A null default becomes an empty string, as a std::string must not be built from null. The
    // explicit std::string also selects the overload below; passing def itself would call this
    // method again without end.
    return GetSetting(key, name, std::string(def != nullptr ? def : ""));
}

std::string ZVWinApp::GetSetting(const CKey& key, const char* name, const std::string& def) {
    return Store() ? Store()->GetString(key.Section(), name, def) : def;
}

int ZVWinApp::GetSetting(const CKey& key, const char* name, std::vector<std::string>& out) {
    // Clearing first means that without a store the caller does not go on with entries from an
    // earlier read.
    out.clear();
    return Store() && Store()->GetStringList(key.Section(), name, out) ? 1 : 0;
}

int ZVWinApp::GetSetting(const CKey& key, const char* name, std::vector<unsigned char>& out) {
    out.clear();
    if (Store() == nullptr) return 0;
    std::optional<std::vector<unsigned char>> bytes = Store()->GetBytes(key.Section(), name);
    // No entry gives 0, while an entry of no bytes gives 1; out is empty in both cases, so only
    // the result tells them apart.
    if (!bytes) return 0;
    out = std::move(*bytes);
    return 1;
}

int ZVWinApp::GetSetting(const CKey& key, const char* name, unsigned char* buffer, unsigned size) {
    if (Store() == nullptr || buffer == nullptr) return 0;
    const std::optional<std::vector<unsigned char>> bytes = Store()->GetBytes(key.Section(), name);
    // The size must match exactly: a 12-byte entry read into a 16-byte buffer gives 0 and leaves
    // the buffer as it was, never partly filled.
    if (!bytes || bytes->size() != size) return 0;
    // An empty vector may return null from data(), which memcpy must not be given even for zero
    // bytes.
    if (size != 0) std::memcpy(buffer, bytes->data(), size);
    return 1;
}

int ZVWinApp::PutSetting(const CKey& key, const char* name, int value, int def) {
    // 0 means either that there is no store or that the store reported failure; the other put
    // calls answer the same way.
    return Store() && Store()->PutInt(key.Section(), name, value, def) ? 1 : 0;
}

int ZVWinApp::PutSetting(const CKey& key, const char* name, bool value, bool def) {
    return Store() && Store()->PutBool(key.Section(), name, value, def) ? 1 : 0;
}

int ZVWinApp::PutSetting(const CKey& key, const char* name, double value, double def) {
    return Store() && Store()->PutDouble(key.Section(), name, value, def) ? 1 : 0;
}

int ZVWinApp::PutSetting(const CKey& key, const char* name, const std::string& value, const std::string& def,
                         bool noCase) {
    return Store() && Store()->PutString(key.Section(), name, value, def, noCase) ? 1 : 0;
}

int ZVWinApp::PutSetting(const CKey& key, const char* name, const std::vector<std::string>& value) {
    return Store() && Store()->PutStringList(key.Section(), name, value) ? 1 : 0;
}

int ZVWinApp::PutSetting(const CKey& key, const char* name, const std::vector<unsigned char>& value) {
    return Store() && Store()->PutBytes(key.Section(), name, value) ? 1 : 0;
}

int ZVWinApp::DeleteSetting(const CKey& key, const char* name) {
    return Store() && Store()->Delete(key.Section(), name) ? 1 : 0;
}

std::string ZVWinApp::GetFilenameSetting(const CKey& key, const char* name, const std::string& def,
                                         const std::string& baseFolder) {
    // The default takes the same route as a stored value, so a relative default is also resolved
    // against baseFolder.
    const std::string value = GetSetting(key, name, def);
    if (value.empty() || value.front() == '/') return value;  // absolute names are the user's own
    return ZVNamedFolders::Resolve(baseFolder, value);
}

std::string ZVWinApp::GetFilenameSetting(const CKey& key, const char* name, const std::string& def,
                                         bool userData) {
    // The base folder is looked up at each read, so a relative name follows the folder when that
    // is changed later.
    return GetFilenameSetting(key, name, def, userData ? GetUserDataPath() : GetSupportPath());
}

int ZVWinApp::PutFilenameSetting(const CKey& key, const char* name, const std::string& path,
                                 const std::string& def, const std::string& baseFolder) {
    // File names compare case-sensitively here: "./a.kbd" and "./A.kbd" are different files.
    return PutSetting(key, name, ZVNamedFolders::RelativeIfInside(baseFolder, path), def, false);
}

int ZVWinApp::PutFilenameSetting(const CKey& key, const char* name, const std::string& path,
                                 const std::string& def, bool userData) {
    // The flag must be the one used for reading the setting, or a name stored relative to one
    // folder would be resolved against the other.
    return PutFilenameSetting(key, name, path, def, userData ? GetUserDataPath() : GetSupportPath());
}

std::string ZVWinApp::GetKeymapFilename() {
    return GetFilenameSetting(CKey("Startup"), "Keymap", "./Default.kbd", true);
}

// Section, name, default and user-data flag must stay in step with GetKeymapFilename. The default
// is passed on unresolved, in the relative form in which names are stored.
int ZVWinApp::SetKeymapFilename(const std::string& path) {
    return PutFilenameSetting(CKey("Startup", true), "Keymap", path, "./Default.kbd", true);
}

namespace {
// The store keeps every value below "Settings": the sections of the program's settings and, beside
// them, the framework's own groups, which their own clearing functions clear.
constexpr const char* kFrameworkGroups[] = {"Recent File List", "Recent Template List", "Toolbars", "Workspaces"};

// Each name is placed below "Settings", so "Toolbars" deletes "Settings\Toolbars". Results are
// ignored, so a group that cannot be deleted does not keep the next from being tried.
int ClearGroups(std::initializer_list<const char*> groups) {
    if (ZVSettingsStore* store = ZVWinApp::Settings())
        for (const char* g : groups) (void)store->DeleteGroup(std::string("Settings\\") + g);
    return 0;
}
}  // namespace

int ZVWinApp::RegClearAll() {
    // Deletes the root group itself, and with it the framework's groups that RegClearSettings
    // spares.
    if (ZVSettingsStore* store = Settings()) (void)store->DeleteGroup("Settings");
    return 0;
}
int ZVWinApp::RegClearRecent() {
    return ClearGroups({"Recent File List", "Recent Template List"});
}
int ZVWinApp::RegClearSettings() {
    ZVSettingsStore* store = Settings();
    if (!store) return 0;
    for (const std::string& section : store->ChildGroups("Settings")) {
        bool framework = false;
        // The comparison is exact and case-sensitive: "Toolbars" stays, while "DontWarn" and
        // "Defaults" are deleted as ordinary sections. A new framework group must be added to
        // kFrameworkGroups, or it is cleared here too.
        for (const char* g : kFrameworkGroups) framework = framework || section == g;
        if (!framework) (void)store->DeleteGroup("Settings\\" + section);
    }
    return 0;
}
int ZVWinApp::RegClearToolbars() {
    return ClearGroups({"Toolbars"});
}
int ZVWinApp::RegClearWorkspaces() {
    return ClearGroups({"Workspaces"});
}
int ZVWinApp::RegClearDefault() {
    return ClearGroups({"Defaults"});
}
int ZVWinApp::RegClearDontWarn() {
    // This group holds the answers kept by DontWarnMessageBox, so silenced boxes are shown again
    // afterwards.
    return ClearGroups({"DontWarn"});
}

int ZVWinApp::RegClearSettingsSection(const std::string& section) {
    // Only trailing blanks and tabs are cut, so "Startup " clears "Startup". Without the empty
    // test below, a blank name would reach the store as "Settings\" with no section. Any ".."
    // refuses the name, even inside a word such as "a..b".
    std::string s = section;
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    // An empty name, or one that climbs out of "Settings", clears nothing.
    if (s.empty() || s.find("..") != std::string::npos) return 0;
    if (ZVSettingsStore* store = Settings()) (void)store->DeleteGroup("Settings\\" + s);
    return 0;
}

int ZVWinApp::RegisterPath(const std::string& name, int base, unsigned displayTextId,
                           const std::string& def) {
    // The id is turned into text now, so what gets registered is the wording of the language
    // current at this moment.
    return RegisterPath(name, base, LoadString(displayTextId), def);
}

int ZVWinApp::RegisterPath(const std::string& name, int base, const std::string& displayText,
                           const std::string& def) {
    // Missing folders give -2 here, but -1 in the other calls that return a code.
    return Folders() ? Folders()->RegisterPath(name, base, displayText, def) : -2;
}

int ZVWinApp::UnRegisterPath(const std::string& name) {
    return Folders() ? Folders()->UnRegisterPath(name) : -1;
}
int ZVWinApp::GetPath(const std::string& name, std::string& out) {
    return Folders() ? Folders()->GetPath(name, out) : -1;
}
int ZVWinApp::SetPath(const std::string& name, const std::optional<std::string>& folder) {
    return Folders() ? Folders()->SetPath(name, folder) : -1;
}
std::string ZVWinApp::GetPathDisplayText(const std::string& name) {
    return Folders() ? Folders()->GetPathDisplayText(name) : std::string();
}
// The user's (or a macro's) choice of base folder: -1, with nothing stored, when the folders find
// fault with it (ZVNamedFolders::BaseFolderProblem). Start-up and tests set the folders directly.
int ZVWinApp::SetSupportPath(const std::string& path) {
    // BaseFolderProblem returns a text that is empty when the folder is acceptable. The flag tells
    // it which folder is meant: false for support, true for user data.
    if (!Folders() || !Folders()->BaseFolderProblem(path, false).empty()) return -1;
    return Folders()->SetSupportPath(path);
}
int ZVWinApp::SetUserDataPath(const std::string& path) {
    if (!Folders() || !Folders()->BaseFolderProblem(path, true).empty()) return -1;
    return Folders()->SetUserDataPath(path);
}
std::string ZVWinApp::GetSupportPath() {
    // With no folders the result is empty, and GetFilenameSetting then resolves relative names
    // against an empty base.
    return Folders() ? Folders()->GetSupportPath() : std::string();
}
std::string ZVWinApp::GetUserDataPath() {
    return Folders() ? Folders()->GetUserDataPath() : std::string();
}
std::string ZVWinApp::GetProgramFolder() {
    return Folders() ? Folders()->ProgramFolder() : std::string();
}
std::string ZVWinApp::GetLastUsedPath(const std::string& name) {
    return Folders() ? Folders()->GetLastUsedPath(name) : std::string();
}
void ZVWinApp::SetLastUsedPath(const std::string& name, const std::string& folder) {
    // Without folders the call is dropped silently, and GetLastUsedPath goes on returning an empty
    // string.
    if (Folders()) Folders()->SetLastUsedPath(name, folder);
}
std::string ZVWinApp::GetCurrentLanguageDir() {
    return Folders() ? Folders()->GetCurrentLanguageDir() : std::string();
}
