#pragma once
// The hatch command (41458): the user chooses a pattern, its angle and spacing in the hatch
// pattern dialog, then gives the border entities of one region after another; each selection
// becomes one hatch whose lines fill what those borders enclose. A selection that encloses
// nothing shows message 4698 and leaves no hatch; an empty one asks again. Back-up returns to the
// dialog. The chosen entry and the spacing are kept as "HatchPattern" and "HatchSpacing"; the
// angle starts at 45 degrees in every run. Each hatch is one undo step and records the hatch's
// own export (XHATCH, then HATCHEXTRA), so that a replay rebuilds it in place, without borders.
#include "app/commands/ZVHatchChoice.h"
#include "entities/annotations/ZVHatch.h"

#include <functional>
#include <string>

class ZVDBController;

class ZVHatchCommand {
public:
    static constexpr unsigned kId = 41458;
    static constexpr unsigned kBorderPrompt = 10739, kNoLines = 4698;

    static void Install();
    static void Uninstall();

    // The hatch pattern dialog, modal on `choice`: true after OK with the chosen hatch filled in.
    // The window layer sets it; without one the command ends at once.
    using DialogRunner = std::function<bool(ZVHatchChoice& choice)>;
    static void SetDialogRunner(DialogRunner runner);
    static bool HasDialogRunner();

    static bool OnHatch(ZVDBController& controller);
};
