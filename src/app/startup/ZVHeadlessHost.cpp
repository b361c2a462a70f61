#include "app/startup/ZVHeadlessHost.h"

#include "app/documents/ZVDesignFileDoc.h"
#include "display/ZVGraphicsErrorHandler.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVSettingsStore.h"

ZVHeadlessHost::ZVHeadlessHost(std::unique_ptr<ZVHeadlessMessageBoxes> boxes) : boxes_(std::move(boxes)) {
    if (!boxes_) boxes_ = std::make_unique<ZVHeadlessMessageBoxes>();
    previous_ = ZVHost::Install(this);
}

ZVHeadlessHost::~ZVHeadlessHost() {
    // The services go while this host is still in charge, boxes last: a recording that closes
    // writes through the host's texts and may tell the user why it could not.
    recorder_.reset();
    texts_.reset();
    folders_.reset();
    settings_.reset();
    (void)ZVHost::Install(previous_);
}

void ZVHeadlessHost::SetSettings(std::unique_ptr<ZVSettingsStore> settings) {
    settings_ = std::move(settings);
}
void ZVHeadlessHost::SetFolders(std::unique_ptr<ZVNamedFolders> folders) {
    folders_ = std::move(folders);
}
void ZVHeadlessHost::SetLanguageTexts(std::unique_ptr<ZVLanguageCatalog> texts) {
    texts_ = std::move(texts);
}
void ZVHeadlessHost::SetRecorder(std::unique_ptr<ZVMacroRecorder> recorder) {
    recorder_ = std::move(recorder);
}

int ZVHeadlessHost::ShowMessageBox(const ZVMessageBoxRequest& request) {
    return boxes_->Show(request);
}

void ZVHeadlessHost::ShowProgress(std::string_view, unsigned, unsigned) {}
void ZVHeadlessHost::EndProgress() {}
void ZVHeadlessHost::Beep(unsigned) {}
std::string ZVHeadlessHost::ChoosePart(const std::vector<std::string>& names) {
    return partChooser_ ? partChooser_(names) : std::string();
}

std::optional<std::string> ZVHeadlessHost::ChooseMacroFile(unsigned commandId) {
    return macroFileChooser_ ? macroFileChooser_(commandId) : std::nullopt;
}

void ZVHeadlessHost::RedrawPart(ZVPartDoc&) {}
void ZVHeadlessHost::InContextEditChanged(const ZVPartDoc&) {}

void ZVHeadlessHost::ReportGraphicsError(const ZVGErrorReport& report) {
    ZVGraphicsErrorHandler::Handle(report);
}

void ZVHeadlessHost::RequestClose(ZVPartDoc& part) {
    // A part without a design file has nobody to close it: it stays.
    if (ZVDesignFileDoc* file = part.GetParentDoc()) file->OnPartAsksToClose(part);
}
