/*
 * Empty bodies: calling Install or Uninstall leaves the controllers as they were.
 */
#include "create/ZVMeshCommands.h"

void ZVMeshCommands::Install() {}

void ZVMeshCommands::Uninstall() {}
