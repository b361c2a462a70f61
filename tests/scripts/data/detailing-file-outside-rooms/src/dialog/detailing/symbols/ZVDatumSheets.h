#include "app/frame/ZVMainFrameCore.h"
