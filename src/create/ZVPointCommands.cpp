/*
 * Calling Install or Uninstall has no effect, since neither has statements.
 */
#include "create/ZVPointCommands.h"

void ZVPointCommands::Install() {}

void ZVPointCommands::Uninstall() {}
