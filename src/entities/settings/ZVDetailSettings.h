#pragma once
// Every detailing setting that dimensions and texts take: value formats, dual values, tolerances,
// witness lines, arrows and leaders, the texts around a value and the fonts of dimensions and notes.
// One record is a part's active settings, the common settings of a selection (each setting may
// then hold a not-set or a mixed marker) or the picture of one entity's attribute set. Stored
// inline in the part's settings (Serialize) and exchanged as a `.dim` keyword file
// (SaveSettings / LoadSettings). The settings are declared below with their defaults, and listed
// once more, in stored order with their `.dim` lines, in the table of detail/ZVDetailSettingsFields.h
// that everything going over all settings runs on. Split by concern: ZVDetailSettings.cpp
// (markers, attributes), ZVDetailSettingsGroups.cpp (grouped accessors),
// ZVDetailSettingsSerialize.cpp (stored form, copies), ZVDetailSettingsFile.cpp (the `.dim`
// file), ZVDetailSettingsMergeValue.cpp (merge rule).
#include "entities/object/TriState.h"
#include "entities/settings/zv_string.h"

#include <cfloat>
#include <cstdint>
#include <string>
#include <utility>

class ZVArchive;
class ZVAngularDim;
class ZVBaseLinearDim;
class ZVChamferDim;
class ZVCircularDim;
class ZVCoordinateDim;
class ZVDimension;
class ZVLdrWit;
class ZVLinearDim;
class ZVText;
struct ZVDimAttrib;
struct ZVTextAttrib;
struct ZVBasicAttrib;

class ZVDetailSettings {
public:
    // Markers a setting holds besides its values: "not set" before anything was collected,
    // "mixed" when the collected entities disagree. A mixed colour or pen (255) is also what the
    // attribute sets read as "leave the entity's own".
    static constexpr std::uint8_t kByteNotSet = 254;
    static constexpr std::uint8_t kByteMixed = 255;
    static constexpr char kCharNotSet = static_cast<char>(128);
    static constexpr char kCharMixed = static_cast<char>(127);
    static constexpr double kRealNotSet = DBL_MIN;
    static constexpr double kRealMixed = DBL_MAX;
    static inline const std::string kTextNotSet = std::string(1, '\x01');
    static inline const std::string kTextMixed = std::string(1, '\x02');

    ZVDetailSettings();  // every setting at its default
    ZVDetailSettings(const ZVDetailSettings& other);
    ZVDetailSettings& operator=(const ZVDetailSettings& other);
    ~ZVDetailSettings();
    friend void swap(ZVDetailSettings& a, ZVDetailSettings& b) noexcept;  // every setting, as it is

    // Two records are equal when their persistent forms are byte for byte the same (markers
    // included; symbol strings by their text form).
    bool operator==(const ZVDetailSettings& other) const;

    // Takes every setting of `other`, markers included, through the persistent form, so a copy is
    // exactly what storing and reloading would give.
    void Copy(const ZVDetailSettings& other);
    void Init();  // every setting to its default
    void Default() { Init(); }
    void UnInitialize();  // every setting to its not-set marker
    void TriStateMix();   // every tri-state except ShortRadial to mixed

    // The persistent form, both directions by the archive's direction. No version, count or tag:
    // the caller's record frames it. A loading archive that runs short leaves this record as it was
    // and reports through the archive's Failed(). A real that is not usable (below) loads as its
    // default.
    void Serialize(ZVArchive& ar);

    // No length, height, scale or tolerance of a drawing comes near this; a setting beyond it
    // (other than the mixed marker) would overflow the geometry made from it.
    static constexpr double kLargestReal = 1e10;
    // A real setting that files may set: finite and within kLargestReal either way, or a marker.
    static bool UsableReal(double v);
    // Every real setting that is not usable back to its default; true when one was.
    bool DropUnusableReals();

    // The `.dim` keyword file. The path must be given (the file dialog belongs to the caller's
    // layer). 0 when written / read to its end, 29 when the file cannot be written or read (the
    // user is told which file and why). A save puts the new file in place only when all of it was
    // written; a failed one leaves the file that was there. Loading sets only the settings the
    // file names; it reads only regular files, of at most kMaxDimFileBytes.
    static constexpr std::uint64_t kMaxDimFileBytes = 1024 * 1024;
    int SaveSettings(const char* path) const;
    int LoadSettings(const char* path);

