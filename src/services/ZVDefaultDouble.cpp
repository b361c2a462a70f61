/*
 * Picks the settings section for a length by database unit, so that a value saved in millimeters
 * is not read back as inches.
 */
#include "services/ZVDefaultDouble.h"

const char* ZVDefaultDouble::UnitSection(int databaseUnit) {
    switch (databaseUnit) {
        case 1:
            return "Defaults\\Millimeters";
        case 2:
            return "Defaults\\Feet";
        case 3:
            return "Defaults\\Centimeters";
        case 4:
            return "Defaults\\Yards";
        case 5:
            return "Defaults\\Meters";
        default:
            return "Defaults\\Inches";
    }
}
