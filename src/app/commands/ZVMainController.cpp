/*
 * Connects the application's commands to their handlers, all registered in the constructor and
 * reached through OnCmdMsg. OnCmdMsg refills the import and export sub-menus, turns away extension
 * ids that no module registered, and hands the rest to the base controller's table. The handlers
 * put their work into a body that the frame's RunHandler runs with a preamble chosen per command.
 * Anything on screen goes through window_ and anything about modules through the registry; both
 * have do-nothing defaults, so handlers use them without null checks. The recent-template list is
 * read at construction, written after a change and written again at destruction.
 */
#include "app/commands/ZVMainController.h"

#include "app/batch/ZVBatchTranslation.h"
#include "app/frame/ZVConvBarInterface.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/extensions/ZVExtensionRegistry.h"
#include "app/extensions/ZVMacroModule.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVInputScript.h"
#include "app/commands/ZVMask.h"
#include "services/ZVDefaultFilename.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <filesystem>

namespace {
// Language texts of the commands.
constexpr unsigned kModuleFilter = 131, kTemplateFilter = 142, kRunFunctionTitle = 224,
                   kCloseModuleTitle = 227, kTemplateTitle = 298, kLoadTitle = 43646;
constexpr unsigned kLoadFailed = 223, kLoaded = 228, kNoModule = 226, kFunctionFailed = 11094;
constexpr unsigned kEvaluatePrompt = 10473;
// The value prompt's buttons: every menu button (without texts), accept and back up.
constexpr unsigned long kEvaluateButtons = 0x1FFF;

// The empty registry: nothing registered, nothing loads.
class NoExtensions final : public ZVExtensionRegistry {
public:
    // False makes OnCmdMsg pass ids 1 to 32767 on to the other controllers, so extension commands
    // stay unclaimed while no registry is set.
    bool GetFunction(unsigned, ZVExtensionCommand&) const override { return false; }
    bool Load(const std::string&) override { return false; }
    std::vector<std::string> ModuleNames() const override { return {}; }
    void Close(const std::string&) override {}
    std::vector<std::string> ExecutableFunctions() const override { return {}; }
    bool ExecuteFunction(const std::string&) override { return false; }
};
// Get falls back on this object, which is why it returns a reference that callers need not test.
NoExtensions g_noExtensions;
// Borrowed, not owned: nothing here deletes it, so the registry must stay alive until Set replaces
// it or resets it with null.
ZVExtensionRegistry* g_registry = nullptr;

// The stored switches: section, name and the default a read gives.
struct StoredSwitch {
    // Toggle walks the table and writes the row whose id equals the switch it has just changed.
    unsigned id;
    const char* section;
    const char* name;
    // Goes to PutSetting together with the new state and has to agree with the default used where
    // the setting is read. TimeStamp has true here, so switching it on matches the default and
    // needs no stored value, while switching it off does.
    bool def;
};
// LineExtend has no row, so Toggle changes it without a PutSetting of its own.
constexpr StoredSwitch kStored[] = {
    {ZVMainController::LockControlBars, "Misc", "LockControlBars", false},
    {ZVMainController::QuickTrim, "Misc", "QuickTrim", false},
    {ZVMainController::RestrictDetail, "Misc", "RestrictDetailEntities", false},
    {ZVMainController::TimeStamp, "PrintConfig", "TSEnabled", true},
};
}  // namespace

// Handlers ask for the registry afresh each time they run, so one set later takes effect at the
// next command without registering any handler again.
ZVExtensionRegistry& ZVExtensionRegistry::Get() {
    return g_registry ? *g_registry : g_noExtensions;
}

// Null is allowed and brings the empty registry back.
void ZVExtensionRegistry::Set(ZVExtensionRegistry* registry) {
    g_registry = registry;
}

std::optional<std::size_t> ZVMainController::Window::ChooseFromList(unsigned captionId,
                                                                    const std::vector<std::string>& choices,
                                                                    unsigned /*helpId*/) {
    // Without a playing script there is nobody to answer; the empty result reads as a cancel to
    // the callers.
    ZVInputScriptPlayer* player = ZVInputScriptPlayer::Current();
    if (!player) return std::nullopt;
    std::string caption = ZVWinApp::LoadString(captionId);
    // Only the first line of the language text serves as the caption: a text "Close\nMore" would
    // reach the player as "Close".
    if (const std::size_t lf = caption.find('\n'); lf != std::string::npos) caption.resize(lf);
    return player->ChooseFromList(caption, choices);
}

