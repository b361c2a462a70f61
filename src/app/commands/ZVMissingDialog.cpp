/*
 * Takes a command's name from its loaded string, or its number when that is empty, for a warning
 * box.
 */
#include "app/commands/ZVMissingDialog.h"

#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>

void ZVMissingDialog::Tell(unsigned commandId) {
    std::string name = ZVWinApp::LoadString(commandId);
    // "Description\nName" leaves "Name".
    if (const std::size_t cut = name.rfind('\n'); cut != std::string::npos) name.erase(0, cut + 1);
    if (name.empty()) name = std::to_string(commandId);
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kText, {name});
}
