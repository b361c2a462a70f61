/*
 * Nothing is registered or withdrawn here, as both function bodies are empty.
 */
#include "create/ZVPlaneCommands.h"

void ZVPlaneCommands::Install() {}

void ZVPlaneCommands::Uninstall() {}
