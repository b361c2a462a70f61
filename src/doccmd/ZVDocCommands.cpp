#include "doccmd/ZVDocCommands.h"

#include "doccmd/ZVUndoCommands.h"

void ZVDocCommands::Install() {
    Uninstall();  // twice installed still answers once
    ZVUndoCommands::Install();
}

void ZVDocCommands::Uninstall() {
    ZVUndoCommands::Uninstall();
}
