#include "app/documents/ZVDesignFile.h"
#include "select/ZVPick.h"
