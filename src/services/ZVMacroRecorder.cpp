#include "services/ZVMacroRecorder.h"

#include "services/ZVWinApp.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr unsigned kStartedText = 292, kStoppedText = 293, kPausedText = 294, kResumedText = 295;
}

ZVMacroRecorder::~ZVMacroRecorder() {
    if (file_ != nullptr) std::fclose(file_);
}

ZVStatus ZVMacroRecorder::Start(const std::string& path) {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    recording_ = paused_ = false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return ZVError{29, "Unable to create " + path + ": " + std::strerror(errno)};
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        return ZVError{29, "Unable to create " + path};
    }
    recording_ = true;
    (void)WriteComment(ZVWinApp::LoadString(kStartedText));
    return {};
}

void ZVMacroRecorder::Stop() {
    if (recording_ && file_ != nullptr) (void)WriteComment(ZVWinApp::LoadString(kStoppedText));
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    recording_ = paused_ = false;
}

bool ZVMacroRecorder::TogglePause() {
    paused_ = !paused_;
    if (recording_) (void)WriteComment(ZVWinApp::LoadString(paused_ ? kPausedText : kResumedText));
    return paused_;
}

int ZVMacroRecorder::Write(std::string_view text) {
    if (!recording_) return -1;
    if (file_ == nullptr) return -2;
    if (text.empty()) return 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) return -3;
    return 0;
}

int ZVMacroRecorder::WriteComment(std::string_view text) {
    if (!recording_) return -1;
    if (file_ == nullptr) return -2;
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
