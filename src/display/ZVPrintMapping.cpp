/*
 * Works out, from a print configuration and an item's indices, the colour, line width and dash
 * lengths to print with, and expands the texts of the plot stamp. PenOf and ColorIndexOf reduce
 * raw indices to a table number or 0; PrintAttrib and DashPattern use that number, less one, to
 * index the configuration's tables. StampLines passes formats to ExpandStamp, which asks TimeCode
 * for the date and time codes. Nothing is kept between calls.
 */
#include "display/ZVPrintMapping.h"

#include "core/ZVMath.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kInchPerMillimetre = 0.03937007874015748;

// The order follows tm_wday and tm_mon, which count from Sunday and January as 0.
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

std::string Two(int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", v);
    return text;
}

const char* Day(const std::tm& t) {
    // The double remainder keeps the index within 0 to 6 even for a negative weekday: -1 gives 6,
    // Saturday.
    return kDays[((t.tm_wday % 7) + 7) % 7];
}
const char* Month(const std::tm& t) {
    return kMonths[((t.tm_mon % 12) + 12) % 12];
}

// Week of the year, the first week starting on the first Sunday (or Monday when `monday`).
int Week(const std::tm& t, bool monday) {
    // For weeks from Monday the weekday is renumbered so that Monday is 0 and Sunday 6.
    const int wday = monday ? (t.tm_wday + 6) % 7 : t.tm_wday;
    // Days before the first such Sunday or Monday fall in week 0. If 1 January is a Wednesday, it
    // gives (0 + 7 - 3) / 7 = 0, and Sunday the 5th gives (4 + 7 - 0) / 7 = 1.
    return (t.tm_yday + 7 - wday) / 7;
}

// The text of one time code, or nothing when `code` is not one of ours.
std::optional<std::string> TimeCode(char code, const std::tm& t) {
    // Midnight and noon both show as 12, and 13 becomes 1.
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    switch (code) {
        case 'a':
            // Three bytes can be taken from any name, as the shortest, "May", has just three.
            return std::string(Day(t), 3);
        case 'A':
            return std::string(Day(t));
        case 'b':
            return std::string(Month(t), 3);
        case 'B':
            return std::string(Month(t));
        case 'c':
            return std::string(Day(t), 3) + " " + std::string(Month(t), 3) + " " + Two(t.tm_mday) + " " +
                   Two(t.tm_hour) + ":" + Two(t.tm_min) + ":" + Two(t.tm_sec) + " " +
                   std::to_string(t.tm_year + 1900);
        case 'd':
            return Two(t.tm_mday);
        case 'H':
            return Two(t.tm_hour);
        case 'I':
            return Two(hour12);
        case 'j': {
            char text[16];
            // tm_yday counts from 0, so 1 January prints as 001.
            std::snprintf(text, sizeof text, "%03d", t.tm_yday + 1);
            return text;
        }
        case 'm':
            return Two(t.tm_mon + 1);
        case 'M':
            return Two(t.tm_min);
        case 'p':
            return t.tm_hour < 12 ? "AM" : "PM";
        case 'S':
            return Two(t.tm_sec);
        case 'U':
            return Two(Week(t, false));
        case 'w':
            return std::to_string(t.tm_wday);
        case 'W':
            return Two(Week(t, true));
        case 'x':
            // tm_year counts from 1900, so 125 gives 25; the second remainder keeps years before
            // 1900 from going negative.
            return Two(t.tm_mon + 1) + "/" + Two(t.tm_mday) + "/" + Two(((t.tm_year % 100) + 100) % 100);
        case 'X':
            return Two(t.tm_hour) + ":" + Two(t.tm_min) + ":" + Two(t.tm_sec);
        case 'y':
            return Two(((t.tm_year % 100) + 100) % 100);
        case 'Y':
            return std::to_string(t.tm_year + 1900);
        case 'Z':
            // The name comes from the C runtime's zone setting, and only the choice between the
            // two from t; an unknown daylight flag (negative) takes the standard name.
            return std::string(t.tm_isdst > 0 ? tzname[1] : tzname[0]);
        case '%':
            return "%";
        default:
            return std::nullopt;
    }
}

