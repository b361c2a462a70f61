#pragma once
// The Selection page of Tools-Options without its controls: the smart cursor's snaps, search
// radius, tooltip and toggle key (kept by the smart cursor itself, which records its own SET
// lines), the chain and restrict tolerances and the selection list. The toggle key may not take a
// key another shortcut uses; a new one is bound to the toggle command in the shortcut table the
// window registered (none: only the smart cursor's setting changes).
#include "app/frame/ZVPageModel.h"
#include "select/ZVSmartCur.h"

#include <array>
#include <functional>
#include <string>

class ZVShortcutTable;

class ZVSelectionOptions : public ZVPageModel {
public:
    enum Control {
        kEnt = 1065,
        kPos = 1148,
        kPnt = 1154,
        kEnd = 1157,
        kCtr = 1158,
        kMid = 1159,
        kQuad = 1160,
        kX3d = 1162,
        kX2d = 1164,
        kSelProx = 1152,
        kTooltip = 1150,
        kFontDefault = 1188,
        kFontOwn = 1190,
        kFontButton = 1167,
        kFontText = 1172,
        kFontLabel = 1194,
        kFontSizeLabel = 1196,
        kBackground = 1181,
        kTextColor = 1179,
        kToggleKey = 1185,
        kUseChainTol = 5261,
        kChainTol = 1030,
        kRestrict = 2568,
        kRestrictTol = 1412,
        kSelectionList = 5260,
    };
    static constexpr unsigned kToggleCommand = 43536, kKeyInUse = 4792, kNoDescription = 20678;
    static constexpr double kMinTol = 1e-8, kMaxTol = 1e10, kDefaultTol = 0.0002, kMaxProx = 10.0;

    // Entity, position, point, end, centre, midpoint, quadrant, 3D and 2D intersection snapping.
    std::array<bool, 9> snaps{};
    bool tooltip = false;
    bool ownFont = false;
    ZVTooltipFont font;
    unsigned long background = 0, text = 0;  // 0x00BBGGRR
    double selProx = 0.0;                    // inches
    unsigned short toggleKey = 0;            // a plain key's code
    bool useChainTol = false;
    double chainTol = kDefaultTol;
    bool restrict = true;
    double restrictTol = kDefaultTol;
    bool selectionList = true;

    // The window's shortcut table and what rebuilds its accelerators after a change.
    static void SetShortcuts(std::function<ZVShortcutTable*()> table, std::function<void()> changed);

    // Takes `key` as the toggle key unless another command's shortcut uses it: then tells the user
    // so (naming that command) and keeps the previous key. True when taken.
    bool ChooseToggleKey(unsigned short key);

    void Load() override;
    bool IsEnabled(int controlId) const override;
    // False, storing nothing, for a radius or tolerance out of range.
    bool Apply() override;

private:
    unsigned short loadedToggleKey_ = 0;
};
