// ZVApplication: the start-up steps, in their order.
#include "app/startup/ZVApplication.h"

#include "app/startup/ZVCatalogTexts.h"
#include "app/ole/ZVOleEditSession.h"
#include "app/frame/ZVMiscOptions.h"
#include "display/ZVFontManager.h"
#include "display/ZVGraphicsStartup.h"
#include "entities/planes/ZVStandardViews.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/ZVModellerInterrupt.h"
#include "services/ZVSolidsSettings.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"

#include <clocale>
#include <filesystem>

#ifndef ZV_VERSION_MAJOR
// Only the major number is tested, so a build that defines it must define the other two as well.
// Without any, the version is 0.0.0 and the settings profile ends in "\0.0".
#define ZV_VERSION_MAJOR 0
#define ZV_VERSION_MINOR 0
#define ZV_VERSION_PATCH 0
#endif

namespace {
constexpr unsigned kEmbeddedObjectsFailed = 100;

// Joins the product name and the version as "name\major.minor"; version 5.2.1 gives "name\5.2", so
// releases that differ only in the patch number share their settings. The version is asked of
// ZVWinApp, so ReadVersion has to run before OpenSettings calls this.
std::string Profile() {
    return std::string(ZVWinApp::GetProductName()) + "\\" + std::to_string(ZVWinApp::GetMajorVersion()) +
           "." + std::to_string(ZVWinApp::GetMinorVersion());
}

// Relies on RelativeIfInside handing the path back unchanged when it does not lie in the folder;
// any difference counts as inside.
bool Inside(const std::string& folder, const std::string& path) {
    return ZVNamedFolders::RelativeIfInside(folder, path) != path;
}
}  // namespace

// A row holds the folder's name, its base, the number of its text and its default place, in the
// order RegisterFolders unpacks them. The names are lookup keys: ReadAutoloadModules asks for
// "ZVX" and ReadStartupMacros for "Macro", so renaming a row means changing its readers too. The
// table is built at the first call and the reference stays good for the rest of the run.
const std::vector<ZVApplication::FolderInfo>& ZVApplication::RegisteredFolderTable() {
    constexpr int user = ZVRegisteredPath::UserData, support = ZVRegisteredPath::Support;
    static const std::vector<FolderInfo> table = {
        {"DesignFiles", user, 240, "./ZVD"},
        {"Languages", support, 244, "./Lang"},
        {"Notes", user, 246, "./Note"},
        {"Textures", user, 387, "./Textures"},
        {"ZVML", user, 238, "./ZVML"},
        {"ZVX", support, 239, "./ZVX"},
        {"DWG", user, 241, "./DWG"},
        {"DXF", user, 242, "./DXF"},
        {"IGES", user, 243, "./IGES"},
        {"Macro", user, 245, "./Macro"},
        {"Parasolid", user, 937, "./Parasolid"},
        {"SAT", user, 233, "./SAT"},
        {"STEP", user, 936, "./Step"},
        {"STL", user, 248, "./STL"},
        {"Templates", user, 249, "./ZVT"},
        {"VRML", user, 250, "./VRML"},
        {"CATIA", user, 985, "./CATIA"},
        {"ProE", user, 986, "./ProE"},
        {"UG", user, 987, "./UG"},
    };
    return table;
}

bool ZVApplication::SetLocale() {
    // In the "C" locale the C library reads and writes numbers with a decimal point, whatever the
    // user's regional settings are.
    std::setlocale(LC_ALL, "C");
    return true;
}

// A print option replaces whatever was found before it, while a plain name counts only as long as
// no file is set. So "a -p b c" first opens a, then becomes Print of b, and c is ignored. An
// option without enough values after it is skipped like any unknown one: "-pt f" at the end of the
// line turns into Open of f.
bool ZVApplication::ParseCommandLine() {
    const std::vector<std::string>& args = options_.arguments;
    commandLine_ = {};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "-p" || a == "--print") && i + 1 < args.size()) {
            commandLine_ = {ZVCommandLine::Action::Print, args[++i], {}};
        } else if ((a == "-pt" || a == "--print-to") && i + 2 < args.size()) {
            commandLine_ = {ZVCommandLine::Action::PrintTo, args[i + 1], args[i + 2]};
            // Steps over both values, so that the second is not taken for a file to open.
            i += 2;
        } else if (!a.empty() && a.front() != '-' && commandLine_.file.empty()) {
            commandLine_ = {ZVCommandLine::Action::Open, a, {}};
        }
    }
    return true;
}

