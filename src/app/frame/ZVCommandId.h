#pragma once
// What a command id names. Commands of every origin share one 16-bit space:
//   1-32767 extension functions            32768-32799 show/hide palette (id - 32768)
//   32800-32991 palette push buttons        33024-36095 palette menu items
//   36864-38911 root macros                 38912-40959 immediate macros
//   40960-65535 built-in commands (their text has the same number); anything else names nothing.
struct ZVCommandId {
    enum class Kind {
        None,
        ExtensionFunction,
        PaletteShowHide,
        PalettePushButton,
        PaletteMenuItem,
        RootMacro,
        ImmediateMacro,
        BuiltIn
    };
    static constexpr unsigned kPaletteShowHide = 32768, kPalettePushButton = 32800, kPaletteMenuItem = 33024,
                              kRootMacro = 36864, kImmediateMacro = 38912, kBuiltIn = 40960;
    static constexpr int kPushButtonsPerPalette = 6, kMenusPerPalette = 6, kItemsPerMenu = 16;

    Kind kind = Kind::None;
    int palette = -1;  // palette commands
    int button = -1;   // push button 0-5
    int menu = -1;     // palette menu 0-5
    int item = -1;     // menu item 0-15
    int index = -1;    // macro list index

    static ZVCommandId Decode(unsigned id);
};