    // Single settings; setters store unchecked unless said otherwise. Codes (representations,
    // precisions, styles, colours ...) may hold any byte, a `.dim` file's included: whoever indexes
    // a table with one must clamp it or refuse it.
    std::uint8_t GetPrimaryUnits() const { return primaryUnits_; }
    void SetPrimaryUnits(std::uint8_t v) { primaryUnits_ = v; }
    std::uint8_t GetAngularUnits() const { return angularUnits_; }
    void SetAngularUnits(std::uint8_t v) { angularUnits_ = v; }
    double GetPrimaryConversion() const { return primaryConversion_; }
    void SetPrimaryConversion(double v) { primaryConversion_ = v; }
    TriState GetPrimaryLabelDisplay() const { return primaryLabelDisplay_; }
    void SetPrimaryLabelDisplay(TriState v) { primaryLabelDisplay_ = v; }
    char GetPrimaryDecimal() const { return primaryDecimal_; }
    void SetPrimaryDecimal(char v) { primaryDecimal_ = v; }
    TriState GetReference() const { return reference_; }
    void SetReference(TriState v) { reference_ = v; }
    std::uint8_t GetStandard() const { return standard_; }
    void SetStandard(std::uint8_t v) { standard_ = v; }
    std::uint8_t GetPrimaryLinearRep() const { return primaryLinearRep_; }
    void SetPrimaryLinearRep(std::uint8_t v) { primaryLinearRep_ = v; }
    std::uint8_t GetPrimaryLinearPrecision() const { return primaryLinearPrecision_; }
    void SetPrimaryLinearPrecision(std::uint8_t v) { primaryLinearPrecision_ = v; }
    std::uint8_t GetPrimaryLinearRounding() const { return primaryLinearRounding_; }
    void SetPrimaryLinearRounding(std::uint8_t v) { primaryLinearRounding_ = v; }
    TriState GetPrimaryLinearLeadZero() const { return primaryLinearLeadZero_; }
    void SetPrimaryLinearLeadZero(TriState v) { primaryLinearLeadZero_ = v; }
    TriState GetPrimaryLinearTrailZero() const { return primaryLinearTrailZero_; }
    void SetPrimaryLinearTrailZero(TriState v) { primaryLinearTrailZero_ = v; }
    std::uint8_t GetPrimaryAngularRep() const { return primaryAngularRep_; }
    void SetPrimaryAngularRep(std::uint8_t v) { primaryAngularRep_ = v; }
    std::uint8_t GetPrimaryAngularPrecision() const { return primaryAngularPrecision_; }
    void SetPrimaryAngularPrecision(std::uint8_t v) { primaryAngularPrecision_ = v; }
    TriState GetPrimaryAngularLeadZero() const { return primaryAngularLeadZero_; }
    void SetPrimaryAngularLeadZero(TriState v) { primaryAngularLeadZero_ = v; }
    TriState GetPrimaryAngularTrailZero() const { return primaryAngularTrailZero_; }
    void SetPrimaryAngularTrailZero(TriState v) { primaryAngularTrailZero_ = v; }
    TriState GetUseDualDimension() const { return useDualDimension_; }
    void SetUseDualDimension(TriState v) { useDualDimension_ = v; }
    std::uint8_t GetDualUnits() const { return dualUnits_; }
    void SetDualUnits(std::uint8_t v) { dualUnits_ = v; }
    double GetDualConversion() const { return dualConversion_; }
    void SetDualConversion(double v) { dualConversion_ = v; }
    TriState GetDualLabelDisplay() const { return dualLabelDisplay_; }
    void SetDualLabelDisplay(TriState v) { dualLabelDisplay_ = v; }
    char GetDualDecimal() const { return dualDecimal_; }
    void SetDualDecimal(char v) { dualDecimal_ = v; }
    std::uint8_t GetDualPlacement() const { return dualPlacement_; }
    void SetDualPlacement(std::uint8_t v) { dualPlacement_ = v; }
    std::uint8_t GetDualRep() const { return dualRep_; }
    void SetDualRep(std::uint8_t v) { dualRep_ = v; }
    std::uint8_t GetDualPrecision() const { return dualPrecision_; }
    void SetDualPrecision(std::uint8_t v) { dualPrecision_ = v; }
    std::uint8_t GetDualRounding() const { return dualRounding_; }
    void SetDualRounding(std::uint8_t v) { dualRounding_ = v; }
    TriState GetDualLeadZero() const { return dualLeadZero_; }
    void SetDualLeadZero(TriState v) { dualLeadZero_ = v; }
    TriState GetDualTrailZero() const { return dualTrailZero_; }
    void SetDualTrailZero(TriState v) { dualTrailZero_ = v; }
    double GetSupSubScale() const { return supSubScale_; }
    void SetSupSubScale(double v) { supSubScale_ = v; }
    std::uint8_t GetLinearTolMode() const { return linearTolMode_; }
    void SetLinearTolMode(std::uint8_t v) { linearTolMode_ = v; }
    double GetLinearTolUpperValue() const { return linearTolUpperValue_; }
    void SetLinearTolUpperValue(double v) { linearTolUpperValue_ = v; }
    double GetLinearTolLowerValue() const { return linearTolLowerValue_; }
    void SetLinearTolLowerValue(double v) { linearTolLowerValue_ = v; }
    TriState GetLinearTolShortZero() const { return linearTolShortZero_; }
    void SetLinearTolShortZero(TriState v) { linearTolShortZero_ = v; }
    std::uint8_t GetAngularTolMode() const { return angularTolMode_; }
    void SetAngularTolMode(std::uint8_t v) { angularTolMode_ = v; }
    double GetAngularTolUpperValue() const { return angularTolUpperValue_; }
    void SetAngularTolUpperValue(double v) { angularTolUpperValue_ = v; }
    double GetAngularTolLowerValue() const { return angularTolLowerValue_; }
    void SetAngularTolLowerValue(double v) { angularTolLowerValue_ = v; }
    TriState GetAngularTolShortZero() const { return angularTolShortZero_; }
    void SetAngularTolShortZero(TriState v) { angularTolShortZero_ = v; }
    TriState GetUseComponentAttributes() const { return useComponentAttributes_; }
    void SetUseComponentAttributes(TriState v) { useComponentAttributes_ = v; }
    std::uint8_t GetWitnessStyle() const { return witnessStyle_; }
    void SetWitnessStyle(std::uint8_t v) { witnessStyle_ = v; }
    double GetWitnessGap() const { return witnessGap_; }
    void SetWitnessGap(double v) { witnessGap_ = v; }
    double GetWitnessShear() const { return witnessShear_; }
    void SetWitnessShear(double v) { witnessShear_ = v; }
    std::uint8_t GetArrowDirection() const { return arrowDirection_; }
    void SetArrowDirection(std::uint8_t v) { arrowDirection_ = v; }
    std::uint8_t GetFirstArrowStyle() const { return firstArrowStyle_; }
    void SetFirstArrowStyle(std::uint8_t v) { firstArrowStyle_ = v; }
    std::uint8_t GetSecondArrowStyle() const { return secondArrowStyle_; }
    void SetSecondArrowStyle(std::uint8_t v) { secondArrowStyle_ = v; }
    double GetArrowGap() const { return arrowGap_; }
    void SetArrowGap(double v) { arrowGap_ = v; }
    std::uint8_t GetLeaderStyle() const { return leaderStyle_; }
    void SetLeaderStyle(std::uint8_t v) { leaderStyle_ = v; }
    double GetLeaderGap() const { return leaderGap_; }
    void SetLeaderGap(double v) { leaderGap_ = v; }
    std::uint8_t GetLeaderGapFlag() const { return leaderGapFlag_; }
    void SetLeaderGapFlag(std::uint8_t v) { leaderGapFlag_ = v; }
    TriState GetEditValue() const { return editValue_; }
    void SetEditValue(TriState v) { editValue_ = v; }
    TriState GetUserText() const { return userText_; }
    void SetUserText(TriState v) { userText_ = v; }
    std::uint8_t GetModifier() const { return modifier_; }
    void SetModifier(std::uint8_t v) { modifier_ = v; }
    double GetDimAspect() const { return dimAspect_; }
    void SetDimAspect(double v) { dimAspect_ = v; }
    double GetDimLineSpacing() const { return dimLineSpacing_; }
    void SetDimLineSpacing(double v) { dimLineSpacing_ = v; }
    double GetDimCharHeight() const { return dimCharHeight_; }
    void SetDimCharHeight(double v) { dimCharHeight_ = v; }
    double GetDimSlantAngle() const { return dimSlantAngle_; }
    void SetDimSlantAngle(double v) { dimSlantAngle_ = v; }
    TriState GetDimFilledFont() const { return dimFilledFont_; }
    void SetDimFilledFont(TriState v) { dimFilledFont_ = v; }
    TriState GetDimStrikethroughFlag() const { return dimStrikethroughFlag_; }
    void SetDimStrikethroughFlag(TriState v) { dimStrikethroughFlag_ = v; }
    TriState GetDimUnderlineFlag() const { return dimUnderlineFlag_; }
    void SetDimUnderlineFlag(TriState v) { dimUnderlineFlag_ = v; }
    TriState GetDimMirrorFlag() const { return dimMirrorFlag_; }
    void SetDimMirrorFlag(TriState v) { dimMirrorFlag_ = v; }
    std::uint8_t GetDimJustification() const { return dimJustification_; }
    void SetDimJustification(std::uint8_t v) { dimJustification_ = v; }
    TriState GetDimAlignedFlag() const { return dimAlignedFlag_; }
    void SetDimAlignedFlag(TriState v) { dimAlignedFlag_ = v; }
    TriState GetDimAutoCenterFlag() const { return dimAutoCenterFlag_; }
    void SetDimAutoCenterFlag(TriState v) { dimAutoCenterFlag_ = v; }
    std::uint8_t GetDimHorzAlign() const { return dimHorzAlign_; }
    void SetDimHorzAlign(std::uint8_t v) { dimHorzAlign_ = v; }
    std::uint8_t GetDimVertAlign() const { return dimVertAlign_; }
    void SetDimVertAlign(std::uint8_t v) { dimVertAlign_ = v; }
    double GetNoteAspect() const { return noteAspect_; }
    void SetNoteAspect(double v) { noteAspect_ = v; }
    double GetNoteSpacing() const { return noteSpacing_; }
    void SetNoteSpacing(double v) { noteSpacing_ = v; }
    double GetNoteCharHeight() const { return noteCharHeight_; }
    void SetNoteCharHeight(double v) { noteCharHeight_ = v; }
    double GetNoteCharSlant() const { return noteCharSlant_; }
    void SetNoteCharSlant(double v) { noteCharSlant_ = v; }
    double GetNoteAngle() const { return noteAngle_; }
    void SetNoteAngle(double v) { noteAngle_ = v; }
    TriState GetNoteFilledFontFlag() const { return noteFilledFontFlag_; }
    void SetNoteFilledFontFlag(TriState v) { noteFilledFontFlag_ = v; }
    TriState GetNoteStrikethroughFlag() const { return noteStrikethroughFlag_; }
    void SetNoteStrikethroughFlag(TriState v) { noteStrikethroughFlag_ = v; }
    TriState GetNoteUnderlineFlag() const { return noteUnderlineFlag_; }
    void SetNoteUnderlineFlag(TriState v) { noteUnderlineFlag_ = v; }
    TriState GetNoteMirrorFlag() const { return noteMirrorFlag_; }
    void SetNoteMirrorFlag(TriState v) { noteMirrorFlag_ = v; }
    std::uint8_t GetNoteJustification() const { return noteJustification_; }
    void SetNoteJustification(std::uint8_t v) { noteJustification_ = v; }
    std::uint8_t GetNotePath() const { return notePath_; }
    void SetNotePath(std::uint8_t v) { notePath_ = v; }

