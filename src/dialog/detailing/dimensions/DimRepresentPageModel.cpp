/*
 * Keeps the number format, unit, label and tolerance choices of a dimension page and carries them
 * to where they are used. Load fills the fields from the working settings and the part's unit, and
 * the setters tidy what the user enters and mark the page modified. WriteLines, UnitApplies and
 * ApplyTo find out what changed by comparing with the working settings, so those must keep their
 * loaded values until StoreWorking runs, as the last step of ApplyToEntities or the first of
 * StoreActive. Unit, factor and label depend on one another and are kept in step by UnitsChanged.
 */
#include "dialog/detailing/dimensions/DimRepresentPageModel.h"

#include "core/ZVMath.h"
#include "dialog/detailing/dimensions/DimDualPageModel.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cctype>

namespace {

using DS = ZVDetailSettings;
using M = DimRepresentPageModel;

// The overloads are picked by the type of the field, so a field is tested in its own type.
// Converted to int first, the call would be ambiguous and would not compile.
bool IsMarker(TriState v) { return v != TriNo && v != TriYes; }
bool IsMarker(std::uint8_t v) { return v == DS::kByteNotSet || v == DS::kByteMixed; }
bool IsMarker(double v) { return v == DS::kRealNotSet || v == DS::kRealMixed; }
bool IsMarker(char v) { return v == DS::kCharNotSet || v == DS::kCharMixed; }
bool Differ(double a, double b) { return ZVMath::CompareDoubles(a, b) != 0; }

// The position is the entry in the angular list and the number is the code stored, so entry 2
// stands for code 7. AngularModeEntry reads the table backwards.
constexpr std::uint8_t kAngularCodes[] = {3, 4, 7, 5, 6};
constexpr int kLastFractionEntry = 6;

// The kinds of dimension each group concerns.
bool Linear(int type) { return type == 11 || type == 13 || type == 14 || type == 15 || type == 17; }
bool LinearTolerance(int type) { return type == 11 || type == 13 || type == 14 || type == 15; }

enum SettingId : int {
    kIdA0Rep = 1,
    kIdAngTolMode = 9,
    kIdAngUpper = 10,
    kIdAngLower = 11,
    kIdAngMode = 21,
    kIdDecimalPoint = 22,
    kIdAngRounding = 23,
    kIdDecimals = 25,
    kIdLabelDisplay = 43,
    kIdMode = 46,
    kIdUnits = 53,
    kIdFraction = 70,
    kIdL0Rep = 73,
    kIdAngLead = 79,
    kIdLinLead = 81,
    kIdLinTolMode = 88,
    kIdLinUpper = 89,
    kIdLinLower = 90,
    kIdTolScale = 143,
    kIdAngTrail = 144,
    kIdLinTrail = 146,
    kIdPartUnits = 147,
    kIdLabel = 148,
    kIdUserScale = 150,
};

}  // namespace

DimRepresentPageModel::DimRepresentPageModel(ZVDimSettingsSheetModel& sheet) : ZVDetailPageModel(sheet) {}

// Six decimals are printed and the trailing zeros cut: 0.25 is printed as 0.250000 and comes back
// as 0.25, and 3 comes back as 3. A positive value below 0.0000005 shows as 0. The buffer has room
// for the largest double, which needs 309 digits before the point.
std::string DimRepresentPageModel::ToleranceText(double value) {
    if (IsMarker(value) || !std::isfinite(value)) return "";
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    std::string out = text;
    if (out.find('.') != std::string::npos) {
        while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == '.') out.pop_back();
    }
    return out;
}

// Puts a zero in front of a bare separator, so .5 becomes 0.5, -.5 becomes -0.5 and ,5 becomes
// 0,5; 3.5 comes back unchanged. Just the first separator is looked at.
std::string DimRepresentPageModel::NormaliseToleranceText(const std::string& text) {
    const std::size_t at = text.find_first_of(".,");
    if (at == std::string::npos) return text;
    // The test for position 0 has to come first, since there is no character before it to read.
    // The cast keeps negative char values out of isalnum, whose behaviour is undefined for them.
    if (at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]))) {
        return text.substr(0, at) + "0" + text.substr(at);
    }
    return text;
}

