/*
 * Holds empty Install and Uninstall bodies that change no command registration.
 */
#include "create/ZVTanLineCommands.h"

void ZVTanLineCommands::Install() {}

void ZVTanLineCommands::Uninstall() {}
