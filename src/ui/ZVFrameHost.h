#pragma once
// The main window as the host of the layers below it, while it lives: progress goes to the status
// bar's indicator, beeps to the display, a part whose solids changed draws its views again, a part
// that asks to be closed is closed through its design file, and an in-context edit that begins or
// ends tells the frame that the active document changed (a waiting command gives up its wait) and
// has the part tree mark the part edited in context. The user chooses a macro file in the file
// dialog, and a design file's part in a list once the document windows asked for it (until then a
// file of several parts opens its first, as without a window). The
// application's services, its boxes and the graphics reports stay those of the host it was started
// under, which this one passes on to; that host comes back when the window goes.
#include "services/ZVHost.h"

class ZVMainFrame;

class ZVFrameHost final : public ZVHost {
public:
    explicit ZVFrameHost(ZVMainFrame& frame);
    ~ZVFrameHost() override;
    ZVFrameHost(const ZVFrameHost&) = delete;
    ZVFrameHost& operator=(const ZVFrameHost&) = delete;

    ZVSettingsStore* Settings() override { return outer_.Settings(); }
    ZVNamedFolders* Folders() override { return outer_.Folders(); }
    const ZVLanguageCatalog* LanguageTexts() override { return outer_.LanguageTexts(); }
    ZVMacroRecorder* Recorder() override { return outer_.Recorder(); }
    int ShowMessageBox(const ZVMessageBoxRequest& request) override { return outer_.ShowMessageBox(request); }
    void ShowProgress(std::string_view text, unsigned position, unsigned range) override;
    void EndProgress() override;
    void Beep(unsigned type) override;
    void RedrawPart(ZVPartDoc& part) override;
    void RequestClose(ZVPartDoc& part) override;
    void InContextEditChanged(const ZVPartDoc& part) override;
    void ReportGraphicsError(const ZVGErrorReport& report) override { outer_.ReportGraphicsError(report); }
    ZVDrawSettings& DrawSettings() override { return outer_.DrawSettings(); }
    bool OpenDriverSegment(std::string& name) override { return outer_.OpenDriverSegment(name); }
    bool CanChoosePart() override { return choosesParts_; }
    bool CanAskUser() override { return true; }
    void SetChoosesParts(bool on) { choosesParts_ = on; }
    std::string ChoosePart(const std::vector<std::string>& names) override;
    std::optional<std::string> ChooseMacroFile(unsigned commandId) override;
    bool CanChooseFiles() override { return true; }
    std::optional<std::string> ChooseFileToRead(const std::string& path, const std::string& extension,
                                                const std::string& filter, const std::string& title,
                                                unsigned helpId) override;

private:
    ZVMainFrame& frame_;
    ZVHost& outer_;  // the host in charge before this one
    ZVHost* previous_ = nullptr;
    bool choosesParts_ = false;
};
