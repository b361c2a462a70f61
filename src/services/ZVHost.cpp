#include "services/ZVHost.h"

namespace {

// The host before any is installed: no services, default answers, nothing shown.
class QuietHost final : public ZVHost {
public:
    ZVSettingsStore* Settings() override { return nullptr; }
    ZVNamedFolders* Folders() override { return nullptr; }
    const ZVLanguageCatalog* LanguageTexts() override { return nullptr; }
    ZVMacroRecorder* Recorder() override { return nullptr; }

    int ShowMessageBox(const ZVMessageBoxRequest& request) override {
        return ZVMessageBoxes::DefaultAnswer(request);
    }
    void ShowProgress(std::string_view, unsigned, unsigned) override {}
    void EndProgress() override {}
    void Beep(unsigned) override {}
    void RedrawPart(ZVPartDoc&) override {}
    void RequestClose(ZVPartDoc&) override {}
    void InContextEditChanged(const ZVPartDoc&) override {}
    void ReportGraphicsError(const ZVGErrorReport&) override {}
    // Callers get a reference, so even this host needs a real record to hand out.
    ZVDrawSettings& DrawSettings() override { return drawSettings_; }

private:
    ZVDrawSettings drawSettings_;
};

QuietHost& Quiet() {
    // Built on first use, so Get also works during static initialization.
    static QuietHost host;
    return host;
}

ZVHost* g_host = nullptr;
ZVHost::DriverWindowMaker g_driverWindowMaker = nullptr;

}  // namespace

ZVHost& ZVHost::Get() {
    return g_host != nullptr ? *g_host : Quiet();
}

ZVHost* ZVHost::Install(ZVHost* host) {
    ZVHost* previous = g_host;
    g_host = host;
    return previous;
}

void ZVHost::SetDriverWindowMaker(DriverWindowMaker maker) {
    g_driverWindowMaker = maker;
}

std::string ZVHost::ChoosePart(const std::vector<std::string>&) {
    return {};
}

std::optional<std::string> ZVHost::ChooseFileToRead(const std::string&, const std::string&,
                                                    const std::string&, const std::string&, unsigned) {
    return std::nullopt;
}

std::optional<std::string> ZVHost::ChooseMacroFile(unsigned) {
    return std::nullopt;
}

bool ZVHost::OpenDriverSegment(std::string& name) {
    // Cleared first so that a caller's old name does not survive when no window is made.
    name.clear();
    if (g_driverWindowMaker == nullptr) return false;
    // The maker gets the number before the increment, so the first window is 0. The count moves on
    // even if the maker returns false, but not when there is no maker.
    return g_driverWindowMaker(name, driverWindows_++);
}
