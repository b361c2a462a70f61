/*
 * Neither function touches any state, so repeated calls are harmless no-ops.
 */
#include "create/ZVConicCommands.h"

void ZVConicCommands::Install() {}

void ZVConicCommands::Uninstall() {}
