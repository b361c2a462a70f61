#pragma once
// The dual dimension page without its controls: whether a dimension shows a second value, in which
// units (a standard unit or a custom one given as dual units per part unit), with which label,
// rounding, zeros, decimal point and placement. Values are the page's controls by id; a tri-state
// holds TriMixed / TriNotSet, a byte 254 / 255, the factor DBL_MAX (an empty box) for the markers of
// ZVDetailSettings. The rounding list shows decimals in the decimal mode and fractions (entry i:
// denominator 2^(i+1)) in the fractional ones; each mode keeps its own choice.
#include "dialog/detailing/dimensions/ZVDimSettingsSheetModel.h"
#include "entities/object/TriState.h"

#include <cstdint>
#include <string>
#include <vector>

class ZVDimension;

class DimDualPageModel : public ZVDetailPageModel {
public:
    enum Control : int {
        kDisplay = 1227,
        kMode = 1097,
        kUnits = 1151,
        kFactor = 1088,
        kLabelDisplay = 1229,
        kLabel = 1141,
        kLeadZero = 1236,
        kTrailZero = 1237,
        kPlacement = 1132,
        kRounding = 1238,
        kDecimalPoint = 1136,
    };
    static constexpr int kCustomEntry = 6;  // the units list's last entry, stored as unit code 9
    static constexpr double kMaxFactor = 100000000.0;

    explicit DimDualPageModel(ZVDimSettingsSheetModel& sheet);

    const char* Title() const override { return "Detail Settings Dual Page"; }
    void Load() override;
    bool IsEnabled(int controlId) const override;

    // ---- what the controls show
    TriState Display() const { return display_; }
    std::uint8_t Mode() const { return mode_; }
    int UnitsEntry() const { return unitsEntry_; }  // -1: none chosen (not set or mixed)
    double Factor() const { return factor_; }        // dual units per part unit; kRealMixed: empty
    TriState LabelDisplay() const { return labelDisplay_; }
    const std::string& Label() const { return label_; }
    const std::vector<std::string>& Labels() const { return labels_; }  // list 1141
    TriState LeadZero() const { return leadZero_; }
    TriState TrailZero() const { return trailZero_; }
    std::uint8_t Placement() const { return placement_; }
    int RoundingEntry() const;  // the entry list 1238 shows for the mode
    bool Fractional() const { return mode_ == 1 || mode_ == 2; }
    char DecimalPoint() const { return decimalPoint_; }
    // The unit labels of the standard entries, from the language text (at most ten).
    static std::vector<std::string> StandardLabels();

    // ---- the user's changes (each marks the page modified)
    // A click on one of the tri-state checks gives the state the box went to.
    void ClickCheck(int controlId, TriState state);
    void SetMode(std::uint8_t mode);
    void SetUnitsEntry(int entry);
    // Leaving the factor box: kept between 0 and kMaxFactor (an empty box stays empty).
    void SetFactor(double factor);
    // Leaving the label box with this text.
    void SetLabel(const std::string& text);
    void SetPlacement(std::uint8_t placement);
    void SetRoundingEntry(int entry);
    // Leaving the decimal-point box: the character is chosen.
    void SetDecimalPoint(char c);

    // False when the custom unit has no usable factor (0): the page keeps the sheet open.
    bool Check() const;
    // Inches in one custom dual unit for the factor shown (0 when there is none).
    double NewScale() const;

protected:
    void WriteLines(std::string& out) const override;
    void StoreActive() override;
    void ApplyToEntities() override;

private:
    void UnitsChanged();
    // The label box follows the chosen unit as it loads, without the label being chosen: only a
    // label the user typed or took with a unit is stored and recorded.
    bool LabelGiven() const { return labelTouched_ && label_ != ZVDetailSettings::kTextNotSet &&
                                      label_ != ZVDetailSettings::kTextMixed; }
    void ApplyTo(ZVDimension& dim) const;
    std::uint8_t UnitsCode() const;  // of the chosen entry; 254 without one
    std::uint8_t FractionDenominator() const { return static_cast<std::uint8_t>(2u << fractionEntry_); }

    unsigned char docUnits_ = 0;
    TriState display_ = TriNo;
    std::uint8_t mode_ = 0;
    int unitsEntry_ = -1;
    double factor_ = 0.0;
    double customFactor_ = 0.0;
    TriState labelDisplay_ = TriNo;
    std::string label_;
    std::string customLabel_;
    std::vector<std::string> labels_;
    bool labelTouched_ = false;
    TriState leadZero_ = TriNo;
    TriState trailZero_ = TriNo;
    std::uint8_t placement_ = 0;
    std::uint8_t decimalEntry_ = 0;
    int fractionEntry_ = 0;
    char decimalPoint_ = '.';
};
