/*
 * Defines two entry points with empty bodies, so calling either changes nothing.
 */
#include "create/ZVArcCommands.h"

void ZVArcCommands::Install() {}

void ZVArcCommands::Uninstall() {}
