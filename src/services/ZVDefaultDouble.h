#pragma once
// Remembers a real entry across runs (see ZVDefaultInt). A length belongs to a document's unit:
// the document layer passes its database unit and the factor from inches to its current unit, and
// the entry lives in that unit's section ("Defaults\Millimeters", ...) with the default converted.
#include "services/detail/ZVScopedDefault.h"

class ZVDefaultDouble : public zv::detail::ZVScopedDefault<double> {
public:
    // Without a document: section "Defaults", no conversion.
    ZVDefaultDouble(const char* name, double& bound) : ZVScopedDefault("Defaults", name, bound) {}
    // Database units: 1 mm, 2 ft, 3 cm, 4 yd, 5 m; anything else (0 inches, 9 custom) inches.
    ZVDefaultDouble(const char* name, double& bound, int databaseUnit, double inchToCurrent)
        : ZVScopedDefault(UnitSection(databaseUnit), name, Converted(bound, inchToCurrent)) {}

    static const char* UnitSection(int databaseUnit);

private:
    static double& Converted(double& bound, double inchToCurrent) {
        bound *= inchToCurrent;
        return bound;
    }
};