    // Colours above 63 and pen 0 are stored as 255 (the entity's own).
    void SetWitnessColor(std::uint8_t colour) { SetColor(witnessColor_, colour); }
    void SetArrowColor(std::uint8_t colour) { SetColor(arrowColor_, colour); }
    void SetLeaderColor(std::uint8_t colour) { SetColor(leaderColor_, colour); }
    void SetWitnessPen(std::uint8_t pen) { witnessPen_ = pen == 0 ? kByteMixed : pen; }
    void SetArrowPen(std::uint8_t pen) { arrowPen_ = pen == 0 ? kByteMixed : pen; }
    void SetLeaderPen(std::uint8_t pen) { leaderPen_ = pen == 0 ? kByteMixed : pen; }
    void GetWitnessAttributes(std::uint8_t& pen, std::uint8_t& colour) const;
    void GetArrowAttributes(std::uint8_t& pen, std::uint8_t& colour) const;
    void GetLeaderAttributes(std::uint8_t& pen, std::uint8_t& colour) const;
    // Sets the colour and pen of `attrib`; its style and width stay.
    void GetWitnessAttributes(ZVBasicAttrib& attrib) const;
    void GetArrowAttributes(ZVBasicAttrib& attrib) const;
    void GetLeaderAttributes(ZVBasicAttrib& attrib) const;

