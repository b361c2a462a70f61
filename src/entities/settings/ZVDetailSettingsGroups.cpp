// The grouped accessors of the detail settings, as the detail settings sheet reads and writes them.
#include "entities/settings/ZVDetailSettings.h"

namespace {
// A plain cast, not a test for TriYes: a state other than TriYes or TriNo comes out as its own
// number, so the sheet can tell it from a clear yes or no.
std::uint8_t TriByte(TriState v) {
    return static_cast<std::uint8_t>(v);
}
// The way back from TriByte. The byte must be one of the TriState codes, since it is cast as it
// stands and not read as a flag where any nonzero value means yes.
TriState ByteTri(std::uint8_t v) {
    return static_cast<TriState>(v);
}
}  // namespace

// Overwrites all six arguments. The two zero settings leave as TriState, while the other four are
// plain byte codes.
void ZVDetailSettings::GetLinearProp(std::uint8_t& rounding, std::uint8_t& precision, TriState& leadZero,
                                     TriState& trailZero, std::uint8_t& rep, std::uint8_t& units) const {
    rounding = primaryLinearRounding_;
    precision = primaryLinearPrecision_;
    leadZero = primaryLinearLeadZero_;
    trailZero = primaryLinearTrailZero_;
    rep = primaryLinearRep_;
    // These are the units of the primary value; the dual value has its own in dualUnits_, which
    // GetDualDimProp reads.
    units = primaryUnits_;
}

// Replaces the whole group at once and takes each value as given, without a range check. To change
// one setting, read the group with GetLinearProp and pass the other five back.
void ZVDetailSettings::SetLinearProp(std::uint8_t rounding, std::uint8_t precision, TriState leadZero,
                                     TriState trailZero, std::uint8_t rep, std::uint8_t units) {
    primaryLinearRounding_ = rounding;
    primaryLinearPrecision_ = precision;
    primaryLinearLeadZero_ = leadZero;
    primaryLinearTrailZero_ = trailZero;
    primaryLinearRep_ = rep;
    primaryUnits_ = units;
}

// Has no rounding argument, unlike GetLinearProp, so precision comes first here and the two
// argument lists cannot be swapped for each other.
void ZVDetailSettings::GetAngularProp(std::uint8_t& precision, TriState& leadZero, TriState& trailZero,
                                      std::uint8_t& rep, std::uint8_t& units) const {
    precision = primaryAngularPrecision_;
    leadZero = primaryAngularLeadZero_;
    trailZero = primaryAngularTrailZero_;
    rep = primaryAngularRep_;
    units = angularUnits_;
}

// Leaves the linear group alone. rep and units are neighbours of the same type, so passing them in
// the wrong order compiles and stores each in the other's field.
void ZVDetailSettings::SetAngularProp(std::uint8_t precision, TriState leadZero, TriState trailZero,
                                      std::uint8_t rep, std::uint8_t units) {
    primaryAngularPrecision_ = precision;
    primaryAngularLeadZero_ = leadZero;
    primaryAngularTrailZero_ = trailZero;
    primaryAngularRep_ = rep;
    angularUnits_ = units;
}

// The order differs from GetLinearProp: units lead, and rep stands before rounding and precision.
// The label display leaves as a byte through TriByte, but the two zero settings stay TriState.
void ZVDetailSettings::GetDualDimProp(std::uint8_t& units, std::uint8_t& labelDisplay, std::string& label,
                                      double& conversion, std::uint8_t& placement, std::uint8_t& rep,
                                      std::uint8_t& rounding, std::uint8_t& precision, TriState& leadZero,
                                      TriState& trailZero) const {
    units = dualUnits_;
    labelDisplay = TriByte(dualLabelDisplay_);
    // The text goes into the caller's own string, so a later SetDualDimProp does not change what
    // was read.
    label = dualLabel_;
    conversion = dualConversion_;
    placement = dualPlacement_;
    rep = dualRep_;
    rounding = dualRounding_;
    precision = dualPrecision_;
    leadZero = dualLeadZero_;
    trailZero = dualTrailZero_;
}

// Takes its arguments in the order GetDualDimProp gives them, so a group that was read can be
// passed straight back.
void ZVDetailSettings::SetDualDimProp(std::uint8_t units, std::uint8_t labelDisplay, const std::string& label,
                                      double conversion, std::uint8_t placement, std::uint8_t rep,
                                      std::uint8_t rounding, std::uint8_t precision, TriState leadZero,
                                      TriState trailZero) {
    dualUnits_ = units;
    dualLabelDisplay_ = ByteTri(labelDisplay);
    dualLabel_ = label;
    // Stored as given and not worked out from units. A caller that changes the units must pass the
    // conversion that goes with them.
    dualConversion_ = conversion;
    dualPlacement_ = placement;
    dualRep_ = rep;
    dualRounding_ = rounding;
    dualPrecision_ = precision;
    dualLeadZero_ = leadZero;
    dualTrailZero_ = trailZero;
}