// Cuts a text to at most `max` bytes without splitting a UTF-8 sequence.
void Cap(std::string& s, std::size_t max) {
    if (s.size() <= max) return;
    // s[n] is the first byte to be dropped. While it is a continuation byte the cut moves back to
    // the lead byte, so a two-byte character at 1023 and 1024 is dropped whole and 1023 bytes
    // remain.
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
}

// Limits the value before the cast, because converting a double outside the target's range is
// undefined. Fractions are cut off.
std::uint16_t Count(double pixels) {
    if (!(pixels >= 1.0)) return 1;  // also not a number
    if (pixels >= 65535.0) return 65535;
    return static_cast<std::uint16_t>(pixels);
}

}  // namespace

int ZVPrintMapping::PenOf(std::optional<long long> refPen, std::optional<long long> entityPen) {
    const std::optional<long long> pen = refPen ? refPen : entityPen;
    // The range test lets callers index a pen table with the result less one; 0 stands for no pen.
    return pen && *pen >= 1 && *pen <= ZVPrintConfig::kPens ? static_cast<int>(*pen) : 0;
}

int ZVPrintMapping::ColorIndexOf(std::optional<long long> refColor, std::optional<long long> entityColor) {
    const std::optional<long long> color = refColor ? refColor : entityColor;
    return color && *color >= 1 && *color <= ZVPrintConfig::kColors ? static_cast<int>(*color) : 0;
}

ZVPrintMapping::Attrib ZVPrintMapping::PrintAttrib(const ZVPrintConfig& config, int pen, int colorIndex,
                                                   long long entityWidth, double dpi) {
    const bool hasPen = pen >= 1 && pen <= ZVPrintConfig::kPens;
    const bool hasColor = colorIndex >= 1 && colorIndex <= ZVPrintConfig::kColors;
    Attrib out;
    // Without a matching pen or colour index, options 2 and 3 leave the colour unset, as does any
    // other option value but 0.
    if (config.ColorOption == 0)
        out.color = 0x000000u;
    else if (config.ColorOption == 2 && hasPen)
        out.color = config.PenNumbers[pen - 1];
    else if (config.ColorOption == 3 && hasColor)
        out.color = config.ColorNumbers[colorIndex - 1];

    double table = 0.0;
    if (config.WidthOption == 1 && hasPen)
        table = config.PenWidths[pen - 1];
    else if (config.WidthOption == 2 && hasColor)
        table = config.ColorWidths[colorIndex - 1];
    // Without a usable table width or resolution the width stays 0, while a colour already chosen
    // above is still returned.
    if (!(table > 0.0) || !std::isfinite(table) || !(dpi > 0.0) || !std::isfinite(dpi)) return out;
    // Widths of 1 to 15 and odd ones above count as they are; 0, negative and larger even ones
    // such as 16 count as one unit.
    const long long units =
        (entityWidth >= 1 && entityWidth <= 15) || (entityWidth > 15 && entityWidth % 2 != 0) ? entityWidth
                                                                                              : 1;
    // Three units at 600 dpi with a table width of 0.1 mm give 3 * 600 * 0.03937 * 0.1 = 7.09, cut
    // to 7 pixels.
    const double pixels = static_cast<double>(units) * dpi * kInchPerMillimetre * table;
    // At least a pixel: a width that was asked for never vanishes; at most what a pen can be.
    out.width = pixels >= 65535.0 ? 65535 : std::max(1, static_cast<int>(pixels));
    return out;
}