    std::string GetPrimaryLabel() const { return primaryLabel_; }
    void SetPrimaryLabel(const std::string& label) { primaryLabel_ = label; }
    std::string GetDualLabel() const { return dualLabel_; }
    void SetDualLabel(const char* label) {
        if (label != nullptr) dualLabel_ = label;
    }
    std::string GetDimFontName() const { return dimFontName_; }
    void SetDimFontName(std::string name) { dimFontName_ = std::move(name); }
    std::string GetNoteFontName() const { return noteFontName_; }
    void SetNoteFontName(std::string name) { noteFontName_ = std::move(name); }

    // The texts around the value. Without argument: a copy of the symbol string. With a text: its
    // text form, or the one-character text kTextNotSet / kTextMixed for a marker entry.
    zv_string GetPrefix() const { return prefix_; }
    zv_string GetSuffix() const { return suffix_; }
    zv_string GetBody() const { return body_; }
    void GetPrefix(std::string& text) const { SymbolText(prefix_, text); }
    void GetSuffix(std::string& text) const { SymbolText(suffix_, text); }
    void GetBody(std::string& text) const { SymbolText(body_, text); }
    void GetTextParts(zv_string& prefix, zv_string& body, zv_string& suffix) const;
    void SetPrefix(const zv_string& prefix) { prefix_ = prefix; }
    void SetSuffix(const zv_string& suffix) { suffix_ = suffix; }
    void SetBody(const zv_string& body) { body_ = body; }
    // These parse the text form.
    void SetPrefix(const std::string& text) { prefix_ = text; }
    void SetSuffix(const std::string& text) { suffix_ = text; }
    void SetBody(const std::string& text) { body_ = text; }
    void SetPrefix(const char* text) { prefix_ = text; }
    void SetSuffix(const char* text) { suffix_ = text; }
    void SetBody(const char* text) { body_ = text; }

