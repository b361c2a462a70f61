#include "doccmd/ZVDocCommands.h"

#include "doccmd/ZVAttributeCommands.h"
#include "doccmd/ZVUndoCommands.h"

void ZVDocCommands::Install() {
    Uninstall();  // twice installed still answers once
    ZVUndoCommands::Install();
    ZVAttributeCommands::Install();
}

void ZVDocCommands::Uninstall() {
    ZVUndoCommands::Uninstall();
    ZVAttributeCommands::Uninstall();
}
