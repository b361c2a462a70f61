#include "modify/ZVModifyCommands.h"

#include "modify/ZVLevelCommands.h"
#include "modify/ZVPlaneSideCommands.h"
#include "modify/ZVPlaneVectorCommands.h"

void ZVModifyCommands::Install() {
    ZVLevelCommands::Install();
    ZVPlaneVectorCommands::Install();
    ZVPlaneSideCommands::Install();
}

void ZVModifyCommands::Uninstall() {
    ZVLevelCommands::Uninstall();
    ZVPlaneVectorCommands::Uninstall();
    ZVPlaneSideCommands::Uninstall();
}