// Has to come before OpenSettings, whose profile name is built from the version ZVWinApp reports.
bool ZVApplication::ReadVersion() {
    ZVWinApp::s_nVersion[0] = ZV_VERSION_MAJOR;
    ZVWinApp::s_nVersion[1] = ZV_VERSION_MINOR;
    ZVWinApp::s_nVersion[2] = ZV_VERSION_PATCH;
    ZVWinApp::s_nVersion[3] = 0;
    return true;
}

// Works from the build's version numbers instead of ZVWinApp's, so it does not depend on
// ReadVersion having run. The name must be put together just as in Profile, or it would point to
// another file than the one OpenSettings uses.
std::string ZVApplication::DefaultUserSettingsFile() {
    return ZVSettingsStore::UserFileFor(std::string(ZVWinApp::GetProductName()) + "\\" +
                                        std::to_string(ZV_VERSION_MAJOR) + "." +
                                        std::to_string(ZV_VERSION_MINOR));
}

std::string ZVApplication::DefaultMachineSettingsFile() {
    return ZVSettingsStore::MachineFileFor(std::string(ZVWinApp::GetProductName()) + "\\" +
                                           std::to_string(ZV_VERSION_MAJOR) + "." +
                                           std::to_string(ZV_VERSION_MINOR));
}

// A file given in the options wins over the profile's own, separately for the user's and the
// machine's settings.
bool ZVApplication::OpenSettings() {
    const std::string user = options_.userSettingsFile.empty() ? ZVSettingsStore::UserFileFor(Profile())
                                                               : options_.userSettingsFile;
    const std::string machine = options_.machineSettingsFile.empty()
                                    ? ZVSettingsStore::MachineFileFor(Profile())
                                    : options_.machineSettingsFile;
    auto store = std::make_unique<ZVSettingsStore>(user, machine);
    // Must stay ahead of the move below, which leaves `store` null.
    settingsProblems_ = store->Problems();  // told once the language texts are there
    host_.SetSettings(std::move(store));
    return true;
}

// The folder from the options wins; otherwise it is the one that holds the running executable,
// read from the /proc link. A link that cannot be read gives "/" instead of an exception.
bool ZVApplication::FindProgramFolder() {
    programFolder_ = options_.programFolder;
    if (programFolder_.empty()) {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        programFolder_ = ec ? std::string("/") : exe.parent_path().string();
    }
    // Takes the host's settings, so OpenSettings must have run.
    host_.SetFolders(std::make_unique<ZVNamedFolders>(host_.Settings(), programFolder_));
    return true;
}

bool ZVApplication::FindLanguageFolder() {
    languageFolder_ = ZVWinApp::GetCurrentLanguageDir();
    // Joined without a separator, so the language folder has to bring its own trailing one. With
    // an empty folder this is the bare file name, which LoadLanguageTexts does not try.
    catalogPath_ = languageFolder_ + kCatalogFile;
    helpPath_ = languageFolder_ + "ZOLVEN.hlp";
    return true;
}

bool ZVApplication::LoadLanguageTexts() {
    auto catalog = std::make_unique<ZVLanguageCatalog>();
    // Kept apart because catalogPath_ may change below, while the failure message names the place
    // tried first.
    const std::string first = catalogPath_;
    // Without a language folder the name alone is no place to look: it would mean the working
    // directory. The fallback is the program's own folder.
    // A file that is there but refused (a folder, a FIFO, one too large) is named with the reason;
    // a missing one needs none.
    std::string reasons;
    // Adds to `reasons` only for a file that exists. The error code keeps a failing existence
    // check from throwing.
    const auto load = [&](const std::string& path) {
        const ZVStatus read = catalog->Load(path, ZVCatalogText::ValueCounts());
        std::error_code ec;
        if (!read.ok() && std::filesystem::exists(path, ec)) reasons += read.error().message + "\n";
        return read.ok();
    };
    bool loaded = !languageFolder_.empty() && load(first);
    if (!loaded) {
        const std::string fallback = ZVWinApp::GetProgramFolder() + "/" + kCatalogFile;
        loaded = load(fallback);
        // From here on the path names the file really read, which the warnings in the log rely on.
        if (loaded) catalogPath_ = fallback;
    }
    // The message is written out here because no catalog is loaded that could supply its text.
    if (!loaded) return Failed("Unable to load " + first + ".\n" + reasons + "Execution can not continue.");
    for (const std::string& warning : catalog->Warnings())
        log_.push_back("   " + catalogPath_ + ": " + warning);
    host_.SetLanguageTexts(std::move(catalog));
    return true;
}

