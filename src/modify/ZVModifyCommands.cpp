/*
 * Installs and uninstalls eight families of modify commands by forwarding to each family's own
 * static Install or Uninstall, in the same order both times. It keeps no state and checks no
 * result, so a new family has to be entered in both methods, or its ids would stay registered
 * after Uninstall.
 */
#include "modify/ZVModifyCommands.h"

#include "modify/ZVBaselineCommands.h"
#include "modify/ZVChainOffsetCommand.h"
#include "modify/ZVCompositeCommands.h"
#include "modify/ZVHatchEditCommands.h"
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
    ZVChainOffsetCommand::Install();
    ZVHatchEditCommands::Install();
    ZVBaselineCommands::Install();
}

void ZVModifyCommands::Uninstall() {
    ZVLevelCommands::Uninstall();
    ZVPlaneVectorCommands::Uninstall();
    ZVPlaneSideCommands::Uninstall();
    ZVTrimBreakCommands::Uninstall();
    ZVCompositeCommands::Uninstall();
    ZVChainOffsetCommand::Uninstall();
    ZVHatchEditCommands::Uninstall();
    ZVBaselineCommands::Uninstall();
}
