/*
 * Both bodies are empty, so no ids are registered or withdrawn.
 */
#include "create/ZVEllipseCommands.h"

void ZVEllipseCommands::Install() {}

void ZVEllipseCommands::Uninstall() {}
