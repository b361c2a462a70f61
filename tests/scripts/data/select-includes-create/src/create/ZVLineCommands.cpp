#include "select/ZVPick.h"
