#pragma once
// The host for tests below the application layer: it owns the services a test gives it, shows
// boxes like the headless program (kept in `boxes`, scripted answers first), keeps what the
// documents asked of it, for the test to check, and the drawing callbacks' settings; it closes
// nothing, and passes graphics errors to `onGraphicsError` when a test sets one (display tests
// set the program's rules, ZVGraphicsErrorHandler::Handle). It is the host in charge while it
// lives; the one before it comes back when it goes. Tests of the application layer use
// ZVHeadlessHost instead. ZVHeadlessFixture.h builds the usual fixture on it.
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVHost.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVSettingsStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZVTestHost final : public ZVHost {
public:
    ZVTestHost() { previous_ = ZVHost::Install(this); }
    ~ZVTestHost() override {
        recorder.reset();  // a recording still open closes while this host is in charge
        (void)ZVHost::Install(previous_);
    }
    ZVTestHost(const ZVTestHost&) = delete;
    ZVTestHost& operator=(const ZVTestHost&) = delete;

    ZVSettingsStore* Settings() override { return settings.get(); }
    ZVNamedFolders* Folders() override { return folders.get(); }
    const ZVLanguageCatalog* LanguageTexts() override { return texts.get(); }
    ZVMacroRecorder* Recorder() override { return recorder.get(); }
    int ShowMessageBox(const ZVMessageBoxRequest& request) override {
        if (onBox) onBox(request);
        return boxes.Show(request);
    }
    void ShowProgress(std::string_view, unsigned, unsigned) override {}
    void EndProgress() override {}
    void Beep(unsigned type) override { beeps.push_back(type); }
    void RedrawPart(ZVPartDoc& part) override { redrawn.push_back(&part); }
    void RequestClose(ZVPartDoc& part) override { closeRequests.push_back(&part); }
    void InContextEditChanged(const ZVPartDoc& part) override { contextChanges.push_back(&part); }
    void ReportGraphicsError(const ZVGErrorReport& report) override {
        if (onGraphicsError) onGraphicsError(report);
    }
    ZVDrawSettings& DrawSettings() override { return drawSettings; }
    bool CanChooseFiles() override { return bool(chooseFile); }
    std::optional<std::string> ChooseFileToRead(const std::string& path, const std::string&,
                                                const std::string&, const std::string&, unsigned) override {
        return chooseFile ? chooseFile(path) : std::nullopt;
    }
    bool CanAskUser() override { return asksUser; }

    // Services (null: none), declared in the order they may use each other.
    std::unique_ptr<ZVSettingsStore> settings;
    std::unique_ptr<ZVNamedFolders> folders;
    std::unique_ptr<ZVLanguageCatalog> texts;
    ZVHeadlessMessageBoxes boxes;
    bool asksUser = false;  // whether the boxes stand for somebody a question can be put to
    std::unique_ptr<ZVMacroRecorder> recorder;
    // What the documents asked, in order.
    std::vector<unsigned> beeps;
    std::vector<const ZVPartDoc*> redrawn, closeRequests, contextChanges;
    std::function<void(const ZVGErrorReport&)> onGraphicsError;
    // Called while each box is up, before it is answered.
    std::function<void(const ZVMessageBoxRequest&)> onBox;
    // Answers the files to read that the program asks for (null: nobody is asked).
    std::function<std::optional<std::string>(const std::string& path)> chooseFile;
    ZVDrawSettings drawSettings;

private:
    ZVHost* previous_ = nullptr;
};
