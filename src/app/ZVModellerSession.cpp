/*
 * Start sets the modeller's tolerances and routes its messages into a new temporary file; Stop
 * ends the routing and deletes the file. The started_ flag makes a second Start, or a Stop without
 * a Start, do nothing. A session whose file cannot be made still starts, after a message box.
 */
#include "app/ZVModellerSession.h"

#include "app/ZVCatalogTexts.h"
#include "core/ZVModellerTolerance.h"
#include "modeller/ZVModellerMessages.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

ZVModellerSession::ZVModellerSession() = default;

ZVModellerSession::~ZVModellerSession() {
    try {
        Stop();
    } catch (...) {  // a modeller failure at exit must not end the process abnormally
    }
}

void ZVModellerSession::Start(const std::string& tempFolder) {
    if (started_) return;
    (void)ZVModellerTolerance::SetCoincidenceTolerance(1e-6);
    (void)ZVModellerTolerance::SetFitTolerance(1e-3);

    std::string folder = tempFolder;
    if (folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // An unset, empty or relative TMPDIR falls back to /tmp.
        folder = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    }
    // Created race-free and private: the file may hold model data.
    const std::string name = folder + "/zveXXXXXX";
    std::string pattern = name;  // mkstemp fills in the Xs, even when it fails
    const int fd = ::mkstemp(pattern.data());
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
        // Here mkstemp made the file but fdopen failed, so both the descriptor and the file must
        // be cleaned up.
        if (fd >= 0) {
            ::close(fd);
            ::unlink(pattern.c_str());
        }
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, ZVText::ModellerDebugFile, {name});
        debugPath_.clear();
    } else {
        debugFile_ = file;
        ZVModellerMessages::SendTo(file);
        debugPath_ = pattern;
    }
    started_ = true;
}

void ZVModellerSession::Stop() {
    if (!started_) return;
    if (debugFile_ != nullptr) {
        // Must come before fclose, or the modeller could still write to a closed stream.
        ZVModellerMessages::StopSending();
        std::fclose(debugFile_);
        debugFile_ = nullptr;
    }
    if (!debugPath_.empty()) ::unlink(debugPath_.c_str());
    debugPath_.clear();
    started_ = false;
}
