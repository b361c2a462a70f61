#pragma once
// The representation page without its controls: the linear units (a standard unit, or a custom one
// given as custom units per part unit) with their label, the linear format with its rounding and
// zeros, the decimal point, the angular format, rounding and zeros, and the linear and angular
// tolerances with the tolerance text scale. Markers as on the other detail pages; a tolerance that
// is not set or mixed shows an empty field and counts as unchanged until the user types one.
// Which groups are enabled follows the kinds of dimension the sheet edits.
#include "dialog/detailing/dimensions/ZVDimSettingsSheetModel.h"
#include "entities/object/TriState.h"

#include <cstdint>
#include <string>
#include <vector>

class ZVDimension;

class DimRepresentPageModel : public ZVDetailPageModel {
public:
    enum Control : int {
        kLinearHeading = 1335,
        kUnits = 1149,
        kFactor = 1089,
        kLabelDisplay = 1156,
        kLabel = 1137,
        kLinearMode = 1097,
        kLinearRounding = 1142,
        kLinearLeadZero = 1118,
        kLinearTrailZero = 1153,
        kDecimalPoint = 1266,
        kAngularHeading = 1336,
        kAngularMode = 1114,
        kAngularRounding = 1145,
        kAngularLeadZero = 1268,
        kAngularTrailZero = 1269,
        kLinearTolMode = 1161,
        kLinearUpper = 1138,
        kLinearLower = 1139,
        kLinearZeroRep = 1109,
        kAngularTolMode = 1134,
        kAngularUpper = 1143,
        kAngularLower = 1146,
        kAngularZeroRep = 1274,
        kTolScale = 1119,
    };
    static constexpr int kCustomEntry = 6;
    static constexpr double kMaxFactor = 100000000.0;
    static constexpr double kMaxTolScale = 999.0;
    static constexpr unsigned kDecimalPointMessage = 983;

    explicit DimRepresentPageModel(ZVDimSettingsSheetModel& sheet);

    const char* Title() const override { return "Detail Settings Represent Page"; }
    void Load() override;
    bool IsEnabled(int controlId) const override;

    // ---- values (tri-states, bytes and reals hold the markers of ZVDetailSettings)
    int UnitsEntry() const { return unitsEntry_; }  // -1: none chosen
    double Factor() const { return factor_; }
    TriState LabelDisplay() const { return labelDisplay_; }
    const std::string& Label() const { return label_; }
    const std::vector<std::string>& Labels() const { return labels_; }  // list 1137
    std::uint8_t LinearMode() const { return linearMode_; }
    int LinearRoundingEntry() const;  // of list 1142 for the format; -1 none
    TriState LinearLeadZero() const { return linearLead_; }
    TriState LinearTrailZero() const { return linearTrail_; }
    char DecimalPoint() const { return decimalPoint_; }
    const std::vector<char>& DecimalPoints() const { return decimalPoints_; }  // list 1266
    int AngularModeEntry() const;  // list 1114 (codes 3, 4, 7, 5, 6); -1 none
    std::uint8_t AngularRounding() const { return angularRounding_; }
    TriState AngularLeadZero() const { return angularLead_; }
    TriState AngularTrailZero() const { return angularTrail_; }
    std::uint8_t LinearTolMode() const { return linearTolMode_; }
    double LinearUpper() const { return linearUpper_; }
    double LinearLower() const { return linearLower_; }
    TriState LinearZeroRep() const { return linearZeroRep_; }
    std::uint8_t AngularTolMode() const { return angularTolMode_; }
    double AngularUpper() const { return angularUpper_; }
    double AngularLower() const { return angularLower_; }
    TriState AngularZeroRep() const { return angularZeroRep_; }
    double TolScale() const { return tolScale_; }

    // What a tolerance field shows: "%f" without trailing zeros (0.001, 10), empty for a marker.
    static std::string ToleranceText(double value);
    // Typed tolerance text: a leading ".", or one after a sign, gets its "0" (".005" -> "0.005").
    static std::string NormaliseToleranceText(const std::string& text);

    // ---- the user's changes (each marks the page modified)
    void ClickCheck(int controlId, TriState state);
    void SetUnitsEntry(int entry);
    void SetFactor(double factor);
    void SetLabel(const std::string& text);
    void SetLinearMode(std::uint8_t mode);
    void SetLinearRoundingEntry(int entry);
    // Leaving the decimal-point box: false, message 983 and the old character kept, unless the
    // text is exactly one character.
    bool SetDecimalPointText(const std::string& text);
    void SetAngularModeEntry(int entry);
    void SetAngularRounding(int entry);
    void SetLinearTolMode(int mode);
    void SetAngularTolMode(int mode);
    // Tolerances typed (a marker empties the field again).
    void SetTolerance(int controlId, double value);
    void SetTolScale(double scale);

    // Inches in one custom unit for the factor shown (0 when there is none).
    double NewScale() const;

protected:
    void WriteLines(std::string& out) const override;
    void StoreActive() override;
    void ApplyToEntities() override;

private:
    void UnitsChanged();
    void Enable();
    bool LabelGiven() const;
    bool FractionGiven() const;
    std::uint8_t UnitsCode() const;
    std::uint8_t FractionDenominator() const { return static_cast<std::uint8_t>(2u << fractionEntry_); }
    bool UnitApplies() const;
    void ApplyTo(ZVDimension& dim, int maskType) const;
    void StoreWorking();

    unsigned char docUnits_ = 0;
    int unitsEntry_ = -1;
    double factor_ = 0, customFactor_ = 1;
    TriState labelDisplay_ = TriNo;
    std::string label_, customLabel_;
    std::vector<std::string> labels_;
    bool labelTouched_ = false;
    std::uint8_t linearMode_ = 0;
    int fractionEntry_ = 0;
    bool fractionTouched_ = false;
    bool fractionStoredMarker_ = false;
    std::uint8_t decimalEntry_ = 3;
    TriState linearLead_ = TriNo, linearTrail_ = TriNo;
    char decimalPoint_ = '.';
    std::vector<char> decimalPoints_;
    std::uint8_t angularMode_ = 3;
    std::uint8_t angularRounding_ = 3;
    TriState angularLead_ = TriNo, angularTrail_ = TriNo;
    std::uint8_t linearTolMode_ = 0, angularTolMode_ = 0;
    double linearUpper_ = 0.001, linearLower_ = -0.001, angularUpper_ = 0.001, angularLower_ = -0.001;
    TriState linearZeroRep_ = TriNo, angularZeroRep_ = TriNo;
    double tolScale_ = 0.5;
    bool linearGroup_ = false, angularGroup_ = false;
};
