#include "modify/ZVModifyCommands.h"

#include "modify/ZVLevelCommands.h"
#include "modify/ZVPlaneVectorCommands.h"

void ZVModifyCommands::Install() {
    ZVLevelCommands::Install();
    ZVPlaneVectorCommands::Install();
}

void ZVModifyCommands::Uninstall() {
    ZVLevelCommands::Uninstall();
    ZVPlaneVectorCommands::Uninstall();
}
