#pragma once
// The attribute record of dimensions: a text record (whose tolerance scale is its super/subscript
// scale) followed by what a dimension shows and how: modifier, zeros, witness and leader choices,
// units and labels, representation and rounding, gaps, the dual value and the tolerance. The part
// document fills it from its detail settings; dimensions copy it in and out. A plain value.
#include "entities/settings/ZVTextAttrib.h"

#include <string>

struct ZVDimAttrib : ZVTextAttrib {
    using ZVTextAttrib::ZVTextAttrib;

    unsigned char modifier = 0;  // a symbol type shown in front of the value; 0 none
    bool reference = false;
    bool autoCenter = false;
    bool trailingZeros = false;
    bool leadingZero = false;
    bool firstWitness = true;
    bool secondWitness = true;
    bool firstLeader = true;
    bool secondLeader = true;
    bool solidLeader = false;
    unsigned char arrowDirection = 0;  // 0..2
    char decimalPoint = '.';
    bool alignedText = true;
    unsigned char standard = 1;  // 0..5
    unsigned char units = 0;     // 0 inch .. 9 custom
    bool showUnitLabel = false;
    std::string unitLabel = "IN";
    double unitScale = 1.0;
    unsigned char valueType = 0;       // 0 measured, 1 the user's text, 2..5 supplied or frozen
    unsigned char representation = 0;  // 0..2 lengths, 3..7 angles
    unsigned char roundoff = 2;        // fraction denominator
    unsigned char precision = 3;       // decimal places
    double witnessGap = 1.0;
    double leaderGap = 0.5;
    bool leaderGapIsValue = false;
    double arrowGap = 0.0;
    double witnessShear = 0.0;
    bool useDual = false;
    unsigned char dualUnits = 1;
    bool showDualLabel = false;
    std::string dualLabel = "mm";
    char dualDecimalPoint = '.';
    double dualConversion = 1.0;
    unsigned char dualRep = 0;
    unsigned char dualRoundoff = 2;
    unsigned char dualPrecision = 3;
    bool dualTrailingZeros = false;
    bool dualLeadingZero = false;
    unsigned char dualPlacement = 0;  // 0 beside the value, else below it
    unsigned char toleranceType = 0;
    double positiveTolerance = 0.0;
    double negativeTolerance = 0.0;
    bool shortZero = false;
};
