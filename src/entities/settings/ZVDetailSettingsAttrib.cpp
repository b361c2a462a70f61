// ZVDetailSettings: a working record taken from one dimension or text attribute set.
#include "entities/settings/ZVDetailSettings.h"

#include "entities/settings/ZVDimAttrib.h"
#include "entities/settings/ZVTextAttrib.h"

namespace {

// Copies a dimension or text attribute set into the settings record, one setter call per value.
// Plain bools pass through Tri, so a copied flag arrives as TriYes or TriNo and as nothing else.
// The dimension copy also folds several attribute fields into single style codes and splits the
// value type into two flags. Neither copy clears the record first, so a setting that is not
// written here keeps what it held before.
TriState Tri(bool v) { return v ? TriYes : TriNo; }

}  // namespace

// `linear` tells which half of the record receives the tolerance, zero, precision and units
// values; the attribute set itself is not asked, so the caller must pass the flag that fits the
// dimension.
void ZVDetailSettings::SetDimAttrib(const ZVDimAttrib& a, bool linear) {
    SetDimCharHeight(a.height);
    SetDimAspect(a.aspect);
    SetDimSlantAngle(a.slant);
    SetDimLineSpacing(a.lineSpacing);
    SetDimJustification(a.justification);
    SetDimHorzAlign(a.horzAlign);
    SetDimVertAlign(a.vertAlign);
    SetDimMirrorFlag(Tri(a.mirrored));
    SetDimFilledFont(Tri(a.filled));
    SetDimUnderlineFlag(Tri(a.underlined));
    SetDimStrikethroughFlag(Tri(a.strikeThrough));
    SetDimFontName(a.font);
    SetPrimaryDecimal(a.decimalPoint);
    SetDualDecimal(a.dualDecimalPoint);
    SetDualLabel(a.dualLabel.c_str());
    SetPrimaryLabel(a.unitLabel);
    SetArrowGap(a.arrowGap);
    SetPrimaryConversion(a.unitScale);
    SetDualConversion(a.dualConversion);
    SetLeaderGap(a.leaderGap);
    SetSupSubScale(a.supSubScale);
    SetWitnessGap(a.witnessGap);
    SetWitnessShear(a.witnessShear);
    SetStandard(a.standard);
    SetDimAlignedFlag(Tri(a.alignedText));
    SetDimAutoCenterFlag(Tri(a.autoCenter));
    SetPrimaryLabelDisplay(Tri(a.showUnitLabel));
    SetUseDualDimension(Tri(a.useDual));
    SetDualLabelDisplay(Tri(a.showDualLabel));
    SetDualLeadZero(Tri(a.dualLeadingZero));
    SetDualTrailZero(Tri(a.dualTrailingZeros));
    SetReference(Tri(a.reference));
    SetUseComponentAttributes(Tri(a.useComponentAttributes));
    SetArrowColor(a.arrow.colour);
    SetArrowPen(a.arrow.pen);
    SetLeaderColor(a.leader.colour);
    SetLeaderPen(a.leader.pen);
    SetWitnessColor(a.witness.colour);
    SetWitnessPen(a.witness.pen);
    SetFirstArrowStyle(a.arrowStyle);
    SetSecondArrowStyle(a.secondArrowStyle);
    SetArrowDirection(a.arrowDirection);
    SetDualPlacement(a.dualPlacement);
    SetDualPrecision(a.dualPrecision);
    SetDualRep(a.dualRep);
    SetDualRounding(a.dualRoundoff);
    SetDualUnits(a.dualUnits);
    // Goes in as a number, 1 or 0, and not as a TriState like the flags above.
    SetLeaderGapFlag(a.leaderGapIsValue ? 1 : 0);
    SetModifier(a.modifier);
    // The attribute set has one group of these fields for both kinds of dimension, while the
    // record keeps linear and angular ones apart. With `linear` true, a.precision goes to the
    // linear precision and the angular one is not set here.
    if (linear) {
        SetLinearTolLowerValue(a.negativeTolerance);
        SetLinearTolUpperValue(a.positiveTolerance);
        SetPrimaryLinearLeadZero(Tri(a.leadingZero));
        SetPrimaryLinearTrailZero(Tri(a.trailingZeros));
        SetLinearTolShortZero(Tri(a.shortZero));
        SetPrimaryLinearPrecision(a.precision);
        SetPrimaryLinearRep(a.representation);
        SetPrimaryLinearRounding(a.roundoff);
        SetPrimaryUnits(a.units);
        SetLinearTolMode(a.toleranceType);
    } else {
        // a.roundoff has no counterpart in this branch; it is read for linear dimensions only.
        SetAngularTolLowerValue(a.negativeTolerance);
        SetAngularTolUpperValue(a.positiveTolerance);
        SetAngularTolShortZero(Tri(a.shortZero));
        SetPrimaryAngularLeadZero(Tri(a.leadingZero));
        SetPrimaryAngularTrailZero(Tri(a.trailingZeros));
        SetAngularTolMode(a.toleranceType);
        SetPrimaryAngularPrecision(a.precision);
        SetPrimaryAngularRep(a.representation);
        SetAngularUnits(a.units);
    }
    // The visibility of both lines becomes one code, so the argument order, first then second,
    // matters.
    SetWitnessStyle(WitnessStyleCode(a.firstWitness, a.secondWitness));
    SetLeaderStyle(LeaderStyleCode(a.firstLeader, a.secondLeader, a.solidLeader));
    // Both flags start from the record's present values and are stored only when ValueTypeFlags
    // returns true; otherwise editValue_ and userText_ stay as they were.
    TriState edit = editValue_, user = userText_;
    if (ValueTypeFlags(a.valueType, edit, user)) {
        editValue_ = edit;
        userText_ = user;
    }
}

// Fills the note settings only, so it can follow SetDimAttrib on the same record without replacing
// the dimension text settings.
void ZVDetailSettings::SetTextAttrib(const ZVTextAttrib& a) {
    SetNoteFontName(a.font);
    SetNoteAspect(a.aspect);
    SetNoteCharHeight(a.height);
    SetNoteSpacing(a.lineSpacing);
    SetNoteCharSlant(a.slant);
    SetNoteAngle(a.angle);
    SetNoteFilledFontFlag(Tri(a.filled));
    SetNoteMirrorFlag(Tri(a.mirrored));
    SetNoteStrikethroughFlag(Tri(a.strikeThrough));
    SetNoteUnderlineFlag(Tri(a.underlined));
    SetNoteHorzAlign(a.horzAlign);
    SetNoteJustification(a.justification);
    SetNotePath(a.path);
    SetNoteVertAlign(a.vertAlign);
}
