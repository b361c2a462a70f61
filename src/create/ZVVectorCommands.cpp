/*
 * Install and Uninstall contain no statements, so neither alters anything.
 */
#include "create/ZVVectorCommands.h"

void ZVVectorCommands::Install() {}

void ZVVectorCommands::Uninstall() {}
