/*
 * Keeps the values of the dual dimension page in fields of its own, between the sheet's working
 * settings and the places they are stored. Load fills the fields, and the setters change them and
 * mark the page modified. The values then leave by one of three ways: WriteLines as command text,
 * StoreActive into the working settings and the part, or ApplyToEntities into the dimensions and
 * the working settings. Fields holding a not-set or mixed marker are skipped on the way out, so
 * such a value is not written over real ones. The custom unit's factor is shown relative to the
 * document's units and turned back into a stored scale by NewScale.
 */
#include "dialog/detailing/dimensions/DimDualPageModel.h"

#include "core/ZVMath.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>

namespace {

using DS = ZVDetailSettings;

constexpr int kLastFractionEntry = 6;  // denominator 128, the largest a byte holds

// Any state but yes and no counts as a marker. The overloads below test the two reserved values of
// their own type, so the argument's type decides which markers apply.
bool IsMarker(TriState v) { return v != TriNo && v != TriYes; }
bool IsMarker(std::uint8_t v) { return v == DS::kByteNotSet || v == DS::kByteMixed; }
bool IsMarker(double v) { return v == DS::kRealNotSet || v == DS::kRealMixed; }
bool IsMarker(char v) { return v == DS::kCharNotSet || v == DS::kCharMixed; }
bool IsMarkerText(const std::string& v) { return v == DS::kTextNotSet || v == DS::kTextMixed; }
bool Differ(double a, double b) { return ZVMath::CompareDoubles(a, b) != 0; }

// Ids of the part's settings the page stores in active-settings mode.
enum SettingId : int {
    kIdDecimalPoint = 57,
    kIdDisplay = 58,
    kIdLabel = 59,
    kIdLabelDisplay = 60,
    kIdPlacement = 61,
    kIdMode = 62,
    kIdFraction = 63,
    kIdDecimals = 64,
    kIdScale = 65,
    kIdUnits = 66,
    kIdLeadZero = 80,
    kIdTrailZero = 145,
    // Load only reads this one; StoreActive writes the others.
    kIdPartUnits = 147,
};

}  // namespace

DimDualPageModel::DimDualPageModel(ZVDimSettingsSheetModel& sheet) : ZVDetailPageModel(sheet) {}

// For "|in|inch|ft|foot|" the bars at 0 and 3 enclose "in", the search resumes at the bar at 8,
// and 8 and 11 enclose "ft". The last bar has no partner and ends the loop.
std::vector<std::string> DimDualPageModel::StandardLabels() {
    // The language text lists each unit as "|label|name": the labels sit between the first and
    // second bar of each pair.
    const std::string text = ZVWinApp::LoadString(851);
    std::vector<std::string> out;
    std::size_t at = text.find('|');
    while (at != std::string::npos && out.size() < 10) {
        const std::size_t end = text.find('|', at + 1);
        if (end == std::string::npos) break;
        std::string label = text.substr(at + 1, end - at - 1);
        if (!label.empty()) out.push_back(std::move(label));
        at = text.find('|', end + 1);
    }
    return out;
}

