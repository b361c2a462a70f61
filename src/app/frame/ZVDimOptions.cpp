/*
 * Moves the dimension options between the settings and the page's fields, and on Apply also into
 * the running program. Load must come first, because it notes the mode and whether parts are open,
 * and both IsEnabled and Apply judge a mode change by these. Apply checks everything, then writes
 * the settings, then updates the program's mode and the orphan style.
 */
#include "app/frame/ZVDimOptions.h"

#include "app/startup/ZVAppQueries.h"
#include "display/ZVGraphicsStartup.h"
#include "services/ZVWinApp.h"

#include <algorithm>

namespace {
namespace K = ZVOptionKeys;
constexpr const char* kSection = "Dimension";
const K::Int keyMode{kSection, "DimAssociativity", 0, 0, 2};
const K::Bool keyCorrect{kSection, "CorrectOrphans", true};
const K::Bool keyColor{kSection, "ColorNonAssoc", true};
const K::Int keyOrphanColor{kSection, "OrphanColor", 0x8000FF, 0, 0xFFFFFF};
const K::Bool keyUnderline{kSection, "UnderlineNonAssoc", true};
const K::Int keyUnderlineColor{kSection, "UnderlineColor", 0x0000FF, 0, 0xFFFFFF};
// The upper bound is the weight of the last entry: 2 * 8 - 1 = 15.
const K::Int keyWeight{kSection, "UnderlineWeight", 5, 1, 2 * ZVDimOptions::kWeightEntries - 1};
}  // namespace

void ZVDimOptions::Load() {
    mode = loadedMode_ = K::Read(keyMode);
    correctOrphans = K::Read(keyCorrect);
    colorOrphans = K::Read(keyColor);
    orphanColor = static_cast<unsigned long>(K::Read(keyOrphanColor));
    underlineOrphans = K::Read(keyUnderline);
    underlineColor = static_cast<unsigned long>(K::Read(keyUnderlineColor));
    // Integer division undoes 2 * entry + 1: weight 5 gives entry 2. An even weight in the
    // settings, say 6, gives entry 3 and is written back as 7.
    weightEntry = K::Read(keyWeight) / 2;
    partsOpen = ZVAppQueries::ArePartsOpen();
}

bool ZVDimOptions::IsEnabled(int id) const {
    switch (id) {
        case kModeAssociative:
            // With parts open only the radio of the selected mode stays enabled, so the choice
            // cannot move.
            return !partsOpen || mode == 0;
        case kModeAttached:
            return !partsOpen || mode == 1;
        case kModeFree:
            return !partsOpen || mode == 2;
        case kCorrectOrphans:
            return mode == 2;
        case kColorOrphans:
        case kUnderlineOrphans:
            // Orphan display matters only in modes 1 and 2; the colour and weight controls below
            // also need their own check to be on.
            return mode != 0;
        case kOrphanColor:
            return mode != 0 && colorOrphans;
        case kUnderlineColor:
        case kUnderlineWeight:
            return mode != 0 && underlineOrphans;
        default:
            return true;
    }
}

bool ZVDimOptions::Apply() {
    // All tests come before the first write, so a refused page changes nothing. The colour limits
    // also keep the casts to int below within range.
    if (mode < 0 || mode > 2 || weightEntry < 0 || weightEntry >= kWeightEntries ||
        (partsOpen && mode != loadedMode_) || orphanColor > 0xFFFFFF || underlineColor > 0xFFFFFF)
        return false;
    const int weight = 2 * weightEntry + 1;
    K::Write(keyMode, mode);
    K::Write(keyCorrect, correctOrphans);
    K::Write(keyColor, colorOrphans);
    K::Write(keyOrphanColor, static_cast<int>(orphanColor));
    K::Write(keyUnderline, underlineOrphans);
    K::Write(keyUnderlineColor, static_cast<int>(underlineColor));
    K::Write(keyWeight, weight);
    // The running program gets the new values here, not by reading the settings again.
    ZVWinApp::SetDimAssociativity(mode, colorOrphans, underlineOrphans);
    ZVGraphicsStartup::DefineOrphanStyle(orphanColor, underlineColor, weight);
    return true;
}
