#include "entities/settings/ZVDetailSettings.h"

#include "display/ZVBasicAttrib.h"
#include "platform/storage/ZVArchive.h"

namespace {
// A symbol string that is only the not-set or the mixed marker.
bool IsMarker(const zv_string& symbols, ZVSSymbolType marker) {
    return symbols.GetNumEntries() == 1 && symbols.GetSymbol(0) == marker &&
           symbols.GetEntry(0).Text().empty();
}

void SetMarker(zv_string& symbols, ZVSSymbolType marker) {
    symbols.ClearEntries();
    symbols.AddEntry(marker, "");
}
}  // namespace

ZVDetailSettings::ZVDetailSettings() {
    Init();
}

ZVDetailSettings::ZVDetailSettings(const ZVDetailSettings& other) {
    Init();
    Copy(other);
}

ZVDetailSettings& ZVDetailSettings::operator=(const ZVDetailSettings& other) {
    if (this != &other) Copy(other);
    return *this;
}

ZVDetailSettings::~ZVDetailSettings() = default;

void ZVDetailSettings::Init() {
    primaryUnits_ = 0;
    angularUnits_ = 6;
    primaryConversion_ = kRealNotSet;
    primaryLabelDisplay_ = TriNo;
    primaryLabel_ = "";
    primaryDecimal_ = '.';
    reference_ = TriNo;
    standard_ = 1;
    primaryLinearRep_ = 0;
    primaryLinearPrecision_ = 3;
    primaryLinearRounding_ = 8;
    primaryLinearLeadZero_ = TriNo;
    primaryLinearTrailZero_ = TriYes;
    primaryAngularRep_ = 3;
    primaryAngularPrecision_ = 3;
    primaryAngularLeadZero_ = TriNo;
    primaryAngularTrailZero_ = TriYes;
    useDualDimension_ = TriNo;
    dualUnits_ = 3;
    dualConversion_ = 2.54;
    dualLabelDisplay_ = TriNo;
    dualLabel_ = "";
    dualDecimal_ = '.';
    dualPlacement_ = 0;
    dualRep_ = 0;
    dualPrecision_ = 3;
    dualRounding_ = 8;
    dualLeadZero_ = TriNo;
    dualTrailZero_ = TriNo;
    supSubScale_ = 1.0;
    linearTolMode_ = 0;
    linearTolUpperValue_ = 0.001;
    linearTolLowerValue_ = -0.001;
    linearTolShortZero_ = TriNo;
    angularTolMode_ = 0;
    angularTolUpperValue_ = 0.001;
    angularTolLowerValue_ = -0.001;
    angularTolShortZero_ = TriNo;
    useComponentAttributes_ = TriNo;
    witnessStyle_ = 0;
    witnessGap_ = 0.25;
    witnessShear_ = 0.0;
    witnessColor_ = 0;
    witnessPen_ = 1;
    shortRadial_ = TriNo;
    arrowDirection_ = 2;
    firstArrowStyle_ = 0;
    secondArrowStyle_ = 0;
    arrowGap_ = 0.25;
    arrowColor_ = 0;
    arrowPen_ = 1;
    leaderStyle_ = 0;
    leaderGap_ = 0.25;
    leaderGapFlag_ = 0;
    leaderColor_ = 0;
    leaderPen_ = 1;
    editValue_ = TriNo;
    userValue_ = 0.0;
    actualValue_ = 0.0;
    userText_ = TriNo;
    modifier_ = 0;
    dimFontName_ = "Box";
    dimAspect_ = 0.5;
    dimLineSpacing_ = 0.5;
    dimCharHeight_ = 0.125;
    dimSlantAngle_ = 0.0;
    dimFilledFont_ = TriNo;
    dimStrikethroughFlag_ = TriNo;
    dimUnderlineFlag_ = TriNo;
    dimMirrorFlag_ = TriNo;
    dimJustification_ = 0;
    dimAlignedFlag_ = TriNo;
    dimAutoCenterFlag_ = TriNo;
    dimHorzAlign_ = 1;
    dimVertAlign_ = 1;
    noteFontName_ = "Box";
    noteAspect_ = 0.5;
    noteSpacing_ = 0.5;
    noteCharHeight_ = 0.125;
    noteCharSlant_ = 0.0;
    noteAngle_ = 0.0;
    noteFilledFontFlag_ = TriNo;
    noteStrikethroughFlag_ = TriNo;
    noteUnderlineFlag_ = TriNo;
    noteMirrorFlag_ = TriNo;
    noteJustification_ = 0;
    notePath_ = 0;
    noteHorzAlign_ = 1;
    noteVertAlign_ = 1;
    prefix_.ClearEntries();
    suffix_.ClearEntries();
    body_.ClearEntries();
}

