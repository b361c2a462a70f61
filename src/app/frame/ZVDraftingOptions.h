#pragma once
// The drafting add-on's page of Tools-Options without its controls: the options the add-on module
// reads from its own section ("VEL-MORA") when it starts: the drafting standard, placement, keyed-in
// lengths, bolts, threads, segment lines and the feature standard, one of the folders of the
// language folder's "FeatData".
#include "app/frame/ZVPageModel.h"

#include <string>
#include <vector>

class ZVDraftingOptions : public ZVPageModel {
public:
    enum Control {
        kDraftStandard = 2827,
        kAnimatePlacement = 2943,
        kRotationalIncrement = 2764,
        kLengthKeyIn = 2945,
        kChamferBolts = 2950,
        kAppxThreadPitch = 2946,
        kFastSegmentLines = 2947,
        kFeatStandard = 885,
        kSideWireViewRep = 2759,
        kFeatSegmentLines = 2951,
        kAutoSub = 2952,
    };
    // The drafting standards, stored as their position + 1.
    static const std::vector<std::string>& DraftStandards();

    int draftStandard = 0;  // a position in DraftStandards()
    bool animatePlacement = true;
    double rotationalIncrement = 5.0;
    bool lengthKeyIn = true;
    bool chamferBolts = true;
    bool appxThreadPitch = false;
    bool fastSegmentLines = true;
    std::string featStandard = "English";
    int sideWireViewRep = 1;  // a radio: 0 or 1
    bool featSegmentLines = true;
    bool autoSub = true;

    // The feature standards offered: the folders in "FeatData" of the language folder, by name;
    // none when it is missing.
    static std::vector<std::string> FeatureStandards();

    void Load() override;
    bool IsEnabled(int controlId) const override;
    // False, storing nothing, for a standard or radio out of range or an increment that is not a
    // number.
    bool Apply() override;
};
