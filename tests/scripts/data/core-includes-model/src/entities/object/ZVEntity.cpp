#include "core/ZVShape.h"