void ZVDetailSettings::UnInitialize() {
    primaryUnits_ = kByteNotSet;
    angularUnits_ = kByteNotSet;
    primaryConversion_ = kRealNotSet;
    primaryLabelDisplay_ = TriNotSet;
    primaryLabel_ = kTextNotSet;
    primaryDecimal_ = kCharNotSet;
    reference_ = TriNotSet;
    standard_ = kByteNotSet;
    primaryLinearRep_ = kByteNotSet;
    primaryLinearPrecision_ = kByteNotSet;
    primaryLinearRounding_ = kByteNotSet;
    primaryLinearLeadZero_ = TriNotSet;
    primaryLinearTrailZero_ = TriNotSet;
    primaryAngularRep_ = kByteNotSet;
    primaryAngularPrecision_ = kByteNotSet;
    primaryAngularLeadZero_ = TriNotSet;
    primaryAngularTrailZero_ = TriNotSet;
    useDualDimension_ = TriNotSet;
    dualUnits_ = kByteNotSet;
    dualConversion_ = kRealNotSet;
    dualLabelDisplay_ = TriNotSet;
    dualLabel_ = kTextNotSet;
    dualDecimal_ = kCharNotSet;
    dualPlacement_ = kByteNotSet;
    dualRep_ = kByteNotSet;
    dualPrecision_ = kByteNotSet;
    dualRounding_ = kByteNotSet;
    dualLeadZero_ = TriNotSet;
    dualTrailZero_ = TriNotSet;
    supSubScale_ = kRealNotSet;
    linearTolMode_ = kByteNotSet;
    linearTolUpperValue_ = kRealNotSet;
    linearTolLowerValue_ = kRealNotSet;
    linearTolShortZero_ = TriNotSet;
    angularTolMode_ = kByteNotSet;
    angularTolUpperValue_ = kRealNotSet;
    angularTolLowerValue_ = kRealNotSet;
    angularTolShortZero_ = TriNotSet;
    useComponentAttributes_ = TriNotSet;
    witnessStyle_ = kByteNotSet;
    witnessGap_ = kRealNotSet;
    witnessShear_ = kRealNotSet;
    witnessColor_ = kByteNotSet;
    witnessPen_ = kByteNotSet;
    shortRadial_ = TriNotSet;
    arrowDirection_ = kByteNotSet;
    firstArrowStyle_ = kByteNotSet;
    secondArrowStyle_ = kByteNotSet;
    arrowGap_ = kRealNotSet;
    arrowColor_ = kByteNotSet;
    arrowPen_ = kByteNotSet;
    leaderStyle_ = kByteNotSet;
    leaderGap_ = kRealNotSet;
    leaderGapFlag_ = kByteNotSet;
    leaderColor_ = kByteNotSet;
    leaderPen_ = kByteNotSet;
    editValue_ = TriNotSet;
    userValue_ = kRealNotSet;
    actualValue_ = kRealNotSet;
    userText_ = TriNotSet;
    modifier_ = kByteNotSet;
    dimFontName_ = kTextNotSet;
    dimAspect_ = kRealNotSet;
    dimLineSpacing_ = kRealNotSet;
    dimCharHeight_ = kRealNotSet;
    dimSlantAngle_ = kRealNotSet;
    dimFilledFont_ = TriNotSet;
    dimStrikethroughFlag_ = TriNotSet;
    dimUnderlineFlag_ = TriNotSet;
    dimMirrorFlag_ = TriNotSet;
    dimJustification_ = kByteNotSet;
    dimAlignedFlag_ = TriNotSet;
    dimAutoCenterFlag_ = TriNotSet;
    dimHorzAlign_ = kByteNotSet;
    dimVertAlign_ = kByteNotSet;
    noteFontName_ = kTextNotSet;
    noteAspect_ = kRealNotSet;
    noteSpacing_ = kRealNotSet;
    noteCharHeight_ = kRealNotSet;
    noteCharSlant_ = kRealNotSet;
    noteAngle_ = kRealNotSet;
    noteFilledFontFlag_ = TriNotSet;
    noteStrikethroughFlag_ = TriNotSet;
    noteUnderlineFlag_ = TriNotSet;
    noteMirrorFlag_ = TriNotSet;
    noteJustification_ = kByteNotSet;
    notePath_ = kByteNotSet;
    noteHorzAlign_ = kByteNotSet;
    noteVertAlign_ = kByteNotSet;
    SetMarker(prefix_, ZVSSymbol::NotSet);
    SetMarker(suffix_, ZVSSymbol::NotSet);
    SetMarker(body_, ZVSSymbol::NotSet);
}

