#include "entities/text/ZVText.h"
#include "entities/settings/ZVDetailSettings.h"
