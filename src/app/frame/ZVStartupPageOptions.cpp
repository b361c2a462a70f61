/*
 * Holds the start-up settings of the options page and lets the user swap the keyboard map while
 * the program runs. Loading and applying move values between the fields and the stored settings,
 * and the module paths are checked before the first write. The keymap operations instead work at
 * once with the window's shortcut table, reached through hooks that all page objects share; the
 * table hook must be set first, or both operations return false.
 */
#include "app/frame/ZVStartupPageOptions.h"

#include "app/frame/ZVMainFrameCore.h"
#include "app/frame/ZVShortcutTable.h"
#include "app/frame/ZVWinKeys.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* kSection = "Startup";

constexpr std::uint16_t kToggleCommand = 43536;

// A function-local static is built on first use, so the hook can be set at any time, whatever the
// order in which static objects are initialised.
std::function<ZVShortcutTable*()>& TableHook() {
    static std::function<ZVShortcutTable*()> hook;
    return hook;
}
std::function<void()>& ChangedHook() {
    static std::function<void()> hook;
    return hook;
}

// The key that toggles the smart cursor, as the window binds it ("Selection"\"ToggleKey").
std::uint16_t ToggleKey() {
    if (const ZVMainFrameCore* frame = ZVMainFrameCore::Get()) return std::uint16_t(frame->ToggleKey());
    const int key = ZVWinApp::GetSetting("Selection", "ToggleKey", 9);
    // A stored value outside 1 to 255 falls back to 9, the Tab key, just as a missing one does.
    return key > 0 && key < 256 ? std::uint16_t(key) : std::uint16_t(9);
}

std::vector<std::string> LanguageFolders() {
    std::vector<std::string> names;
    std::string root;
    if (ZVWinApp::GetPath("Languages", root) != 0) return names;
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened makes the loop run zero times
    // instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(root, error))
        if (entry.is_directory(error)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting gives the indexes a fixed meaning for the same set
    // of folders.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

void ZVStartupPageOptions::Load() {
    languages = LanguageFolders();
    const std::string stored = ZVWinApp::GetSetting(kSection, "Language", "");
    if (stored.empty()) {
        language = 0;
    } else {
        const auto it = std::find(languages.begin(), languages.end(), stored);
        // With the folders "French" and "German", a stored "German" gives 1 and a stored "Italian"
        // gives -1, which Apply leaves alone.
        language = it == languages.end() ? -1 : static_cast<int>(it - languages.begin());
    }
    keymap = ZVWinApp::GetFilenameSetting(CKey(kSection), "Keymap", kDefaultKeymap, true);
    workspace = ZVWinApp::GetFilenameSetting(CKey(kSection), "Workspace", kDefaultWorkspace, true);
    saveWorkspace = ZVWinApp::GetSetting(kSection, "SaveWorkspace", false);
    autoload.clear();
    (void)ZVWinApp::GetSetting(kSection, "Autoload", autoload);
}

bool ZVStartupPageOptions::Apply() {
    autoload.erase(std::remove(autoload.begin(), autoload.end(), std::string()), autoload.end());
    for (const std::string& entry : autoload) {
        std::error_code error;
        const std::filesystem::path path(entry);
        if (!path.is_absolute() || !std::filesystem::is_regular_file(path, error)) {
            (void)ZVWinApp::DoMessageBox(
                "An extension module loaded at start-up is given by the full path of an "
                "existing file:\n" +
                    entry,
                ZVMB::OK | ZVMB::IconWarning);
            return false;
        }
    }
    // Index 0 is stored by deleting the setting, since Load reads a missing one as 0. With three
    // folders, 2 writes the third name, 3 is out of range and deletes the setting, and -1 touches
    // nothing.
    if (language == 0 || (language > 0 && static_cast<std::size_t>(language) >= languages.size()))
        (void)ZVWinApp::DeleteSetting(kSection, "Language");
    else if (language > 0)
        (void)ZVWinApp::PutSetting(kSection, "Language", languages[static_cast<std::size_t>(language)],
                                   std::string());
    (void)ZVWinApp::PutFilenameSetting(CKey(kSection, true), "Keymap", keymap, kDefaultKeymap, true);
    (void)ZVWinApp::PutFilenameSetting(CKey(kSection, true), "Workspace", workspace, kDefaultWorkspace, true);
    (void)ZVWinApp::PutSetting(kSection, "SaveWorkspace", saveWorkspace, false);
    return ZVWinApp::PutSetting(kSection, "Autoload", autoload) == 1;
}

void ZVStartupPageOptions::SetShortcuts(std::function<ZVShortcutTable*()> table,
                                        std::function<void()> changed) {
    TableHook() = std::move(table);
    ChangedHook() = std::move(changed);
}

bool ZVStartupPageOptions::LoadKeymap(const std::string& path) {
    ZVShortcutTable* active = TableHook() ? TableHook()() : nullptr;
    if (!active) return false;
    // Read into a copy, so that a file that gives no keys leaves the map in use as it was.
    ZVShortcutTable table = *active;
    // The name moves along with the entries later, so the table in use then has this path as its
    // file.
    table.SetFilename(path);
    std::error_code error;
    // Tested here because ReadKeymap gives false for a missing file without telling the user.
    if (!std::filesystem::is_regular_file(path, error)) {
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning,
                                   std::string("The keymap file %1 does not exist. The keys are unchanged."),
                                   {path});
        return false;
    }
    if (!table.ReadKeymap()) return false;  // reported by the table
    if (table.Entries().empty()) {
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning,
                                   std::string("The keymap file %1 holds no keys. The keys are unchanged."),
                                   {path});
        return false;
    }
    // Replaces whatever the file binds to the bare toggle key; the same key with Ctrl, Alt or
    // Shift keeps its command.
    table.Assign(ZVWinKeys::kVirtKey, ToggleKey(), kToggleCommand);
    *active = std::move(table);
    // Built before the callback runs, so that the window does not meet new entries with old Alt
    // tables.
    active->BuildAccelTable();
    if (ChangedHook()) ChangedHook()();
    keymap = path;
    return true;
}

bool ZVStartupPageOptions::SaveKeymapAs(const std::string& path) {
    const ZVShortcutTable* active = TableHook() ? TableHook()() : nullptr;
    if (!active) return false;
    ZVShortcutTable copy = *active;
    copy.SetFilename(path);
    const ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    // Stays empty without a frame, and WriteKeymap then writes the entries without prompts.
    std::function<std::string(unsigned)> prompt;
    if (frame) prompt = [frame](unsigned id) { return frame->GetMessageString(id); };
    if (!copy.WriteKeymap(prompt)) return false;  // reported by the table
    keymap = path;
    return true;
}