// Reads the same flag that Toggle sets before it calls LockBars, so a window that leaves this
// default in place still reports the switch correctly.
bool ZVMainController::Window::BarsLocked() const {
    return ZVWinApp::s_bLockControlBars;
}

// A null window selects the built-in noWindow_, the same rule SetWindow follows. The handlers
// registered below capture this, so the controller must not move or end while commands can still
// reach them.
ZVMainController::ZVMainController(ZVMainFrameCore& frame, Window* window)
    : frame_(frame),
      window_(window ? window : &noWindow_),
      recentTemplates_(kRecentTemplates, kRecentTemplateSection) {
    recentTemplates_.ReadList();

    OnCommand(ToolsOptions, [this](unsigned id) { OnToolsOptions(id); });
    OnCommand(BatchTranslate, [this](unsigned id) { OnBatchTranslate(id); });
    OnCommand(1, LastExtensionCommand, [this](unsigned id) { OnExtensionCommand(id); });
    // Enabling without a test is enough because OnCmdMsg has already dropped the ids that no
    // module registered.
    OnUpdate(1, LastExtensionCommand, [](ZVCmdUI& ui) { ui.Enable(true); });
    OnCommand(LoadExtension, [this](unsigned id) { OnLoadExtension(id); });
    OnCommand(CloseExtension, [this](unsigned id) { OnCloseExtension(id); });
    // Asks for the module names on each update, so the item goes grey again once the last module
    // is closed.
    OnUpdate(CloseExtension,
             [](ZVCmdUI& ui) { ui.Enable(!ZVExtensionRegistry::Get().ModuleNames().empty()); });
    OnCommand(RunFunction, [this](unsigned id) { OnRunFunction(id); });
    OnCommand(RunMacro, [this](unsigned id) {
        frame_.RunHandler(id, ZVPreamble::LockedLight, [] { (void)ZVMacroModule::Get().Execute(); });
    });
    OnCommand(MacroPlay, [this](unsigned id) {
        frame_.RunHandler(id, ZVPreamble::LockedLight, [] { (void)ZVMacroModule::Get().Play(); });
    });
    OnCommand(NewFromTemplate, [this](unsigned id) { OnNewFromTemplate(id); });
    OnCommand(FirstRecentTemplate, LastRecentTemplate, [this](unsigned id) { OnRecentTemplate(id); });
    OnUpdate(FirstRecentTemplate, LastRecentTemplate, [this](ZVCmdUI& ui) {
        // Compares the zero-based position with the list's size: with three entries 43520 to 43522
        // are enabled, and 43523 gives 3 < 3 and is not.
        ui.Enable(ui.id - FirstRecentTemplate < recentTemplates_.Entries().size());
    });
    OnCommand(SaveAll, [this](unsigned id) { OnSaveAll(id); });
    OnCommand(CloseAll, [this](unsigned id) { OnCloseAll(id); });
    OnCommand(UserMask, [this](unsigned id) { OnUserMask(id); });
    OnCommand(FirstToolbar, LastToolbar, [this](unsigned id) { OnToolbar(id); });
    OnUpdate(FirstToolbar, LastToolbar, [this](ZVCmdUI& ui) {
        const std::size_t n = ui.id - FirstToolbar;
        ui.Enable(n < window_->ToolbarCount());
        // The count is tested before ToolbarVisible is called, so the window is never asked about
        // a toolbar index it does not have.
        ui.SetCheck(n < window_->ToolbarCount() && window_->ToolbarVisible(n) ? 1 : 0);
    });
    // These switches share Toggle and SwitchOn. A new one needs a case in both, and a row in
    // kStored if Toggle is to save it.
    for (unsigned id : {LineExtend, LockControlBars, QuickTrim, RestrictDetail, TimeStamp}) {
        OnCommand(id, [this](unsigned which) { Toggle(which); });
        OnUpdate(id, [this](ZVCmdUI& ui) { ui.SetCheck(SwitchOn(ui.id) ? 1 : 0); });
    }
    OnCommand(RecordMacro, [this](unsigned id) {
        // The recorder is fetched when the body runs, not when the handler is registered; with
        // none present the command does nothing. The file question goes back through window_, so a
        // window set later by SetWindow is the one asked.
        frame_.RunHandler(id, ZVPreamble::CancelRestart, [this] {
            if (ZVMacroRecorder* recorder = ZVWinApp::Recorder())
                recorder->RecordCommand(
                    [this](const ZVMacroFileRequest& r) { return window_->AskMacroFile(r); });
        });
    });
    OnUpdate(RecordMacro, [](ZVCmdUI& ui) {
        ZVMacroRecorder* recorder = ZVWinApp::Recorder();
        ui.Enable(recorder != nullptr);
        ui.SetCheck(recorder && recorder->RecordChecked() ? 1 : 0);
    });
    OnCommand(PauseRecording, [this](unsigned id) {
        // Written by the recorder itself: its description goes before the pause comment.
        frame_.RunHandler(
            id, ZVPreamble::None,
            [] {
                if (ZVMacroRecorder* recorder = ZVWinApp::Recorder()) recorder->PauseCommand();
            },
            ZVCommandFrame::Short);
    });
    OnUpdate(PauseRecording, [](ZVCmdUI& ui) {
        ZVMacroRecorder* recorder = ZVWinApp::Recorder();
        ui.Enable(recorder && recorder->PauseEnabled());
        ui.SetCheck(recorder && recorder->PauseChecked() ? 1 : 0);
    });
    OnCommand(EvaluateValues, [this](unsigned id) { OnEvaluateValues(id); });
    // One handler serves the four consecutive ids 57649 to 57652; the id itself tells the window
    // which arrangement to make.
    OnCommand(WindowArrange, WindowTileVertically,
              [this](unsigned id) { Short(id, [this, id] { window_->ArrangeWindows(id); }); });
}

