#pragma once
// The six pages of the print configuration sheet without their controls: General, Colour, Width,
// Dash scale, Stamp and Calibration. Each works directly on the one configuration the sheet edits
// (the sheet's owner stores it after OK); none writes settings. The thin Qt pages bind their
// controls to these rules.
#include "display/ZVPrintConfig.h"
#include "display/ZVPrintMapping.h"

#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace ZVPrintConfigPages {

constexpr double kMillimetresPerInch = 25.4;
// The dash lengths and the calibration take 1e-8 .. 1e10, both included.
constexpr double kMinLength = 1e-8, kMaxLength = 1e10;
bool InLengthRange(double value);

// General: region and user size, offsets, fitted or keyed-in scale, anchor, the dash lengths and
// their unit, orientation, hidden-line extraction and FastPrint.
class General {
public:
    enum Control {
        kSizeX = 2630,
        kSizeXMm = 2631,
        kSizeY = 2636,
        kSizeYMm = 2637,
        kOffsetX = 2642,
        kOffsetXMm = 2643,
        kOffsetY = 2648,
        kOffsetYMm = 2649,
        kKeyin = 1049,
    };
    enum Sample { kDashed, kCenter, kPhantom };

    explicit General(ZVPrintConfig& config);  // the millimetre fields from the inches

    // The user size is edited only for Region 1, the scale only when keyed in.
    bool IsEnabled(int control) const;

    // Leaving an inch field: its millimetre field follows. Leaving a millimetre field: the
    // configuration's inches follow. In either region.
    void SetInches(int control, double inches);
    void SetMillimetres(int control, double millimetres);
    double Millimetres(int control) const;  // what a millimetre field shows

    // A dash length by its index (DashLarge, DashSpace, CenterLarge, CenterSmall, CenterSpace,
    // PhantomLarge, PhantomSmall, PhantomSpace): refused (false, nothing changed) out of range.
    bool SetDashLength(int index, double length);
    double DashLength(int index) const;
    // The unit of the dash lengths (0 inch, 1 millimetre): the eight lengths are converted.
    void SetSpacingUnits(int units);

    // The sample line's pattern in screen pixels at `dpi` (long, gap[, short, gap...]): each
    // length in the configuration's unit times the pixels of that unit, cut to whole pixels, at
    // least one.
    static std::vector<int> SamplePattern(const ZVPrintConfig& config, Sample sample, double dpi);

private:
    double& Field(int index) const;

    ZVPrintConfig& config_;
    double sizeMm_[2] = {0, 0}, offsetMm_[2] = {0, 0};
};

// Colour: black, the entities' own colours, by pen (the eight pen buttons) or by colour index (the
// 8 x 8 grid); the grid can take the active part's palette.
class Colour {
public:
    enum Control { kFirstPen = 1431, kLastPen = 1438, kGrid = 2000, kPalette = 5262 };
    Colour(ZVPrintConfig& config, bool partActive) : config_(config), partActive_(partActive) {}
    bool IsEnabled(int control) const;
    // The palette of the active part (64 colours, 0x00BBGGRR) into the grid; false without a part.
    bool CopyPalette(const std::vector<std::uint32_t>& palette);

private:
    ZVPrintConfig& config_;
    bool partActive_;
};

// Width and Dash scale: an option (0 none, 1 by pen, 2 by colour index) and 64 fields that show
// the chosen table: the first eight the pen table with option 1, all 64 the colour table with 2.
class Table {
public:
    enum Kind { kWidth, kDashScale };
    Table(ZVPrintConfig& config, Kind kind);

    int Option() const;
    // The option changed: what the fields held is not stored into the new table; they now show it.
    void SetOption(int option);
    // What field `index` (0..63) shows; 0 where it is not in use.
    double Field(int index) const { return fields_[static_cast<std::size_t>(index)]; }
    bool IsFieldEnabled(int index) const;
    // A typed value, stored in the table the option chooses; false for a field not in use.
    bool SetField(int index, double value);

private:
    void Show();

    ZVPrintConfig& config_;
    Kind kind_;
    std::array<double, ZVPrintConfig::kColors> fields_{};
};

// Stamp: the switch, six formats, font, size, offsets and colour; a test shows the lines.
namespace Stamp {
// Exactly six formats: missing ones added empty, further ones dropped.
void Exchange(ZVPrintConfig& config);
// The size as typed: a whole number of points, or nothing (the message is the caller's).
std::optional<int> ParseSize(const std::string& text);
// The six lines the test shows.
std::array<std::string, 6> TestLines(const ZVPrintConfig& config, const std::tm& time,
                                     const ZVPrintMapping::StampInserts& inserts);
}  // namespace Stamp

// Calibration: the geometry and printed lengths, each in range.
namespace Calibration {
enum Field { kGeometryX, kGeometryY, kPrintedPX, kPrintedPY, kPrintedLX, kPrintedLY };
// Refused (false, nothing changed) out of range.
bool Set(ZVPrintConfig& config, Field field, double value);
}  // namespace Calibration

}  // namespace ZVPrintConfigPages
