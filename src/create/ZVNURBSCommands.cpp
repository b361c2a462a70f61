/*
 * Provides the two calls ZVCreateCommands makes, each returning without any action.
 */
#include "create/ZVNURBSCommands.h"

void ZVNURBSCommands::Install() {}

void ZVNURBSCommands::Uninstall() {}