void DimDualPageModel::Load() {
    const DS& w = Sheet().Working();
    display_ = w.GetUseDualDimension();
    mode_ = w.GetDualRep();
    labelDisplay_ = w.GetDualLabelDisplay();
    leadZero_ = w.GetDualLeadZero();
    trailZero_ = w.GetDualTrailZero();
    placement_ = w.GetDualPlacement();
    decimalEntry_ = w.GetDualPrecision();
    decimalPoint_ = w.GetDualDecimal();
    customLabel_ = w.GetDualLabel();
    label_ = customLabel_;

    int units = 0;
    // Without a document, or when the read fails, the units fall back to code 0.
    if (Sheet().Document() != nullptr && Sheet().Document()->Get(kIdPartUnits, units, true) != 0) units = 0;
    docUnits_ = static_cast<unsigned char>(units);

    const std::uint8_t code = w.GetDualUnits();
    customFactor_ = w.GetDualConversion();
    double factor = 1.0;
    // GetScaleFactor answers 0 on success. The custom unit also needs the stored conversion, which
    // comes back here as a factor from the document's units.
    if (code == ZVMath::kCustom && ZVMath::GetScaleFactor(factor, docUnits_, ZVMath::kCustom, 1.0,
                                                         w.GetDualConversion()) == 0) {
        unitsEntry_ = kCustomEntry;
        // Both fields take the factor, so that UnitsChanged can bring it back after the user has
        // tried a listed unit.
        factor_ = customFactor_ = factor;
    } else if (code <= ZVMath::kMetre && ZVMath::GetScaleFactor(factor, docUnits_, code) == 0) {
        unitsEntry_ = code;
        factor_ = factor;
    } else {
        // Not set, mixed, or a code the list does not offer: no entry and an empty box.
        unitsEntry_ = -1;
        factor_ = customFactor_ = DS::kRealMixed;
    }

    labels_ = StandardLabels();
    // At most kCustomEntry standard labels stay, so that with a full list the custom label lands
    // at index kCustomEntry, the entry of the custom unit.
    labels_.resize(std::min<std::size_t>(labels_.size(), kCustomEntry));
    if (!customLabel_.empty() && !IsMarkerText(customLabel_) &&
        std::find(labels_.begin(), labels_.end(), customLabel_) == labels_.end())
        labels_.push_back(customLabel_);
    // This replaces the stored label with the one belonging to the unit. With no unit entry it
    // returns at once and the stored label stays.
    UnitsChanged();
    labelTouched_ = false;

    // Entry i of the fraction list is the denominator 2^(i+1); markers and any other stored value
    // show the first entry.
    fractionEntry_ = 0;
    const std::uint8_t rounding = w.GetDualRounding();
    // A stored 16 equals 2 << 3 and gives entry 3.
    for (int i = 0; i <= kLastFractionEntry; ++i)
        if (rounding == (2u << i)) fractionEntry_ = i;
    // A stored mode that is neither a marker nor fractional is taken as mode 0.
    if (!IsMarker(mode_) && !Fractional()) mode_ = 0;
    SetModified(false);
}

// The display check stays enabled so that the page can be switched on. The rest needs a plain yes,
// so a mixed display disables it, whereas a mixed label display still leaves the label open to
// editing.
bool DimDualPageModel::IsEnabled(int controlId) const {
    if (controlId == kDisplay) return true;
    const bool on = display_ == TriYes;
    if (controlId == kFactor) return on && unitsEntry_ == kCustomEntry;
    if (controlId == kLabel) return on && unitsEntry_ == kCustomEntry && labelDisplay_ != TriNo;
    return on;
}

// One list serves both kinds of rounding: its entry is the index of a denominator in a fractional
// mode, otherwise the number of decimals. A marker gives -1, no entry.
int DimDualPageModel::RoundingEntry() const {
    if (Fractional()) return fractionEntry_;
    return IsMarker(decimalEntry_) ? -1 : decimalEntry_;
}

// A click that arrives as indeterminate is stored as no. An id that is not one of these checks
// leaves the page unmodified.
void DimDualPageModel::ClickCheck(int controlId, TriState state) {
    const bool indeterminate = IsMarker(state);
    switch (controlId) {
        case kDisplay:
            display_ = indeterminate ? TriNo : state;
            break;
        case kLeadZero:
            leadZero_ = indeterminate ? TriNo : state;
            break;
        case kTrailZero:
            trailZero_ = indeterminate ? TriNo : state;
            break;
        case kLabelDisplay:
            // A mixed label display may stay mixed in a selection.
            if (!indeterminate)
                labelDisplay_ = state;
            else
                labelDisplay_ = Sheet().IsActiveSettings() ? TriNo : TriMixed;
            break;
        default:
            return;
    }
    SetModified();
}

void DimDualPageModel::SetMode(std::uint8_t mode) {
    // Modes run from 0 to 2; anything else, such as a marker, becomes 0.
    mode_ = mode <= 2 ? mode : 0;
    SetModified();
}

void DimDualPageModel::SetUnitsEntry(int entry) {
    if (entry < 0 || entry > kCustomEntry) return;
    unitsEntry_ = entry;
    UnitsChanged();
    // UnitsChanged may have put another label in place, so choosing a unit counts as touching the
    // label too.
    labelTouched_ = true;
    SetModified();
}

void DimDualPageModel::UnitsChanged() {
    if (unitsEntry_ < 0) return;
    if (unitsEntry_ < kCustomEntry) {
        double factor = 1.0;
        // If the conversion fails, the former factor stays.
        if (ZVMath::GetScaleFactor(factor, docUnits_, static_cast<unsigned char>(unitsEntry_)) == 0) factor_ = factor;
    } else {
        factor_ = customFactor_;
    }
    // The label follows the unit: the label of the same entry, else the custom label when listed.
    if (unitsEntry_ < static_cast<int>(labels_.size())) {
        label_ = labels_[unitsEntry_];
    } else if (std::find(labels_.begin(), labels_.end(), customLabel_) != labels_.end()) {
        label_ = customLabel_;
    } else {
        label_.clear();
    }
}

