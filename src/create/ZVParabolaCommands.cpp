/*
 * Install and Uninstall are no-ops and may be called in any order.
 */
#include "create/ZVParabolaCommands.h"

void ZVParabolaCommands::Install() {}

void ZVParabolaCommands::Uninstall() {}
