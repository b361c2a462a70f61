#pragma once
// The command target of the application's own commands, first in the main frame's controller
// list so that it sees every command first: Tools-Options, loading and closing extension modules
// and running their functions and commands (ids 1-32767), the macro interpreter's run and play,
// new parts from templates with the recent-template list, save all and close all, the
// application switches, the macro recorder's two commands, the user selection mask, evaluating values,
// toolbar visibility, the import and export sub-menus and the window arrangement. Each command runs through the frame's handler routine with its own preamble. What
// needs a window (the options sheet, list and file dialogs, toolbars, the window area) it asks of its Window;
// the extension modules it asks of ZVExtensionRegistry::Get().
#include "app/documents/ZVRecentFileList.h"
#include "entities/document/ZVController.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ZVBatchScreen;
class ZVDFDocTemplate;
class ZVMainFrameCore;
struct ZVMacroFileRequest;

class ZVMainController final : public ZVController {
public:
    enum Command : unsigned {
        LastExtensionCommand = 32767,
        FirstRecentTemplate = 43520,
        LastRecentTemplate = 43535,
        EvaluateValues = 43551,
        LineExtend = 43568,
        PauseRecording = 43570,
        RecordMacro = 43572,
        LockControlBars = 43569,
        MacroPlay = 43571,
        QuickTrim = 43577,
        BatchTranslate = 43642,
        RunMacro = 43643,
        CloseExtension = 43644,
        RunFunction = 43645,
        LoadExtension = 43646,
        CloseAll = 43661,
        NewFromTemplate = 43662,
        SaveAll = 43664,
        UserMask = 43692,
        FirstToolbar = 43693,
        LastToolbar = 43724,
        ToolsOptions = 43725,
        // The part-file import and export (the part's commands), each the first item of its
        // sub-menu of File; the translators' entries follow, rebuilt as the sub-menu opens.
        ImportMenu = 43733,
        ExportMenu = 43743,
        RestrictDetail = 43766,
        TimeStamp = 43794,
        WindowArrange = 57649,
        WindowCascade = 57650,
        WindowTileHorizontally = 57651,
        WindowTileVertically = 57652,
    };
    static constexpr std::size_t kRecentTemplates = 8;
    static constexpr const char* kRecentTemplateSection = "Recent Template List";

    // What the commands need of the screen. The defaults do what a program without a window can:
    // no sheet, no choice but a script's, no toolbars, no windows to arrange.
    class Window {
    public:
        virtual ~Window() = default;
        // Shows the Tools-Options sheet modally; true when it ended with OK.
        virtual bool RunToolsOptions() { return false; }
        // A list to choose one entry from, titled by language text `captionId`; the index chosen,
        // nothing when cancelled.
        // Without a window an input script's choose step answers, if one plays.
        virtual std::optional<std::size_t> ChooseFromList(unsigned captionId, const std::vector<std::string>& choices,
                                                          unsigned helpId);
        // The customizable toolbars in the frame's bar order.
        virtual std::size_t ToolbarCount() const { return 0; }
        virtual bool ToolbarVisible(std::size_t /*n*/) const { return false; }
        virtual void ShowToolbar(std::size_t /*n*/, bool /*show*/) {}
        // Docked bars may not be dragged while locked.
        virtual bool BarsLocked() const;
        virtual void LockBars(bool /*locked*/) {}
        // One of the four window arrangements (the command id).
        virtual void ArrangeWindows(unsigned /*id*/) {}
        // Everything drawn again (a display switch changed).
        virtual void RedrawAll() {}
        // The import (43733) or export (43743) sub-menu: the translators' items after the part-file
        // item are replaced by these, each a command id and its menu text, in order.
        virtual void FillSubMenu(unsigned /*menuId*/, const std::vector<std::pair<unsigned, std::string>>& /*items*/) {}
        // The file dialog of the macro recorder; nothing when cancelled.
        virtual std::optional<std::string> AskMacroFile(const ZVMacroFileRequest& /*request*/) {
            return std::nullopt;
        }
        // The batch translation's dialog: the source and destination types chosen (the tables of
        // ZVBatchTranslation), nothing when cancelled.
        virtual std::optional<std::pair<int, int>> ChooseBatchTranslation() { return std::nullopt; }
        // The file chooser and progress log of a batch run (kept by the window); null: none.
        virtual ZVBatchScreen* BatchScreen() { return nullptr; }
    };

    // The frame outlives the controller; `window` too (null: the defaults). The design files are
    // the frame's (ZVMainFrameCore::DesignFiles). Reads the recent-template list.
    explicit ZVMainController(ZVMainFrameCore& frame, Window* window = nullptr);
    // Writes the recent-template list.
    ~ZVMainController() override;

    void SetWindow(Window* window) { window_ = window ? window : &noWindow_; }
    // The function to run chosen from the modules' functions in `window`'s list, then run (a
    // message when it fails); the body of the run-function command.
    static void RunChosenFunction(Window& window);
    ZVRecentFileList& RecentTemplates() { return recentTemplates_; }

    // A new design file whose first part is made from the template; false when none was made.
    bool FileNewByTemplate(const std::string& templatePath);
    // Asks for a part template (the "Templates" folder, "*.zvt"); true with `path` set on OK.
    bool PromptForTemplate(std::string& path);
    // Asks for an extension module to load; true with `path` set on OK.
    bool PromptForModule(std::string& path);

    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override;

private:
    void OnToolsOptions(unsigned id);
    void OnBatchTranslate(unsigned id);
    void OnExtensionCommand(unsigned id);
    void OnLoadExtension(unsigned id);
    void OnCloseExtension(unsigned id);
    void OnRunFunction(unsigned id);
    void OnNewFromTemplate(unsigned id);
    void OnRecentTemplate(unsigned id);
    void OnSaveAll(unsigned id);
    void OnCloseAll(unsigned id);
    void OnUserMask(unsigned id);
    void OnEvaluateValues(unsigned id);
    void OnToolbar(unsigned id);
    void Toggle(unsigned id);
    // A switch's state now (43568, 43569, 43577, 43766, 43794).
    bool SwitchOn(unsigned id) const;
    // The short frame of a command that runs inside whatever waits.
    void Short(unsigned id, const std::function<void()>& body);

    ZVMainFrameCore& frame_;
    Window noWindow_;
    Window* window_;
    ZVRecentFileList recentTemplates_;
};