void DimRepresentPageModel::Load() {
    const DS& w = Sheet().Working();
    labelDisplay_ = w.GetPrimaryLabelDisplay();
    linearMode_ = w.GetPrimaryLinearRep();
    linearLead_ = w.GetPrimaryLinearLeadZero();
    linearTrail_ = w.GetPrimaryLinearTrailZero();
    decimalEntry_ = w.GetPrimaryLinearPrecision();
    angularMode_ = w.GetPrimaryAngularRep();
    angularLead_ = w.GetPrimaryAngularLeadZero();
    angularTrail_ = w.GetPrimaryAngularTrailZero();
    angularRounding_ = w.GetPrimaryAngularPrecision();
    decimalPoint_ = w.GetPrimaryDecimal();
    customLabel_ = w.GetPrimaryLabel();
    // The stored label is kept here because UnitsChanged leaves label_ alone when the unit is
    // undecided.
    label_ = customLabel_;
    linearTolMode_ = w.GetLinearTolMode();
    linearUpper_ = w.GetLinearTolUpperValue();
    linearLower_ = w.GetLinearTolLowerValue();
    linearZeroRep_ = w.GetLinearTolShortZero();
    angularTolMode_ = w.GetAngularTolMode();
    angularUpper_ = w.GetAngularTolUpperValue();
    angularLower_ = w.GetAngularTolLowerValue();
    angularZeroRep_ = w.GetAngularTolShortZero();
    tolScale_ = w.GetSupSubScale();

    int units = 0;
    if (Sheet().Document() != nullptr && Sheet().Document()->Get(kIdPartUnits, units, true) != 0) units = 0;
    docUnits_ = static_cast<unsigned char>(units);

    const std::uint8_t code = w.GetPrimaryUnits();
    const double userScale = w.GetPrimaryConversion();
    // The custom factor is worked out even when another unit is stored, so that switching to the
    // custom entry later brings it up. It stays 1 when the stored scale is undecided or cannot be
    // converted.
    customFactor_ = 1.0;
    double factor = 1.0;
    if (!IsMarker(userScale) &&
        ZVMath::GetScaleFactor(factor, docUnits_, ZVMath::kCustom, 1.0, userScale) == 0)
        customFactor_ = factor;
    // Custom has its own list position, while the other codes up to kMetre are their own entry
    // numbers. A unit that is undecided, or whose factor cannot be found, shows no entry and an
    // empty factor.
    if (code == ZVMath::kCustom) {
        unitsEntry_ = kCustomEntry;
        factor_ = customFactor_;
    } else if (code <= ZVMath::kMetre && ZVMath::GetScaleFactor(factor, docUnits_, code) == 0) {
        unitsEntry_ = code;
        factor_ = factor;
    } else {
        unitsEntry_ = -1;
        factor_ = customFactor_ = DS::kRealMixed;
    }

    // The standard labels are cut to kCustomEntry places so that a stored label that is not among
    // them lands at index kCustomEntry, the one the custom unit looks up. This relies on the
    // standard list being at least that long.
    labels_ = DimDualPageModel::StandardLabels();
    labels_.resize(std::min<std::size_t>(labels_.size(), kCustomEntry));
    if (!customLabel_.empty() && customLabel_ != DS::kTextNotSet && customLabel_ != DS::kTextMixed &&
        std::find(labels_.begin(), labels_.end(), customLabel_) == labels_.end())
        labels_.push_back(customLabel_);
    UnitsChanged();
    // The label just filled in is not the user's; a flag left from before a reload would have it
    // recorded.
    labelTouched_ = false;

    // A rounding from 2 to 128 that is a power of two is turned into a list entry: 16 equals 2
    // shifted left by 3, so entry 3. Other values fall to entry 0, which is why a marker is
    // remembered separately for FractionGiven.
    const std::uint8_t rounding = w.GetPrimaryLinearRounding();
    fractionEntry_ = 0;
    for (int i = 0; i <= kLastFractionEntry; ++i)
        if (rounding == (2u << i)) fractionEntry_ = i;
    fractionStoredMarker_ = IsMarker(rounding);
    fractionTouched_ = false;

    decimalPoints_.clear();
    if (!IsMarker(decimalPoint_)) decimalPoints_.push_back(decimalPoint_);
    Enable();
    SetModified(false);
}

