/*
 * Both entry points return immediately, however often they are called.
 */
#include "create/ZVTanCircleCommands.h"

void ZVTanCircleCommands::Install() {}

void ZVTanCircleCommands::Uninstall() {}
