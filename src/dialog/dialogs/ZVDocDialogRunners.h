#pragma once
// The dialogs of the parts' document commands that the program shows: the file dialog of the
// exports and reports, and the list the model and layout switch chooses a layout from. Installed
// once at start-up, after the document commands.
namespace ZVDocDialogRunners {
void Install();
}  // namespace ZVDocDialogRunners
