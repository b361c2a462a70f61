/*
 * Install registers no ids, and Uninstall accordingly has none to withdraw.
 */
#include "create/ZVSplineCommands.h"

void ZVSplineCommands::Install() {}

void ZVSplineCommands::Uninstall() {}
