#include "doccmd/ZVUndoCommands.h"
#include "select/ZVPick.h"
#include "app/documents/ZVDesignFile.h"
