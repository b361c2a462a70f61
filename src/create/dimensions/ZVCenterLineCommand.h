#pragma once
// The centre line command (41475): the centre-line sheet gives the type, the extensions and their
// kind; types 0 to 2 then place centre lines between two positions (a rubber band shows the line
// with its extensions), types 3 and above put a centre mark on every arc of a selection. The sheet
// comes again after backing up from the first prompt. Each centre line, and each selection's marks,
// is one undo step; the marks record one loop over the selection that replays through GENSEL,
// GETNEXT and LOCATION kind 4, after the extension values they read.
#include "app/frame/ZVInputEvent.h"

#include <functional>

class ZVDBController;
class ZVPartDoc;

// What the sheet shows and gives back.
struct ZVCenterLineChoice {
    int type = 3;
    double axial = 5.0;   // the extension of linear centre lines
    double radial = 5.0;  // of centre marks
    int valueType = 0;    // 0 a percentage, 1 inches, 2 millimetres
};

class ZVCenterLineCommand {
public:
    static constexpr unsigned kId = 41475;
    static constexpr unsigned kStartPrompt = 10025, kEndPrompt = 10026, kArcsPrompt = 667,
                              kNoDirection = 10944;

    // The sheet, registered by the dialog layer (tests set their own): true for OK with the
    // choice changed. Without one the command leaves as after Cancel.
    using SheetRunner = std::function<bool(ZVPartDoc& doc, ZVCenterLineChoice& choice)>;
    static void SetSheetRunner(SheetRunner runner);
    static bool HasSheetRunner();

    static void Install();
    static void Uninstall();

    static bool OnCenterLine(ZVDBController& controller, unsigned id);

    // The extension handed to a centre line and whether it is a length, from a value and its kind.
    static void Extension(const ZVPartDoc& doc, double value, int valueType, double& extension,
                          bool& absolute);

    static int s_method;  // the position method of the two prompts
    static int s_label;   // the next label number of a recorded loop (two per loop)
};
