#pragma once
// The user's way to stop a long operation: before each further step of a long loop (a long
// modeller operation, a selection of many entities) the operation asks whether the user wants to
// stop. The window installs the question (Escape pressed in the main window, then "stop?"); while
// none is installed nothing stops, so headless runs always run to the end.
//
// User-interface thread only.
#include <functional>

// True when the user chose to stop the operation `name`.
bool InterruptChecker(const char* name);

class ZVInterruptChecker {
public:
    using Question = std::function<bool(const char* name)>;
    // Replaces the question (an empty one: nothing stops); the former one is returned.
    static Question Install(Question question);
};
