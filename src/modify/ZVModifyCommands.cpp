#include "modify/ZVModifyCommands.h"

#include "modify/ZVCompositeCommands.h"
#include "modify/ZVLevelCommands.h"
#include "modify/ZVPlaneSideCommands.h"
#include "modify/ZVPlaneVectorCommands.h"
#include "modify/ZVTrimBreakCommands.h"

void ZVModifyCommands::Install() {
    ZVLevelCommands::Install();
    ZVPlaneVectorCommands::Install();
    ZVPlaneSideCommands::Install();
    ZVTrimBreakCommands::Install();
    ZVCompositeCommands::Install();
}

void ZVModifyCommands::Uninstall() {
    ZVLevelCommands::Uninstall();
    ZVPlaneVectorCommands::Uninstall();
    ZVPlaneSideCommands::Uninstall();
    ZVTrimBreakCommands::Uninstall();
    ZVCompositeCommands::Uninstall();
}