void ZVDetailSettings::TriStateMix() {
    primaryLabelDisplay_ = TriMixed;
    reference_ = TriMixed;
    primaryLinearLeadZero_ = TriMixed;
    primaryLinearTrailZero_ = TriMixed;
    primaryAngularLeadZero_ = TriMixed;
    primaryAngularTrailZero_ = TriMixed;
    useDualDimension_ = TriMixed;
    dualLabelDisplay_ = TriMixed;
    dualLeadZero_ = TriMixed;
    dualTrailZero_ = TriMixed;
    linearTolShortZero_ = TriMixed;
    angularTolShortZero_ = TriMixed;
    useComponentAttributes_ = TriMixed;
    editValue_ = TriMixed;
    userText_ = TriMixed;
    dimFilledFont_ = TriMixed;
    dimStrikethroughFlag_ = TriMixed;
    dimUnderlineFlag_ = TriMixed;
    dimMirrorFlag_ = TriMixed;
    dimAlignedFlag_ = TriMixed;
    dimAutoCenterFlag_ = TriMixed;
    noteFilledFontFlag_ = TriMixed;
    noteStrikethroughFlag_ = TriMixed;
    noteUnderlineFlag_ = TriMixed;
    noteMirrorFlag_ = TriMixed;
}

void ZVDetailSettings::SwapFields(ZVDetailSettings& other) noexcept {
    using std::swap;
    swap(primaryUnits_, other.primaryUnits_);
    swap(angularUnits_, other.angularUnits_);
    swap(primaryConversion_, other.primaryConversion_);
    swap(primaryLabelDisplay_, other.primaryLabelDisplay_);
    swap(primaryLabel_, other.primaryLabel_);
    swap(primaryDecimal_, other.primaryDecimal_);
    swap(reference_, other.reference_);
    swap(standard_, other.standard_);
    swap(primaryLinearRep_, other.primaryLinearRep_);
    swap(primaryLinearPrecision_, other.primaryLinearPrecision_);
    swap(primaryLinearRounding_, other.primaryLinearRounding_);
    swap(primaryLinearLeadZero_, other.primaryLinearLeadZero_);
    swap(primaryLinearTrailZero_, other.primaryLinearTrailZero_);
    swap(primaryAngularRep_, other.primaryAngularRep_);
    swap(primaryAngularPrecision_, other.primaryAngularPrecision_);
    swap(primaryAngularLeadZero_, other.primaryAngularLeadZero_);
    swap(primaryAngularTrailZero_, other.primaryAngularTrailZero_);
    swap(useDualDimension_, other.useDualDimension_);
    swap(dualUnits_, other.dualUnits_);
    swap(dualConversion_, other.dualConversion_);
    swap(dualLabelDisplay_, other.dualLabelDisplay_);
    swap(dualLabel_, other.dualLabel_);
    swap(dualDecimal_, other.dualDecimal_);
    swap(dualPlacement_, other.dualPlacement_);
    swap(dualRep_, other.dualRep_);
    swap(dualPrecision_, other.dualPrecision_);
    swap(dualRounding_, other.dualRounding_);
    swap(dualLeadZero_, other.dualLeadZero_);
    swap(dualTrailZero_, other.dualTrailZero_);
    swap(supSubScale_, other.supSubScale_);
    swap(linearTolMode_, other.linearTolMode_);
    swap(linearTolUpperValue_, other.linearTolUpperValue_);
    swap(linearTolLowerValue_, other.linearTolLowerValue_);
    swap(linearTolShortZero_, other.linearTolShortZero_);
    swap(angularTolMode_, other.angularTolMode_);
    swap(angularTolUpperValue_, other.angularTolUpperValue_);
    swap(angularTolLowerValue_, other.angularTolLowerValue_);
    swap(angularTolShortZero_, other.angularTolShortZero_);
    swap(useComponentAttributes_, other.useComponentAttributes_);
    swap(witnessStyle_, other.witnessStyle_);
    swap(witnessGap_, other.witnessGap_);
    swap(witnessShear_, other.witnessShear_);
    swap(witnessColor_, other.witnessColor_);
    swap(witnessPen_, other.witnessPen_);
    swap(shortRadial_, other.shortRadial_);
    swap(arrowDirection_, other.arrowDirection_);
    swap(firstArrowStyle_, other.firstArrowStyle_);
    swap(secondArrowStyle_, other.secondArrowStyle_);
    swap(arrowGap_, other.arrowGap_);
    swap(arrowColor_, other.arrowColor_);
    swap(arrowPen_, other.arrowPen_);
    swap(leaderStyle_, other.leaderStyle_);
    swap(leaderGap_, other.leaderGap_);
    swap(leaderGapFlag_, other.leaderGapFlag_);
    swap(leaderColor_, other.leaderColor_);
    swap(leaderPen_, other.leaderPen_);
    swap(editValue_, other.editValue_);
    swap(userValue_, other.userValue_);
    swap(actualValue_, other.actualValue_);
    swap(userText_, other.userText_);
    swap(modifier_, other.modifier_);
    swap(dimFontName_, other.dimFontName_);
    swap(dimAspect_, other.dimAspect_);
    swap(dimLineSpacing_, other.dimLineSpacing_);
    swap(dimCharHeight_, other.dimCharHeight_);
    swap(dimSlantAngle_, other.dimSlantAngle_);
    swap(dimFilledFont_, other.dimFilledFont_);
    swap(dimStrikethroughFlag_, other.dimStrikethroughFlag_);
    swap(dimUnderlineFlag_, other.dimUnderlineFlag_);
    swap(dimMirrorFlag_, other.dimMirrorFlag_);
    swap(dimJustification_, other.dimJustification_);
    swap(dimAlignedFlag_, other.dimAlignedFlag_);
    swap(dimAutoCenterFlag_, other.dimAutoCenterFlag_);
    swap(dimHorzAlign_, other.dimHorzAlign_);
    swap(dimVertAlign_, other.dimVertAlign_);
    swap(noteFontName_, other.noteFontName_);
    swap(noteAspect_, other.noteAspect_);
    swap(noteSpacing_, other.noteSpacing_);
    swap(noteCharHeight_, other.noteCharHeight_);
    swap(noteCharSlant_, other.noteCharSlant_);
    swap(noteAngle_, other.noteAngle_);
    swap(noteFilledFontFlag_, other.noteFilledFontFlag_);
    swap(noteStrikethroughFlag_, other.noteStrikethroughFlag_);
    swap(noteUnderlineFlag_, other.noteUnderlineFlag_);
    swap(noteMirrorFlag_, other.noteMirrorFlag_);
    swap(noteJustification_, other.noteJustification_);
    swap(notePath_, other.notePath_);
    swap(noteHorzAlign_, other.noteHorzAlign_);
    swap(noteVertAlign_, other.noteVertAlign_);
    swap(prefix_, other.prefix_);
    swap(suffix_, other.suffix_);
    swap(body_, other.body_);
}

