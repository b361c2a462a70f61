/*
 * Sorts a command id into its range by testing the range starts in rising order, then splits the
 * offset within the range into palette, button, menu, item or macro index by division and
 * remainder. Fields that do not apply to the kind keep -1, and ids in the gaps between ranges
 * leave the whole result at its None defaults.
 */
#include "app/frame/ZVCommandId.h"

ZVCommandId ZVCommandId::Decode(unsigned id) {
    ZVCommandId c;
    constexpr int perPalette = kMenusPerPalette * kItemsPerMenu;  // 96 items
    if (id == 0 || id > 65535) return c;
    if (id < kPaletteShowHide) {
        c.kind = Kind::ExtensionFunction;
    } else if (id < kPalettePushButton) {
        c.kind = Kind::PaletteShowHide;
        c.palette = int(id - kPaletteShowHide);
    } else if (id < kPalettePushButton + 32 * kPushButtonsPerPalette) {
        c.kind = Kind::PalettePushButton;
        c.palette = int(id - kPalettePushButton) / kPushButtonsPerPalette;
        c.button = int(id - kPalettePushButton) % kPushButtonsPerPalette;
    } else if (id >= kPaletteMenuItem && id < kPaletteMenuItem + 32 * perPalette) {
        // Id 33141 has offset 117: palette 1, remainder 21, so menu 1, item 5.
        const int r = int(id - kPaletteMenuItem) % perPalette;
        c.kind = Kind::PaletteMenuItem;
        c.palette = int(id - kPaletteMenuItem) / perPalette;
        c.menu = r / kItemsPerMenu;
        c.item = r % kItemsPerMenu;
    } else if (id >= kRootMacro && id < kImmediateMacro) {
        c.kind = Kind::RootMacro;
        c.index = int(id - kRootMacro);
    } else if (id >= kImmediateMacro && id < kBuiltIn) {
        c.kind = Kind::ImmediateMacro;
        c.index = int(id - kImmediateMacro);
    } else if (id >= kBuiltIn) {
        c.kind = Kind::BuiltIn;
    }
    return c;
}
