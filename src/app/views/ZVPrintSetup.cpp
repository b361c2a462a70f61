/*
 * Keeps the paper region, offsets and plot scale in step while the printer, the configuration and
 * the user's entries change. The setters for the user's choices check their input and update both
 * the configuration and the working fields; those that can affect the scale end in ComputeScale. A
 * change of orientation goes through ApplyOrientation, which measures the printer again and swaps
 * widths with heights. Lengths are worked in inches, with the offsets also kept in millimetres.
 */
#include "app/views/ZVPrintSetup.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kMillimetresPerInch = 25.4;

// A calibration factor; an unusable one counts as no correction.
double Ratio(double printed, double geometry) {
    // A zero divisor gives infinity or NaN, which the test below turns into 1.0; 10.1 printed for
    // 10 gives 1.01.
    const double r = printed / geometry;
    return std::isfinite(r) && r > 0 ? r : 1.0;
}

}  // namespace

ZVPrintSetup::ZVPrintSetup(ZVPrintConfig& config, ZVPrinterMeasure& printer)
    : config_(config), printer_(printer) {
    name_ = ZVPrintConfig::DefaultName();
    orientationAtOpen_ = printer_.GetOrientation();
    MeasurePrinter();
    // The printable area stands in until SetGeometry is called; it is set before Load because
    // ComputeScale divides by it.
    geomW_ = printableW_;
    geomH_ = printableH_;
    Load();
    ApplyOrientation();
    ComputeScale();
}

std::string ZVPrintSetup::Problem() const {
    const ZVPrinterMeasure::Metrics m = printer_.Measure();
    if (m.horzRes <= 0 || m.vertRes <= 0 || !(m.horzSizeMm > 0) || !(m.vertSizeMm > 0) || m.logPixelsX <= 0 ||
        m.logPixelsY <= 0)
        return "The printer reports a page or a resolution of zero: nothing can be printed on it.";
    return {};
}

void ZVPrintSetup::MeasurePrinter() {
    const ZVPrinterMeasure::Metrics m = printer_.Measure();
    horzRes_ = m.horzRes;
    vertRes_ = m.vertRes;
    printableW_ = m.horzSizeMm / kMillimetresPerInch;
    printableH_ = m.vertSizeMm / kMillimetresPerInch;
    // Compares the millimetre sizes, as the height is corrected from the pixels only further down;
    // a square page counts as landscape.
    if (printableH_ > printableW_) {
        calX_ = Ratio(config_.PrintedPX, config_.GeometryX);
        calY_ = Ratio(config_.PrintedPY, config_.GeometryY);
    } else {
        calX_ = Ratio(config_.PrintedLX, config_.GeometryY);
        calY_ = Ratio(config_.PrintedLY, config_.GeometryX);
    }
    // The pixel ratio is the truer shape of the page, except on very coarse devices.
    if (horzRes_ > 320) printableH_ = static_cast<double>(vertRes_) / horzRes_ * printableW_;
    avgDpi_ = (m.logPixelsX + m.logPixelsY) * 0.5;
}

void ZVPrintSetup::Load() {
    config_.LoadFromRegistry(name_);
    offsetMmX_ = config_.OffsetX * kMillimetresPerInch;
    offsetMmY_ = config_.OffsetY * kMillimetresPerInch;
    // Must come before ComputeScale, which in keyed-in mode writes scale_ to Keyin and would
    // replace the loaded value with the previous scale.
    scale_ = config_.Keyin;
    RegionFields();
    ComputeScale();
}

// When Region is not 0 and either stored size is zero, the region keeps the values it had.
void ZVPrintSetup::RegionFields() {
    if (config_.Region == 0) {
        regionW_ = printableW_;
        regionH_ = printableH_;
    } else if (config_.SizeX != 0 && config_.SizeY != 0) {
        regionW_ = config_.SizeX;
        regionH_ = config_.SizeY;
    }
}

// The fitted scale is the smaller ratio, so that both dimensions fit: a region of 8 by 10 and a
// geometry of 16 by 10 give 0.5.
void ZVPrintSetup::ComputeScale() {
    if (config_.Scale == 1)
        config_.Keyin = scale_;
    else
        scale_ = std::min(regionH_ / geomH_, regionW_ / geomW_);
    // clamp lets NaN through, so the result of 0/0 has to be caught first.
    scale_ = std::isnan(scale_) ? kMaxScale : std::clamp(scale_, kMinScale, kMaxScale);
    if (config_.Scale == 1) config_.Keyin = scale_;
}

