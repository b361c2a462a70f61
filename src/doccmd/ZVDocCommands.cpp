#include "doccmd/ZVDocCommands.h"

#include "doccmd/ZVAttributeCommands.h"
#include "doccmd/ZVCPlaneCommands.h"
#include "doccmd/ZVClipboardCommands.h"
#include "doccmd/ZVModeCommands.h"
#include "doccmd/ZVPartFileCommands.h"
#include "doccmd/ZVStatusPanes.h"
#include "doccmd/ZVTextSettingCommands.h"
#include "doccmd/ZVUndoCommands.h"

void ZVDocCommands::Install() {
    Uninstall();  // twice installed still answers once
    ZVUndoCommands::Install();
    ZVAttributeCommands::Install();
    ZVTextSettingCommands::Install();
    ZVModeCommands::Install();
    ZVCPlaneCommands::Install();
    ZVClipboardCommands::Install();
    ZVPartFileCommands::Install();
    ZVStatusPanes::Install();
}

void ZVDocCommands::Uninstall() {
    ZVUndoCommands::Uninstall();
    ZVAttributeCommands::Uninstall();
    ZVTextSettingCommands::Uninstall();
    ZVModeCommands::Uninstall();
    ZVCPlaneCommands::Uninstall();
    ZVClipboardCommands::Uninstall();
    ZVPartFileCommands::Uninstall();
    ZVStatusPanes::Uninstall();
}
