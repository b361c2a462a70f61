/*
 * Install and Uninstall do nothing here, so their order has no effect.
 */
#include "create/ZVAxisMeshCommands.h"

void ZVAxisMeshCommands::Install() {}

void ZVAxisMeshCommands::Uninstall() {}
