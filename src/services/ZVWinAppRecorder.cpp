// ZVWinApp: the recorder calls of model code.
#include "services/ZVWinApp.h"

#include "services/ZVMacroRecorder.h"

// Passes the recorder calls of model code on to the current recorder. With no recorder the two
// questions answer false and the writes return -1, so callers need no test first.
bool ZVWinApp::IsRecording() {
    return Recorder() && Recorder()->IsRecording();
}
bool ZVWinApp::IsPaused() {
    return Recorder() && Recorder()->IsPaused();
}
int ZVWinApp::MacroWrite(std::string_view text) {
    return Recorder() ? Recorder()->Write(text) : -1;
}
int ZVWinApp::MacroWriteComment(std::string_view text) {
    return Recorder() ? Recorder()->WriteComment(text) : -1;
}
int ZVWinApp::MacroWriteDesc(unsigned commandId) {
    return Recorder() ? Recorder()->WriteDesc(commandId) : -1;
}
