#pragma once
// The solid modeller's session for the whole run: started once during start-up, stopped when the
// application goes away. Starting resets the process-wide modeller tolerances and sends the
// modeller's own messages to a private debug file in the temporary folder, deleted at the stop.
// The file is locked while the session runs; starting removes the debug files that killed runs
// left there (ours, unlocked, older than this process).
#include <cstdio>
#include <string>
#include <string_view>

class ZVModellerSession {
public:
    ZVModellerSession();
    ~ZVModellerSession();  // stops
    ZVModellerSession(const ZVModellerSession&) = delete;
    ZVModellerSession& operator=(const ZVModellerSession&) = delete;

    // `tempFolder` empty: $TMPDIR, else /tmp. A debug file that cannot be made is reported once
    // (text 3576 with its path) and the session runs without it.
    void Start(const std::string& tempFolder = {});
    // Does nothing unless started; deletes the debug file.
    void Stop();
    bool Started() const { return started_; }
    // Empty when there is no debug file.
    const std::string& DebugFilePath() const { return debugPath_; }
    // Whether a bare file name is one that Start gives debug files ("zve" and six letters or digits).
    static bool IsDebugFileName(std::string_view name);

private:
    std::FILE* debugFile_ = nullptr;
    std::string debugPath_;
    bool started_ = false;
};
