#pragma once
// How a dimension's number becomes its text: unit conversion, rounding, zero suppression,
// fractions, feet and inches, angles, labels, the six tolerance forms, the dual value in brackets,
// and the modifier, prefix and suffix around them. The settings it reads are the dimension's own
// (held here, so that the dimension base carries them as one part); every operation is const and
// changes nothing but its output arguments.
//
// Numbers are written in the C locale whatever the user's locale; the decimal point character is
// substituted afterwards. Precisions are clamped to 0..12 when formatting (a settings file may
// store more). The dual value travels inside a value text as "|EOL[" dual "]".
#include "entities/settings/zv_string.h"

#include <string>

class ZVDimValueText {
public:
    // Representations (primary and dual): 0..2 lengths, 3..7 angles (held in radians).
    enum Rep : unsigned char {
        kDecimal = 0,
        kFractional = 1,
        kFeetInches = 2,
        kDecimalDegrees = 3,
        kDegMinSec = 4,
        kRadians = 5,
        kGrads = 6,
        kDegMin = 7,
    };
    // Tolerance types: none, basic, deviations stacked, symmetric, limits stacked, limits on one
    // line, the user's texts.
    enum Tolerance : unsigned char {
        kNoTolerance = 0,
        kBasic = 1,
        kDeviations = 2,
        kSymmetric = 3,
        kLimitsStacked = 4,
        kLimitsInline = 5,
        kUserTolerance = 6,
    };

    virtual ~ZVDimValueText() = default;

    // The primary value text of `value` (its magnitude). converted: the value is in display units
    // already (tolerances and limits); dual: convert to the dual units. A value that is not finite
    // leaves `out` as it was.
    void UpdateValueText(double value, zv_string& out, bool converted, bool dual) const;
    // The two tolerance texts of the current tolerance type; flag: format for the dual units.
    void GetToleranceText(zv_string& upper, zv_string& lower, bool flag) const;
    // Splits a value text at its dual part ("|EOL[...]"): without one, `primary` is a copy and
    // `dual` is left alone.
    void GetPrimaryAndDualText(const zv_string& text, zv_string& primary, zv_string& dual) const;
    // Modifier, value, tolerances and the bracketed dual part.
    void GetMainBodyText(zv_string& out) const;
    // Prefix, main body and suffix appended to `out`; true when any of the three had entries.
    bool GetFormattedDimensionText(zv_string& out) const;
    void GetToleranceValues(double& positive, double& negative) const {
        positive = positiveTolerance_;
        negative = negativeTolerance_;
    }

    // What the value text reads (the dimension's settings, defaults of a new dimension).
    unsigned char modifier_ = 0;  // a symbol type put in front of the value
    bool reference_ = false;      // the value in parentheses
    bool trailingZeros_ = false;
    bool leadingZero_ = false;
    bool shortZero_ = false;  // a zero deviation shows its sign
    char decimalPoint_ = '.';
    unsigned char standard_ = 1;  // standard 3 shows no diameter or spherical-diameter modifier
    unsigned char actualUnits_ = 0;  // units of the measured value
    unsigned char units_ = 0;        // display units
    bool showLabel_ = false;
    double actualUnitScale_ = 1.0;
    double unitScale_ = 1.0;
    std::string unitLabel_ = "IN";
    unsigned char valueType_ = 0;  // 0 measured, 1 the user's text, 2..5 supplied or frozen
    unsigned char representation_ = kDecimal;
    unsigned char roundoff_ = 2;   // fraction denominator
    unsigned char precision_ = 3;  // decimal places
    bool useDual_ = false;
    unsigned char dualUnits_ = 1;
    bool showDualLabel_ = false;
    std::string dualLabel_ = "mm";
    char dualDecimalPoint_ = '.';
    double dualConversion_ = 1.0;
    unsigned char dualRep_ = kDecimal;
    unsigned char dualRoundoff_ = 2;
    unsigned char dualPrecision_ = 3;
    bool dualTrailingZeros_ = false;
    bool dualLeadingZero_ = false;
    unsigned char dualPlacement_ = 0;  // 0 beside the value, else below it
    unsigned char toleranceType_ = kNoTolerance;
    double positiveTolerance_ = 0.0;
    double negativeTolerance_ = 0.0;  // signed: normally below zero
    double measuredValue_ = 0.0;
    double suppliedValue_ = 0.0;
    zv_string text_;  // the value text shown, or the user's text for value type 1
    zv_string prefix_, suffix_;
    zv_string positiveToleranceText_, negativeToleranceText_;  // tolerance type 6

protected:
    // The dual value text with its "|EOL[" and "]"; empty for the user's text.
    void UpdateDualValueText(double value, std::string& out, bool converted) const;
    // A mirrored text shows no modifier in front.
    virtual bool IsValueTextMirrored() const { return false; }

private:
    std::string PrimaryText(double value, bool converted, bool dual) const;
};
