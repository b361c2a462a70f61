/*
 * Supplies empty Install and Uninstall bodies, which ZVCreateCommands calls without any effect.
 */
#include "create/ZVCircleCommands.h"

void ZVCircleCommands::Install() {}

void ZVCircleCommands::Uninstall() {}