// Orientation 0 asks for portrait, 1 for landscape and 2 for what the printer had at the start.
// The scale is not refreshed here, so callers follow with ComputeScale.
void ZVPrintSetup::ApplyOrientation() {
    const bool landscape = printableW_ >= printableH_;
    const int o = config_.Orientation;
    if ((o == 0 && !landscape) || (o == 1 && landscape)) return;
    if (o == 2) {
        // A printer that reported no orientation at the start is left as it is: there is nothing
        // to bring it back to.
        if (orientationAtOpen_ == ZVPrinterMeasure::kUnknown) return;
        if ((orientationAtOpen_ == ZVPrinterMeasure::kPortrait) == !landscape) return;
    }
    if (o < 0 || o > 2) return;
    printer_.SetOrientation(landscape ? ZVPrinterMeasure::kPortrait : ZVPrinterMeasure::kLandscape);
    MeasurePrinter();
    if (config_.Region == 0)
        RegionFields();
    else
        std::swap(regionW_, regionH_);
    // Offsets and stored sizes turn with the page: a stored 8 by 10 becomes 10 by 8.
    std::swap(offsetMmX_, offsetMmY_);
    std::swap(config_.SizeX, config_.SizeY);
    std::swap(config_.OffsetX, config_.OffsetY);
}

void ZVPrintSetup::Choose(const std::string& name) {
    name_ = name;
    Load();
    ApplyOrientation();
    ComputeScale();
}

void ZVPrintSetup::SetGeometry(double widthInches, double heightInches) {
    geomW_ = widthInches;
    geomH_ = heightInches;
    ComputeScale();
}

void ZVPrintSetup::SetRegion(int region) {
    if (region != 0 && region != 1) return;
    config_.Region = region;
    RegionFields();
    ComputeScale();
}

void ZVPrintSetup::SetScaleMode(int scale) {
    if (scale != 0 && scale != 1) return;
    config_.Scale = scale;
    // Takes up the stored Keyin first; otherwise ComputeScale would overwrite it with the fitted
    // scale.
    if (scale == 1) scale_ = config_.Keyin;
    ComputeScale();
}

bool ZVPrintSetup::SetPlotScale(double scale) {
    // The range test is negated as a whole so that NaN is refused too.
    if (config_.Scale != 1 || !(scale >= kMinScale && scale <= kMaxScale)) return false;
    scale_ = scale;
    ComputeScale();
    return true;
}

void ZVPrintSetup::SetOrientation(int orientation) {
    if (orientation < 0 || orientation > 2 || orientation == config_.Orientation) return;
    config_.Orientation = orientation;
    ApplyOrientation();
    ComputeScale();
}

void ZVPrintSetup::SetAnchor(int anchor) {
    if (anchor >= 0 && anchor <= 8) config_.Anchor = anchor;
}

bool ZVPrintSetup::SetRegionInches(bool height, double inches) {
    if (config_.Region != 1 || !std::isfinite(inches) || !(inches > kMinRegion)) return false;
    (height ? config_.SizeY : config_.SizeX) = inches;
    (height ? regionH_ : regionW_) = inches;
    ComputeScale();
    return true;
}

bool ZVPrintSetup::SetRegionMillimetres(bool height, double millimetres) {
    // The limit is tested after the conversion: 0.00005 inch is 0.00127 mm.
    return SetRegionInches(height, millimetres / kMillimetresPerInch);
}

void ZVPrintSetup::SetOffsetInches(bool y, double inches) {
    if (!std::isfinite(inches) || inches < 0) return;
    (y ? config_.OffsetY : config_.OffsetX) = inches;
    (y ? offsetMmY_ : offsetMmX_) = inches * kMillimetresPerInch;
}

void ZVPrintSetup::SetOffsetMillimetres(bool y, double millimetres) {
    SetOffsetInches(y, millimetres / kMillimetresPerInch);
}

void ZVPrintSetup::Cancel() {
    if (printer_.GetOrientation() != orientationAtOpen_) printer_.SetOrientation(orientationAtOpen_);
}
