#pragma once
// The macro recorder: while it is on, commands and prompts append ZVML text to a ".zml" file.
// Writers take finished text (compose it with FormatMacroNumber and EscapeMacroString); nothing
// here treats recorded text as a format. The recording is written under a temporary name and put
// in place when recording stops or the recorder goes away, so a file that was there before is
// replaced only by a complete recording. A write, flush or close that fails stops the recording and
// tells the user which file and why.
#include "base/ZVResult.h"
#include "services/ZVStdioFile.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What the record command asks the file dialog for.
struct ZVMacroFileRequest {
    std::string folderKey = "Macro";  // the dialog starts in this name's last-used folder
    std::string extension = "zml";
    std::string title;
    std::string filter;
    unsigned contextId = 43572;
};

class ZVMacroRecorder {
public:
    static constexpr unsigned kRecordCommand = 43572;  // record on/off
    static constexpr unsigned kPauseCommand = 43570;   // pause/resume

    ZVMacroRecorder() = default;
    ~ZVMacroRecorder();  // puts the recording in place, as it is
    ZVMacroRecorder(const ZVMacroRecorder&) = delete;
    ZVMacroRecorder& operator=(const ZVMacroRecorder&) = delete;

    // Starts recording into a new file for `path` with the opening comment. A file that
    // cannot be opened leaves the recorder off and says why.
    [[nodiscard]] ZVStatus Start(const std::string& path);
    // Writes the closing comment, puts the file in place (a failure is reported), ends any pause.
    void Stop();
    // Flips the pause; returns the new state. The pause and resume comments are written while recording.
    bool TogglePause();

    // The record command: stops a running recording; otherwise asks for a file (`ask` returns the
    // chosen path, or nothing on Cancel) and starts one there. A file that cannot be created is
    // reported and recording stays off.
    using FileQuestion = std::function<std::optional<std::string>(const ZVMacroFileRequest&)>;
    void RecordCommand(const FileQuestion& ask);
    // The pause command: records its own description while recording, then flips the pause.
    void PauseCommand();

    // Command and status-bar states: the record command is checked while recording; the pause
    // command is enabled while recording and checked while paused; the indicator shows the text
    // IndicatorTextId() and is lit while recording.
    bool RecordChecked() const { return recording_; }
    bool PauseEnabled() const { return recording_; }
    bool PauseChecked() const { return paused_; }
    unsigned IndicatorTextId() const { return recording_ && paused_ ? 59145 : 59141; }
    bool IndicatorLit() const { return recording_; }

    bool IsRecording() const { return recording_; }
    bool IsPaused() const { return paused_; }

    // -1 when not recording, -2 when no file is open, -3 when the write failed (the recording
    // then stops and the user is told), else 0.
    int Write(std::string_view text);
    // "// text\n"; line breaks inside the text become blanks so that it stays one comment line.
    int WriteComment(std::string_view text);
    // Appends that comment line to `out`, for a statement written with its comment in one piece.
    static void AppendComment(std::string& out, std::string_view text);
    // The comment with a command's description (its text up to the first line break); nothing for
    // the record command itself.
    int WriteDesc(unsigned commandId);

private:
    void Report(const std::string& why);

    ZVStdioFile file_;
    bool recording_ = false;
    bool paused_ = false;
};
