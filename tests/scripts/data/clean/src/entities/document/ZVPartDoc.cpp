#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVBase.h"
