/*
 * Starts the application as a numbered series of steps and takes it down again. InitInstance walks
 * the step table, running a step's built-in function first and then the actions that AddToStep
 * attached, so actions must be attached before their step is reached. A failing step ends the
 * start at once, and nothing is rolled back there. Shutdown does the cleaning up and checks what
 * is really loaded or registered, so it also suits a start that stopped halfway. Both write their
 * progress to log_.
 */
#include "app/ZVApplication.h"
#include "app/ZVMacroModule.h"

#include "entities/variables/ZVMLVars.h"
#include "entities/planes/ZVStandardViews.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"

#include <new>

// A row's position is its step number, and the empty row 0 makes the numbers start at 1: "parse
// the command line" is step 4. Inserting a row shifts the numbers that callers pass to AddToStep.
// A null function means that the step has no built-in work.
const ZVApplication::StepInfo ZVApplication::kSteps[kLastStep + 1] = {
    {"", nullptr},
    {"set the C locale", &ZVApplication::SetLocale},
    {"install the out-of-memory handler", nullptr},
    {"keep the object store's free list", nullptr},
    {"parse the command line", &ZVApplication::ParseCommandLine},
    {"read the program version", &ZVApplication::ReadVersion},
    {"show the splash window", nullptr},
    {"open the settings", &ZVApplication::OpenSettings},
    {"find the program folder", &ZVApplication::FindProgramFolder},
    {"find the language folder", &ZVApplication::FindLanguageFolder},
    {"load the language texts", &ZVApplication::LoadLanguageTexts},
    {"use the language texts", &ZVApplication::UseLanguageTexts},
    {"start the graphics system", &ZVApplication::StartGraphics},
    {"build the selection-mask tables", nullptr},
    {"read the dimension settings", &ZVApplication::ReadDimensionSettings},
    {"read the interface settings", &ZVApplication::ReadMiscSettings},
    {"read the warning and time-stamp settings", &ZVApplication::ReadWarningSettings},
    {"register the named folders", &ZVApplication::RegisterFolders},
    {"create the callback lists", &ZVApplication::CreateCallbackLists},
    {"create the interface fonts", nullptr},
    {"create the picker pens", nullptr},
    {"create the image lists", nullptr},
    {"create the standard views and planes", &ZVApplication::NameStandardViews},
    {"build the macro system-variable table", nullptr},
    {"start the embedded-object support", nullptr},
    {"start the solid modeller", &ZVApplication::StartModeller},
    {"load the profile settings and recent files", nullptr},
    {"create the document manager", nullptr},
    {"create the design-file template", nullptr},
    {"create the layout template", nullptr},
    {"create the part templates", nullptr},
    {"create the main frame", nullptr},
    {"create the extension interface", nullptr},
    {"register the shell file types", nullptr},
    {"load the companion modules", &ZVApplication::LoadCompanionModules},
    {"load the extension modules", &ZVApplication::ReadAutoloadModules},
    {"read the keyboard map", &ZVApplication::ReadKeymap},
    {"open the workspace", &ZVApplication::ReadWorkspace},
    {"restore the window placement", nullptr},
    {"show the main window", nullptr},
    {"open or create the first document", nullptr},
    {"run the start-up macros", &ZVApplication::ReadStartupMacros},
    {"finish", &ZVApplication::Finish},
};

// host_ takes the message boxes out of options_, so options_ must be initialised first; the order
// of declaration in the class decides that, not the order written here.
ZVApplication::ZVApplication(ZVStartupOptions options)
    : options_(std::move(options)), host_(std::move(options_.messageBoxes)) {
    ZVWinApp::Reset();
    host_.SetRecorder(std::make_unique<ZVMacroRecorder>());
}

// The reset comes last because Shutdown still uses ZVWinApp for the recorder and the named
// folders. An earlier explicit Shutdown does no harm, as the second call returns at once.
ZVApplication::~ZVApplication() {
    Shutdown();
    ZVWinApp::Reset();
}

// Step 0, numbers above kLastStep and empty actions are refused with false. Several actions on one
// step run in the order they were added.
bool ZVApplication::AddToStep(int number, Action action) {
    if (number < 1 || number > kLastStep || !action) return false;
    added_[number].push_back(std::move(action));
    return true;
}

// The result is false in every case, so a step can report and fail in one return statement. A
// start with ddeStart set shows no message box.
bool ZVApplication::Failed(const std::string& text) {
    if (!options_.ddeStart) ZVWinApp::DoMessageBox(text, ZVMB::OK | ZVMB::IconError);
    return false;
}

bool ZVApplication::InitInstance() {
    for (int n = 1; n <= kLastStep; ++n) {
        const StepInfo& step = kSteps[n];
        const auto added = added_.find(n);
        // A step with neither built-in work nor an added action is logged and passes as
        // successful, for example as "2 install the out-of-memory handler (seam)".
        const bool seam = step.builtIn == nullptr && added == added_.end();
        // Logging comes before the work, so after a failure the log still names the step that
        // failed.
        log_.push_back(std::to_string(n) + " " + step.name + (seam ? " (seam)" : ""));
        try {
            if (step.builtIn != nullptr && !(this->*step.builtIn)()) return false;
            if (added != added_.end()) {
                for (const Action& action : added->second)
                    if (!action()) return false;
            }
        } catch (const std::bad_alloc&) {
            // Only running out of memory is turned into a failed start here; other exceptions pass
            // on to the caller.
            log_.push_back(std::to_string(n) + " ran out of memory");
            return false;
        }
    }
    return true;
}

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
    // The flag is set before any work, so a call made during the shut-down returns at once too.
    shutDown_ = true;
    ExitInstance();
    if (ZVMacroModule::Get().IsLoaded()) {  // the macro commands' own hold on the interpreter module
        ZVMacroModule::Get().Free();
        log_.push_back("shut-down: free the macro commands' interpreter module");
    }
    // The companions are freed from last to first. The test compares before it decrements, so the
    // unsigned index is safe to count down: three modules give 2, 1, 0 and an empty list gives no
    // pass. Positions must match those in kCompanionModules.
    for (std::size_t i = companions_.size(); i-- > 0;) {
        if (!companions_[i].IsLoaded()) continue;
        companions_[i].Free();
        log_.push_back(std::string("shut-down: free ") + kCompanionModules[i]);
    }
    log_.push_back("shut-down: stop the font manager (seam)");
    // Shutdown also runs from the destructor, where an escaping exception would end the program,
    // so it is swallowed here. Stop is called even when the modeller was not started; only the log
    // line depends on that.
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
    ZVStandardViews::Release();  // step 22's planes and views; part of that step, not a step of its own
    log_.push_back("shut-down: stop the graphics system (seam)");
    // The check covers a start that stopped before step 18.
    if (ZVCallbackLists::Registered()) {
        ZVCallbackLists::DeregisterCallbacks();
        log_.push_back("shut-down: remove the callback lists");
    }
    if (host_.LanguageTexts() != nullptr) {
        host_.SetLanguageTexts(nullptr);
        log_.push_back("shut-down: free the language texts");
    }
}
