#include "create/geometry/ZVLineCommands.h"