// Mode, limits and short zero belong to the linear tolerance alone; the scale does not.
void ZVDetailSettings::GetLinearTolerance(std::uint8_t& mode, double& upper, double& lower, double& scale,
                                          std::uint8_t& shortZero) const {
    mode = linearTolMode_;
    upper = linearTolUpperValue_;
    lower = linearTolLowerValue_;
    // One field serves both tolerance groups, so GetAngularTolerance reports this same scale.
    scale = supSubScale_;
    shortZero = TriByte(linearTolShortZero_);
}

// Stores both limits with the signs they come with, and neither compares them nor puts them in
// order.
void ZVDetailSettings::SetLinearTolerance(std::uint8_t mode, double upper, double lower, double scale,
                                          std::uint8_t shortZero) {
    linearTolMode_ = mode;
    linearTolUpperValue_ = upper;
    linearTolLowerValue_ = lower;
    // Changes the angular group's scale too. After a call here with 0.5 and then
    // SetAngularTolerance with 0.8, both groups read 0.8, so a caller setting both should pass one
    // scale to both.
    supSubScale_ = scale;
    linearTolShortZero_ = ByteTri(shortZero);
}

// Mirrors GetLinearTolerance argument for argument, with the limits taken from the angular fields.
void ZVDetailSettings::GetAngularTolerance(std::uint8_t& mode, double& upper, double& lower, double& scale,
                                           std::uint8_t& shortZero) const {
    mode = angularTolMode_;
    upper = angularTolUpperValue_;
    lower = angularTolLowerValue_;
    // The shared scale again, not an angular one: it holds whatever the last tolerance setter of
    // either kind stored.
    scale = supSubScale_;
    shortZero = TriByte(angularTolShortZero_);
}

// Leaves the linear mode, limits and short zero as they are, but not the linear scale.
void ZVDetailSettings::SetAngularTolerance(std::uint8_t mode, double upper, double lower, double scale,
                                           std::uint8_t shortZero) {
    angularTolMode_ = mode;
    angularTolUpperValue_ = upper;
    angularTolLowerValue_ = lower;
    // Overwrites what SetLinearTolerance stored. To change only angular values, pass back the
    // scale that GetAngularTolerance gave.
    supSubScale_ = scale;
    angularTolShortZero_ = ByteTri(shortZero);
}

// The style leaves as one ready code, not as a flag for each side.
void ZVDetailSettings::GetWitnessProp(std::uint8_t& style, double& gap, double& shear) const {
    style = witnessStyle_;
    gap = witnessGap_;
    shear = witnessShear_;
}

// Stores the style code unchecked; code that holds two separate flags has to combine them before
// the call.
void ZVDetailSettings::SetWitnessProp(std::uint8_t style, double gap, double shear) {
    witnessStyle_ = style;
    witnessGap_ = gap;
    witnessShear_ = shear;
}

// The two arrow styles are separate fields, so they may differ; direction is a third code of its
// own.
void ZVDetailSettings::GetArrowProp(std::uint8_t& direction, std::uint8_t& firstStyle,
                                    std::uint8_t& secondStyle, double& gap) const {
    direction = arrowDirection_;
    firstStyle = firstArrowStyle_;
    secondStyle = secondArrowStyle_;
    gap = arrowGap_;
}

// The first three arguments share one type, so only their order tells direction from the two
// styles.
void ZVDetailSettings::SetArrowProp(std::uint8_t direction, std::uint8_t firstStyle, std::uint8_t secondStyle,
                                    double gap) {
    arrowDirection_ = direction;
    firstArrowStyle_ = firstStyle;
    secondArrowStyle_ = secondStyle;
    arrowGap_ = gap;
}

// The last two outputs are both bytes but are held differently: gapFlag is a plain byte and is
// copied, while shortRadial is a TriState and passes through TriByte.
void ZVDetailSettings::GetLeaderProp(std::uint8_t& style, double& gap, std::uint8_t& gapFlag,
                                     std::uint8_t& shortRadial) const {
    style = leaderStyle_;
    gap = leaderGap_;
    gapFlag = leaderGapFlag_;
    shortRadial = TriByte(shortRadial_);
}

// gapFlag is stored as it comes, but shortRadial must be a TriState code because it goes through
// ByteTri.
void ZVDetailSettings::SetLeaderProp(std::uint8_t style, double gap, std::uint8_t gapFlag,
                                     std::uint8_t shortRadial) {
    leaderStyle_ = style;
    leaderGap_ = gap;
    leaderGapFlag_ = gapFlag;
    shortRadial_ = ByteTri(shortRadial);
}

// Gives the slant just as it is stored; any change of angle unit is left to the caller.
void ZVDetailSettings::GetDimFontInformation(std::string& font, double& aspect, double& lineSpacing,
                                             double& charHeight, double& slant) const {
    font = dimFontName_;
    aspect = dimAspect_;
    lineSpacing = dimLineSpacing_;
    charHeight = dimCharHeight_;
    slant = dimSlantAngle_;
}