// Also keeps changes that outside callers made to the list through RecentTemplates() and did not
// write themselves.
ZVMainController::~ZVMainController() {
    recentTemplates_.WriteList();
}

bool ZVMainController::OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    // The import and export sub-menus take the translators' entries each time they open, as their
    // first item asks for its update. That item is the part's own command (part-file import or
    // export): the routing goes on to the part's controller, whose rule enables it.
    if (code == ZVCmdCode::UpdateUI && (id == ImportMenu || id == ExportMenu)) {
        ZVExtensionRegistry& registry = ZVExtensionRegistry::Get();
        window_->FillSubMenu(id, id == ImportMenu ? registry.ImportEntries() : registry.ExportEntries());
        return false;
    }
    // An id of 1-32767 that no module registered is not ours: the routing goes on to the others.
    if (id >= 1 && id <= LastExtensionCommand) {
        // Filled only to learn whether the id is registered. OnExtensionCommand looks the function
        // up again and uses its own copy.
        ZVExtensionCommand entry;
        if (!ZVExtensionRegistry::Get().GetFunction(id, entry)) return false;
    }
    // Everything that gets here is looked up in the table the constructor filled.
    return ZVController::OnCmdMsg(id, code, ui);
}

// Shared by the switches, the toolbars and the window arrangement, so that these commands all run
// with the same preamble and frame.
void ZVMainController::Short(unsigned id, const std::function<void()>& body) {
    frame_.RunHandler(id, ZVPreamble::None, body, ZVCommandFrame::Short);
}

// ---- Tools-Options

void ZVMainController::OnToolsOptions(unsigned id) {
    // Runs at once, inside a waiting command: the sheet changes settings, never the part.
    ZVHandlerOptions options;
    options.masks = false;
    frame_.RunHandler(id, ZVPreamble::None, options, [this] {
        // The timer and the classic mode are refreshed only after OK, while the redraw below
        // follows a cancel as well.
        if (window_->RunToolsOptions()) {
            frame_.ResetAutoSaveTimer();
            frame_.UpdateClassicMode();
        }
        // What the pages changed shows at once, in every view.
        window_->RedrawAll();
    });
}

// ---- batch translation

void ZVMainController::OnBatchTranslate(unsigned id) {
    frame_.RunHandler(id, ZVPreamble::CancelRestart, [this] {
        const std::optional<std::pair<int, int>> types = window_->ChooseBatchTranslation();
        ZVBatchScreen* screen = window_->BatchScreen();
        // Both answers are needed: a cancelled dialog gives no types, and the default Window gives
        // a null screen. Either way no run starts.
        if (!types || !screen) return;
        // The preview setting is read for each run, so a change in the options counts from the
        // next batch on.
        ZVBatchTranslation run(types->first, types->second, ZVWinApp::GetSetting("Saving", "AutoPreview", true));
        (void)run.Run(*screen);
    });
}

// ---- extension modules