// Both groups are on for active settings; otherwise one entity of a fitting kind is enough to open
// its group. Kind 12 alone opens the angular one.
void DimRepresentPageModel::Enable() {
    linearGroup_ = angularGroup_ = Sheet().IsActiveSettings();
    for (ZVEntity* entity : Sheet().Entities()) {
        if (linearGroup_ && angularGroup_) break;
        if (entity == nullptr) continue;
        const int type = static_cast<int>(entity->GetMaskType());
        if (Linear(type)) linearGroup_ = true;
        if (type == 12) angularGroup_ = true;
    }
}

// Looks at the current mode, unit and label display when asked, so the answers shift as the user
// changes them. An id without a case of its own follows the linear group, so a new angular control
// needs its own case.
bool DimRepresentPageModel::IsEnabled(int controlId) const {
    // Tolerance fields follow their mode: none for 0 and 1, the upper one alone for 3 and 5.
    auto tolerance = [](bool group, std::uint8_t mode, bool lower) {
        if (!group) return false;
        // Modes 2 and 4 open both values; an undecided mode does so too, as its marker matches
        // none of the numbers tested.
        if (mode == 0 || mode == 1) return false;
        if (lower && (mode == 3 || mode == 5)) return false;
        return true;
    };
    switch (controlId) {
        case kDecimalPoint:
        case kTolScale:
            return true;
        case kFactor:
            return linearGroup_ && unitsEntry_ == kCustomEntry;
        case kLabel:
            return linearGroup_ && unitsEntry_ == kCustomEntry && labelDisplay_ != TriNo;
        case kLinearUpper:
        case kLinearZeroRep:
            return tolerance(linearGroup_, linearTolMode_, false);
        case kLinearLower:
            return tolerance(linearGroup_, linearTolMode_, true);
        case kAngularUpper:
        case kAngularZeroRep:
            return tolerance(angularGroup_, angularTolMode_, false);
        case kAngularLower:
            return tolerance(angularGroup_, angularTolMode_, true);
        case kAngularHeading:
        case kAngularMode:
        case kAngularRounding:
        case kAngularLeadZero:
        case kAngularTrailZero:
        case kAngularTolMode:
            return angularGroup_;
        default:
            return linearGroup_;
    }
}

// The rounding list serves both formats, so its entry comes from the fraction field in modes 1 and
// 2 and from the decimals in mode 0. An undecided mode shows no entry.
int DimRepresentPageModel::LinearRoundingEntry() const {
    if (linearMode_ == 1 || linearMode_ == 2) return fractionEntry_;
    if (linearMode_ == 0) return IsMarker(decimalEntry_) ? -1 : decimalEntry_;
    return -1;
}

// Code 0 is shown as the first entry, which otherwise stands for code 3. The stored 0 stays until
// the user picks an entry.
int DimRepresentPageModel::AngularModeEntry() const {
    if (angularMode_ == 0) return 0;
    for (int i = 0; i < 5; ++i)
        if (kAngularCodes[i] == angularMode_) return i;
    return -1;
}

// An undecided state passed in counts as no, so a clicked check ends up definite. An id that is
// not a check returns before the page is marked.
void DimRepresentPageModel::ClickCheck(int controlId, TriState state) {
    switch (controlId) {
        case kLinearLeadZero:
            linearLead_ = state == TriYes ? TriYes : TriNo;
            break;
        case kLinearTrailZero:
            linearTrail_ = state == TriYes ? TriYes : TriNo;
            break;
        case kAngularLeadZero:
            angularLead_ = state == TriYes ? TriYes : TriNo;
            break;
        case kAngularTrailZero:
            angularTrail_ = state == TriYes ? TriYes : TriNo;
            break;
        case kLabelDisplay:
            labelDisplay_ = state == TriYes ? TriYes : TriNo;
            break;
        case kLinearZeroRep:
            linearZeroRep_ = state == TriYes ? TriYes : TriNo;
            break;
        case kAngularZeroRep:
            angularZeroRep_ = state == TriYes ? TriYes : TriNo;
            break;
        default:
            return;
    }
    SetModified();
}