std::vector<std::uint16_t> ZVPrintMapping::DashPattern(const ZVPrintConfig& config, Dash dash, int pen,
                                                       int colorIndex, double dpi) {
    double f = 0.0;
    if (config.DashOption == 1 && pen >= 1 && pen <= ZVPrintConfig::kPens)
        f = config.PenDashes[pen - 1];
    else if (config.DashOption == 2 && colorIndex >= 1 && colorIndex <= ZVPrintConfig::kColors)
        f = config.ColorDashes[colorIndex - 1];
    // A missing or unusable factor counts as 1, so the pattern keeps its configured lengths.
    if (!(f > 0.0) || !std::isfinite(f)) f = 1.0;
    ZVMath::UnitConversion(f, config.SpacingUnits == 1 ? ZVMath::kMillimetre : ZVMath::kInch, ZVMath::kInch);
    // L scales the configured lengths to pixels. An unusable resolution makes it 0, and Count then
    // raises each entry to 1.
    const double L = f * (std::isfinite(dpi) && dpi > 0 ? dpi : 0.0);
    const ZVPrintConfig& c = config;
    // Entries alternate on and off, starting with on and ending with off, so the pattern can
    // repeat. With L at 10, a DashLarge of 5 and a DashSpace of 2 give 51 on and 20 off.
    switch (dash) {
        case Dash::Dashed:
            return {Count(c.DashLarge * L + 1), Count(c.DashSpace * L)};
        case Dash::Center:
            return {Count(c.CenterLarge * L + 1), Count(c.CenterSpace * L - 1), Count(c.CenterSmall * L + 1),
                    Count(c.CenterSpace * L - 1)};
        case Dash::Phantom:
            return {Count(c.PhantomLarge * L), Count(c.PhantomSpace * L - 1), Count(c.PhantomSmall * L + 1),
                    Count(c.PhantomSpace * L), Count(c.PhantomSmall * L + 1), Count(c.PhantomSpace * L)};
    }
    return {};
}

ZVPrintMapping::StampPlace ZVPrintMapping::StampPosition(int line, double lrOffsetPercent,
                                                         double tbOffsetPercent) {
    // The square is 2 wide, so one percent of the sheet is 0.02: an offset of 5 gives 0.9, and 50
    // reaches the centre.
    const double x = 1.0 - lrOffsetPercent * 0.02, y = 1.0 - tbOffsetPercent * 0.02;
    switch (line) {
        case 0:
            return {x, y, "<^["};
        case 1:
            return {0.0, y, "*^|"};
        case 2:
            return {-x, y, ">^]"};
        case 3:
            return {x, -y, "<v["};
        case 4:
            return {0.0, -y, "*v|"};
        case 5:
            return {-x, -y, ">v]"};
        default:
            return {};
    }
}

std::string ZVPrintMapping::ExpandStamp(const std::string& format, const std::tm& time,
                                        const StampInserts& inserts) {
    std::string out;
    // The text is read once, left to right, so an expanded value is never expanded again.
    for (std::size_t i = 0; i < format.size() && out.size() <= kStampLineMax; ++i) {
        const char c = format[i];
        if (c == '\\' && i + 1 < format.size() && format[i + 1] == 'n') {
            out += '\n';
            ++i;
            continue;
        }
        // A percent sign at the very end has no code after it and is kept as text.
        if (c != '%' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        const char next = format[i + 1];
        if (next >= '0' && next <= '9') {
            std::size_t end = i + 1;
            while (end < format.size() && end - i <= 3 && format[end] >= '0' && format[end] <= '9') ++end;
            // At most three digits are read, which keeps stoi within range; a fourth makes the
            // number invalid. The digits count as one number, so %12 stays as written instead of
            // becoming insert 1 followed by a 2.
            const bool more = end < format.size() && format[end] >= '0' && format[end] <= '9';
            const int n = more ? 0 : std::stoi(format.substr(i + 1, end - i - 1));
            if (n >= 1 && n <= 4) {
                out += inserts[n - 1];
                // Stops on the last digit, since the loop's own step moves past it.
                i = end - 1;
            } else {
                out += c;  // the digits follow as they are
            }
            continue;
        }
        if (std::optional<std::string> text = TimeCode(next, time)) {
            out += *text;
            ++i;
        } else {
            // Only the percent sign is consumed; the next character is read again by the loop, so
            // a line break code right after it still works.
            out += c;
        }
    }
    // The loop ends only once the text is longer than the limit, and one insert can take it far
    // beyond.
    Cap(out, kStampLineMax);
    return out;
}

std::array<std::string, 6> ZVPrintMapping::StampLines(const std::vector<std::string>& formats,
                                                      const std::tm& time, const StampInserts& inserts) {
    std::array<std::string, 6> lines;
    for (std::size_t i = 0; i < lines.size() && i < formats.size(); ++i)
        lines[i] = ExpandStamp(formats[i], time, inserts);
    return lines;
}
