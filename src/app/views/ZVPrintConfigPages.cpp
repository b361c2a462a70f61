/*
 * Applies the edits of the print configuration pages to one shared ZVPrintConfig. The page objects
 * hold a reference to it, so it must outlive them, and their setters write through at once with no
 * separate apply step. General and Table also keep display copies, the millimetre values and the
 * 64 fields, which are filled in the constructor and updated together with the configuration. A
 * change made to the configuration behind their back therefore doesn't reach those copies. Stamp
 * and Calibration keep no state and work on the configuration passed to them.
 */
#include "app/views/ZVPrintConfigPages.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace ZVPrintConfigPages {

// NaN fails both comparisons and is out of range.
bool InLengthRange(double value) {
    return value >= kMinLength && value <= kMaxLength;
}

// ---- General

General::General(ZVPrintConfig& config) : config_(config) {
    // A size of 8.5 inches shows as 215.9 mm.
    sizeMm_[0] = config.SizeX * kMillimetresPerInch;
    sizeMm_[1] = config.SizeY * kMillimetresPerInch;
    offsetMm_[0] = config.OffsetX * kMillimetresPerInch;
    offsetMm_[1] = config.OffsetY * kMillimetresPerInch;
}

bool General::IsEnabled(int control) const {
    switch (control) {
        case kSizeX:
        case kSizeXMm:
        case kSizeY:
        case kSizeYMm:
            return config_.Region == 1;
        case kKeyin:
            return config_.Scale == 1;
        default:
            return true;
    }
}

// Accepts the inch controls; another id changes nothing. The inches and their millimetre copy are
// set in the same step so that they can't drift apart.
void General::SetInches(int control, double inches) {
    switch (control) {
        case kSizeX:
            config_.SizeX = inches, sizeMm_[0] = inches * kMillimetresPerInch;
            break;
        case kSizeY:
            config_.SizeY = inches, sizeMm_[1] = inches * kMillimetresPerInch;
            break;
        case kOffsetX:
            config_.OffsetX = inches, offsetMm_[0] = inches * kMillimetresPerInch;
            break;
        case kOffsetY:
            config_.OffsetY = inches, offsetMm_[1] = inches * kMillimetresPerInch;
            break;
        default:
            break;
    }
}

void General::SetMillimetres(int control, double mm) {
    switch (control) {
        case kSizeXMm:
            // The typed millimetres are kept as they are and not computed back from the inches, so
            // 210 reads back as exactly 210 without the rounding of a division and a
            // multiplication by 25.4.
            sizeMm_[0] = mm, config_.SizeX = mm / kMillimetresPerInch;
            break;
        case kSizeYMm:
            sizeMm_[1] = mm, config_.SizeY = mm / kMillimetresPerInch;
            break;
        case kOffsetXMm:
            offsetMm_[0] = mm, config_.OffsetX = mm / kMillimetresPerInch;
            break;
        case kOffsetYMm:
            offsetMm_[1] = mm, config_.OffsetY = mm / kMillimetresPerInch;
            break;
        default:
            break;
    }
}

double General::Millimetres(int control) const {
    switch (control) {
        case kSizeXMm:
            return sizeMm_[0];
        case kSizeYMm:
            return sizeMm_[1];
        case kOffsetXMm:
            return offsetMm_[0];
        case kOffsetYMm:
            return offsetMm_[1];
        default:
            return 0;
    }
}

// Gives write access from a const method, which works because config_ is a reference. The order of
// the table is the meaning of the public index and must not change.
double& General::Field(int index) const {
    double* const fields[] = {&config_.DashLarge,    &config_.DashSpace,   &config_.CenterLarge,
                              &config_.CenterSmall,  &config_.CenterSpace, &config_.PhantomLarge,
                              &config_.PhantomSmall, &config_.PhantomSpace};
    return *fields[std::clamp(index, 0, 7)];
}

bool General::SetDashLength(int index, double length) {
    // The index is tested here because Field clamps it: index 9 would otherwise overwrite
    // PhantomSpace, the last entry.
    if (index < 0 || index > 7 || !InLengthRange(length)) return false;
    Field(index) = length;
    return true;
}

double General::DashLength(int index) const {
    return index < 0 || index > 7 ? 0.0 : Field(index);
}

void General::SetSpacingUnits(int units) {
    // Read before it is overwritten, since the conversion needs the unit the lengths are still in.
    const int old = config_.SpacingUnits;
    config_.SpacingUnits = units;
    // Every length is converted, also when the unit stays: from inches or millimetres to the new one.
    const double toInches = old == 1 ? 1.0 / kMillimetresPerInch : 1.0;
    const double fromInches = units == 1 ? kMillimetresPerInch : 1.0;
    // From inches to millimetres 0.5 becomes 0.5 * 1 * 25.4 = 12.7. With the unit unchanged the
    // two factors cancel apart from rounding.
    for (int i = 0; i < 8; ++i) Field(i) = Field(i) * toInches * fromInches;
}

