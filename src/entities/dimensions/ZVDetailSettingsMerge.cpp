// ZVDetailSettings: merging texts, dimensions and leader-witness lines into a collected record. Each
// entity is first drawn as a picture of its own (a record from UnInitialize that holds only what
// the entity has), which MergeSettings then merges by the common rule.
#include "entities/settings/ZVDetailSettings.h"

#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVText.h"

namespace {

// An entity's own flag is plain yes or no, so a freshly filled picture gets a definite tri-state
// value for each flag that is passed through here.
TriState Tri(bool v) {
    return v ? TriYes : TriNo;
}

}  // namespace

// Fills the part that notes and dimensions share: component-attribute use, witness, leader and
// arrow colours and pens, and the two arrow styles. With noteSettings true it goes on to the note
// font and layout. MergeDimAttrib passes false, because a dimension's font belongs in the separate
// Dim settings.
void ZVDetailSettings::MergeTextAttrib(const ZVTextAttrib& a, bool noteSettings) {
    SetUseComponentAttributes(Tri(a.useComponentAttributes));
    SetWitnessColor(a.witness.colour);
    SetWitnessPen(a.witness.pen);
    SetLeaderColor(a.leader.colour);
    SetLeaderPen(a.leader.pen);
    SetArrowColor(a.arrow.colour);
    SetArrowPen(a.arrow.pen);
    SetFirstArrowStyle(a.arrowStyle);
    SetSecondArrowStyle(a.secondArrowStyle);
    // Stopping here for a dimension leaves the note settings as UnInitialize left them, so the
    // picture does not claim note values that the entity does not have.
    if (!noteSettings) return;
    SetNoteFontName(a.font);
    SetNoteAspect(a.aspect);
    SetNoteSpacing(a.lineSpacing);
    SetNoteCharHeight(a.height);
    SetNoteCharSlant(a.slant);
    SetNoteAngle(a.angle);
    SetNoteFilledFontFlag(Tri(a.filled));
    SetNoteStrikethroughFlag(Tri(a.strikeThrough));
    SetNoteUnderlineFlag(Tri(a.underlined));
    SetNoteMirrorFlag(Tri(a.mirrored));
    SetNoteJustification(a.justification);
    SetNotePath(a.path);
    SetNoteHorzAlign(a.horzAlign);
    SetNoteVertAlign(a.vertAlign);
}

