#pragma once
// Every connection between a command and the dialog it shows, made in one place when the main
// window is made: the commands and entities of the layers below reach their dialogs through static
// runner seams, which stay empty (the command tells the user its dialog is missing, or acts as
// cancelled) until Install fills them. Seams lists each one with whether it is filled, so that a
// test of the program's start-up finds a seam nobody fills.
#include <string>
#include <vector>

namespace ZVDialogRunners {

// Fills every seam with the program's dialogs, modal over the main window.
void Install();

struct Seam {
    std::string name;  // the holder and the seam, with the command id for a per-command one
    bool set = false;
};
// Every seam the commands and entities have, in a fixed order.
std::vector<Seam> Seams();

}  // namespace ZVDialogRunners
