/*
 * Settles how geometry in other units comes in: Ask hands the request to the installed runner, or
 * else answers from the stored settings after checking them against the request.
 */
#include "entities/document/solids/ZVUnitsMismatch.h"

#include "services/ZVWinApp.h"

#include <cmath>

namespace {
ZVUnitsMismatch::Runner& TheRunner() {
    // Built on first call, so a runner can be set even during static initialisation.
    static ZVUnitsMismatch::Runner runner;
    return runner;
}
constexpr const char* kSection = "Misc";
}  // namespace

unsigned ZVUnitsMismatch::UnitNameId(int units) {
    if (units >= 0 && units <= 5) return 2544u + static_cast<unsigned>(units);
    return units == 9 ? 2553u : 977u;
}

bool ZVUnitsMismatch::OptionEnabled(const ZVUnitsMismatchRequest& request, int option) {
    if (option < 0 || option > 3) return false;
    // Options 0 and 1 both need the incoming units. With -1 and restricted together, only option 2
    // is left.
    if (request.incomingUnits == -1 && option < 2) return false;
    if (request.restricted && (option == 1 || option == 3)) return false;
    return true;
}

bool ZVUnitsMismatch::FactorAccepted(double factor) {
    return std::isfinite(factor) && factor >= kMinFactor && factor <= kMaxFactor;
}

ZVUnitsMismatchAnswer ZVUnitsMismatch::Remembered(const ZVUnitsMismatchRequest& request) {
    ZVUnitsMismatchAnswer a;
    a.option = ZVWinApp::GetSetting(kSection, "UnitsMismatchOption", 0);
    a.factor = ZVWinApp::GetSetting(kSection, "UnitsMismatchScale", 1.0);
    if (!FactorAccepted(a.factor)) a.factor = 1.0;
    // Option 2 is the one OptionEnabled never refuses, so the fallback always holds: a stored 1
    // with incoming units -1 becomes 2.
    if (!OptionEnabled(request, a.option)) a.option = 2;
    return a;
}

void ZVUnitsMismatch::Remember(const ZVUnitsMismatchAnswer& answer) {
    (void)ZVWinApp::PutSetting(kSection, "UnitsMismatchOption", answer.option, 0);
    // A refused factor leaves the earlier stored one in place, though the option above is already
    // written.
    if (FactorAccepted(answer.factor)) (void)ZVWinApp::PutSetting(kSection, "UnitsMismatchScale", answer.factor, 1.0);
}

void ZVUnitsMismatch::SetRunner(Runner runner) {
    TheRunner() = std::move(runner);
}

bool ZVUnitsMismatch::HasRunner() {
    return static_cast<bool>(TheRunner());
}

std::optional<ZVUnitsMismatchAnswer> ZVUnitsMismatch::Ask(const ZVUnitsMismatchRequest& request) {
    if (TheRunner()) return TheRunner()(request);
    return Remembered(request);
}