// Both markers are kept as mixed. Other values are clamped, so -3 becomes 0, which Check refuses
// for the custom unit.
void DimDualPageModel::SetFactor(double factor) {
    if (factor == DS::kRealMixed || factor == DS::kRealNotSet) {
        factor_ = DS::kRealMixed;
    } else if (!std::isfinite(factor)) {
        return;  // the calculator refuses such text before it gets here
    } else {
        factor_ = std::clamp(factor, 0.0, kMaxFactor);
    }
    // Only the custom unit's factor is remembered; one set under a listed unit must not replace
    // it.
    if (unitsEntry_ == kCustomEntry) customFactor_ = factor_;
    SetModified();
}

// Text the list lacks becomes the custom label and joins the list unless it is empty. Listed text
// becomes the custom label only if it stands at the custom entry or the custom unit is chosen;
// otherwise the custom label is left alone.
void DimDualPageModel::SetLabel(const std::string& text) {
    const auto found = std::find(labels_.begin(), labels_.end(), text);
    if (found == labels_.end()) {
        customLabel_ = text;
        if (!text.empty()) {
            // The label at kCustomEntry goes before the new one is added, so the list never
            // exceeds kCustomEntry + 1 items.
            if (labels_.size() > kCustomEntry) labels_.erase(labels_.begin() + kCustomEntry);
            labels_.push_back(text);
        }
    } else if (found - labels_.begin() == kCustomEntry || unitsEntry_ == kCustomEntry) {
        customLabel_ = text;
    }
    label_ = text;
    labelTouched_ = true;
    SetModified();
}

void DimDualPageModel::SetPlacement(std::uint8_t placement) {
    placement_ = placement;
    SetModified();
}

// Writes the field that RoundingEntry reads in the current mode, so the mode must be set first.
// Entries past the end are capped: 300 decimals become 253 instead of wrapping to 44 in the byte.
void DimDualPageModel::SetRoundingEntry(int entry) {
    if (entry < 0) return;
    if (Fractional())
        fractionEntry_ = std::min(entry, kLastFractionEntry);
    else
        decimalEntry_ = static_cast<std::uint8_t>(std::min(entry, 253));
    SetModified();
}

void DimDualPageModel::SetDecimalPoint(char c) {
    decimalPoint_ = c;
    SetModified();
}

// Only the custom unit can fail, with a factor of 0. A mixed factor passes, because NewScale then
// gives 0 and no scale is written.
bool DimDualPageModel::Check() const {
    return unitsEntry_ != kCustomEntry || factor_ == DS::kRealMixed || factor_ > 0.0;
}

// The stored scale is the document unit's inch factor divided by the page's factor: 0.04 and 2
// give 0.02. A result of 0 means there is no scale to store, and callers test for it.
double DimDualPageModel::NewScale() const {
    if (IsMarker(factor_) || !(factor_ > 0.0)) return 0.0;
    double inches = 1.0;
    if (ZVMath::GetScaleFactor(inches, docUnits_, ZVMath::kInch) != 0) return 0.0;
    return inches / factor_;
}

// A listed unit's entry is its code; only the custom entry needs translating.
std::uint8_t DimDualPageModel::UnitsCode() const {
    if (unitsEntry_ < 0) return DS::kByteNotSet;
    return static_cast<std::uint8_t>(unitsEntry_ == kCustomEntry ? int{ZVMath::kCustom} : unitsEntry_);
}