    double GetUserValue() const { return userValue_; }
    void SetUserValue(double value) {
        userValue_ = value;
        editValue_ = TriYes;
    }
    void ClearUserValue() { editValue_ = TriNo; }
    double GetActualValue() const { return actualValue_; }
    TriState GetShortRadial() const { return shortRadial_; }
    int SetShortRadial(TriState v) {
        shortRadial_ = v;
        return 0;
    }
    std::uint8_t GetHorAlign() const { return noteHorzAlign_; }
    std::uint8_t GetVertAlign() const { return noteVertAlign_; }
    void SetNoteHorzAlign(std::uint8_t v) { noteHorzAlign_ = v; }
    void SetNoteVertAlign(std::uint8_t v) { noteVertAlign_ = v; }

    // Grouped settings, in the order the detail settings sheet shows them. Tri-states passed as
    // bytes convert by value.
    void GetLinearProp(std::uint8_t& rounding, std::uint8_t& precision, TriState& leadZero,
                       TriState& trailZero, std::uint8_t& rep, std::uint8_t& units) const;
    void SetLinearProp(std::uint8_t rounding, std::uint8_t precision, TriState leadZero, TriState trailZero,
                       std::uint8_t rep, std::uint8_t units);
    void GetAngularProp(std::uint8_t& precision, TriState& leadZero, TriState& trailZero, std::uint8_t& rep,
                        std::uint8_t& units) const;
    void SetAngularProp(std::uint8_t precision, TriState leadZero, TriState trailZero, std::uint8_t rep,
                        std::uint8_t units);
    void GetDualDimProp(std::uint8_t& units, std::uint8_t& labelDisplay, std::string& label,
                        double& conversion, std::uint8_t& placement, std::uint8_t& rep,
                        std::uint8_t& rounding, std::uint8_t& precision, TriState& leadZero,
                        TriState& trailZero) const;
    void SetDualDimProp(std::uint8_t units, std::uint8_t labelDisplay, const std::string& label,
                        double conversion, std::uint8_t placement, std::uint8_t rep, std::uint8_t rounding,
                        std::uint8_t precision, TriState leadZero, TriState trailZero);
    void GetLinearTolerance(std::uint8_t& mode, double& upper, double& lower, double& scale,
                            std::uint8_t& shortZero) const;
    void SetLinearTolerance(std::uint8_t mode, double upper, double lower, double scale,
                            std::uint8_t shortZero);
    void GetAngularTolerance(std::uint8_t& mode, double& upper, double& lower, double& scale,
                             std::uint8_t& shortZero) const;
    void SetAngularTolerance(std::uint8_t mode, double upper, double lower, double scale,
                             std::uint8_t shortZero);
    void GetWitnessProp(std::uint8_t& style, double& gap, double& shear) const;
    void SetWitnessProp(std::uint8_t style, double gap, double shear);
    void GetArrowProp(std::uint8_t& direction, std::uint8_t& firstStyle, std::uint8_t& secondStyle,
                      double& gap) const;
    void SetArrowProp(std::uint8_t direction, std::uint8_t firstStyle, std::uint8_t secondStyle, double gap);
    void GetLeaderProp(std::uint8_t& style, double& gap, std::uint8_t& gapFlag,
                       std::uint8_t& shortRadial) const;
    void SetLeaderProp(std::uint8_t style, double gap, std::uint8_t gapFlag, std::uint8_t shortRadial);
    void GetDimFontInformation(std::string& font, double& aspect, double& lineSpacing, double& charHeight,
                               double& slant) const;
    void SetDimFontInformation(const char* font, double aspect, double lineSpacing, double charHeight,
                               double slant);  // a null font keeps the font
    void GetDimFontFlags(std::uint8_t& filled, std::uint8_t& strikethrough, std::uint8_t& underline,
                         std::uint8_t& mirror, std::uint8_t& justification, std::uint8_t& aligned,
                         std::uint8_t& autoCenter, std::uint8_t& horzAlign, std::uint8_t& vertAlign) const;
    void SetDimFontFlags(std::uint8_t filled, std::uint8_t strikethrough, std::uint8_t underline,
                         std::uint8_t mirror, std::uint8_t justification, std::uint8_t aligned,
                         std::uint8_t autoCenter, std::uint8_t horzAlign, std::uint8_t vertAlign);
    void GetNoteFontInformation(std::string& font, double& aspect, double& spacing, double& charHeight,
                                double& slant, double& angle, std::uint8_t& path) const;
    void SetNoteFontInformation(const char* font, double aspect, double spacing, double charHeight,
                                double slant, double angle, std::uint8_t path);  // a null font keeps the font
    void GetNoteFontFlags(std::uint8_t& filled, std::uint8_t& strikethrough, std::uint8_t& underline,
                          std::uint8_t& mirror, std::uint8_t& justification, std::uint8_t& horzAlign,
                          std::uint8_t& vertAlign) const;
    void SetNoteFontFlags(std::uint8_t filled, std::uint8_t strikethrough, std::uint8_t underline,
                          std::uint8_t mirror, std::uint8_t justification, std::uint8_t horzAlign,
                          std::uint8_t vertAlign);

