/*
 * Neither Install nor Uninstall reaches the database controllers; both simply return.
 */
#include "create/ZVPolylineCommands.h"

void ZVPolylineCommands::Install() {}

void ZVPolylineCommands::Uninstall() {}