// Writes everything that linear and angular dimensions have in common. Representation, precision,
// tolerance and zero handling are left to MergeLinearAttrib and MergeAngularAttrib, since the
// record keeps them in separate linear and angular slots. A setting added to only one of those
// callers will not reach the other kind.
void ZVDetailSettings::MergeDimAttrib(const ZVDimension& dim, const ZVDimAttrib& a) {
    MergeTextAttrib(a, false);
    SetPrefix(dim.prefix_);
    SetSuffix(dim.suffix_);
    zv_string body;
    // The body is asked from the dimension rather than read from the attributes, because it is
    // composed text: value, modifier and tolerance together. Prefix and suffix are stored apart
    // from it.
    dim.GetMainBodyText(body);
    SetBody(body);
    // Both numbers are written straight into the members of this record, not through setters, so
    // this method must run on a fresh picture and not on the collected record.
    userValue_ = dim.GetSuppliedValue();
    actualValue_ = dim.GetMeasuredValue();
    // Value type 1 marks user text and 2 an edited value. The two flags are never both yes, and
    // for any other type both are no.
    SetUserText(Tri(a.valueType == 1));
    SetEditValue(Tri(a.valueType == 2));
    SetModifier(a.modifier);
    SetSupSubScale(a.supSubScale);
    SetPrimaryLabel(a.unitLabel);
    SetPrimaryUnits(a.units);
    SetPrimaryConversion(a.unitScale);
    SetPrimaryLabelDisplay(Tri(a.showUnitLabel));
    SetPrimaryDecimal(a.decimalPoint);
    SetDualLabel(a.dualLabel.c_str());
    SetDualConversion(a.dualConversion);
    SetDualDecimal(a.dualDecimalPoint);
    SetDualUnits(a.dualUnits);
    SetDualPlacement(a.dualPlacement);
    SetDualRep(a.dualRep);
    SetDualPrecision(a.dualPrecision);
    SetDualRounding(a.dualRoundoff);
    SetDualLabelDisplay(Tri(a.showDualLabel));
    SetUseDualDimension(Tri(a.useDual));
    SetDualLeadZero(Tri(a.dualLeadingZero));
    SetDualTrailZero(Tri(a.dualTrailingZeros));
    SetDimFontName(a.font);
    SetDimAspect(a.aspect);
    SetDimLineSpacing(a.lineSpacing);
    SetDimCharHeight(a.height);
    SetDimSlantAngle(a.slant);
    SetDimFilledFont(Tri(a.filled));
    SetDimStrikethroughFlag(Tri(a.strikeThrough));
    SetDimUnderlineFlag(Tri(a.underlined));
    SetDimMirrorFlag(Tri(a.mirrored));
    SetDimAlignedFlag(Tri(a.alignedText));
    SetDimAutoCenterFlag(Tri(a.autoCenter));
    SetStandard(a.standard);
    SetDimJustification(a.justification);
    SetDimHorzAlign(a.horzAlign);
    SetDimVertAlign(a.vertAlign);
    SetUseComponentAttributes(Tri(a.useComponentAttributes));
    SetWitnessGap(a.witnessGap);
    SetWitnessShear(a.witnessShear);
    SetArrowGap(a.arrowGap);
    SetLeaderGap(a.leaderGap);
    SetLeaderGapFlag(a.leaderGapIsValue ? 1 : 0);
    SetArrowDirection(a.arrowDirection);
    SetWitnessColor(a.witness.colour);
    SetWitnessPen(a.witness.pen);
    SetLeaderColor(a.leader.colour);
    SetLeaderPen(a.leader.pen);
    SetArrowColor(a.arrow.colour);
    SetArrowPen(a.arrow.pen);
    // The separate switches for the first and second side are folded into one style code each; the
    // leader code also takes the solid-leader switch into account.
    SetWitnessStyle(WitnessStyleCode(a.firstWitness, a.secondWitness));
    SetLeaderStyle(LeaderStyleCode(a.firstLeader, a.secondLeader, a.solidLeader));
    SetReference(Tri(a.reference));
}

// ZVDimAttrib has one set of representation, precision and tolerance fields whatever the dimension
// measures. Choosing this method or MergeAngularAttrib decides which slots of the record receive
// them, so a dimension class must be routed to the one that fits its unit.
void ZVDetailSettings::MergeLinearAttrib(const ZVDimension& dim) {
    ZVDimAttrib a;
    dim.GetAttrib(a);
    MergeDimAttrib(dim, a);
    SetPrimaryLinearRep(a.representation);
    SetPrimaryLinearPrecision(a.precision);
    SetPrimaryLinearRounding(a.roundoff);
    SetLinearTolMode(a.toleranceType);
    SetLinearTolUpperValue(a.positiveTolerance);
    SetLinearTolLowerValue(a.negativeTolerance);
    SetPrimaryLinearLeadZero(Tri(a.leadingZero));
    SetPrimaryLinearTrailZero(Tri(a.trailingZeros));
    SetLinearTolShortZero(Tri(a.shortZero));
}

// The angular counterpart of MergeLinearAttrib. It transfers no roundoff: that is the fraction
// denominator used by the fractional and feet-and-inches formats, which are linear.
void ZVDetailSettings::MergeAngularAttrib(const ZVDimension& dim) {
    ZVDimAttrib a;
    dim.GetAttrib(a);
    MergeDimAttrib(dim, a);
    SetPrimaryAngularRep(a.representation);
    SetPrimaryAngularPrecision(a.precision);
    SetAngularTolMode(a.toleranceType);
    SetAngularTolUpperValue(a.positiveTolerance);
    SetAngularTolLowerValue(a.negativeTolerance);
    SetPrimaryAngularLeadZero(Tri(a.leadingZero));
    SetPrimaryAngularTrailZero(Tri(a.trailingZeros));
    SetAngularTolShortZero(Tri(a.shortZero));
}