    // Which witness lines (or leaders) are drawn, as one code: 0 both, 1 only the first, 2 only the
    // second, 3 none; leaders add 4 for solid leaders.
    static std::uint8_t WitnessStyleCode(bool first, bool second);
    static std::uint8_t LeaderStyleCode(bool first, bool second, bool solid);

    // Collecting a selection's common settings: from UnInitialize, each entity merged in turn; a
    // setting on which they all agree keeps their value, one on which they differ becomes mixed.
    // Defined with the dimensions (entities/dimensions/ZVDetailSettingsMerge.cpp).
    void MergeAttrib(const ZVText* text);
    void MergeAttrib(const ZVLinearDim* dim);
    void MergeAttrib(const ZVChamferDim* dim);
    void MergeAttrib(const ZVCoordinateDim* dim);
    void MergeAttrib(const ZVCircularDim* dim);
    void MergeAttrib(const ZVAngularDim* dim);
    void MergeAttrib(const ZVLdrWit* line);
    void MergeAttrib(const ZVBaseLinearDim* dim);

    // A working record from one dimension attribute set, the value-format fields going to the
    // linear or the angular settings; the symbol strings, the user and actual values, ShortRadial
    // and the note settings stay (ZVDetailSettingsAttrib.cpp).
    void SetDimAttrib(const ZVDimAttrib& attrib, bool linear);
    // The note settings from one text attribute set; nothing else changes.
    void SetTextAttrib(const ZVTextAttrib& attrib);

protected:
    // The steps of MergeAttrib: each fills this record (a picture of one entity, from
    // UnInitialize) with the settings it covers.
    void MergeTextAttrib(const ZVTextAttrib& attrib, bool noteSettings);
    void MergeDimAttrib(const ZVDimension& dim, const ZVDimAttrib& attrib);
    void MergeLinearAttrib(const ZVDimension& dim);
    void MergeAngularAttrib(const ZVDimension& dim);

