/*
 * Reads and writes settings through keys that carry their own default and range, and runs the
 * apply-then-record sequence shared by the pages. The ranges are enforced on reading only, so a
 * page has to check its values before writing them.
 */
#include "app/frame/ZVPageModel.h"

#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"

#include <cmath>

namespace ZVOptionKeys {

// Out of range gives the default, not the nearest bound: with 5 to 60 and default 10, a stored 90
// reads as 10.
int Read(const Int& key) {
    const int value = ZVWinApp::GetSetting(key.section, key.name, key.def);
    return value < key.min || value > key.max ? key.def : value;
}

bool Read(const Bool& key) {
    return ZVWinApp::GetSetting(key.section, key.name, key.def);
}

double Read(const Double& key) {
    const double value = ZVWinApp::GetSetting(key.section, key.name, key.def);
    return std::isfinite(value) && value >= key.min && value <= key.max ? value : key.def;
}

std::string Read(const String& key) {
    return ZVWinApp::GetSetting(key.section, key.name, std::string(key.def));
}

int Write(const Int& key, int value) {
    return ZVWinApp::PutSetting(key.section, key.name, value, key.def);
}

int Write(const Bool& key, bool value) {
    return ZVWinApp::PutSetting(key.section, key.name, value, key.def);
}

int Write(const Double& key, double value) {
    return ZVWinApp::PutSetting(key.section, key.name, value, key.def);
}

int Write(const String& key, const std::string& value) {
    return ZVWinApp::PutSetting(key.section, key.name, value, std::string(key.def), key.noCase);
}

int WriteDerived(const char* section, const char* name, int value) {
    return ZVWinApp::PutSetting(section, name, value, 0);
}

int WriteDerived(const char* section, const char* name, const std::string& value) {
    return ZVWinApp::PutSetting(section, name, value, std::string());
}

}  // namespace ZVOptionKeys

// Record is asked only after Apply succeeds, because a page may build its lines there. A failed
// recorder write does not change the result.
bool ZVPageModel::ApplyAndRecord() {
    if (!Apply()) return false;
    if (ZVWinApp::IsRecording())
        if (ZVMacroRecorder* recorder = ZVWinApp::Recorder())
            for (const std::string& line : Record()) (void)recorder->Write(line + "\n");
    return true;
}
