#include "modify/ZVModifyCommands.h"

#include "modify/ZVLevelCommands.h"

void ZVModifyCommands::Install() {
    ZVLevelCommands::Install();
}

void ZVModifyCommands::Uninstall() {
    ZVLevelCommands::Uninstall();
}
