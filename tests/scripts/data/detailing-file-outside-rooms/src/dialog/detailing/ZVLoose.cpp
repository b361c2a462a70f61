#include "dialog/detailing/symbols/ZVDatumSheets.h"