void ZVMainController::OnExtensionCommand(unsigned id) {
    ZVExtensionCommand entry;
    if (!ZVExtensionRegistry::Get().GetFunction(id, entry)) return;
    // An immediate function runs inside the command that waits; any other cancels it first.
    ZVPreamble preamble = ZVPreamble::CancelRestart;
    // kWhileLocked matters only together with kImmediate. Both flags give Light, kImmediate alone
    // gives LockedLight, and kWhileLocked alone leaves CancelRestart in place.
    if (entry.flags & ZVExtensionCommand::kImmediate)
        preamble =
            (entry.flags & ZVExtensionCommand::kWhileLocked) ? ZVPreamble::Light : ZVPreamble::LockedLight;
    // The frame makes the module's texts current and records the command's own name.
    ZVHandlerOptions options;
    options.texts = entry.texts;
    options.description = entry.description;
    // The body borrows entry, a local of this function, so it has to run before the function
    // returns; a postponed body would need its own copy.
    frame_.RunHandler(id, preamble, options, [&entry] {
        // An entry without a function is accepted: the command still passes through the frame but
        // does nothing.
        if (entry.run) entry.run();
    });
}

// Returns false both on cancel and when the frame has no design files, so callers cannot tell the
// two apart and simply stop.
bool ZVMainController::PromptForModule(std::string& path) {
    ZVDFDocTemplate* docs = frame_.DesignFiles();
    if (!docs) return false;
    ZVDefaultFilename last("ZVX", "zvx", {});
    ZVFilePromptRequest request;
    request.title = ZVWinApp::LoadString(kLoadTitle);
    // kLoadTitle has the same number as the LoadExtension command, and its text may go on after a
    // line feed; the dialog title ends there.
    if (const std::size_t lf = request.title.find('\n'); lf != std::string::npos) request.title.resize(lf);
    request.filter = ZVWinApp::LoadString(kModuleFilter);
    request.defaultExtension = "zvx";
    request.fileName = last.Path();
    request.helpId = LoadExtension;
    if (!docs->PromptFile(request, path)) return false;
    // Assigned only after the prompt succeeded, so a cancel leaves the remembered default file as
    // it was.
    last = path;
    return true;
}

// Prompts, loads, then reports. A failure names the full path in a message and returns before the
// status text, which shows only the file's stem: "tools/gears.zvx" appears as "gears".
void ZVMainController::OnLoadExtension(unsigned id) {
    frame_.RunHandler(id, ZVPreamble::LockedLight, [this] {
        std::string path;
        if (!PromptForModule(path)) return;
        if (!ZVExtensionRegistry::Get().Load(path)) {
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kLoadFailed, {path});
            return;
        }
        // The status bar says so until something else takes its place: a module may add no
        // menu or button at all, and loading it again changes nothing.
        frame_.SetIdleStatus(ZVWinApp::FormatString(kLoaded, {std::filesystem::path(path).stem().string()}));
    });
}

void ZVMainController::OnCloseExtension(unsigned id) {
    frame_.RunHandler(id, ZVPreamble::CancelRestart, [this] {
        ZVExtensionRegistry& registry = ZVExtensionRegistry::Get();
        // A copy taken before the list is shown. The chosen index refers to this copy, and the
        // module is closed by name, so a registry that changes meanwhile cannot shift the choice
        // to another module.
        const std::vector<std::string> names = registry.ModuleNames();
        if (names.empty()) {
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconInformation, kNoModule);
            return;
        }
        const auto chosen = window_->ChooseFromList(kCloseModuleTitle, names, CloseExtension);
        // The answer may come from a window or a script, so the index is checked against the list
        // before it is used.
        if (chosen && *chosen < names.size()) registry.Close(names[*chosen]);
    });
}

void ZVMainController::OnRunFunction(unsigned id) {
    frame_.RunHandler(id, ZVPreamble::LockedLight, [this] { RunChosenFunction(*window_); });
}

// Static and given its Window, so it can run without a controller object; OnRunFunction passes the
// current window.
void ZVMainController::RunChosenFunction(Window& window) {
    ZVExtensionRegistry& registry = ZVExtensionRegistry::Get();
    const std::vector<std::string> names = registry.ExecutableFunctions();
    const auto chosen = window.ChooseFromList(kRunFunctionTitle, names, RunFunction);
    // Also covers an empty function list, since no index is below a size of zero.
    if (!chosen || *chosen >= names.size()) return;
    if (!registry.ExecuteFunction(names[*chosen]))
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kFunctionFailed, {names[*chosen]});
}

// ---- templates

