/*
 * Two empty functions, which satisfy the calls made from ZVCreateCommands.
 */
#include "create/ZVPolygonCommands.h"

void ZVPolygonCommands::Install() {}

void ZVPolygonCommands::Uninstall() {}
