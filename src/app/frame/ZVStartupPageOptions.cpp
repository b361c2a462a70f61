#include "app/frame/ZVStartupPageOptions.h"

#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* kSection = "Startup";

std::vector<std::string> LanguageFolders() {
    std::vector<std::string> names;
    std::string root;
    if (ZVWinApp::GetPath("Languages", root) != 0) return names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root, error))
        if (entry.is_directory(error)) names.push_back(entry.path().filename().string());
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
