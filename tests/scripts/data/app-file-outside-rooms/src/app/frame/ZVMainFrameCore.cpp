#include "entities/document/ZVPartDoc.h"
