#include "entities/object/ZVBase.h"
#include "entities/document/ZVPartDoc.h"
