#include "base/ZVThing.h"
#include <vector>
