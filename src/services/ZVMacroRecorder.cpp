/*
 * Writes macro text to one open file, with recording_ and the state of file_ deciding whether
 * anything is taken. Start opens the file and turns recording on, comments go through Write like
 * any other text, and Stop closes the file. The first failed write ends the recording from inside
 * Write, which also tells the user, so the callers here ignore its result codes. The command
 * methods add the questions and message boxes around these.
 */
#include "services/ZVMacroRecorder.h"

#include "services/ZVWinApp.h"

#include "services/ZVMessageBoxes.h"

namespace {
constexpr unsigned kStartedText = 292, kStoppedText = 293, kPausedText = 294, kResumedText = 295;
constexpr unsigned kFilterText = 132, kTitleText = 285;
}  // namespace

// The program ending while recording keeps what was recorded, without the closing comment.
ZVMacroRecorder::~ZVMacroRecorder() {
    try {
        if (file_.IsOpen())
            if (const ZVStatus closed = file_.Close(); !closed) Report(closed.error().message);
    } catch (...) {  // a message that cannot be shown at exit must not end the process abnormally
    }
}

ZVStatus ZVMacroRecorder::Start(const std::string& path) {
    file_.Discard();
    recording_ = paused_ = false;
    if (ZVStatus opened = file_.Open(path); !opened) return opened;
    // Must precede the opening comment, because Write refuses text while recording_ is off.
    recording_ = true;
    (void)WriteComment(ZVWinApp::LoadString(kStartedText));
    return {};
}

void ZVMacroRecorder::Stop() {
    if (recording_ && file_.IsOpen()) (void)WriteComment(ZVWinApp::LoadString(kStoppedText));
    recording_ = paused_ = false;
    // When the closing comment failed, Write has already closed the file and told the user; this
    // return avoids a second report.
    if (!file_.IsOpen()) return;
    if (const ZVStatus closed = file_.Close(); !closed) Report(closed.error().message);
}

void ZVMacroRecorder::Report(const std::string& why) {
    ZVWinApp::DoMessageBox("The macro recording stopped: " + why + ". A file that was there before keeps its content.",
                           ZVMB::OK | ZVMB::IconError);
}

bool ZVMacroRecorder::TogglePause() {
    // Flipped first, so the pause comment is written with paused_ already set; this works because
    // Write does not look at paused_.
    paused_ = !paused_;
    if (recording_) (void)WriteComment(ZVWinApp::LoadString(paused_ ? kPausedText : kResumedText));
    return paused_;
}

int ZVMacroRecorder::Write(std::string_view text) {
    if (!recording_) return -1;
    if (!file_.IsOpen()) return -2;
    if (file_.WriteString(text)) return 0;
    // The file keeps the first failure; closing gives it back and leaves the target untouched.
    recording_ = paused_ = false;
    // The flags are already off when the message box appears, so a Write made meanwhile gets -1.
    const ZVStatus closed = file_.Close();
    Report(closed.ok() ? "cannot write \"" + file_.Path() + "\"" : closed.error().message);
    return -3;
}

int ZVMacroRecorder::WriteComment(std::string_view text) {
    if (!recording_) return -1;
    if (!file_.IsOpen()) return -2;
    std::string line;
    AppendComment(line, text);
    return Write(line);
}

void ZVMacroRecorder::AppendComment(std::string& out, std::string_view text) {
    // Skips what out already held and the slashes: with 10 characters there, cleaning starts at
    // 13, so the line breaks of earlier statements are kept.
    const std::size_t from = out.size() + 3;
    out.append("// ").append(text);
    for (std::size_t i = from; i < out.size(); ++i)
        if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
    out += '\n';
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
    file_.Discard();
    ZVMacroFileRequest request;
    request.title = ZVWinApp::LoadString(kTitleText);
    request.filter = ZVWinApp::LoadString(kFilterText);
    // An empty ask counts as Cancel.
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