// A line is written only for a value that differs from the working settings, so an unchanged page
// adds none of its marker-tested values.
void DimDualPageModel::WriteLines(std::string& out) const {
    const DS& w = Sheet().Working();
    if (!IsMarker(display_) && display_ != w.GetUseDualDimension()) Line(out, "SET DUALDIM", display_);
    if (!IsMarker(mode_) && mode_ != w.GetDualRep()) Line(out, "SET DUALREP", mode_);
    if (!IsMarker(labelDisplay_) && labelDisplay_ != w.GetDualLabelDisplay())
        Line(out, "SET DUALLBLDISP", labelDisplay_);
    if (LabelGiven() && label_ != w.GetDualLabel()) QuotedLine(out, "SETDUALLABEL", label_);
    if (!IsMarker(leadZero_) && leadZero_ != w.GetDualLeadZero()) Line(out, "SET LDZERO_DUAL", leadZero_);
    if (!IsMarker(trailZero_) && trailZero_ != w.GetDualTrailZero()) Line(out, "SET TRZERO_DUAL", trailZero_);
    if (!IsMarker(placement_) && placement_ != w.GetDualPlacement()) Line(out, "SET DUALPLACE", placement_);
    if (unitsEntry_ >= 0 && UnitsCode() != w.GetDualUnits())
        Line(out, "SET DUALUNITS", unitsEntry_ == kCustomEntry ? 0 : unitsEntry_ + 1);
    if (!IsMarker(decimalEntry_) && decimalEntry_ != w.GetDualPrecision()) Line(out, "SET DUALPREC", decimalEntry_);
    if (unitsEntry_ == kCustomEntry) {
        const double scale = NewScale();
        // The scale has been through a division, so it is compared by CompareDoubles and not by
        // plain inequality.
        if (scale > 0.0 && Differ(scale, w.GetDualConversion())) Line(out, "SET DUALSCALE", scale);
    }
    if (!IsMarker(decimalPoint_) && decimalPoint_ != w.GetDualDecimal())
        Line(out, "SET DUALDECIMAL_POINT", static_cast<int>(static_cast<unsigned char>(decimalPoint_)));
    // The fraction entry has no marker state after Load, so it is compared without a marker test.
    if (FractionDenominator() != w.GetDualRounding()) Line(out, "SET DUALRND", FractionDenominator());
}

// Unlike WriteLines this stores without comparing. Each value goes to the working settings and to
// the part, to keep the two in step; with no document only the working settings change.
void DimDualPageModel::StoreActive() {
    DS& w = Sheet().Working();
    ZVPartDoc* doc = Sheet().Document();
    auto set = [doc](int id, int value) {
        if (doc != nullptr) (void)doc->Set(id, value, true);
    };
    if (!IsMarker(display_)) {
        w.SetUseDualDimension(display_);
        set(kIdDisplay, display_);
    }
    if (!IsMarker(mode_)) {
        w.SetDualRep(mode_);
        set(kIdMode, mode_);
    }
    if (!IsMarker(labelDisplay_)) {
        w.SetDualLabelDisplay(labelDisplay_);
        set(kIdLabelDisplay, labelDisplay_);
    }
    if (LabelGiven()) {
        w.SetDualLabel(label_.c_str());
        // The label and the scale go to the part directly, because the helper above carries
        // integers only.
        if (doc != nullptr) (void)doc->Set(kIdLabel, label_, true);
    }
    if (!IsMarker(leadZero_)) {
        w.SetDualLeadZero(leadZero_);
        set(kIdLeadZero, leadZero_);
    }
    if (!IsMarker(trailZero_)) {
        w.SetDualTrailZero(trailZero_);
        set(kIdTrailZero, trailZero_);
    }
    if (!IsMarker(placement_)) {
        w.SetDualPlacement(placement_);
        set(kIdPlacement, placement_);
    }
    if (unitsEntry_ >= 0) {
        // The unit code is stored here, not the number counted from 1 that the command line uses.
        w.SetDualUnits(UnitsCode());
        set(kIdUnits, UnitsCode());
        const double scale = NewScale();
        // A listed unit leaves the stored conversion as it was.
        if (unitsEntry_ == kCustomEntry && scale > 0.0) {
            w.SetDualConversion(scale);
            if (doc != nullptr) (void)doc->Set(kIdScale, scale, true);
        }
    }
    if (!IsMarker(decimalEntry_)) {
        w.SetDualPrecision(decimalEntry_);
        set(kIdDecimals, decimalEntry_);
    }
    w.SetDualRounding(FractionDenominator());
    set(kIdFraction, FractionDenominator());
    if (!IsMarker(decimalPoint_)) {
        w.SetDualDecimal(decimalPoint_);
        set(kIdDecimalPoint, static_cast<unsigned char>(decimalPoint_));
    }
}

