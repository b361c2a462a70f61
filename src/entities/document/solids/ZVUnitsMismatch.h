#pragma once
// What to do with incoming geometry whose units differ from the part's: give the part the
// incoming units (option 0), scale from the incoming units exactly (1), bring it in unscaled (2),
// or scale by a typed factor (3). The choice and the factor are remembered under "Misc"
// ("UnitsMismatchOption", "UnitsMismatchScale"). The dialog that asks is a runner the window layer
// sets; without one the remembered choice is taken as the dialog would offer it.
#include <functional>
#include <optional>

struct ZVUnitsMismatchRequest {
    int partUnits = 0;
    double partScale = 1.0;
    int incomingUnits = 0;  // -1: the data carries no units
    double incomingScale = 1.0;
    bool restricted = false;  // only options 0 and 2 may be chosen
};

struct ZVUnitsMismatchAnswer {
    int option = 0;
    double factor = 1.0;            // option 3's factor
    bool convertRefinement = true;  // option 0: convert the refinement values and display sizes too
};

namespace ZVUnitsMismatch {
constexpr double kMinFactor = 1e-8, kMaxFactor = 1e10;
// Unit names by code (2544 inch ... 2549 metre, 2553 custom, 977 any other).
unsigned UnitNameId(int units);
// Whether an option can be chosen for the request; the factor field is enabled with option 3 only.
bool OptionEnabled(const ZVUnitsMismatchRequest& request, int option);
// The remembered choice as the dialog starts from it: an option that cannot be chosen becomes 2,
// a stored factor out of range 1.
ZVUnitsMismatchAnswer Remembered(const ZVUnitsMismatchRequest& request);
// Stores the choice (refused factors are not stored).
void Remember(const ZVUnitsMismatchAnswer& answer);
bool FactorAccepted(double factor);

using Runner = std::function<std::optional<ZVUnitsMismatchAnswer>(const ZVUnitsMismatchRequest&)>;
void SetRunner(Runner runner);
bool HasRunner();
// The runner's answer (nothing: cancelled), or the remembered choice without one.
std::optional<ZVUnitsMismatchAnswer> Ask(const ZVUnitsMismatchRequest& request);
}  // namespace ZVUnitsMismatch
