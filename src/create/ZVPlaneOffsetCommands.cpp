/*
 * Both functions are empty and keep no state between calls.
 */
#include "create/ZVPlaneOffsetCommands.h"

void ZVPlaneOffsetCommands::Install() {}

void ZVPlaneOffsetCommands::Uninstall() {}