// Takes a pointer where the getter fills a string, so that the font can be left out of a change.
void ZVDetailSettings::SetDimFontInformation(const char* font, double aspect, double lineSpacing,
                                             double charHeight, double slant) {
    // Null keeps the present font name. An empty text is not null and does replace it.
    if (font != nullptr) dimFontName_ = font;
    // The numbers have no such way to say "keep": all four are overwritten even when the font is
    // null.
    dimAspect_ = aspect;
    dimLineSpacing_ = lineSpacing;
    dimCharHeight_ = charHeight;
    dimSlantAngle_ = slant;
}

// Six of the nine are TriState fields and pass through TriByte; justification and the two
// alignments are plain codes and are copied.
void ZVDetailSettings::GetDimFontFlags(std::uint8_t& filled, std::uint8_t& strikethrough,
                                       std::uint8_t& underline, std::uint8_t& mirror,
                                       std::uint8_t& justification, std::uint8_t& aligned,
                                       std::uint8_t& autoCenter, std::uint8_t& horzAlign,
                                       std::uint8_t& vertAlign) const {
    filled = TriByte(dimFilledFont_);
    strikethrough = TriByte(dimStrikethroughFlag_);
    underline = TriByte(dimUnderlineFlag_);
    mirror = TriByte(dimMirrorFlag_);
    justification = dimJustification_;
    aligned = TriByte(dimAlignedFlag_);
    autoCenter = TriByte(dimAutoCenterFlag_);
    horzAlign = dimHorzAlign_;
    vertAlign = dimVertAlign_;
}

// All nine arguments have one type, so the compiler cannot catch a wrong order; keep to the order
// of GetDimFontFlags. The three plain codes must not go through ByteTri, as their fields are
// bytes.
void ZVDetailSettings::SetDimFontFlags(std::uint8_t filled, std::uint8_t strikethrough,
                                       std::uint8_t underline, std::uint8_t mirror,
                                       std::uint8_t justification, std::uint8_t aligned,
                                       std::uint8_t autoCenter, std::uint8_t horzAlign,
                                       std::uint8_t vertAlign) {
    dimFilledFont_ = ByteTri(filled);
    dimStrikethroughFlag_ = ByteTri(strikethrough);
    dimUnderlineFlag_ = ByteTri(underline);
    dimMirrorFlag_ = ByteTri(mirror);
    dimJustification_ = justification;
    dimAlignedFlag_ = ByteTri(aligned);
    dimAutoCenterFlag_ = ByteTri(autoCenter);
    dimHorzAlign_ = horzAlign;
    dimVertAlign_ = vertAlign;
}

// Beyond what the dimension font has, notes carry an angle and a path, both stored apart from the
// character slant.
void ZVDetailSettings::GetNoteFontInformation(std::string& font, double& aspect, double& spacing,
                                              double& charHeight, double& slant, double& angle,
                                              std::uint8_t& path) const {
    font = noteFontName_;
    aspect = noteAspect_;
    spacing = noteSpacing_;
    charHeight = noteCharHeight_;
    slant = noteCharSlant_;
    angle = noteAngle_;
    path = notePath_;
}

// Writes only the note fields; the dimension font keeps its own name and sizes.
void ZVDetailSettings::SetNoteFontInformation(const char* font, double aspect, double spacing,
                                              double charHeight, double slant, double angle,
                                              std::uint8_t path) {
    // As in SetDimFontInformation, null leaves the font name alone while the six values below are
    // still replaced.
    if (font != nullptr) noteFontName_ = font;
    noteAspect_ = aspect;
    noteSpacing_ = spacing;
    noteCharHeight_ = charHeight;
    noteCharSlant_ = slant;
    noteAngle_ = angle;
    notePath_ = path;
}

// Seven values to the nine of GetDimFontFlags: aligned and autoCenter are missing, so horzAlign
// follows justification directly.
void ZVDetailSettings::GetNoteFontFlags(std::uint8_t& filled, std::uint8_t& strikethrough,
                                        std::uint8_t& underline, std::uint8_t& mirror,
                                        std::uint8_t& justification, std::uint8_t& horzAlign,
                                        std::uint8_t& vertAlign) const {
    filled = TriByte(noteFilledFontFlag_);
    strikethrough = TriByte(noteStrikethroughFlag_);
    underline = TriByte(noteUnderlineFlag_);
    mirror = TriByte(noteMirrorFlag_);
    justification = noteJustification_;
    horzAlign = noteHorzAlign_;
    vertAlign = noteVertAlign_;
}

// The first four must be TriState codes; the last three are stored as plain bytes without a check.
void ZVDetailSettings::SetNoteFontFlags(std::uint8_t filled, std::uint8_t strikethrough,
                                        std::uint8_t underline, std::uint8_t mirror,
                                        std::uint8_t justification, std::uint8_t horzAlign,
                                        std::uint8_t vertAlign) {
    noteFilledFontFlag_ = ByteTri(filled);
    noteStrikethroughFlag_ = ByteTri(strikethrough);
    noteUnderlineFlag_ = ByteTri(underline);
    noteMirrorFlag_ = ByteTri(mirror);
    noteJustification_ = justification;
    noteHorzAlign_ = horzAlign;
    noteVertAlign_ = vertAlign;
}
