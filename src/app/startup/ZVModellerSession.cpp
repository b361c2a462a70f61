#include "app/startup/ZVModellerSession.h"

#include "app/startup/ZVCatalogTexts.h"
#include "core/ZVModellerTolerance.h"
#include "entities/document/ZVPartDoc.h"
#include "modeller/ZVModellerInterrupt.h"
#include "modeller/ZVModellerMessages.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVReplacingFile.h"
#include "services/ZVWinApp.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::string_view kDebugPrefix = "zve";

// The modeller services that extension modules make solids with: the program holds them although none
// of its own commands calls them, so that a module finds them among the program's symbols.
[[maybe_unused]] __attribute__((used)) const void* const kForModules[] = {
    reinterpret_cast<const void*>(&ZVModellerPrimitives::Box),
    reinterpret_cast<const void*>(&ZVModellerPrimitives::Cylinder),
    reinterpret_cast<const void*>(&ZVModellerPrimitives::Prism),
    reinterpret_cast<const void*>(&ZVModellerPrimitives::Subtract),
    reinterpret_cast<const void*>(&CheckAcisInterrupt),
    reinterpret_cast<const void*>(+[](ZVPartDoc& part, const ZVModellerShape& body) { return part.InsertBody(body); }),
};

}  // namespace

bool ZVModellerSession::IsDebugFileName(std::string_view name) {
    if (name.size() != kDebugPrefix.size() + 6 || name.substr(0, kDebugPrefix.size()) != kDebugPrefix) return false;
    for (char c : name.substr(kDebugPrefix.size())) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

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
        folder = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    }
    // Debug files of runs that were killed before they could delete theirs. A running program
    // keeps a lock on its own, so only the dead ones go.
    (void)ZVReplacingFile::RemoveStaleFiles(folder, IsDebugFileName);
    // Created race-free and private: the file may hold model data.
    const std::string name = folder + "/" + std::string(kDebugPrefix) + "XXXXXX";
    std::string pattern = name;  // mkstemp fills in the Xs, even when it fails
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
        struct flock held {};
        held.l_type = F_WRLCK;
        held.l_whence = SEEK_SET;
        (void)::fcntl(fd, F_OFD_SETLK, &held);
    }
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(pattern.c_str());
        }
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, ZVCatalogText::ModellerDebugFile, {name});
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
        ZVModellerMessages::StopSending();
        std::fclose(debugFile_);
        debugFile_ = nullptr;
    }
    if (!debugPath_.empty()) ::unlink(debugPath_.c_str());
    debugPath_.clear();
    started_ = false;
}