void DimRepresentPageModel::SetUnitsEntry(int entry) {
    if (entry < 0 || entry > kCustomEntry) return;
    unitsEntry_ = entry;
    UnitsChanged();
    labelTouched_ = true;
    SetModified();
}

// Brings factor and label in line with the chosen unit. A standard unit whose factor cannot be
// found keeps the factor shown before. The label comes from the same position in labels_; the
// custom position exists only once a label of its own was added. Without it, a custom label that
// equals a standard one is found by its text, and failing that the label is cleared.
void DimRepresentPageModel::UnitsChanged() {
    if (unitsEntry_ < 0) return;
    if (unitsEntry_ < kCustomEntry) {
        double factor = 1.0;
        if (ZVMath::GetScaleFactor(factor, docUnits_, static_cast<unsigned char>(unitsEntry_)) == 0) factor_ = factor;
    } else {
        factor_ = customFactor_;
    }
    if (unitsEntry_ < static_cast<int>(labels_.size()))
        label_ = labels_[unitsEntry_];
    else if (std::find(labels_.begin(), labels_.end(), customLabel_) != labels_.end())
        label_ = customLabel_;
    else
        label_.clear();
}

void DimRepresentPageModel::SetFactor(double factor) {
    if (IsMarker(factor) || !std::isfinite(factor))
        factor_ = DS::kRealMixed;
    else
        factor_ = std::clamp(factor, 0.0, kMaxFactor);
    if (unitsEntry_ == kCustomEntry) customFactor_ = factor_;
    SetModified();
}

