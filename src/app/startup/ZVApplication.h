#pragma once
// The application object: brings the program up in a fixed order of named steps and takes it
// down in the reverse order. The layers above (the main window's start-up) add their work to the
// steps that name them with AddToStep; a step that has nothing to do is logged as a seam and passes.
// Headless: no window is created here; the main frame plugs into the steps that name it. The
// application's services live in its host (ZVHeadlessHost), the host in charge while it lives.
// Implemented in ZVApplication.cpp (order, shut-down) and ZVApplicationSteps.cpp (the steps).
#include "app/startup/ZVHeadlessHost.h"
#include "app/startup/ZVModellerSession.h"
#include "app/extensions/ZVSharedLibrary.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ZVStartupOptions {
    std::string programFolder;           // empty: the folder of the running executable
    std::vector<std::string> arguments;  // the command line after the program name
    bool ddeStart = false;               // started for a shell conversation: no message boxes
    std::string userSettingsFile;        // empty: the profile's file under $XDG_CONFIG_HOME
    std::string machineSettingsFile;     // empty: the profile's file under the first $XDG_CONFIG_DIRS
    std::string tempFolder;              // for the modeller's debug file; empty: $TMPDIR or /tmp
    std::unique_ptr<ZVHeadlessMessageBoxes> messageBoxes;  // empty: boxes that answer by default
};

// What the command line asked for.
struct ZVCommandLine {
    enum class Action { NewFile, Open, Print, PrintTo };
    Action action = Action::NewFile;
    std::string file;
    std::string printer;  // PrintTo
};

class ZVApplication {
public:
    // The start-up steps in the order they run; the log numbers them from 1.
    enum class Step {
        SetLocale = 1,
        InstallOutOfMemoryHandler,
        KeepStoreFreeList,
        ParseCommandLine,
        ReadVersion,
        ShowSplash,
        OpenSettings,
        FindProgramFolder,
        FindLanguageFolder,
        LoadLanguageTexts,
        UseLanguageTexts,
        StartGraphics,
        BuildSelectionMasks,
        ReadDimensionSettings,
        ReadInterfaceSettings,
        ReadWarningSettings,
        RegisterFolders,
        CreateCallbackLists,
        CreateInterfaceFonts,
        CreatePickerPens,
        CreateImageLists,
        CreateStandardViews,
        BuildMacroSystemVariables,
        StartEmbeddedObjects,
        StartModeller,
        LoadProfileSettings,
        CreateDocumentManager,
        CreateDesignFileTemplate,
        CreateLayoutTemplate,
        CreatePartTemplates,
        CreateMainFrame,
        CreateExtensionInterface,
        RegisterShellFileTypes,
        LoadCompanionModules,
        LoadExtensionModules,
        ReadKeymap,
        OpenWorkspace,
        RestoreWindowPlacement,
        ShowMainWindow,
        OpenFirstDocument,
        RunStartupMacros,
        Finish,
    };
    static constexpr int kLastStep = static_cast<int>(Step::Finish);
    static constexpr const char* kCatalogFile = "ZVRes.catalog";
    static constexpr std::array<const char*, 3> kCompanionModules = {"Tarvik.so", "VELMORA.so", "Orlune.so"};
    // The user's settings file the program reads when the options name none (its profile's file
    // under $XDG_CONFIG_HOME), known before start-up: tools copy it into scratch settings.
    static std::string DefaultUserSettingsFile();
    static std::string DefaultMachineSettingsFile();

    explicit ZVApplication(ZVStartupOptions options);
    ~ZVApplication();  // shuts down when that has not happened yet
    ZVApplication(const ZVApplication&) = delete;
    ZVApplication& operator=(const ZVApplication&) = delete;

    // Runs the steps in order; false when one of them stopped start-up (it has said why, unless
    // this is a shell-conversation start).
    bool InitInstance();
    // The framework's exit: the global macro variables go, a recording still open is closed.
    void ExitInstance();
    // Exit, then the companion modules (last loaded first), then the application's own teardown:
    // modeller, named folders, language texts. Runs once.
    void Shutdown();

    // Adds a later subsystem's action to a step, after what the step does itself; an action that
    // answers false stops start-up. False (nothing added) for no action or no such step.
    using Action = std::function<bool()>;
    bool AddToStep(Step step, Action action);

    // Each step and shut-down action as it ran, e.g. "10 load the language texts", "12 start the
    // graphics system (seam)", "shut-down: free Orlune.so".
    const std::vector<std::string>& Log() const { return log_; }

    const ZVCommandLine& CommandLine() const { return commandLine_; }
    const std::string& CatalogPath() const { return catalogPath_; }
    const std::string& HelpPath() const { return helpPath_; }
    const std::vector<std::string>& StandardViewNames() const { return viewNames_; }
    // Extension modules of "Startup"\"Autoload" that may be loaded (absolute, inside the program's
    // own folders), and start-up macros of "Macros"\"Startup" (absolute), in order.
    const std::vector<std::string>& AutoloadModules() const { return autoload_; }
    const std::vector<std::string>& StartupMacros() const { return startupMacros_; }
    const std::string& KeymapFile() const { return keymapFile_; }
    const std::string& WorkspaceFile() const { return workspaceFile_; }
    const ZVSharedLibrary& CompanionModule(std::size_t i) const { return companions_.at(i); }
    ZVModellerSession& Modeller() { return modeller_; }
    // The host it runs under: tools and tests give it the answers a user would give.
    ZVHeadlessHost& Host() { return host_; }

private:
    struct StepInfo {
        Step step;
        const char* name;
        bool (ZVApplication::*builtIn)();  // null: a seam
    };
    static const StepInfo kSteps[kLastStep];  // in the order of Step
    struct FolderInfo {
        const char* name;
        int base;
        unsigned textId;
        const char* defaultFolder;
    };
    static const std::vector<FolderInfo>& RegisteredFolderTable();

    bool Failed(const std::string& text);  // shows the text unless a shell-conversation start; false
    bool SetLocale();
    bool InstallOutOfMemoryHandler();
    bool ParseCommandLine();
    bool ReadVersion();
    bool OpenSettings();
    bool FindProgramFolder();
    bool FindLanguageFolder();
    bool LoadLanguageTexts();
    bool UseLanguageTexts();
    bool StartGraphics();
    bool ReadDimensionSettings();
    bool ReadMiscSettings();
    bool ReadWarningSettings();
    bool RegisterFolders();
    bool CreateCallbackLists();
    bool StartFontManager();
    bool NameStandardViews();
    bool StartEmbeddedObjects();
    bool StartModeller();
    bool LoadCompanionModules();
    bool ReadAutoloadModules();
    bool ReadKeymap();
    bool ReadWorkspace();
    bool ReadStartupMacros();
    bool Finish();

    ZVStartupOptions options_;
    ZVHeadlessHost host_;
    std::map<Step, std::vector<Action>> added_;
    std::vector<std::string> log_;
    ZVCommandLine commandLine_;
    std::string programFolder_;
    std::string languageFolder_;
    std::string catalogPath_;
    std::string helpPath_;
    std::vector<std::string> settingsProblems_;
    std::vector<std::string> viewNames_;
    std::vector<std::string> autoload_;
    std::vector<std::string> startupMacros_;
    std::string keymapFile_;
    std::string workspaceFile_;
    std::array<ZVSharedLibrary, 3> companions_;
    ZVModellerSession modeller_;
    bool foldersRegistered_ = false;
    bool shutDown_ = false;
    bool fontsStarted_ = false;
};
