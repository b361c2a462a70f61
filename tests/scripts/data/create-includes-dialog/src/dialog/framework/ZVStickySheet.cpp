#include "create/ZVLineCommands.h"
