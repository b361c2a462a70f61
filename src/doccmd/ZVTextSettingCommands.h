#pragma once
// Single detail settings of a part changed without the settings sheet: the dimension and note
// fonts (a font dialog or the text toolbar's font lists), the dimension and note text heights and
// aspect ratios, the note angle and the dimensions' arrow direction. Each records the statement
// that repeats it.
class ZVPartController;
struct ZVCmdUI;

class ZVTextSettingCommands {
public:
    static constexpr unsigned kDimFontDialog = 41443, kNoteFontDialog = 41444;
    static constexpr unsigned kDimFontList = 43555, kNoteFontList = 43575;
    static constexpr unsigned kDimAspect = 41450, kDimHeight = 41447, kNoteAspect = 41451, kNoteHeight = 41448,
                              kNoteAngle = 41445;
    static constexpr unsigned kArrowDirection = 43765;
    // The settings by id: fonts 39 and 104; aspect 33 and 142; heights 41 and 106; the note angle
    // 102 (radians); the arrow direction 3 (0-2).
    static constexpr int kDimFontSetting = 39, kNoteFontSetting = 104, kArrowSetting = 3, kNoteAngleSetting = 102;
    // Texts: the font dialogs' titles, the value prompts, the arrow prompt and its menu.
    static constexpr unsigned kArrowPrompt = 855, kArrowMenu = 15039;

    static void Install();
    static void Uninstall();

    static void OnFontDialog(ZVPartController& controller, unsigned id);
    static void OnFontList(ZVPartController& controller, unsigned id);
    // A font list shows the entry of the part's font (left alone while it is dropped down).
    static void OnUpdateFontList(ZVPartController& controller, ZVCmdUI& ui);
    static void OnValue(ZVPartController& controller, unsigned id);
    static void OnArrowDirection(ZVPartController& controller, unsigned id);
};
