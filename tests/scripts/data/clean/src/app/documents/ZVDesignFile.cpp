#include "entities/document/ZVPartDoc.h"
#include "core/ZVShape.h"