void ZVDetailSettings::GetWitnessAttributes(std::uint8_t& pen, std::uint8_t& colour) const {
    pen = witnessPen_;
    colour = witnessColor_;
}

void ZVDetailSettings::GetArrowAttributes(std::uint8_t& pen, std::uint8_t& colour) const {
    pen = arrowPen_;
    colour = arrowColor_;
}

void ZVDetailSettings::GetLeaderAttributes(std::uint8_t& pen, std::uint8_t& colour) const {
    pen = leaderPen_;
    colour = leaderColor_;
}

void ZVDetailSettings::GetWitnessAttributes(ZVBasicAttrib& attrib) const {
    GetWitnessAttributes(attrib.pen, attrib.colour);
}

void ZVDetailSettings::GetArrowAttributes(ZVBasicAttrib& attrib) const {
    GetArrowAttributes(attrib.pen, attrib.colour);
}

void ZVDetailSettings::GetLeaderAttributes(ZVBasicAttrib& attrib) const {
    GetLeaderAttributes(attrib.pen, attrib.colour);
}

void ZVDetailSettings::SymbolText(const zv_string& symbols, std::string& text) {
    if (IsMarker(symbols, ZVSSymbol::NotSet)) {
        text = kTextNotSet;
    } else if (IsMarker(symbols, ZVSSymbol::Mixed)) {
        text = kTextMixed;
    } else {
        symbols.MakeCString(text);
    }
}

void ZVDetailSettings::GetTextParts(zv_string& prefix, zv_string& body, zv_string& suffix) const {
    prefix = prefix_;
    body = body_;
    suffix = suffix_;
}
