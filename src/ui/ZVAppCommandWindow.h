#pragma once
// The main window as the application's own commands (ZVMainController) need it: the Tools-Options
// sheet, the list choice, the customizable toolbars and their lock, the window arrangements and
// the macro file dialogs, the import and export sub-menus, and the batch translation's dialogs. Also gives the macro interpreter's run and play commands their file
// dialog.
#include "app/commands/ZVMainController.h"
#include "dialog/dialogs/ZVBatchDialogScreen.h"

class ZVMainFrame;

class ZVAppCommandWindow final : public ZVMainController::Window {
public:
    // `frame` outlives this object.
    explicit ZVAppCommandWindow(ZVMainFrame& frame);
    ~ZVAppCommandWindow() override;

    bool RunToolsOptions() override;
    std::optional<std::size_t> ChooseFromList(unsigned captionId, const std::vector<std::string>& choices,
                                              unsigned helpId) override;
    std::size_t ToolbarCount() const override;
    bool ToolbarVisible(std::size_t n) const override;
    void ShowToolbar(std::size_t n, bool show) override;
    bool BarsLocked() const override;
    void LockBars(bool locked) override;
    void ArrangeWindows(unsigned id) override;
    void RedrawAll() override;
    void FillSubMenu(unsigned menuId, const std::vector<std::pair<unsigned, std::string>>& items) override;
    std::optional<std::string> AskMacroFile(const ZVMacroFileRequest& request) override;
    std::optional<std::pair<int, int>> ChooseBatchTranslation() override;
    ZVBatchScreen* BatchScreen() override { return &batchScreen_; }

    // The open dialog of a macro file to run, for command `commandId` (43643 run, 43571 play).
    static std::optional<std::string> AskMacroToRun(unsigned commandId);

private:
    ZVMainFrame& frame_;
    ZVBatchDialogScreen batchScreen_;
};