// Tells what OpenSettings set aside, one box per problem. It has to follow LoadLanguageTexts,
// since the box takes its wording from the catalog. With ddeStart set no box is shown.
bool ZVApplication::UseLanguageTexts() {
    if (!options_.ddeStart) {
        for (const std::string& problem : settingsProblems_)
            ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, ZVCatalogText::SettingsUnreadable,
                                       {problem});
    }
    return true;
}

bool ZVApplication::StartGraphics() {
    ZVGraphicsStartup::InitHoops();
    return true;
}

bool ZVApplication::ReadDimensionSettings() {
    const CKey dim("Dimension");
    ZVWinApp::SetDimAssociativity(ZVWinApp::GetSetting(dim, "DimAssociativity", 0),
                                  ZVWinApp::GetSetting(dim, "ColorNonAssoc", true),
                                  ZVWinApp::GetSetting(dim, "UnderlineNonAssoc", true));
    return true;
}

bool ZVApplication::ReadMiscSettings() {
    const CKey misc("Misc");
    ZVWinApp::s_bMaintainDefaults = ZVWinApp::GetSetting(misc, "MaintainMenuDefaults", true);
    ZVWinApp::s_bRestrictDetailEntities = ZVWinApp::GetSetting(misc, "RestrictDetailEntities", false);
    ZVWinApp::s_nExportPrecision = ZVMiscOptions::ReadExportPrecision();  // clamped to what a double holds
    ZVWinApp::s_dWindowSize = ZVWinApp::GetSetting(misc, "WindowSize", 10.0);
    ZVWinApp::s_bCustomCursor = ZVWinApp::GetSetting(misc, "CustomCursor", false);
    ZVWinApp::s_dCursorSize = ZVWinApp::GetSetting(misc, "CursorSize", 0.5);
    // Written as a negated comparison so that NaN is caught too: 0, -1 and NaN all become 0.5.
    if (!(ZVWinApp::s_dCursorSize >= 1e-8)) ZVWinApp::s_dCursorSize = 0.5;
    ZVWinApp::s_nSystemCursorWidth = 32;  // the window layer puts the platform's own in
    ZVWinApp::s_bLockControlBars = ZVWinApp::GetSetting(misc, "LockControlBars", false);
    ZVWinApp::s_bInvertPopupSelection = ZVWinApp::GetSetting(misc, "InvertPopupSelection", false);
    ZVLevel::s_bPurgeFromHOOPS = ZVWinApp::GetSetting(misc, "PurgeLevelsFromHOOPS", false);
    // The fallback is 96 pixels to the inch, about 0.0104 inches each.
    ZVWinApp::s_dScreenSize = ZVWinApp::GetSetting(misc, "ScreenSize", 1.0 / 96.0);  // inches per pixel
    ZVWinApp::EnableSelList(ZVWinApp::GetSetting(misc, "SelectionList", true));
    ZVWinApp::EnableQuickTrim(ZVWinApp::GetSetting(misc, "QuickTrim", false));
    return true;
}

bool ZVApplication::ReadWarningSettings() {
    // The setting is stored the other way round: "OnDelete" true under "DontWarn" switches the
    // warning off, and without the setting the warning is on.
    ZVWinApp::s_bWarnOnDelete = !ZVWinApp::GetSetting("DontWarn", "OnDelete", false);
    ZVWinApp::s_bTimeStampEnabled = ZVWinApp::GetSetting("PrintConfig", "TSEnabled", true);
    return true;
}

// Must come before the steps that look folders up by name, such as ReadAutoloadModules. A folder
// that cannot be registered does not stop start-up, as the result is dropped.
bool ZVApplication::RegisterFolders() {
    for (const auto& [name, base, textId, def] : RegisteredFolderTable())
        (void)ZVWinApp::RegisterPath(name, base, textId, def);
    foldersRegistered_ = true;
    return true;
}

bool ZVApplication::CreateCallbackLists() {
    ZVCallbackLists::RegisterCallbacks();
    return true;
}

// The interface fonts belong to the main frame; here the text engine learns its fonts.
bool ZVApplication::StartFontManager() {
    ZVFontManager::InitFont();
    fontsStarted_ = true;
    return true;
}

