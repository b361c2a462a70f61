#include "core/ZVShape.h"
#include "entities/object/ZVEntity.h"
