#pragma once
// The dialogs that document commands show are built by the dialog layer above, which registers a
// runner per command id at start-up; tests register scripted runners. A runner shows its dialog
// for the part and answers the chosen value, or nothing when the user cancelled. A command whose
// dialog has no runner acts as if it had been cancelled.
#include <functional>
#include <optional>
#include <string>

class ZVPartDoc;

class ZVDocDialogs {
public:
    // `current`: the value the dialog starts at (the active colour, the active width ...).
    using Runner = std::function<std::optional<int>(ZVPartDoc& doc, unsigned id, int current)>;
    static void SetRunner(unsigned id, Runner runner);  // an empty runner removes it
    static void ClearRunners();
    // The runner's answer; nothing without a runner.
    static std::optional<int> Run(ZVPartDoc& doc, unsigned id, int current);

    // The same for dialogs that answer a text (the font dialogs: a font's name).
    using TextRunner =
        std::function<std::optional<std::string>(ZVPartDoc& doc, unsigned id, const std::string& current)>;
    static void SetTextRunner(unsigned id, TextRunner runner);
    static std::optional<std::string> RunText(ZVPartDoc& doc, unsigned id, const std::string& current);

    // The grid and snap dialog: it starts from the part's values and answers true on OK with the
    // values the user gave.
    struct GridSnap {
        bool grid = false;
        double gridValues[4] = {0, 0, 0, 0};  // x spacing, y spacing, x origin, y origin
        bool snap = false;
        double snapValues[4] = {0, 0, 0, 0};
    };
    using GridSnapRunner = std::function<bool(ZVPartDoc& doc, GridSnap& values)>;
    static void SetGridSnapRunner(GridSnapRunner runner);
    static bool RunGridSnap(ZVPartDoc& doc, GridSnap& values);
};
