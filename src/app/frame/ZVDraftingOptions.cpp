/*
 * Holds the key table of one settings section and moves the option values between that section and
 * the members. Load fills the members from the store and Apply checks them before writing them
 * back, so changes made in between stay in the object. The drafting standard is a position from 0
 * in memory but a number from 1 in the store, and both methods must convert it the same way.
 */
#include "app/frame/ZVDraftingOptions.h"

#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {
namespace K = ZVOptionKeys;
constexpr const char* kSection = "VEL-MORA";
const K::Int keyStandard{kSection, "DraftStandard", 1, 1, 4};
const K::Bool keyAnimate{kSection, "AnimatePlacement", true};
const K::Double keyIncrement{kSection, "RotationalIncrement", 5.0, -1e300, 1e300};
const K::Bool keyKeyIn{kSection, "LengthKeyIn", true};
const K::Bool keyBolts{kSection, "ChamferBolts", true};
const K::Bool keyPitch{kSection, "AppxThreadPitch", false};
const K::Bool keyFast{kSection, "FastSegmentLines", true};
const K::String keyFeat{kSection, "FeatStandard", "English", true};
const K::Int keySideWire{kSection, "FeatSideWireViewRep", 1, 0, 1};
const K::Bool keyFeatLines{kSection, "FeatSegmentLines", true};
const K::Bool keyAutoSub{kSection, "AutoSub", true};
}  // namespace

// The order is part of the stored format: "DIN" at position 2 is stored as 3. A new name belongs
// at the end, and the maximum of 4 in keyStandard has to grow with it.
const std::vector<std::string>& ZVDraftingOptions::DraftStandards() {
    static const std::vector<std::string> standards{"ANSI", "ISO", "DIN", "JIS"};
    return standards;
}

std::vector<std::string> ZVDraftingOptions::FeatureStandards() {
    std::vector<std::string> names;
    const std::string language = ZVWinApp::GetCurrentLanguageDir();
    if (language.empty()) return names;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends
    // and the names found so far are returned.
    for (std::filesystem::directory_iterator it(std::filesystem::path(language) / "FeatData", ec), end;
         !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) names.push_back(it->path().filename().string());
    // Directory iteration has no specified order. The sort compares plain characters, so capitals
    // come before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

void ZVDraftingOptions::Load() {
    draftStandard = K::Read(keyStandard) - 1;
    animatePlacement = K::Read(keyAnimate);
    rotationalIncrement = K::Read(keyIncrement);
    lengthKeyIn = K::Read(keyKeyIn);
    chamferBolts = K::Read(keyBolts);
    appxThreadPitch = K::Read(keyPitch);
    fastSegmentLines = K::Read(keyFast);
    featStandard = K::Read(keyFeat);
    sideWireViewRep = K::Read(keySideWire);
    featSegmentLines = K::Read(keyFeatLines);
    autoSub = K::Read(keyAutoSub);
}

// Tests the member and not the stored value, so the increment follows the animation choice before
// Apply is called.
bool ZVDraftingOptions::IsEnabled(int id) const {
    return id != kRotationalIncrement || animatePlacement;
}

bool ZVDraftingOptions::Apply() {
    // All checks come before the first write, so a refused page leaves the section as it was.
    // isfinite turns away infinities as well as NaN.
    if (draftStandard < 0 || draftStandard >= static_cast<int>(DraftStandards().size()) ||
        sideWireViewRep < keySideWire.min || sideWireViewRep > keySideWire.max ||
        !std::isfinite(rotationalIncrement))
        return false;
    K::Write(keyStandard, draftStandard + 1);
    K::Write(keyAnimate, animatePlacement);
    K::Write(keyIncrement, rotationalIncrement);
    K::Write(keyKeyIn, lengthKeyIn);
    K::Write(keyBolts, chamferBolts);
    K::Write(keyPitch, appxThreadPitch);
    K::Write(keyFast, fastSegmentLines);
    K::Write(keyFeat, featStandard);
    K::Write(keySideWire, sideWireViewRep);
    K::Write(keyFeatLines, featSegmentLines);
    K::Write(keyAutoSub, autoSub);
    return true;
}