// Lays the page's values over the dimension's own attributes. A mixed field is left out: with
// mixed decimals, dimensions of 2 and 3 decimals keep their 2 and 3.
void DimDualPageModel::ApplyTo(ZVDimension& dim) const {
    ZVDimAttrib a;
    dim.GetAttrib(a);
    const ZVDimAttrib before = a;
    // The marker test has to come first, since comparing a mixed state with TriYes would switch
    // the attribute off.
    if (!IsMarker(display_)) a.useDual = display_ == TriYes;
    if (!IsMarker(labelDisplay_)) a.showDualLabel = labelDisplay_ == TriYes;
    if (!IsMarker(leadZero_)) a.dualLeadingZero = leadZero_ == TriYes;
    if (!IsMarker(trailZero_)) a.dualTrailingZeros = trailZero_ == TriYes;
    if (!IsMarker(mode_)) a.dualRep = mode_;
    if (!IsMarker(placement_)) a.dualPlacement = placement_;
    if (!IsMarker(decimalEntry_)) a.dualPrecision = decimalEntry_;
    if (LabelGiven()) a.dualLabel = label_;
    if (unitsEntry_ >= 0) {
        a.dualUnits = UnitsCode();
        const double scale = NewScale();
        if (unitsEntry_ == kCustomEntry && scale > 0.0) a.dualConversion = scale;
    }
    if (!IsMarker(decimalPoint_)) a.dualDecimalPoint = decimalPoint_;
    // The rounding is compared with the working copy, not with the dimension.
    if (FractionDenominator() != Sheet().Working().GetDualRounding()) a.dualRoundoff = FractionDenominator();

    // Every attribute assigned above must appear in this comparison, or a change to it alone would
    // be dropped. An unchanged dimension is neither set nor touched.
    const bool changed = a.useDual != before.useDual || a.showDualLabel != before.showDualLabel ||
                         a.dualLeadingZero != before.dualLeadingZero ||
                         a.dualTrailingZeros != before.dualTrailingZeros || a.dualRep != before.dualRep ||
                         a.dualPlacement != before.dualPlacement || a.dualPrecision != before.dualPrecision ||
                         a.dualLabel != before.dualLabel || a.dualUnits != before.dualUnits ||
                         Differ(a.dualConversion, before.dualConversion) ||
                         a.dualDecimalPoint != before.dualDecimalPoint || a.dualRoundoff != before.dualRoundoff;
    if (!changed) return;
    dim.SetAttrib(a);
    Sheet().Touch(&dim);
}

// The dimensions come before the working settings, because ApplyTo compares the rounding with the
// working copy. In the opposite order the two would already agree and a new rounding would not
// reach any dimension.
void DimDualPageModel::ApplyToEntities() {
    for (ZVEntity* entity : Sheet().Entities()) {
        if (entity == nullptr) continue;
        const int type = static_cast<int>(entity->GetMaskType());
        if (type == 14) {
            auto* set = dynamic_cast<ZVBaseLinearDim*>(entity);
            if (set == nullptr) continue;
            // The members of a set carry attributes of their own, so each is changed before the
            // set itself.
            for (ZVBaseLinearDim* member : set->Children()) ApplyTo(*member);
            ApplyTo(*set);
        } else if (type == 11 || type == 12 || type == 13 || type == 15) {
            if (auto* dim = dynamic_cast<ZVDimension*>(entity)) ApplyTo(*dim);
        }
    }
    // The working copy takes every value that is neither not set nor mixed.
    DS& w = Sheet().Working();
    if (!IsMarker(display_)) w.SetUseDualDimension(display_);
    if (!IsMarker(mode_)) w.SetDualRep(mode_);
    if (!IsMarker(labelDisplay_)) w.SetDualLabelDisplay(labelDisplay_);
    if (LabelGiven()) w.SetDualLabel(label_.c_str());
    if (!IsMarker(leadZero_)) w.SetDualLeadZero(leadZero_);
    if (!IsMarker(trailZero_)) w.SetDualTrailZero(trailZero_);
    if (!IsMarker(placement_)) w.SetDualPlacement(placement_);
    if (unitsEntry_ >= 0) w.SetDualUnits(UnitsCode());
    if (!IsMarker(decimalEntry_)) w.SetDualPrecision(decimalEntry_);
    // From here on the working copy holds the page's rounding, so applying again without a new
    // choice leaves the dimensions' rounding alone.
    w.SetDualRounding(FractionDenominator());
    const double scale = NewScale();
    if (unitsEntry_ == kCustomEntry && scale > 0.0) w.SetDualConversion(scale);
    if (!IsMarker(decimalPoint_)) w.SetDualDecimal(decimalPoint_);
}
