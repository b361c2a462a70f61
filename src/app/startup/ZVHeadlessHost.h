#pragma once
// The host of the program without windows: ZVApplication runs with one, and tools and tests of the
// application layer make their own. It owns the services start-up opens, shows boxes as headless
// boxes (kept, and answered by their default button unless an answer was queued), closes a part
// that asks to be closed through its design file, applies the program's rules to graphics errors
// and keeps the drawing callbacks' settings. Progress, beeps, redraws and the in-context notice
// have no window to reach and are dropped. Nobody chooses a part or a macro file unless a tool or
// a test gives the host an answerer for it. It is the host in charge while it lives; the one before
// it comes back when it goes.
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVHost.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZVHeadlessHost final : public ZVHost {
public:
    // Null `boxes`: new ones.
    explicit ZVHeadlessHost(std::unique_ptr<ZVHeadlessMessageBoxes> boxes = nullptr);
    ~ZVHeadlessHost() override;
    ZVHeadlessHost(const ZVHeadlessHost&) = delete;
    ZVHeadlessHost& operator=(const ZVHeadlessHost&) = delete;

    // Each replaces the service the host had (null: none).
    void SetSettings(std::unique_ptr<ZVSettingsStore> settings);
    void SetFolders(std::unique_ptr<ZVNamedFolders> folders);
    void SetLanguageTexts(std::unique_ptr<ZVLanguageCatalog> texts);
    void SetRecorder(std::unique_ptr<ZVMacroRecorder> recorder);
    ZVHeadlessMessageBoxes& Boxes() { return *boxes_; }
    // Who answers the part and macro-file questions in place of a user (empty: nobody).
    using PartChooser = std::function<std::string(const std::vector<std::string>& names)>;
    using MacroFileChooser = std::function<std::optional<std::string>(unsigned commandId)>;
    void SetPartChooser(PartChooser chooser) { partChooser_ = std::move(chooser); }
    void SetMacroFileChooser(MacroFileChooser chooser) { macroFileChooser_ = std::move(chooser); }
    // Chooses the files to read that the program asks for (a note's file); without one nobody is
    // asked.
    using FileChooser = std::function<std::optional<std::string>(const std::string& path)>;
    void SetFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }

    ZVSettingsStore* Settings() override { return settings_.get(); }
    ZVNamedFolders* Folders() override { return folders_.get(); }
    const ZVLanguageCatalog* LanguageTexts() override { return texts_.get(); }
    ZVMacroRecorder* Recorder() override { return recorder_.get(); }
    int ShowMessageBox(const ZVMessageBoxRequest& request) override;
    void ShowProgress(std::string_view text, unsigned position, unsigned range) override;
    void EndProgress() override;
    void Beep(unsigned type) override;
    void RedrawPart(ZVPartDoc& part) override;
    void RequestClose(ZVPartDoc& part) override;
    void InContextEditChanged(const ZVPartDoc& part) override;
    void ReportGraphicsError(const ZVGErrorReport& report) override;
    ZVDrawSettings& DrawSettings() override { return drawSettings_; }
    bool CanChoosePart() override { return bool(partChooser_); }
    std::string ChoosePart(const std::vector<std::string>& names) override;
    std::optional<std::string> ChooseMacroFile(unsigned commandId) override;
    bool CanChooseFiles() override { return bool(fileChooser_); }
    std::optional<std::string> ChooseFileToRead(const std::string& path, const std::string&,
                                                const std::string&, const std::string&, unsigned) override {
        return fileChooser_ ? fileChooser_(path) : std::nullopt;
    }

private:
    ZVHost* previous_ = nullptr;
    std::unique_ptr<ZVHeadlessMessageBoxes> boxes_;
    // In the order they may use each other: the recorder goes first.
    std::unique_ptr<ZVSettingsStore> settings_;
    std::unique_ptr<ZVNamedFolders> folders_;
    std::unique_ptr<ZVLanguageCatalog> texts_;
    std::unique_ptr<ZVMacroRecorder> recorder_;
    ZVDrawSettings drawSettings_;
    PartChooser partChooser_;
    MacroFileChooser macroFileChooser_;
    FileChooser fileChooser_;
};
