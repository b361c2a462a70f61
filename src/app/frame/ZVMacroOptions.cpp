/*
 * Moves three lists of macro lines between the settings or the live menus and the page's fields,
 * dropping empty lines on the way back.
 */
#include "app/frame/ZVMacroOptions.h"

#include "app/frame/ZVMacroMenus.h"
#include "services/ZVWinApp.h"

#include <algorithm>

namespace {

constexpr const char* kSection = ZVMacroMenus::kSection;

std::vector<std::string> Stored(const char* name) {
    std::vector<std::string> list;
    (void)ZVWinApp::GetSetting(kSection, name, list);
    return list;
}

std::vector<std::string> WithoutEmptyLines(std::vector<std::string> lines) {
    // Order is kept and only zero-length lines go: {"a", "", " "} becomes {"a", " "}.
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& l) { return l.empty(); }),
                lines.end());
    return lines;
}

}  // namespace

void ZVMacroOptions::Load() {
    startup = Stored("Startup");
    root = menus_ ? menus_->GetRootMacroList() : Stored("Root");
    immediate = menus_ ? menus_->GetImmedMacroList() : Stored("Immed");
}

bool ZVMacroOptions::Apply() {
    startup = WithoutEmptyLines(std::move(startup));
    root = WithoutEmptyLines(std::move(root));
    immediate = WithoutEmptyLines(std::move(immediate));
    // A zero result stops here, before the root and immediate lists are handed on; the three
    // fields have already lost their empty lines by then.
    if (ZVWinApp::PutSetting(kSection, "Startup", startup) == 0) return false;
    if (menus_) {
        menus_->SetMacroLists(root, immediate);
    } else {
        (void)ZVWinApp::PutSetting(kSection, "Root", root);
        (void)ZVWinApp::PutSetting(kSection, "Immed", immediate);
    }
    return true;
}
