/*
 * Runs the program's start-up as a table of numbered steps and undoes it at exit. The constructor
 * installs the hooks that parts and macros need, later layers hang actions on steps with
 * AddToStep, and InitInstance then walks the table until something answers false. Shutdown copes
 * with a start-up that stopped half-way, because most of its parts first check whether their
 * subsystem is up. The log records both directions in the order they happened.
 */
#include "app/startup/ZVApplication.h"
#include "app/extensions/ZVExtensionRegistry.h"

#include "display/ZVGraphicsStartup.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVPartController.h"
#include "app/extensions/ZVMacroModule.h"
#include "app/startup/ZVNewHandler.h"
#include "app/views/ZVPartViewMacroViews.h"
#include "display/ZVFontManager.h"

#include "entities/document/ZVPartDoc.h"
#include "entities/document/database/ZVRegisterEntityTypes.h"
#include "entities/variables/ZVMLVars.h"
#include "entities/planes/ZVStandardViews.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"

#include <new>

// InitInstance follows the order of these rows, while the log takes its numbers from the Step
// values, so the two must agree. A new Step needs its row here: the array is sized by kLastStep,
// and a missing row would leave a zeroed entry at the end with a null name.
const ZVApplication::StepInfo ZVApplication::kSteps[kLastStep] = {
    {Step::SetLocale, "set the C locale", &ZVApplication::SetLocale},
    {Step::InstallOutOfMemoryHandler, "install the out-of-memory handler",
     &ZVApplication::InstallOutOfMemoryHandler},
    {Step::KeepStoreFreeList, "keep the object store's free list", nullptr},
    {Step::ParseCommandLine, "parse the command line", &ZVApplication::ParseCommandLine},
    {Step::ReadVersion, "read the program version", &ZVApplication::ReadVersion},
    {Step::ShowSplash, "show the splash window", nullptr},
    {Step::OpenSettings, "open the settings", &ZVApplication::OpenSettings},
    {Step::FindProgramFolder, "find the program folder", &ZVApplication::FindProgramFolder},
    {Step::FindLanguageFolder, "find the language folder", &ZVApplication::FindLanguageFolder},
    {Step::LoadLanguageTexts, "load the language texts", &ZVApplication::LoadLanguageTexts},
    {Step::UseLanguageTexts, "use the language texts", &ZVApplication::UseLanguageTexts},
    {Step::StartGraphics, "start the graphics system", &ZVApplication::StartGraphics},
    {Step::BuildSelectionMasks, "build the selection-mask tables", nullptr},
    {Step::ReadDimensionSettings, "read the dimension settings", &ZVApplication::ReadDimensionSettings},
    {Step::ReadInterfaceSettings, "read the interface settings", &ZVApplication::ReadMiscSettings},
    {Step::ReadWarningSettings, "read the warning and time-stamp settings",
     &ZVApplication::ReadWarningSettings},
    {Step::RegisterFolders, "register the named folders", &ZVApplication::RegisterFolders},
    {Step::CreateCallbackLists, "create the callback lists", &ZVApplication::CreateCallbackLists},
    {Step::CreateInterfaceFonts, "create the interface fonts", &ZVApplication::StartFontManager},
    {Step::CreatePickerPens, "create the picker pens", nullptr},
    {Step::CreateImageLists, "create the image lists", nullptr},
    {Step::CreateStandardViews, "create the standard views and planes", &ZVApplication::NameStandardViews},
    {Step::BuildMacroSystemVariables, "build the macro system-variable table", nullptr},
    {Step::StartEmbeddedObjects, "start the embedded-object support", &ZVApplication::StartEmbeddedObjects},
    {Step::StartModeller, "start the solid modeller", &ZVApplication::StartModeller},
    {Step::LoadProfileSettings, "load the profile settings and recent files", nullptr},
    {Step::CreateDocumentManager, "create the document manager", nullptr},
    {Step::CreateDesignFileTemplate, "create the design-file template", nullptr},
    {Step::CreateLayoutTemplate, "create the layout template", nullptr},
    {Step::CreatePartTemplates, "create the part templates", nullptr},
    {Step::CreateMainFrame, "create the main frame", nullptr},
    {Step::CreateExtensionInterface, "create the extension interface", nullptr},
    {Step::RegisterShellFileTypes, "register the shell file types", nullptr},
    {Step::LoadCompanionModules, "load the companion modules", &ZVApplication::LoadCompanionModules},
    {Step::LoadExtensionModules, "load the extension modules", &ZVApplication::ReadAutoloadModules},
    {Step::ReadKeymap, "read the keyboard map", &ZVApplication::ReadKeymap},
    {Step::OpenWorkspace, "open the workspace", &ZVApplication::ReadWorkspace},
    {Step::RestoreWindowPlacement, "restore the window placement", nullptr},
    {Step::ShowMainWindow, "show the main window", nullptr},
    {Step::OpenFirstDocument, "open or create the first document", nullptr},
    {Step::RunStartupMacros, "run the start-up macros", &ZVApplication::ReadStartupMacros},
    {Step::Finish, "finish", &ZVApplication::Finish},
};

// The message boxes are taken from options_, not from the parameter, which has already been moved
// from. This relies on options_ being declared before host_ in the class.
ZVApplication::ZVApplication(ZVStartupOptions options)
    : options_(std::move(options)), host_(std::move(options_.messageBoxes)) {
    ZVRegisterEntityTypes();  // before anything may open or make a part
    ZVWinApp::Reset();
    host_.SetRecorder(std::make_unique<ZVMacroRecorder>());
    // The macro's view statements move this program's part views.
    ZVMacroViews::Set(&ZVPartViewMacroViews::Instance());
    // Every part gets the controller of its database's commands.
    ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
    // ... and, before every other, the controller of its document commands.
    ZVPartDoc::SetPartControllerClass(&ZVPartController::Create);
}

