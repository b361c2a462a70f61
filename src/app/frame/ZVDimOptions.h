#pragma once
// The Dimension page of Tools-Options without its controls: how associative dimensions must be,
// and how those that lost their association (orphans) are shown: corrected, coloured, underlined.
// Applying writes the options, puts the mode into the program and redefines the colour and the
// underline style that orphans are drawn with. While any part is open the mode cannot change:
// only the current mode's radio is offered.
#include "app/frame/ZVPageModel.h"

class ZVDimOptions : public ZVPageModel {
public:
    enum Control {
        kModeAssociative = 1466,
        kModeAttached = 1461,
        kModeFree = 1876,
        kCorrectOrphans = 1463,
        kColorOrphans = 1212,
        kOrphanColor = 1171,
        kUnderlineOrphans = 1222,
        kUnderlineColor = 1177,
        kUnderlineWeight = 1465,
    };
    // The weights offered: 1, 3, 5 ... 15, as entries 0 to 7.
    static constexpr int kWeightEntries = 8;

    int mode = 0;  // 0 must be associative, 1 attached, 2 free
    bool correctOrphans = true;
    bool colorOrphans = true;
    unsigned long orphanColor = 0x8000FF;  // 0x00BBGGRR
    bool underlineOrphans = true;
    unsigned long underlineColor = 0x0000FF;
    int weightEntry = 2;  // the weight is 2 * entry + 1

    // Whether parts were open when the page loaded (then the mode stays).
    bool partsOpen = false;

    void Load() override;
    bool IsEnabled(int controlId) const override;
    // False, storing nothing, for a mode or weight entry out of range, or a mode change while
    // parts are open.
    bool Apply() override;

private:
    int loadedMode_ = 0;
};
