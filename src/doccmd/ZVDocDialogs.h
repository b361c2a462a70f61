#pragma once
// The dialogs that document commands show are built by the dialog layer above, which registers a
// runner per command id at start-up; tests register scripted runners. A runner shows its dialog
// for the part and answers the chosen value, or nothing when the user cancelled. A command whose
// dialog has no runner acts as if it had been cancelled.
#include <functional>
#include <optional>

class ZVPartDoc;

class ZVDocDialogs {
public:
    // `current`: the value the dialog starts at (the active colour, the active width ...).
    using Runner = std::function<std::optional<int>(ZVPartDoc& doc, unsigned id, int current)>;
    static void SetRunner(unsigned id, Runner runner);  // an empty runner removes it
    static void ClearRunners();
    // The runner's answer; nothing without a runner.
    static std::optional<int> Run(ZVPartDoc& doc, unsigned id, int current);
};