// Shutdown runs while the members it uses still exist. The hooks set by the constructor are
// cleared only after it, so closing code still finds them.
ZVApplication::~ZVApplication() {
    Shutdown();
    ZVPartDoc::SetDatabaseControllerClass(nullptr);
    ZVPartDoc::SetPartControllerClass(nullptr);
    ZVMacroViews::Set(nullptr);
    ZVWinApp::Reset();
}

// Actions of one step run in the order they were added. One added after InitInstance has passed
// its step is stored, and true is returned, but that run does not call it.
bool ZVApplication::AddToStep(Step step, Action action) {
    const int number = static_cast<int>(step);
    if (number < 1 || number > kLastStep || !action) return false;
    added_[step].push_back(std::move(action));
    return true;
}

// The constant false lets a step report and stop in one statement, by returning the result of this
// call.
bool ZVApplication::Failed(const std::string& text) {
    if (!options_.ddeStart) ZVWinApp::DoMessageBox(text, ZVMB::OK | ZVMB::IconError);
    return false;
}

bool ZVApplication::InstallOutOfMemoryHandler() {
    ZVNewHandler::Install();
    return true;
}

// Each step is logged before it runs, so after a failed start the log ends at or just after the
// step that stopped it. Nothing is undone here; that is left to Shutdown, which the destructor
// calls in any case.
bool ZVApplication::InitInstance() {
    for (const StepInfo& step : kSteps) {
        const int n = static_cast<int>(step.step);
        const auto added = added_.find(step.step);
        // A step counts as a seam only when it has neither a built-in method nor an added action.
        // Without an action, step 6 logs "6 show the splash window (seam)"; with one, the suffix
        // is gone.
        const bool seam = step.builtIn == nullptr && added == added_.end();
        log_.push_back(std::to_string(n) + " " + step.name + (seam ? " (seam)" : ""));
        try {
            // The built-in part comes first, and when it fails the added actions of the step are
            // skipped.
            if (step.builtIn != nullptr && !(this->*step.builtIn)()) return false;
            if (added != added_.end()) {
                for (const Action& action : added->second)
                    if (!action()) return false;
            }
        } catch (const std::bad_alloc&) {
            log_.push_back(std::to_string(n) + " ran out of memory");
            return false;
        }
    }
    return true;
}

// Has no run-once guard of its own, and Shutdown calls it too, so a caller that uses both runs it
// twice. The recording is logged and stopped only while one is open.
void ZVApplication::ExitInstance() {
    ZVMLVars::ClearAllVariables(nullptr);
    log_.push_back("exit: clear the global macro variables");
    if (ZVMacroRecorder* recorder = ZVWinApp::Recorder(); recorder && recorder->IsRecording()) {
        recorder->Stop();
        log_.push_back("exit: close the macro recording");
    }
}

void ZVApplication::Shutdown() {
    if (shutDown_) return;
    // Set before the work begins, so a second call, such as the destructor's after an explicit
    // Shutdown, returns at once.
    shutDown_ = true;
    ExitInstance();
    // The extension modules go first, while what they may call on closing still stands.
    ZVExtensionRegistry::Get().Shutdown();
    if (ZVMacroModule::Get().IsLoaded()) {  // the macro commands' own hold on the interpreter module
        ZVMacroModule::Get().Free();
        log_.push_back("shut-down: free the macro commands' interpreter module");
    }
    // Counts down without letting the unsigned index wrap: three modules give 2, 1, 0, then the
    // test fails. The same index picks the file name, so companions_ and kCompanionModules must
    // keep the same order.
    for (std::size_t i = companions_.size(); i-- > 0;) {
        if (!companions_[i].IsLoaded()) continue;
        companions_[i].Free();
        log_.push_back(std::string("shut-down: free ") + kCompanionModules[i]);
    }
    if (fontsStarted_) {
        ZVFontManager::Terminate();
        fontsStarted_ = false;
        log_.push_back("shut-down: stop the font manager");
    }
    // An exception here must not skip the teardown below, nor leave the destructor, which would
    // end the program.
    try {
        if (modeller_.Started()) log_.push_back("shut-down: stop the solid modeller");
        modeller_.Stop();
    } catch (...) {  // the modeller's failures at exit are not the user's concern
    }
    if (foldersRegistered_) {
        // The records go in the order they were registered in.
        for (const auto& [name, base, textId, def] : RegisteredFolderTable())
            (void)ZVWinApp::UnRegisterPath(name);
        log_.push_back("shut-down: unregister the named folders");
    }
    ZVStandardViews::Release();  // the standard views step's planes and views, not a step of its own
    // Called and logged without a check, even when start-up stopped before step 12.
    ZVGraphicsStartup::Shutdown();
    log_.push_back("shut-down: stop the graphics system");
    // Asks the lists themselves instead of keeping a flag here, so it holds however far start-up
    // came.
    if (ZVCallbackLists::Registered()) {
        ZVCallbackLists::DeregisterCallbacks();
        log_.push_back("shut-down: remove the callback lists");
    }
    // The texts go last, so everything stopped above could still look them up.
    if (host_.LanguageTexts() != nullptr) {
        host_.SetLanguageTexts(nullptr);
        log_.push_back("shut-down: free the language texts");
    }
}
