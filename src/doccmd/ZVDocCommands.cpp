#include "doccmd/ZVDocCommands.h"

#include "doccmd/ZVAttributeCommands.h"
#include "doccmd/ZVCameraCommands.h"
#include "doccmd/ZVCPlaneCommands.h"
#include "doccmd/ZVModeCommands.h"
#include "doccmd/ZVTextSettingCommands.h"
#include "doccmd/ZVUndoCommands.h"
#include "doccmd/ZVViewportCommands.h"

void ZVDocCommands::Install() {
    Uninstall();  // twice installed still answers once
    ZVUndoCommands::Install();
    ZVAttributeCommands::Install();
    ZVTextSettingCommands::Install();
    ZVModeCommands::Install();
    ZVCPlaneCommands::Install();
    ZVViewportCommands::Install();
    ZVCameraCommands::Install();
}

void ZVDocCommands::Uninstall() {
    ZVUndoCommands::Uninstall();
    ZVAttributeCommands::Uninstall();
    ZVTextSettingCommands::Uninstall();
    ZVModeCommands::Uninstall();
    ZVCPlaneCommands::Uninstall();
    ZVViewportCommands::Uninstall();
    ZVCameraCommands::Uninstall();
}
