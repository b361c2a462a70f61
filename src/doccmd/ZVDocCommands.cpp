/*
 * Switches the document command families on and off as one set, so that a caller need not know the
 * single families. Install first withdraws what is registered and then installs the fifteen
 * families one after another; Uninstall withdraws the same fifteen in the same order. No state is
 * kept here: what is registered lives with the families.
 */
#include "doccmd/ZVDocCommands.h"

#include "doccmd/ZVAttributeCommands.h"
#include "doccmd/ZVCameraCommands.h"
#include "doccmd/ZVCPlaneCommands.h"
#include "doccmd/ZVClipboardCommands.h"
#include "doccmd/ZVDrawInstCommands.h"
#include "doccmd/ZVExtensionCommands.h"
#include "doccmd/ZVLayoutCommands.h"
#include "doccmd/ZVModeCommands.h"
#include "doccmd/ZVPartFileCommands.h"
#include "doccmd/ZVPictureCommands.h"
#include "doccmd/ZVReportCommands.h"
#include "doccmd/ZVStatusPanes.h"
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
    ZVClipboardCommands::Install();
    ZVPartFileCommands::Install();
    ZVPictureCommands::Install();
    ZVExtensionCommands::Install();
    ZVReportCommands::Install();
    ZVLayoutCommands::Install();
    ZVDrawInstCommands::Install();
    ZVStatusPanes::Install();
    ZVViewportCommands::Install();
    ZVCameraCommands::Install();
}

// Must name the same families as Install. One left out here would stay registered after the others
// are gone, and Install's opening call would pass it by.
void ZVDocCommands::Uninstall() {
    ZVUndoCommands::Uninstall();
    ZVAttributeCommands::Uninstall();
    ZVTextSettingCommands::Uninstall();
    ZVModeCommands::Uninstall();
    ZVCPlaneCommands::Uninstall();
    ZVClipboardCommands::Uninstall();
    ZVPartFileCommands::Uninstall();
    ZVPictureCommands::Uninstall();
    ZVExtensionCommands::Uninstall();
    ZVReportCommands::Uninstall();
    ZVLayoutCommands::Uninstall();
    ZVDrawInstCommands::Uninstall();
    ZVStatusPanes::Uninstall();
    ZVViewportCommands::Uninstall();
    ZVCameraCommands::Uninstall();
}