    // Merges every setting that `picture` holds (all but its not-set ones) by the rule of
    // MergeValue: the merge steps fill a picture of one entity (from UnInitialize) and merge it.
    void MergeSettings(const ZVDetailSettings& picture);

    // One entity value merged into a collected setting: a not-set setting takes the value, a mixed
    // one stays mixed, one that differs becomes mixed. Reals compare exactly; a tri-state takes
    // the entity's flag as 0 or 1; symbol strings compare their text forms.
    static void MergeValue(std::uint8_t& setting, std::uint8_t value);
    static void MergeValue(char& setting, char value);
    static void MergeValue(double& setting, double value);
    static void MergeValue(TriState& setting, bool value);
    static void MergeValue(std::string& setting, const std::string& value);
    static void MergeValue(zv_string& setting, const zv_string& value);
    // The supplied-value and user-text flags of a dimension value type: 0 and 4 give neither, 1
    // user text, 2, 3 and 5 a supplied value; false (flags untouched) for any other type.
    static bool ValueTypeFlags(int valueType, TriState& editValue, TriState& userText);

private:
    // The settings in stored order with their `.dim` lines (detail/ZVDetailSettingsFields.h).
    struct Fields;
    void ApplyFileLine(const std::string& keyword, const std::string& value, bool hasSecond,
                       const std::string& second);
    static void SymbolText(const zv_string& symbols, std::string& text);
    static void SetColor(std::uint8_t& field, std::uint8_t colour) {
        field = colour > 63 ? kByteMixed : colour;
    }

