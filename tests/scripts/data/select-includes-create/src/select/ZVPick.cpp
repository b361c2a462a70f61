#include "app/documents/ZVDesignFile.h"
#include "create/ZVLineCommands.h"
