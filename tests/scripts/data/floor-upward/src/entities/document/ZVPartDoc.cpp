#include "entities/object/ZVBase.h"
