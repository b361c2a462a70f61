#pragma once
// The rendered-pictures page of Tools-Options without its controls: the options the
// rendered-pictures module reads from its section ("GmShell"): what a mask matches, rendering and
// wire deletion, which level solids go to (the current one, an offset, the source's, or a typed
// one), and the curve and polygon resolutions. The program only stores them.
#include "app/frame/ZVPageModel.h"

#include <array>
#include <string>

class ZVRenderedOptions : public ZVPageModel {
public:
    enum Control {
        kMaskLevel = 1811,
        kMaskColor = 1812,
        kMaskPen = 1813,
        kMaskGroup = 1814,
        kMaskSubgrp = 1815,
        kOnSession = 1819,
        kAutoRender = 2189,
        kDeleteWires = 1806,
        kSolidLevel = 5253,
        kOffsetLevel = 5258,
        kKeyinLevel = 5257,
        kCurveSeg = 1816,
        kPolyVert = 1817,
    };
    static constexpr int kMinOffset = 0, kMaxOffset = 1000, kMinCurveSeg = 4, kMaxCurveSeg = 1000,
                         kMinPolyVert = 3, kMaxPolyVert = 8;
    static constexpr unsigned kBadLevel = 4947;

    // Level, colour, pen, group and sub-group masks, then "on session".
    std::array<bool, 6> checks{true, false, false, false, false, true};
    bool autoRender = true;
    bool deleteWires = true;
    int solidLevel = 2;  // 0 to 3: 1 takes the offset, 3 the typed level
    int offsetLevel = 0;
    std::string keyinLevel = "1";
    int curveSeg = 10;
    int polyVert = 3;

    // Whether a typed level list names a level: after trimming, its leading run of digits and
    // points must give one level number.
    static bool IsLevelText(const std::string& text);
    // Leaving the key-in field: a text that names no level is told (4947) and the previous text
    // stays; true when `typed` was taken.
    bool TakeKeyinLevel(const std::string& typed);

    void Load() override;
    bool IsEnabled(int controlId) const override;
    // False, storing nothing, for a value out of its range or a level text that names no level.
    bool Apply() override;
};
