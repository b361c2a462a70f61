/*
 * Runs macro files on one target part and keeps the outcome of the latest attempt in a single
 * process-wide state. The exported C functions call ZVMLModuleHost; Execute and Play first ask for
 * a file, then share ExecuteFile with callers that already have a path. A target must be set
 * before a run, and the options and the telling switch stay in force until set again. The Last...
 * readers return what the latest attempt left, whether it ran or failed before starting.
 */
#include "macro/ZVMLModuleHost.h"

#include "base/ZVResultCode.h"
#include "entities/document/ZVPartDocPtr.h"
#include "services/ZVHost.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <exception>
#include <new>

namespace {

struct HostState {
    // Emptied by the part itself when it is destroyed, so a part closed without telling the host
    // leaves no target behind.
    ZVPartDocPtr target;
    ZVMLInterpreterOptions options;
    bool tell = true;
    ZVStatus last;
    std::string file;
    int line = 0;
    std::string reason;
    std::size_t statements = 0;
    ZVMLBudget budget = ZVMLBudget::None;
    std::vector<std::string> notices;
};

HostState& State() {
    static HostState state;
    return state;
}

// A cancel ends quietly; anything else is told unless telling is off.
int Fail(HostState& s, int code, std::string message) {
    // The message is moved into the status here, so the reason below is read back from there and
    // not from the parameter.
    s.last = ZVError{code, std::move(message)};
    // The run details are emptied so that the readers don't pair this failure with the file, line
    // or notices of an earlier run.
    s.file.clear();
    s.line = 0;
    s.reason = s.last.error().message;
    s.statements = 0;
    s.budget = ZVMLBudget::None;
    s.notices.clear();
    if (s.tell && code != 13) ZVWinApp::DoMessageBox(s.reason, ZVMB::OK | ZVMB::IconError);
    return code;
}

// Without a chosen file the result is 13, which Fail records but shows no box for.
int Ask(unsigned commandId) {
    HostState& s = State();
    const std::optional<std::string> path = ZVHost::Get().ChooseMacroFile(commandId);
    if (!path) return Fail(s, 13, "No macro file was chosen.");
    return ZVMLModuleHost::ExecuteFile(path->c_str());
}

}  // namespace

void ZVMLModuleHost::SetTarget(ZVPartDoc* part) { State().target = part; }
ZVPartDoc* ZVMLModuleHost::Target() { return State().target.Get(); }
void ZVMLModuleHost::SetOptions(ZVMLInterpreterOptions options) { State().options = std::move(options); }
void ZVMLModuleHost::SetTellFailures(bool on) { State().tell = on; }

int ZVMLModuleHost::ExecuteFile(const char* path) {
    HostState& s = State();
    if (path == nullptr || *path == '\0') return Fail(s, 30, "No macro file was given.");
    ZVPartDoc* target = s.target.Get();
    if (target == nullptr) return Fail(s, 30, std::string("No part is open to run ") + path + " in.");
    // A macro the user runs while recording is recorded as it ran.
    ZVMLInterpreterOptions options = s.options;
    // Set on the local copy, so it replaces any record value given through SetOptions for this run
    // only.
    options.record = ZVWinApp::IsRecording();
    ZVMLInterpreter interpreter(*target, options);
    ZVStatus result = interpreter.RunFile(path);
    // Copied out on success and failure alike, because the interpreter ends with this function.
    s.statements = interpreter.StatementsRun();
    s.file = interpreter.ErrorFile();
    s.line = interpreter.ErrorLine();
    s.reason = interpreter.ErrorReason();
    s.budget = interpreter.SpentBudget();
    s.notices = interpreter.Notices();
    // Read before the status is moved from on the next line.
    const bool ok = result.ok();
    s.last = std::move(result);
    if (ok) return 0;
    if (s.tell) ZVWinApp::DoMessageBox(s.last.error().message, ZVMB::OK | ZVMB::IconError);
    // The caller gets this one code for every failed run; the run's own error stays in the stored
    // status.
    return kZVInvalid;
}

int ZVMLModuleHost::Execute() { return Ask(43643); }
int ZVMLModuleHost::Play() { return Ask(43571); }

// The references returned by these readers point into the shared state, so a later run changes
// what they show.
const ZVStatus& ZVMLModuleHost::LastError() { return State().last; }
const std::string& ZVMLModuleHost::LastErrorFile() { return State().file; }
int ZVMLModuleHost::LastErrorLine() { return State().line; }
const std::string& ZVMLModuleHost::LastErrorReason() { return State().reason; }
std::size_t ZVMLModuleHost::LastStatementsRun() { return State().statements; }
ZVMLBudget ZVMLModuleHost::LastSpentBudget() {
    return State().budget;
}
const std::vector<std::string>& ZVMLModuleHost::LastNotices() {
    return State().notices;
}

// What the interpreter module calls. No exception may cross into the module: a failure the run
// did not turn into an error becomes result -1.
extern "C" __attribute__((visibility("default"))) int zv_host_zvml_execute_file(const char* path) {
    // std::bad_alloc derives from std::exception, so its handler has to come first to keep its own
    // message.
    try {
        return ZVMLModuleHost::ExecuteFile(path);
    } catch (const std::bad_alloc&) {
        return Fail(State(), -1, "The macro ran out of memory.");
    } catch (const std::exception& e) {
        return Fail(State(), -1, std::string("The macro stopped: ") + e.what());
    } catch (...) {
        return Fail(State(), -1, "The macro stopped on an internal error.");
    }
}

extern "C" __attribute__((visibility("default"))) int zv_host_zvml_execute() {
    try {
        return ZVMLModuleHost::Execute();
    } catch (...) {
        return Fail(State(), -1, "The macro stopped on an internal error.");
    }
}

extern "C" __attribute__((visibility("default"))) int zv_host_macro_play() {
    try {
        return ZVMLModuleHost::Play();
    } catch (...) {
        return Fail(State(), -1, "The macro stopped on an internal error.");
    }
}
