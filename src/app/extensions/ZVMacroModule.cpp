/*
 * Runs macros through the entry points of a library that is loaded on first use. A command first
 * calls Load, then has Lookup find its entry point, casts the address to the function type and
 * calls it. When either step fails, the user sees a message box and the command returns 30.
 */
#include "app/extensions/ZVMacroModule.h"

#include "app/startup/ZVCatalogTexts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"

ZVMacroModule& ZVMacroModule::Get() {
    static ZVMacroModule module;
    return module;
}

// Dropping the loaded library first makes the new path count from the next command on; with a
// library still loaded, Load would return at once and keep using the old one.
void ZVMacroModule::SetModulePath(std::string path) {
    Free();
    modulePath_ = std::move(path);
}

// The kept addresses point into the library, so they go together with it; one left behind would
// make Lookup hand out an address in unloaded code.
void ZVMacroModule::Free() {
    executeFile_ = execute_ = play_ = nullptr;
    library_.Free();
}

bool ZVMacroModule::Load() {
    if (library_.IsLoaded()) return true;
    const std::string path =
        modulePath_.empty() ? ZVWinApp::GetSupportPath() + "/" + kModuleName : modulePath_;
    if (!library_.Load(path)) {
        ZVWinApp::DoMessageBox(ZVWinApp::FormatString(ZVCatalogText::MacroModuleFailed, {path}), ZVMB::OK | ZVMB::IconError);
        return false;
    }
    return true;
}

// `cache` is the caller's member taken by reference, so a found address stays for later calls. A
// missing symbol leaves it null and is searched for again next time.
void* ZVMacroModule::Lookup(void*& cache, const char* name) {
    if (cache == nullptr) cache = library_.Symbol(name);
    return cache;
}

int ZVMacroModule::RunMacroFile(const std::string& path) {
    if (!Load()) return 30;
    auto entry = reinterpret_cast<FileEntry>(Lookup(executeFile_, "zvml_execute_file"));
    if (entry == nullptr) {
        ZVWinApp::DoMessageBox(ZVWinApp::FormatString(ZVCatalogText::MacroEntryMissing, {library_.Path()}),
                               ZVMB::OK | ZVMB::IconError);
        return 30;
    }
    std::string full = path;
    // An absolute path goes to the interpreter as it is, and so does an empty one.
    if (!full.empty() && full.front() != '/') {
        std::string folder;
        (void)ZVWinApp::GetPath("Macro", folder);
        full = ZVNamedFolders::Resolve(folder, path);
    }
    (void)entry(full.c_str());
    return 0;
}

int ZVMacroModule::Execute() {
    if (!Load()) return 30;
    auto entry = reinterpret_cast<PlainEntry>(Lookup(execute_, "zvml_execute"));
    if (entry == nullptr) {
        ZVWinApp::DoMessageBox("GetProcAddress(zvml_execute) failed", ZVMB::OK | ZVMB::IconError);
        return 30;
    }
    return entry();
}

int ZVMacroModule::Play() {
    if (!Load()) return 30;
    auto entry = reinterpret_cast<PlainEntry>(Lookup(play_, "macro_play"));
    if (entry == nullptr) {
        ZVWinApp::DoMessageBox("GetProcAddress(macro_play) failed", ZVMB::OK | ZVMB::IconError);
        return 30;
    }
    return entry();
}
