#pragma once
// The dialogs of the parts' document commands that the program shows: the file dialog of the
// exports and reports, the list the model and layout switch chooses a layout from, and the File
// Properties sheet, the units question of an import and the vector copy's options. Installed
// once at start-up with every other dialog (ZVDialogRunners in the window layer).
namespace ZVDocDialogRunners {
void Install();
}  // namespace ZVDocDialogRunners