    // In stored order; the defaults are what Init gives back.
    std::uint8_t primaryUnits_ = 0;
    std::uint8_t angularUnits_ = 6;
    double primaryConversion_ = kRealNotSet;  // the user scale: not set until chosen
    TriState primaryLabelDisplay_ = TriNo;
    std::string primaryLabel_;
    char primaryDecimal_ = '.';
    TriState reference_ = TriNo;
    std::uint8_t primaryLinearRep_ = 0;
    std::uint8_t primaryLinearPrecision_ = 3;
    std::uint8_t primaryLinearRounding_ = 8;
    TriState primaryLinearLeadZero_ = TriNo;
    TriState primaryLinearTrailZero_ = TriYes;
    std::uint8_t primaryAngularRep_ = 3;
    std::uint8_t primaryAngularPrecision_ = 3;
    TriState primaryAngularLeadZero_ = TriNo;
    TriState primaryAngularTrailZero_ = TriYes;
    TriState useDualDimension_ = TriNo;
    std::uint8_t dualUnits_ = 3;
    double dualConversion_ = 2.54;
    TriState dualLabelDisplay_ = TriNo;
    std::string dualLabel_;
    char dualDecimal_ = '.';
    std::uint8_t standard_ = 1;  // stored among the dual settings, as part files have it
    std::uint8_t dualPlacement_ = 0;
    std::uint8_t dualRep_ = 0;
    std::uint8_t dualPrecision_ = 3;
    std::uint8_t dualRounding_ = 8;
    TriState dualLeadZero_ = TriNo;
    TriState dualTrailZero_ = TriNo;
    double supSubScale_ = 1.0;
    std::uint8_t linearTolMode_ = 0;
    double linearTolUpperValue_ = 0.001;
    double linearTolLowerValue_ = -0.001;
    TriState linearTolShortZero_ = TriNo;
    std::uint8_t angularTolMode_ = 0;
    double angularTolUpperValue_ = 0.001;
    double angularTolLowerValue_ = -0.001;
    TriState angularTolShortZero_ = TriNo;
    TriState useComponentAttributes_ = TriNo;
    std::uint8_t witnessStyle_ = 0;
    double witnessGap_ = 0.25;
    double witnessShear_ = 0.0;
    std::uint8_t witnessColor_ = 0;
    std::uint8_t witnessPen_ = 1;
    TriState shortRadial_ = TriNo;
    std::uint8_t arrowDirection_ = 2;
    std::uint8_t firstArrowStyle_ = 0;
    std::uint8_t secondArrowStyle_ = 0;
    double arrowGap_ = 0.25;
    std::uint8_t arrowColor_ = 0;
    std::uint8_t arrowPen_ = 1;
    std::uint8_t leaderStyle_ = 0;
    double leaderGap_ = 0.25;
    std::uint8_t leaderGapFlag_ = 0;
    std::uint8_t leaderColor_ = 0;
    std::uint8_t leaderPen_ = 1;
    zv_string prefix_;
    zv_string suffix_;
    zv_string body_;
    TriState editValue_ = TriNo;
    double userValue_ = 0.0;
    double actualValue_ = 0.0;
    TriState userText_ = TriNo;
    std::uint8_t modifier_ = 0;
    std::string dimFontName_ = "Box";
    double dimAspect_ = 0.5;
    double dimLineSpacing_ = 0.5;
    double dimCharHeight_ = 0.125;
    double dimSlantAngle_ = 0.0;
    TriState dimFilledFont_ = TriNo;
    TriState dimStrikethroughFlag_ = TriNo;
    TriState dimUnderlineFlag_ = TriNo;
    TriState dimMirrorFlag_ = TriNo;
    std::uint8_t dimJustification_ = 0;
    TriState dimAlignedFlag_ = TriNo;
    TriState dimAutoCenterFlag_ = TriNo;
    std::uint8_t dimHorzAlign_ = 1;
    std::uint8_t dimVertAlign_ = 1;
    std::string noteFontName_ = "Box";
    double noteAspect_ = 0.5;
    double noteSpacing_ = 0.5;
    double noteCharHeight_ = 0.125;
    double noteCharSlant_ = 0.0;
    double noteAngle_ = 0.0;
    TriState noteFilledFontFlag_ = TriNo;
    TriState noteStrikethroughFlag_ = TriNo;
    TriState noteUnderlineFlag_ = TriNo;
    TriState noteMirrorFlag_ = TriNo;
    std::uint8_t noteJustification_ = 0;
    std::uint8_t notePath_ = 0;
    std::uint8_t noteHorzAlign_ = 1;
    std::uint8_t noteVertAlign_ = 1;
};
