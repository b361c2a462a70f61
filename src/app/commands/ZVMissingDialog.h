#pragma once
// A command whose dialog the program has not connected says so, naming itself, and then changes
// nothing, instead of ending as quietly as a cancelled dialog.
namespace ZVMissingDialog {
// "The dialog of \"%1\" is not available in this program; nothing was changed."
inline constexpr unsigned kText = 10516;
// Shows the message for command `commandId` (its name is the short text after its description).
void Tell(unsigned commandId);
}  // namespace ZVMissingDialog