bool ZVMainController::PromptForTemplate(std::string& path) {
    ZVDFDocTemplate* docs = frame_.DesignFiles();
    if (!docs) return false;
    // Keeps its own remembered path under "Templates", apart from the one PromptForModule uses for
    // modules.
    ZVDefaultFilename last("Templates", "zvt", {});
    ZVFilePromptRequest request;
    request.title = ZVWinApp::LoadString(kTemplateTitle);
    request.filter = ZVWinApp::LoadString(kTemplateFilter);
    request.defaultExtension = "zvt";
    request.fileName = last.Path();
    request.helpId = NewFromTemplate;
    if (!docs->PromptFile(request, path)) return false;
    last = path;
    return true;
}

bool ZVMainController::FileNewByTemplate(const std::string& templatePath) {
    ZVDFDocTemplate* docs = frame_.DesignFiles();
    if (!docs) return false;
    // A template file that is gone makes no part (the design file would only make an empty one).
    std::error_code error;
    // Only absolute paths are checked here; a relative name goes to OpenDesignFile as it stands.
    // The error_code form keeps a failing file system from throwing, and the failure then counts
    // as a missing file.
    if (std::filesystem::path(templatePath).is_absolute() &&
        !std::filesystem::is_regular_file(templatePath, error))
        return false;
    auto made = docs->OpenDesignFile({}, templatePath, true);
    // A successful result that holds a null document counts as no part made, too.
    return made.ok() && made.value() != nullptr;
}

void ZVMainController::OnNewFromTemplate(unsigned id) {
    frame_.RunHandler(id, ZVPreamble::Locked, [this] {
        std::string path;
        // The order matters: a cancel stops before any file is made, and only a template that
        // really produced a part gets into the recent list.
        if (!PromptForTemplate(path) || !FileNewByTemplate(path)) return;
        recentTemplates_.Add(path);
        // Written at once rather than left to the destructor, so the stored list matches the menu
        // after each change.
        recentTemplates_.WriteList();
    });
}

void ZVMainController::OnRecentTemplate(unsigned id) {
    frame_.RunHandler(
        id, ZVPreamble::None,
        [this, id] {
            const std::size_t n = id - FirstRecentTemplate;
            // The range is tested again here because running the command does not itself consult
            // the update rule.
            if (n >= recentTemplates_.Entries().size()) return;
            // Copied, so that the path does not depend on the list while the file is being made.
            const std::string path = recentTemplates_.Entries()[n];
            // Success leaves the list and its order untouched.
            if (FileNewByTemplate(path)) return;
            // A template that no longer makes a part leaves the list.
            recentTemplates_.Remove(n);
            recentTemplates_.WriteList();
        },
        ZVCommandFrame::Full);
}

// ---- save all, close all

void ZVMainController::OnSaveAll(unsigned id) {
    frame_.RunHandler(id, ZVPreamble::LockedLight, [this, id] {
        ZVDFDocTemplate* docs = frame_.DesignFiles();
        if (!docs) return;
        // A file without a name asks for one: its prompt's help is this command's.
        std::vector<ZVDesignFileDoc*> files;
        // A snapshot of plain pointers, so that the loop that saves does not walk the template's
        // own container while saves are under way. The documents must stay alive until the loop
        // ends.
        for (const auto& file : docs->GetDesignFiles()) files.push_back(file.get());
        for (ZVDesignFileDoc* file : files) {
            // Set anew before each save, not once for all, so each file's prompt finds it; the 0
            // after the loop keeps later prompts from inheriting it.
            docs->SetPendingHelpId(id);
            (void)file->DoFileSave();
        }
        docs->SetPendingHelpId(0);
    });
}

void ZVMainController::OnCloseAll(unsigned id) {
    // Destructive: a command that still waits is cancelled before any file closes under it.
    frame_.RunHandler(
        id, ZVPreamble::PatientRestart,
        [this] {
            ZVDFDocTemplate* docs = frame_.DesignFiles();
            // Closing depends on the saves: if SaveAllModified fails, nothing is closed.
            if (docs && docs->SaveAllModified().ok()) (void)docs->CloseAllDocuments();
        },
        ZVCommandFrame::Full, true);
}

// ---- the user mask

void ZVMainController::OnUserMask(unsigned id) {
    frame_.RunHandler(id, ZVPreamble::None, [this] {
        // Null is accepted for this kind because it stands for the one shared user mask; the other
        // kinds need a mask of their own.
        const Events ended = ZVUserMask::DisplayMaskDialog(ZVUserMask::kUserMask, nullptr);
        // An escape, a close of the main window or a deactivation goes on to the command that waits.
        if (ended == EvEscape || ended == EvClose || ended == EvDeactivate) frame_.PostEvent(ended);
    });
}