std::vector<int> General::SamplePattern(const ZVPrintConfig& config, Sample sample, double dpi) {
    // Pixels in one unit of length: at 96 dpi 0.25 inch gives 24 pixels, and 6.35 mm gives the
    // same 24.
    const double perUnit = config.SpacingUnits == 1 ? dpi / kMillimetresPerInch : dpi;
    auto px = [&](double length) {
        const double p = length * perUnit;
        // The cap at INT_MAX comes before the cast, because converting a larger double to int is
        // undefined. The clamp then lifts a length such as 0.4 pixels to 1, and a value that is
        // not finite also becomes 1.
        return std::isfinite(p) ? std::clamp(static_cast<int>(std::min(p, double(INT_MAX))), 1, INT_MAX) : 1;
    };
    switch (sample) {
        case kDashed:
            return {px(config.DashLarge), px(config.DashSpace)};
        case kCenter:
            // The gap is listed again after the short dash, so the pattern ends in a gap and can
            // repeat without two dashes running together.
            return {px(config.CenterLarge), px(config.CenterSpace), px(config.CenterSmall),
                    px(config.CenterSpace)};
        case kPhantom:
        default:
            return {px(config.PhantomLarge), px(config.PhantomSpace), px(config.PhantomSmall),
                    px(config.PhantomSpace), px(config.PhantomSmall), px(config.PhantomSpace)};
    }
}

// ---- Colour

bool Colour::IsEnabled(int control) const {
    if (control >= kFirstPen && control <= kLastPen) return config_.ColorOption == 2;
    if (control == kGrid) return config_.ColorOption == 3;
    if (control == kPalette) return partActive_;
    return true;
}

bool Colour::CopyPalette(const std::vector<std::uint32_t>& palette) {
    if (!partActive_) return false;
    // Stops at the shorter of the two lists: a short palette leaves the remaining grid colours as
    // they were. The mask clears the top byte, so 0xFF102030 is stored as 0x00102030.
    for (std::size_t i = 0; i < config_.ColorNumbers.size() && i < palette.size(); ++i)
        config_.ColorNumbers[i] = palette[i] & 0x00FFFFFFu;
    return true;
}

// ---- Width and Dash scale

Table::Table(ZVPrintConfig& config, Kind kind) : config_(config), kind_(kind) {
    Show();
}

int Table::Option() const {
    return kind_ == kWidth ? config_.WidthOption : config_.DashOption;
}

// An option outside 0..2 is clamped, so 5 acts as 2. It is stored before Show runs, because Show
// picks the table by it.
void Table::SetOption(int option) {
    (kind_ == kWidth ? config_.WidthOption : config_.DashOption) = std::clamp(option, 0, 2);
    Show();
}

void Table::Show() {
    // Cleared first, so that fields beyond the pen table, or all of them with option 0, show 0 and
    // not values of the previous table.
    fields_.fill(0.0);
    const int option = Option();
    if (option == 1) {
        const auto& pens = kind_ == kWidth ? config_.PenWidths : config_.PenDashes;
        std::copy(pens.begin(), pens.end(), fields_.begin());
    } else if (option == 2) {
        fields_ = kind_ == kWidth ? config_.ColorWidths : config_.ColorDashes;
    }
}

bool Table::IsFieldEnabled(int index) const {
    if (index < 0 || index >= ZVPrintConfig::kColors) return false;
    const int option = Option();
    return option == 2 || (option == 1 && index < ZVPrintConfig::kPens);
}

bool Table::SetField(int index, double value) {
    // The enabled test also bounds the index for the array writes below: it must lie within the
    // pen table with option 1 and within the colour table with option 2.
    if (!IsFieldEnabled(index) || !std::isfinite(value)) return false;
    fields_[static_cast<std::size_t>(index)] = value;
    // Option 0 enables no field, so the other branch can be reached with option 2 alone.
    if (Option() == 1)
        (kind_ == kWidth ? config_.PenWidths : config_.PenDashes)[static_cast<std::size_t>(index)] = value;
    else
        (kind_ == kWidth ? config_.ColorWidths : config_.ColorDashes)[static_cast<std::size_t>(index)] =
            value;
    return true;
}

// ---- Stamp

namespace Stamp {

void Exchange(ZVPrintConfig& config) {
    config.StampFormats.resize(6);
}

std::optional<int> ParseSize(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t");
    std::size_t e = text.find_last_not_of(" \t");
    // Empty or blank text has no first character to keep, and b must not reach substr as npos.
    if (b == std::string::npos) return std::nullopt;
    const std::string t = text.substr(b, e - b + 1);
    // strtol sets errno on overflow but doesn't clear it on success, so an old ERANGE would reject
    // a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    // The whole text must be used up: " 12 " gives 12, while "12pt" stops at the p and is refused.
    // The int limits matter where long is wider than int. A negative number passes.
    if (end == t.c_str() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return std::nullopt;
    return static_cast<int>(v);
}

std::array<std::string, 6> TestLines(const ZVPrintConfig& config, const std::tm& time,
                                     const ZVPrintMapping::StampInserts& inserts) {
    return ZVPrintMapping::StampLines(config.StampFormats, time, inserts);
}

}  // namespace Stamp

// ---- Calibration

namespace Calibration {

bool Set(ZVPrintConfig& config, Field field, double value) {
    if (!InLengthRange(value)) return false;
    // The order must follow the Field enum, whose value is the index.
    double* const fields[] = {&config.GeometryX, &config.GeometryY, &config.PrintedPX,
                              &config.PrintedPY, &config.PrintedLX, &config.PrintedLY};
    if (field < kGeometryX || field > kPrintedLY) return false;
    *fields[field] = value;
    return true;
}

}  // namespace Calibration

}  // namespace ZVPrintConfigPages
