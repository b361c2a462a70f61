#pragma once
// Stopping long modeller operations. Operations that must run to completion (storing, restoring and
// drawing solids, database updates) hold a ZVBlockAcisUserInterrupt; outside every such scope the
// modeller's long calls ask the user's interrupt checker (ZVInterruptChecker) whether to stop, and with
// the spinner on they first turn a character at the end of the current activity text.
//
// User-interface thread only.

// While one lives, no modeller operation can be stopped; the user's Escape waits for the next question
// after the last one has ended. Scopes nest by count.
class ZVBlockAcisUserInterrupt {
public:
    ZVBlockAcisUserInterrupt();
    ~ZVBlockAcisUserInterrupt();
    ZVBlockAcisUserInterrupt(const ZVBlockAcisUserInterrupt&) = delete;
    ZVBlockAcisUserInterrupt& operator=(const ZVBlockAcisUserInterrupt&) = delete;
};

// True while no ZVBlockAcisUserInterrupt lives.
bool CanInterruptAcis();
// The modeller's question during a long operation: true when interrupts are not blocked and the user
// chose to stop `name` (the caller then stops with kInterrupted).
bool CheckAcisInterrupt(const char* name);
// The same after turning the spinner: every 51st call made while an activity text is shown puts the
// next of "/", "-", "\", "|" in place of the text's last character and shows the copy as the activity.
bool CheckAcisInterruptWithSpinner(const char* name);
// The spinner's step alone (the modeller's progress display calls it).
void TurnAcisSpinner();

class ZVModellerInterrupt {
public:
    // Whether the long operations' hook turns the spinner ("Solids"\"SpinPrompt"); off at start.
    static void SetSpinner(bool on);
    static bool Spinner();
    // The hook the long operations call: one of the two checks above, as SetSpinner chose.
    static bool Check(const char* name);
};
