#include "entities/settings/ZVTextAttrib.h"
#include "entities/dimensions/ZVDimension.h"