// A text not yet in the list becomes the custom label and takes over index kCustomEntry, so custom
// labels do not pile up. A text already listed becomes the custom label just when it sits in that
// place or the custom unit is chosen; otherwise the earlier custom label is kept. A new empty text
// clears the custom label but leaves the list alone.
void DimRepresentPageModel::SetLabel(const std::string& text) {
    const auto found = std::find(labels_.begin(), labels_.end(), text);
    if (found == labels_.end()) {
        customLabel_ = text;
        if (!text.empty()) {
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

void DimRepresentPageModel::SetLinearMode(std::uint8_t mode) {
    linearMode_ = mode <= 2 ? mode : 0;
    SetModified();
}

void DimRepresentPageModel::SetLinearRoundingEntry(int entry) {
    if (entry < 0) return;
    if (linearMode_ == 1 || linearMode_ == 2) {
        fractionEntry_ = std::min(entry, kLastFractionEntry);
        fractionTouched_ = true;
    } else {
        // Capped at 253 because 254 and 255 are the markers; an entry stored as one of them would
        // count as undecided.
        decimalEntry_ = static_cast<std::uint8_t>(std::min(entry, 253));
    }
    SetModified();
}

// Accepts exactly one byte; other lengths warn and change nothing. The list has the newest
// character first and holds up to three, and one already listed keeps its place.
bool DimRepresentPageModel::SetDecimalPointText(const std::string& text) {
    if (text.size() != 1) {
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kDecimalPointMessage);
        return false;
    }
    const char c = text[0];
    if (std::find(decimalPoints_.begin(), decimalPoints_.end(), c) == decimalPoints_.end()) {
        if (decimalPoints_.size() >= 3) decimalPoints_.pop_back();  // the oldest goes
        decimalPoints_.insert(decimalPoints_.begin(), c);
    }
    decimalPoint_ = c;
    SetModified();
    return true;
}

void DimRepresentPageModel::SetAngularModeEntry(int entry) {
    if (entry < 0 || entry > 4) return;
    angularMode_ = kAngularCodes[entry];
    SetModified();
}

void DimRepresentPageModel::SetAngularRounding(int entry) {
    if (entry < 0) return;
    angularRounding_ = static_cast<std::uint8_t>(std::min(entry, 253));
    SetModified();
}

void DimRepresentPageModel::SetLinearTolMode(int mode) {
    if (mode < 0 || mode > 5) return;
    linearTolMode_ = static_cast<std::uint8_t>(mode);
    SetModified();
}

void DimRepresentPageModel::SetAngularTolMode(int mode) {
    if (mode < 0 || mode > 5) return;
    angularTolMode_ = static_cast<std::uint8_t>(mode);
    SetModified();
}

// Tolerances are not limited in range or sign; infinity and NaN are stored as an empty field.
void DimRepresentPageModel::SetTolerance(int controlId, double value) {
    const double kept = IsMarker(value) || !std::isfinite(value) ? DS::kRealMixed : value;
    switch (controlId) {
        case kLinearUpper:
            linearUpper_ = kept;
            break;
        case kLinearLower:
            linearLower_ = kept;
            break;
        case kAngularUpper:
            angularUpper_ = kept;
            break;
        case kAngularLower:
            angularLower_ = kept;
            break;
        default:
            return;
    }
    SetModified();
}

void DimRepresentPageModel::SetTolScale(double scale) {
    tolScale_ = IsMarker(scale) || !std::isfinite(scale) ? DS::kRealMixed : std::clamp(scale, 0.0, kMaxTolScale);
    SetModified();
}

// Gives the scale to store for the factor shown: the part unit's factor to inches divided by it,
// so 1 and 4 give 0.25. A result of 0 means there is none, and callers test for it. The negated
// comparison also catches NaN and keeps zero out of the division.
double DimRepresentPageModel::NewScale() const {
    if (IsMarker(factor_) || !(factor_ > 0.0)) return 0.0;
    double inches = 1.0;
    if (ZVMath::GetScaleFactor(inches, docUnits_, ZVMath::kInch) != 0) return 0.0;
    return inches / factor_;
}

bool DimRepresentPageModel::LabelGiven() const {
    return labelTouched_ && label_ != DS::kTextNotSet && label_ != DS::kTextMixed;
}

bool DimRepresentPageModel::FractionGiven() const { return fractionTouched_ || !fractionStoredMarker_; }

std::uint8_t DimRepresentPageModel::UnitsCode() const {
    if (unitsEntry_ < 0) return DS::kByteNotSet;
    return static_cast<std::uint8_t>(unitsEntry_ == kCustomEntry ? int{ZVMath::kCustom} : unitsEntry_);
}

// The custom unit counts as a change when its scale alone differs, since its code stays the same
// for different scales. This is judged against the working settings, so it answers no once
// StoreWorking has run.
bool DimRepresentPageModel::UnitApplies() const {
    if (unitsEntry_ < 0) return false;
    const DS& w = Sheet().Working();
    if (UnitsCode() != w.GetPrimaryUnits()) return true;
    return unitsEntry_ == kCustomEntry && NewScale() > 0.0 && Differ(NewScale(), w.GetPrimaryConversion());
}

void DimRepresentPageModel::WriteLines(std::string& out) const {
    const DS& w = Sheet().Working();
    auto tri = [&](const char* keyword, TriState value, TriState stored) {
        if (!IsMarker(value) && value != stored) Line(out, keyword, static_cast<int>(value));
    };
    auto byte = [&](const char* keyword, std::uint8_t value, std::uint8_t stored) {
        if (!IsMarker(value) && value != stored) Line(out, keyword, static_cast<int>(value));
    };
    auto real = [&](const char* keyword, double value, double stored) {
        if (!IsMarker(value) && Differ(value, stored)) Line(out, keyword, value);
    };
    // The keyword counts from 1 and keeps 0 for the custom unit, so entry 2 goes out as 3.
    if (unitsEntry_ >= 0 && UnitsCode() != w.GetPrimaryUnits())
        Line(out, "SET DIMUNIT", unitsEntry_ == kCustomEntry ? 0 : unitsEntry_ + 1);
    tri("SET DIMLBLDISP", labelDisplay_, w.GetPrimaryLabelDisplay());
    byte("SET DIMMODE_LIN", linearMode_, w.GetPrimaryLinearRep());
    tri("SET LDZERO_LIN", linearLead_, w.GetPrimaryLinearLeadZero());
    tri("SET TRZERO_LIN", linearTrail_, w.GetPrimaryLinearTrailZero());
    byte("SET DEC_RND_LIN", decimalEntry_, w.GetPrimaryLinearPrecision());
    byte("SET DECDMS", angularMode_, w.GetPrimaryAngularRep());
    tri("SET LDZERO_ANG", angularLead_, w.GetPrimaryAngularLeadZero());
    tri("SET TRZERO_ANG", angularTrail_, w.GetPrimaryAngularTrailZero());
    byte("SET DEC_RND_ANG", angularRounding_, w.GetPrimaryAngularPrecision());
    // The character goes out as its code, 46 for a point, and the inner cast keeps codes above 127
    // from turning negative.
    if (!IsMarker(decimalPoint_) && decimalPoint_ != w.GetPrimaryDecimal())
        Line(out, "SET DECIMAL_POINT", static_cast<int>(static_cast<unsigned char>(decimalPoint_)));
    if (LabelGiven() && label_ != w.GetPrimaryLabel()) QuotedLine(out, "SETDIMLABEL", label_);
    if (unitsEntry_ == kCustomEntry && NewScale() > 0.0 && Differ(NewScale(), w.GetPrimaryConversion()))
        Line(out, "SET USERSCALE", NewScale());
    if (FractionGiven() && FractionDenominator() != w.GetPrimaryLinearRounding())
        Line(out, "SET FRACT_RND_LIN", static_cast<int>(FractionDenominator()));
    byte("SET ATLMODE", angularTolMode_, w.GetAngularTolMode());
    tri("SET A0REP", angularZeroRep_, w.GetAngularTolShortZero());
    byte("SET LTLMODE", linearTolMode_, w.GetLinearTolMode());
    tri("SET L0REP", linearZeroRep_, w.GetLinearTolShortZero());
    real("SET ATOL_MAX", angularUpper_, w.GetAngularTolUpperValue());
    real("SET ATOL_MIN", angularLower_, w.GetAngularTolLowerValue());
    real("SET LTOL_MAX", linearUpper_, w.GetLinearTolUpperValue());
    real("SET LTOL_MIN", linearLower_, w.GetLinearTolLowerValue());
    real("SET TOL_SCALE", tolScale_, w.GetSupSubScale());
}

void DimRepresentPageModel::StoreWorking() {
    DS& w = Sheet().Working();
    if (unitsEntry_ >= 0) w.SetPrimaryUnits(UnitsCode());
    if (unitsEntry_ == kCustomEntry && NewScale() > 0.0 && Differ(NewScale(), w.GetPrimaryConversion()))
        w.SetPrimaryConversion(NewScale());
    if (!IsMarker(labelDisplay_)) w.SetPrimaryLabelDisplay(labelDisplay_);
    if (LabelGiven()) w.SetPrimaryLabel(label_);
    if (!IsMarker(linearMode_)) w.SetPrimaryLinearRep(linearMode_);
    if (!IsMarker(linearLead_)) w.SetPrimaryLinearLeadZero(linearLead_);
    if (!IsMarker(linearTrail_)) w.SetPrimaryLinearTrailZero(linearTrail_);
    if (!IsMarker(decimalEntry_)) w.SetPrimaryLinearPrecision(decimalEntry_);
    if (FractionGiven()) w.SetPrimaryLinearRounding(FractionDenominator());
    if (!IsMarker(angularMode_)) w.SetPrimaryAngularRep(angularMode_);
    if (!IsMarker(angularLead_)) w.SetPrimaryAngularLeadZero(angularLead_);
    if (!IsMarker(angularTrail_)) w.SetPrimaryAngularTrailZero(angularTrail_);
    if (!IsMarker(angularRounding_)) w.SetPrimaryAngularPrecision(angularRounding_);
    if (!IsMarker(decimalPoint_)) w.SetPrimaryDecimal(decimalPoint_);
    if (!IsMarker(linearTolMode_)) w.SetLinearTolMode(linearTolMode_);
    if (!IsMarker(angularTolMode_)) w.SetAngularTolMode(angularTolMode_);
    if (!IsMarker(linearZeroRep_)) w.SetLinearTolShortZero(linearZeroRep_);
    if (!IsMarker(angularZeroRep_)) w.SetAngularTolShortZero(angularZeroRep_);
    auto real = [](double value, double stored, auto set) {
        if (!IsMarker(value) && Differ(value, stored)) set(value);
    };
    real(linearUpper_, w.GetLinearTolUpperValue(), [&](double v) { w.SetLinearTolUpperValue(v); });
    real(linearLower_, w.GetLinearTolLowerValue(), [&](double v) { w.SetLinearTolLowerValue(v); });
    real(angularUpper_, w.GetAngularTolUpperValue(), [&](double v) { w.SetAngularTolUpperValue(v); });
    real(angularLower_, w.GetAngularTolLowerValue(), [&](double v) { w.SetAngularTolLowerValue(v); });
    real(tolScale_, w.GetSupSubScale(), [&](double v) { w.SetSupSubScale(v); });
}

// Puts the decided values into the working copy and then into the part. Unlike WriteLines it does
// not compare before writing to the part, which gets unchanged values too.
void DimRepresentPageModel::StoreActive() {
    StoreWorking();
    ZVPartDoc* doc = Sheet().Document();
    if (doc == nullptr) return;
    // Whether a value is given is passed in because the marker test needs the field's own type,
    // which is lost once the value is an int.
    auto i = [doc](int id, int value, bool given) {
        if (given) (void)doc->Set(id, value, true);
    };
    auto d = [doc](int id, double value) {
        if (!IsMarker(value)) (void)doc->Set(id, value, true);
    };
    if (unitsEntry_ >= 0) {
        (void)doc->Set(kIdUnits, static_cast<int>(UnitsCode()), true);
        if (unitsEntry_ == kCustomEntry && NewScale() > 0.0) (void)doc->Set(kIdUserScale, NewScale(), true);
    }
    i(kIdMode, linearMode_, !IsMarker(linearMode_));
    i(kIdLinLead, linearLead_, !IsMarker(linearLead_));
    i(kIdLinTrail, linearTrail_, !IsMarker(linearTrail_));
    i(kIdDecimals, decimalEntry_, !IsMarker(decimalEntry_));
    i(kIdAngMode, angularMode_, !IsMarker(angularMode_));
    i(kIdAngLead, angularLead_, !IsMarker(angularLead_));
    i(kIdAngTrail, angularTrail_, !IsMarker(angularTrail_));
    i(kIdAngRounding, angularRounding_, !IsMarker(angularRounding_));
    i(kIdDecimalPoint, static_cast<unsigned char>(decimalPoint_), !IsMarker(decimalPoint_));
    i(kIdFraction, FractionDenominator(), FractionGiven());
    i(kIdLabelDisplay, labelDisplay_, !IsMarker(labelDisplay_));
    if (LabelGiven()) (void)doc->Set(kIdLabel, label_, true);
    i(kIdAngTolMode, angularTolMode_, !IsMarker(angularTolMode_));
    i(kIdA0Rep, angularZeroRep_, !IsMarker(angularZeroRep_));
    i(kIdLinTolMode, linearTolMode_, !IsMarker(linearTolMode_));
    i(kIdL0Rep, linearZeroRep_, !IsMarker(linearZeroRep_));
    d(kIdAngUpper, angularUpper_);
    d(kIdAngLower, angularLower_);
    d(kIdLinUpper, linearUpper_);
    d(kIdLinLower, linearLower_);
    d(kIdTolScale, tolScale_);
}

// The kind is passed in and not asked of the dimension, because members of a set are treated as
// the set's kind. Linear kinds and kind 12 do not overlap, so representation, precision, zeros and
// tolerances are filled from one group alone.
void DimRepresentPageModel::ApplyTo(ZVDimension& dim, int type) const {
    const DS& w = Sheet().Working();
    ZVDimAttrib a;
    dim.GetAttrib(a);
    const ZVDimAttrib before = a;
    if (Linear(type)) {
        if (UnitApplies()) {
            a.units = UnitsCode();
            if (unitsEntry_ == kCustomEntry && NewScale() > 0.0) a.unitScale = NewScale();
            // A new unit brings its label along unless the display is off or the entry has no
            // place in the list.
            if (labelDisplay_ != TriNo && unitsEntry_ < static_cast<int>(labels_.size())) a.unitLabel = label_;
        }
        if (LabelGiven() && label_ != w.GetPrimaryLabel()) a.unitLabel = label_;
        if (!IsMarker(labelDisplay_) && labelDisplay_ != w.GetPrimaryLabelDisplay())
            a.showUnitLabel = labelDisplay_ == TriYes;
        if (!IsMarker(linearMode_) && linearMode_ != w.GetPrimaryLinearRep()) a.representation = linearMode_;
        if (FractionGiven() && FractionDenominator() != w.GetPrimaryLinearRounding())
            a.roundoff = FractionDenominator();
        if (!IsMarker(decimalEntry_) && decimalEntry_ != w.GetPrimaryLinearPrecision()) a.precision = decimalEntry_;
        // Unlike the format above, a decided value here is applied without comparing with the
        // working settings; the check at the end drops it if the dimension already has it.
        if (!IsMarker(linearLead_)) a.leadingZero = linearLead_ == TriYes;
        if (!IsMarker(linearTrail_)) a.trailingZeros = linearTrail_ == TriYes;
    }
    if ((Linear(type) || type == 12) && !IsMarker(decimalPoint_) && decimalPoint_ != w.GetPrimaryDecimal())
        a.decimalPoint = decimalPoint_;
    if (LinearTolerance(type)) {
        if (!IsMarker(linearZeroRep_)) a.shortZero = linearZeroRep_ == TriYes;
        if (!IsMarker(linearTolMode_)) a.toleranceType = linearTolMode_;
        if (!IsMarker(linearUpper_)) a.positiveTolerance = linearUpper_;
        if (!IsMarker(linearLower_)) a.negativeTolerance = linearLower_;
    }
    if ((LinearTolerance(type) || type == 12) && !IsMarker(tolScale_)) a.supSubScale = tolScale_;
    if (type == 12) {
        if (!IsMarker(angularMode_) && angularMode_ != w.GetPrimaryAngularRep()) a.representation = angularMode_;
        if (!IsMarker(angularRounding_) && angularRounding_ != w.GetPrimaryAngularPrecision())
            a.precision = angularRounding_;
        if (!IsMarker(angularLead_)) a.leadingZero = angularLead_ == TriYes;
        if (!IsMarker(angularTrail_)) a.trailingZeros = angularTrail_ == TriYes;
        if (!IsMarker(angularZeroRep_)) a.shortZero = angularZeroRep_ == TriYes;
        if (!IsMarker(angularTolMode_)) a.toleranceType = angularTolMode_;
        if (!IsMarker(angularUpper_)) a.positiveTolerance = angularUpper_;
        if (!IsMarker(angularLower_)) a.negativeTolerance = angularLower_;
    }
    // Guards SetAttrib and Touch, so a dimension that ends up as it was is left alone. A field
    // added above has to be added here too.
    const bool changed =
        a.units != before.units || Differ(a.unitScale, before.unitScale) || a.unitLabel != before.unitLabel ||
        a.showUnitLabel != before.showUnitLabel || a.representation != before.representation ||
        a.roundoff != before.roundoff || a.precision != before.precision || a.leadingZero != before.leadingZero ||
        a.trailingZeros != before.trailingZeros || a.decimalPoint != before.decimalPoint ||
        a.shortZero != before.shortZero || a.toleranceType != before.toleranceType ||
        Differ(a.positiveTolerance, before.positiveTolerance) ||
        Differ(a.negativeTolerance, before.negativeTolerance) || Differ(a.supSubScale, before.supSubScale);
    if (!changed) return;
    dim.SetAttrib(a);
    Sheet().Touch(&dim);
}

void DimRepresentPageModel::ApplyToEntities() {
    for (ZVEntity* entity : Sheet().Entities()) {
        if (entity == nullptr) continue;
        const int type = static_cast<int>(entity->GetMaskType());
        if (type == 14) {
            if (auto* set = dynamic_cast<ZVBaseLinearDim*>(entity)) {
                for (ZVBaseLinearDim* member : set->Children()) ApplyTo(*member, type);
                ApplyTo(*set, type);
            }
        } else if (Linear(type) || type == 12) {
            if (auto* dim = dynamic_cast<ZVDimension*>(entity)) ApplyTo(*dim, type);
        }
    }
    // This has to come last: ApplyTo compares with the working settings, and with the new values
    // already there the units, representation and precision would look unchanged and not reach the
    // entities.
    StoreWorking();
}
