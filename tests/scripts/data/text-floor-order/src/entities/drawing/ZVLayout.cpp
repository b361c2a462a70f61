#include "entities/dimensions/ZVDimension.h"
#include "entities/text/ZVText.h"
