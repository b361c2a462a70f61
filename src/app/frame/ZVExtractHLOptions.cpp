/*
 * Moves five extraction settings between the store and the members, with Load reading them and
 * Apply checking and writing them. The chosen method also decides whether the curve resolution can
 * be edited.
 */
#include "app/frame/ZVExtractHLOptions.h"

namespace {
namespace K = ZVOptionKeys;
using O = ZVExtractHLOptions;
constexpr const char* kSection = "Defaults";
const K::Bool keyFlatten{kSection, "ExtractHLRFlatten", true};
const K::Bool keyTangent{kSection, "ExtractHLRTangent", false};
const K::Bool keyObscured{kSection, "ExtractHLRCalcObscured", false};
const K::Int keyMethod{kSection, "ExtractHLRSystem", 1, 0, 1};
// Shares its bounds with the check in Apply, so both change together.
const K::Int keyCurveRes{kSection, "ExtractHLRCurveRes", 24, O::kMinCurveRes, O::kMaxCurveRes};
}  // namespace

void ZVExtractHLOptions::Load() {
    flatten = K::Read(keyFlatten);
    tangent = K::Read(keyTangent);
    obscured = K::Read(keyObscured);
    method = K::Read(keyMethod);
    curveRes = K::Read(keyCurveRes);
}

bool ZVExtractHLOptions::IsEnabled(int id) const {
    if (id == kCurveRes || id == kCurveResLabel) return method == 1;
    return true;
}

bool ZVExtractHLOptions::Apply() {
    // The resolution is checked even with method 0, where its field is disabled. Both ends are
    // allowed: 10 and 80 pass, 9 and 81 do not.
    if (method < keyMethod.min || method > keyMethod.max || curveRes < kMinCurveRes ||
        curveRes > kMaxCurveRes)
        return false;
    K::Write(keyFlatten, flatten);
    K::Write(keyTangent, tangent);
    K::Write(keyObscured, obscured);
    K::Write(keyMethod, method);
    K::Write(keyCurveRes, curveRes);
    return true;
}
