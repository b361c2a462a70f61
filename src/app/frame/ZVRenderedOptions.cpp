/*
 * Loads, checks and stores the options of the "GmShell" section through a table of keys, whose
 * ranges serve both reading and the check in Apply. Apply tests the values before its first write,
 * so a refusal leaves the settings alone. The solid level setting decides which of the two level
 * fields is enabled and whether the typed level has to be valid.
 */
#include "app/frame/ZVRenderedOptions.h"

#include "entities/structure/ZVLevelList.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <vector>

namespace {
namespace K = ZVOptionKeys;
using R = ZVRenderedOptions;
constexpr const char* kSection = "GmShell";
// In the order of `checks`, with the same defaults. Stored as 0 or 1: a stored 2 is out of range
// and reads as the key's default.
const K::Int keyChecks[] = {{kSection, "MaskLevel", 1, 0, 1},  {kSection, "MaskColor", 0, 0, 1},
                            {kSection, "MaskPen", 0, 0, 1},    {kSection, "MaskGroup", 0, 0, 1},
                            {kSection, "MaskSubgrp", 0, 0, 1}, {kSection, "OnSession", 1, 0, 1}};
const K::Bool keyAutoRender{kSection, "GMAutoRender", true};
const K::Bool keyDeleteWires{kSection, "GMDeleteWires", true};
const K::Int keySolidLevel{kSection, "GMSolidLevel", 2, 0, 3};
const K::Int keyOffset{kSection, "GMOffsetLevel", 0, R::kMinOffset, R::kMaxOffset};
const K::String keyKeyin{kSection, "GMKeyinLevel", "1", true};
const K::Int keyCurveSeg{kSection, "CurveSeg", 10, R::kMinCurveSeg, R::kMaxCurveSeg};
const K::Int keyPolyVert{kSection, "PolyVert", 3, R::kMinPolyVert, R::kMaxPolyVert};
}  // namespace

// Only the leading run counts: " 12.3 abc" gives "12.3" to the parser, while "abc" and "-5" have
// no such run and are refused at once.
bool ZVRenderedOptions::IsLevelText(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const std::size_t end = text.find_first_not_of("0123456789.", first);
    const std::string lead = text.substr(first, end == std::string::npos ? std::string::npos : end - first);
    if (lead.empty()) return false;
    std::vector<std::string> numbers;
    StringToLevelNumbers(lead, true, numbers);
    return !numbers.empty();
}

// The text is kept as typed, with blanks and whatever follows the leading number.
bool ZVRenderedOptions::TakeKeyinLevel(const std::string& typed) {
    if (!IsLevelText(typed)) {
        (void)ZVWinApp::DoMessageBox(ZVWinApp::LoadString(kBadLevel), ZVMB::OK | ZVMB::IconError);
        return false;
    }
    keyinLevel = typed;
    return true;
}

void ZVRenderedOptions::Load() {
    for (std::size_t i = 0; i < checks.size(); ++i) checks[i] = K::Read(keyChecks[i]) != 0;
    autoRender = K::Read(keyAutoRender);
    deleteWires = K::Read(keyDeleteWires);
    solidLevel = K::Read(keySolidLevel);
    offsetLevel = K::Read(keyOffset);
    keyinLevel = K::Read(keyKeyin);
    curveSeg = K::Read(keyCurveSeg);
    polyVert = K::Read(keyPolyVert);
}

bool ZVRenderedOptions::IsEnabled(int id) const {
    if (id == kOffsetLevel) return solidLevel == 1;
    if (id == kKeyinLevel) return solidLevel == 3;
    return true;
}

bool ZVRenderedOptions::Apply() {
    // Uses the bounds of the keys themselves, so a number accepted here is not turned into the
    // default by the next Load.
    const auto in = [](int v, const K::Int& key) { return v >= key.min && v <= key.max; };
    // The typed level is checked only when solids go to it (3), so an unused text cannot block the
    // page.
    if (!in(solidLevel, keySolidLevel) || !in(offsetLevel, keyOffset) || !in(curveSeg, keyCurveSeg) ||
        !in(polyVert, keyPolyVert) || (solidLevel == 3 && !IsLevelText(keyinLevel)))
        return false;
    for (std::size_t i = 0; i < checks.size(); ++i) K::Write(keyChecks[i], checks[i] ? 1 : 0);
    K::Write(keyAutoRender, autoRender);
    K::Write(keyDeleteWires, deleteWires);
    K::Write(keySolidLevel, solidLevel);
    K::Write(keyOffset, offsetLevel);
    K::Write(keyKeyin, keyinLevel);
    K::Write(keyCurveSeg, curveSeg);
    K::Write(keyPolyVert, polyVert);
    return true;
}
