#pragma once
// The Misc page of Tools-Options without its controls: the precision of recorded numbers, the
// sketch increment, the template of new parts and a list of keyboard and menu switches. Applying
// writes them and puts them into the running program: the export precision, the kept menu
// defaults, the accelerators that Alt, Ctrl and Shift block, and the inverted pop-up selection.
//
// The export precision is clamped to 0..17 wherever it is read or written: a double has no more
// significant digits, and a stored -5 or 1000 must not reach a number format.
#include "app/frame/ZVPageModel.h"

#include <array>
#include <string>

class ZVMiscOptions : public ZVPageModel {
public:
    enum Control {
        kExportPrecision = 1031,
        kSketchIncrement = 1027,
        kTemplate = 1407,
        kFlags = 1353,
        kResetWarnings = 5259
    };
    static constexpr int kMinPrecision = 0, kMaxPrecision = 17;
    static constexpr double kMinIncrement = 1e-8, kMaxIncrement = 1e10;
    static constexpr std::size_t kMaxTemplateLength = 260;

    // The switches of the check list, by row: the key, the text that names it, its default.
    struct Flag {
        const char* key;
        unsigned text;
        bool def;
    };
    static const std::array<Flag, 8>& Flags();

    int exportPrecision = 10;
    double sketchIncrement = 0.1;
    std::string newPartTemplate;  // a full path; stored relative to the "Templates" folder inside it
    std::array<bool, 8> flags{};  // by row

    static int ClampPrecision(int digits);
    // The stored export precision, clamped.
    static int ReadExportPrecision();
    // Asks every silenced warning again (the delete warning among them), at once.
    static void ResetWarnings();

    void Load() override;
    // False, storing nothing, for an increment out of range or a template name that is too long.
    bool Apply() override;
};
