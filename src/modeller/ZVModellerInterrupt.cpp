/*
 * Combines a nesting count of blocking scopes with the user's interrupt question, and can animate
 * the activity text on the way. Check is the entry point; it picks the variant with or without the
 * spinner. The count, the switch and the spinner's position are plain shared state without locks.
 */
#include "modeller/ZVModellerInterrupt.h"

#include <string>

#include "modeller/ZVInterruptChecker.h"
#include "services/ZVProgressSink.h"
#include "services/ZVWaitMessage.h"

namespace {

int g_blocks = 0;
bool g_spinner = false;

struct Spinner {
    int calls = 0;  // 0-50
    int index = 0;  // 0-3
};
Spinner& SpinnerState() {
    static Spinner spinner;
    return spinner;
}

}  // namespace

ZVBlockAcisUserInterrupt::ZVBlockAcisUserInterrupt() {
    ++g_blocks;
}

ZVBlockAcisUserInterrupt::~ZVBlockAcisUserInterrupt() {
    --g_blocks;
}

bool CanInterruptAcis() {
    return g_blocks == 0;
}

bool CheckAcisInterrupt(const char* name) {
    // While blocked, the question is not even asked.
    return CanInterruptAcis() && InterruptChecker(name);
}

void TurnAcisSpinner() {
    const std::string activity = ZVWaitMessage::Activity();
    if (!activity.empty()) {
        Spinner& spinner = SpinnerState();
        if (++spinner.calls > 50) {
            spinner.calls = 0;
            static const char kCycle[] = {'/', '-', '\\', '|'};
            std::string shown = activity;
            // Only the copy is changed, and back() needs the test for an empty text above.
            shown.back() = kCycle[spinner.index];
            spinner.index = (spinner.index + 1) % 4;
            ZVProgressSink::Current().ActivityChanged(shown);
        }
    }
}

bool CheckAcisInterruptWithSpinner(const char* name) {
    TurnAcisSpinner();
    return CheckAcisInterrupt(name);
}

void ZVModellerInterrupt::SetSpinner(bool on) {
    g_spinner = on;
}

bool ZVModellerInterrupt::Spinner() {
    return g_spinner;
}

bool ZVModellerInterrupt::Check(const char* name) {
    return g_spinner ? CheckAcisInterruptWithSpinner(name) : CheckAcisInterrupt(name);
}
