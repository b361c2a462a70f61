#include "doccmd/ZVUndoCommands.h"
#include "dialog/framework/ZVStickySheet.h"
