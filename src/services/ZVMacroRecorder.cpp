#include "services/ZVMacroRecorder.h"

#include "services/ZVWinApp.h"

#include "services/ZVMessageBoxes.h"

namespace {
constexpr unsigned kStartedText = 292, kStoppedText = 293, kPausedText = 294, kResumedText = 295;
constexpr unsigned kFilterText = 132, kTitleText = 285;
}  // namespace

ZVStatus ZVMacroRecorder::Start(const std::string& path) {
    file_.Close();
    recording_ = paused_ = false;
    if (ZVStatus opened = file_.Open(path); !opened) return opened;
    recording_ = true;
    (void)WriteComment(ZVWinApp::LoadString(kStartedText));
    return {};
}

void ZVMacroRecorder::Stop() {
    if (recording_ && file_.IsOpen()) (void)WriteComment(ZVWinApp::LoadString(kStoppedText));
    file_.Close();
    recording_ = paused_ = false;
}

bool ZVMacroRecorder::TogglePause() {
    paused_ = !paused_;
    if (recording_) (void)WriteComment(ZVWinApp::LoadString(paused_ ? kPausedText : kResumedText));
    return paused_;
}

int ZVMacroRecorder::Write(std::string_view text) {
    if (!recording_) return -1;
    if (!file_.IsOpen()) return -2;
    return file_.WriteString(text) ? 0 : -3;
}

int ZVMacroRecorder::WriteComment(std::string_view text) {
    if (!recording_) return -1;
    if (!file_.IsOpen()) return -2;
    std::string line = "// ";
    for (const char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    return Write(line);
}

int ZVMacroRecorder::WriteDesc(unsigned commandId) {
    if (commandId == kRecordCommand) return 0;
    if (!recording_) return -1;
    const std::string text = ZVWinApp::LoadString(commandId);
    return WriteComment(std::string_view(text).substr(0, text.find('\n')));
}

void ZVMacroRecorder::RecordCommand(const FileQuestion& ask) {
    if (recording_) {
        Stop();
        return;
    }
    file_.Close();
    ZVMacroFileRequest request;
    request.title = ZVWinApp::LoadString(kTitleText);
    request.filter = ZVWinApp::LoadString(kFilterText);
    const std::optional<std::string> path = ask ? ask(request) : std::nullopt;
    if (!path) return;
    if (const ZVStatus started = Start(*path); !started) {
        ZVWinApp::DoMessageBox(started.error().message, ZVMB::OK | ZVMB::IconError);
    }
}

void ZVMacroRecorder::PauseCommand() {
    (void)WriteDesc(kPauseCommand);
    (void)TogglePause();
}