// ---- evaluating values

void ZVMainController::OnEvaluateValues(unsigned id) {
    frame_.RunHandler(id, ZVPreamble::Light, [this, id] {
        // The last value stays the default for the next time, as a calculator's display does.
        static double value = 0;
        // Ties PopState to the end of the body, so every return out of the loop gives the waiting
        // command its bar state back.
        struct BarScope {
            ZVMainFrameCore& frame;
            explicit BarScope(ZVMainFrameCore& f) : frame(f) { frame.PushState(); }
            ~BarScope() { frame.PopState(); }
        } scope(frame_);
        ZVConvBarInterface& bar = frame_.ConvBar();
        const std::string prompt = ZVWinApp::LoadString(kEvaluatePrompt);
        // Each pass sets the bar up again from scratch, so whatever the last event did to the
        // prompt, buttons or field is undone before the next wait.
        for (;;) {
            bar.SetPrompt(prompt);
            bar.SetMenuText("", kEvaluateButtons);
            bar.MenuHighlight(1);
            bar.SetEditValue(value);
            bar.SetConvBarFocus(0);
            Events e = frame_.MessageLoop(false, false, false, 0, false);
            // A quit request overrides whatever event the loop returned; otherwise the prompt
            // would go on waiting while the program ends.
            if (frame_.QuitRequested()) e = EvClose;
            switch (e) {
                // The break leaves only the switch, so the prompt stays open and the next pass
                // shows the value. When TakeAccept gives false, value keeps its earlier content.
                case EvAccept:
                    // A value taken from the field is shown as the next default.
                    if (bar.TakeAccept()) bar.GetEditValue(value);
                    break;
                // Both end the prompt quietly; nothing is posted, so the waiting command does not
                // notice.
                case EvBackup:
                case EvCancel:
                    return;
                case EvEscape:
                case EvClose:
                    frame_.PostEvent(e);  // for the command that waits outside
                    return;
                case EvDeactivate:
                    // Ends this prompt and posts the same command again. The value is static, so
                    // the last number is still there when it reopens.
                    frame_.PostCommand(id, 3);
                    return;
                default:
                    break;
            }
        }
    });
}

// ---- toolbars and switches

void ZVMainController::OnToolbar(unsigned id) {
    Short(id, [this, id] {
        // For example 43695 is toolbar 2; an index at or beyond the window's count does nothing.
        const std::size_t n = id - FirstToolbar;
        if (n < window_->ToolbarCount()) window_->ShowToolbar(n, !window_->ToolbarVisible(n));
    });
}

// Reads the live state, not the settings store. The bar lock is asked of the window, so a window
// that overrides BarsLocked decides what the check mark shows.
bool ZVMainController::SwitchOn(unsigned id) const {
    switch (id) {
        case LineExtend:
            return ZVWinApp::IsLineExtendEnabled();
        case LockControlBars:
            return window_->BarsLocked();
        case QuickTrim:
            return ZVWinApp::IsQuickTrimEnabled();
        case RestrictDetail:
            return ZVWinApp::s_bRestrictDetailEntities;
        case TimeStamp:
            return ZVWinApp::s_bTimeStampEnabled;
        default:
            return false;
    }
}

void ZVMainController::Toggle(unsigned id) {
    Short(id, [this, id] {
        // Worked out inside the body, so the switch flips from its state at the moment the command
        // really runs.
        const bool on = !SwitchOn(id);
        switch (id) {
            case LineExtend:
                ZVWinApp::EnableLineExtend(on);
                break;
            case LockControlBars:
                // The flag and the window are changed together; setting only one could leave the
                // check mark and the bars in disagreement.
                ZVWinApp::s_bLockControlBars = on;
                window_->LockBars(on);
                break;
            case QuickTrim:
                ZVWinApp::EnableQuickTrim(on);
                break;
            case RestrictDetail:
                ZVWinApp::s_bRestrictDetailEntities = on;
                break;
            case TimeStamp:
                ZVWinApp::s_bTimeStampEnabled = on;
                break;
            default:
                // Leaves the body before the store is touched, so an unknown id changes nothing.
                return;
        }
        // The store keeps a value only where it differs from what a read would give.
        for (const StoredSwitch& s : kStored)
            if (s.id == id) (void)ZVWinApp::PutSetting(s.section, s.name, on, s.def);
        // Asked for only here, because this switch changes what is displayed.
        if (id == RestrictDetail) window_->RedrawAll();
    });
}
