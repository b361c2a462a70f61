#include "create/ZVAngleLineCommands.h"

void ZVAngleLineCommands::Install() {}

void ZVAngleLineCommands::Uninstall() {}
