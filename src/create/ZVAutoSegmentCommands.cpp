/*
 * Both functions return at once and register or withdraw no command ids.
 */
#include "create/ZVAutoSegmentCommands.h"

void ZVAutoSegmentCommands::Install() {}

void ZVAutoSegmentCommands::Uninstall() {}