// Needs the language texts. The eight names are texts 348 to 355, in catalog order, and Build
// receives them in that same order.
bool ZVApplication::NameStandardViews() {
    viewNames_.clear();
    for (unsigned i = 0; i < 8; ++i)
        viewNames_.push_back(ZVWinApp::LoadString(ZVCatalogText::FirstStandardViewName + i));
    ZVStandardViews::Build(viewNames_);
    return true;
}

bool ZVApplication::StartEmbeddedObjects() {
    // Opening an embedded file needs private folders for its copies; without them no object opens.
    if (const ZVStatus usable = ZVOleEditSession::CheckFolders(); !usable.ok()) {
        // The exact reason goes to the log only; the box shows a general text.
        log_.push_back("   " + usable.error().message);
        if (!options_.ddeStart)
            ZVWinApp::DoMessageBox(ZVWinApp::LoadString(kEmbeddedObjectsFailed), ZVMB::OK);
        return false;
    }
    return true;
}

bool ZVApplication::StartModeller() {
    // The solids settings first: the modeller's hooks read them.
    (void)ZVSolidsSettings::LoadCfgVars();
    // Any SpinPrompt other than 0 turns the spinner on.
    ZVModellerInterrupt::SetSpinner(ZVSolidsSettings::CfgVars().SpinPrompt != 0);
    modeller_.Start(options_.tempFolder);
    return true;
}

// Entry i of companions_ belongs to name i of kCompanionModules, so the two must keep the same
// length and order. The first module that fails ends the step, and those after it are not tried.
bool ZVApplication::LoadCompanionModules() {
    const std::string support = ZVWinApp::GetSupportPath();
    for (std::size_t i = 0; i < companions_.size(); ++i) {
        const std::string path = support + "/" + kCompanionModules[i];
        if (const ZVStatus loaded = companions_[i].Load(path); !loaded) {
            log_.push_back("   " + loaded.error().message);
            // Modules already loaded stay loaded until shut-down.
            return Failed(ZVWinApp::FormatString(ZVCatalogText::CompanionModuleFailed, {path}));
        }
    }
    return true;
}

bool ZVApplication::ReadAutoloadModules() {
    // Loading is the extension interface's; here only what may be loaded: a bare or relative name
    // lies in the extension folder, an absolute path must lie in the support or extension folder.
    std::vector<std::string> entries;
    (void)ZVWinApp::GetSetting("Startup", "Autoload", entries);
    std::string extensions;
    (void)ZVWinApp::GetPath("ZVX", extensions);
    const std::string support = ZVWinApp::GetSupportPath();
    // Emptied first, so that running the step again does not list modules twice.
    autoload_.clear();
    for (const std::string& entry : entries) {
        const std::string path = ZVNamedFolders::Resolve(extensions, entry);
        // Judged on the resolved path, because a relative entry has no folder of its own to
        // compare. Accepted modules keep the order of the setting.
        if (Inside(extensions, path) || Inside(support, path)) {
            autoload_.push_back(path);
        } else {
            // A refused entry costs only a line in the log; the remaining ones are still looked
            // at.
            log_.push_back("   not loaded, outside the program's folders: " + entry);
        }
    }
    return true;
}

bool ZVApplication::ReadKeymap() {
    keymapFile_ = ZVWinApp::GetKeymapFilename();
    return true;
}

// Only the file name is settled here, with ./Default.wsp as the fallback; the workspace itself is
// not opened.
bool ZVApplication::ReadWorkspace() {
    workspaceFile_ = ZVWinApp::GetFilenameSetting(CKey("Startup"), "Workspace", "./Default.wsp", true);
    return true;
}

// Collects the paths in the order of the setting and runs nothing. Entries are resolved against
// the "Macro" folder, so RegisterFolders comes first; empty ones name no file and are dropped.
bool ZVApplication::ReadStartupMacros() {
    std::vector<std::string> entries;
    (void)ZVWinApp::GetSetting("Macros", "Startup", entries);
    std::string macroFolder;
    (void)ZVWinApp::GetPath("Macro", macroFolder);
    startupMacros_.clear();
    for (const std::string& entry : entries)
        if (!entry.empty()) startupMacros_.push_back(ZVNamedFolders::Resolve(macroFolder, entry));
    return true;
}

bool ZVApplication::Finish() {
    return true;
}
