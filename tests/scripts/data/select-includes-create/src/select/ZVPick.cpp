#include "app/documents/ZVDesignFile.h"
#include "create/geometry/ZVLineCommands.h"