namespace {

// A picture of one entity, filled by `fill`, merged into `into`.
template <typename Fill>
void MergePicture(ZVDetailSettings& picture, Fill fill) {
    // The reset has to come before the fill, otherwise it would wipe what the fill wrote. This
    // helper stops at the filled picture; the caller's MergeSettings call does the actual merging.
    picture.UnInitialize();
    fill(picture);
}

}  // namespace

// A null pointer leaves the collected record unchanged, and the other overloads keep the same
// rule.
void ZVDetailSettings::MergeAttrib(const ZVText* text) {
    if (!text) return;
    ZVTextAttrib a;
    text->GetAttrib(a);
    ZVDetailSettings picture;
    MergePicture(picture, [&](ZVDetailSettings& p) { p.MergeTextAttrib(a, true); });
    MergeSettings(picture);
}

void ZVDetailSettings::MergeAttrib(const ZVLinearDim* dim) {
    if (!dim) return;
    ZVDetailSettings picture;
    MergePicture(picture, [&](ZVDetailSettings& p) { p.MergeLinearAttrib(*dim); });
    MergeSettings(picture);
}

void ZVDetailSettings::MergeAttrib(const ZVChamferDim* dim) {
    if (!dim) return;
    ZVDetailSettings picture;
    MergePicture(picture, [&](ZVDetailSettings& p) { p.MergeLinearAttrib(*dim); });
    MergeSettings(picture);
}

// A coordinate dimension shows its offsets as lengths, so it goes into the linear slots.
void ZVDetailSettings::MergeAttrib(const ZVCoordinateDim* dim) {
    if (!dim) return;
    ZVDetailSettings picture;
    MergePicture(picture, [&](ZVDetailSettings& p) { p.MergeLinearAttrib(*dim); });
    MergeSettings(picture);
}

void ZVDetailSettings::MergeAttrib(const ZVCircularDim* dim) {
    if (!dim) return;
    ZVDetailSettings picture;
    // Radial and diameter values are lengths, hence the linear slots; the shortened state is added
    // because only this overload has it to give.
    MergePicture(picture, [&](ZVDetailSettings& p) {
        p.MergeLinearAttrib(*dim);
        (void)p.SetShortRadial(Tri(dim->IsShortened()));
    });
    MergeSettings(picture);
}

void ZVDetailSettings::MergeAttrib(const ZVAngularDim* dim) {
    if (!dim) return;
    ZVDetailSettings picture;
    MergePicture(picture, [&](ZVDetailSettings& p) { p.MergeAngularAttrib(*dim); });
    MergeSettings(picture);
}

void ZVDetailSettings::MergeAttrib(const ZVLdrWit* line) {
    if (!line) return;
    ZVDetailSettings picture;
    MergePicture(picture, [&](ZVDetailSettings& p) {
        // One line class serves as either a leader or a witness line, told apart by its arrowhead.
        // With an arrowhead the leader and arrow settings are filled, otherwise only the witness
        // ones; the other group stays as UnInitialize left it.
        if (line->IsArrowheadDisplayed()) {
            p.SetLeaderColor(line->GetLeaderColor());
            p.SetLeaderPen(line->GetLeaderPen());
            p.SetArrowColor(line->GetArrowColor());
            p.SetArrowPen(line->GetArrowPen());
            p.SetFirstArrowStyle(line->GetArrowStyle());
        } else {
            p.SetWitnessColor(line->GetWitnessColor());
            p.SetWitnessPen(line->GetWitnessPen());
        }
        // This flag applies to both kinds of line, so it is set outside the branch.
        p.SetUseComponentAttributes(Tri(line->GetUseComponentAttributes()));
    });
    MergeSettings(picture);
}

void ZVDetailSettings::MergeAttrib(const ZVBaseLinearDim* dim) {
    if (!dim) return;
    ZVDetailSettings picture;
    MergePicture(picture, [&](ZVDetailSettings& p) { p.MergeLinearAttrib(*dim); });
    MergeSettings(picture);
}
