#pragma once
// How a print configuration changes what is printed: the colour and width an entity prints with,
// the device dash pattern of the broken line types, where the six stamp lines go, and the stamp
// texts themselves. Plain functions of their arguments; the print callbacks read the values they
// need from the item being drawn and ask here.
#include "display/ZVPrintConfig.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

class ZVPrintMapping {
public:
    // The pen (1..8) and colour index (1..64) of an item from its user indices: a part reference's
    // own (18, 17) before the entity's (22, 21). 0 when neither is in range.
    static int PenOf(std::optional<long long> refPen, std::optional<long long> entityPen);
    static int ColorIndexOf(std::optional<long long> refColor, std::optional<long long> entityColor);

    struct Attrib {
        std::optional<std::uint32_t> color;  // 0x00BBGGRR to print with; none keeps the item's own
        int width = 0;                       // device pixels; 0 keeps the item's own weight
    };
    // pen and colorIndex as PenOf and ColorIndexOf give them (0: none), entityWidth the item's width
    // (user index 20, else 24), dpi the printer's resolution. A table width is in millimetres per
    // width unit; an entity without a width of 1 to 15 counts as one unit.
    static Attrib PrintAttrib(const ZVPrintConfig& config, int pen, int colorIndex, long long entityWidth,
                              double dpi);

    enum class Dash { Dashed, Center, Phantom };
    // The on and off lengths of a broken line in device pixels, each at least 1 and at most 65535,
    // scaled by the pen's or colour's dash factor as DashOption says.
    static std::vector<std::uint16_t> DashPattern(const ZVPrintConfig& config, Dash dash, int pen,
                                                  int colorIndex, double dpi);

    // The six stamp lines: top-left, top-centre, top-right, bottom-left, bottom-centre,
    // bottom-right, placed in a -1..1 square whose positive x lies on the sheet's left.
    struct StampPlace {
        double x = 0, y = 0;
        const char* alignment = "";
    };
    static StampPlace StampPosition(int line, double lrOffsetPercent, double tbOffsetPercent);

    // A stamp line has at most this many bytes (cut on a character boundary).
    static constexpr std::size_t kStampLineMax = 1024;
    // What to put in place of %1 .. %4: the file's full path, its name, the part and the layout.
    using StampInserts = std::array<std::string, 4>;
    // One stamp format expanded for `time`: the time and date codes %a %A %b %B %c %d %H %I %j %m %M
    // %p %S %U %w %W %x %X %y %Y %Z and %% (C locale), the inserts %1 .. %4, and the two characters
    // "\n" as a line break. Anything else, a user's text above all, stays as it is written.
    static std::string ExpandStamp(const std::string& format, const std::tm& time,
                                   const StampInserts& inserts);
    // The first six formats expanded; missing ones give empty lines.
    static std::array<std::string, 6> StampLines(const std::vector<std::string>& formats, const std::tm& time,
                                                 const StampInserts& inserts);
};
