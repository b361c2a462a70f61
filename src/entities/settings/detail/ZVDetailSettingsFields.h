#pragma once
// The detail settings listed once, in the order part files store them, each with its line in the
// `.dim` file when the file holds it. The stored form, copies and comparisons, the not-set and
// mixed markers, the merge of a picture and the `.dim` file all run over this table; a setting
// added to the record needs its declaration and one row here, nothing else.
// For ZVDetailSettings*.cpp only.
#include "entities/settings/ZVDetailSettings.h"
#include "platform/storage/ZVArchiveFields.h"

#include <string>
#include <tuple>
#include <vector>

// A tri-state keeps only its low byte in files.
template <>
struct ZVArchiveCodec<TriState> {
    static void Write(ZVArchive& ar, TriState v) { ar.WriteByte(static_cast<std::uint8_t>(v)); }
    static void Read(ZVArchive& ar, TriState& v) { v = static_cast<TriState>(ar.ReadByte()); }
};

// A symbol string travels as its text form and is parsed again when read, so its entries are
// what the text form gives.
template <>
struct ZVArchiveCodec<zv_string> {
    static void Write(ZVArchive& ar, const zv_string& v) { ar.WriteString(static_cast<std::string>(v)); }
    static void Read(ZVArchive& ar, zv_string& v) { v = ar.ReadString(); }
};

// A setting's line in the `.dim` file.
struct ZVDimFileLine {
    using S = ZVDetailSettings;

    // The groups of the file, in the order it writes them; within a group the lines stand in byte
    // order of their keywords.
    enum Group { kValues, kDual, kDimText, kNotes, kComponents, kModifier };

    // How the value is written and read. By the setting's type unless said: a tri-state as
    // YES/NO, a byte as an integer, a real in "%g", a text or a character quoted.
    enum class Form { ByType, Units, Degrees };

    const char* keyword = nullptr;  // null: the file does not hold the setting
    Group group = kValues;
    unsigned comment = 0;  // language text id of the line's comment
    Form form = Form::ByType;
    // An integer outside low..high reads as the fallback; high < low accepts any.
    int low = 0;
    int high = -1;
    int fallback = 0;
    // Tolerances: the line holds the upper value and then this lower one.
    double S::*lower = nullptr;

    static constexpr ZVDimFileLine Key(Group group, const char* keyword, unsigned comment) {
        ZVDimFileLine line;
        line.keyword = keyword;
        line.group = group;
        line.comment = comment;
        return line;
    }
    constexpr ZVDimFileLine Units() const {
        ZVDimFileLine l = *this;
        l.form = Form::Units;
        return l;
    }
    constexpr ZVDimFileLine Degrees() const {
        ZVDimFileLine l = *this;
        l.form = Form::Degrees;
        return l;
    }
    constexpr ZVDimFileLine Range(int lo, int hi, int fallbackValue) const {
        ZVDimFileLine l = *this;
        l.low = lo;
        l.high = hi;
        l.fallback = fallbackValue;
        return l;
    }
    constexpr ZVDimFileLine Lower(double S::*m) const {
        ZVDimFileLine l = *this;
        l.lower = m;
        return l;
    }
};

// One row of the table: a setting's member (a pointer to member) and its `.dim` line. `mixes` is
// false for the one tri-state that TriStateMix leaves alone.
template <class Member>
struct ZVDetailSettingsRow {
    Member member;
    ZVDimFileLine line;
    bool mixes;
};

struct ZVDetailSettings::Fields {
    using S = ZVDetailSettings;
    using Line = ZVDimFileLine;
    using enum ZVDimFileLine::Group;
    // A lambda, not a member function: the table below is built inside this class, where its
    // member functions cannot be called yet.
    static constexpr auto Row = [](auto member, ZVDimFileLine line = {}, bool mixes = true) {
        return ZVDetailSettingsRow<decltype(member)>{member, line, mixes};
    };
    static constexpr auto Key = ZVDimFileLine::Key;

    static constexpr auto kTable = std::tuple{
        Row(&S::primaryUnits_, Key(kValues, "DIM_UNITS", 4708).Units()),
        Row(&S::angularUnits_),
        Row(&S::primaryConversion_, Key(kValues, "USER_SCALE", 4709)),
        Row(&S::primaryLabelDisplay_, Key(kValues, "DIM_SHOW_LABEL", 4710)),
        Row(&S::primaryLabel_, Key(kValues, "DIM_LABEL", 4711)),
        Row(&S::primaryDecimal_, Key(kValues, "FORMATTER", 4712)),
        Row(&S::reference_),
        Row(&S::primaryLinearRep_, Key(kValues, "DIM_MODE", 4714).Range(0, 2, 0)),
        Row(&S::primaryLinearPrecision_, Key(kValues, "DEC_RND", 4715)),
        Row(&S::primaryLinearRounding_, Key(kValues, "FRACT_RND", 4716)),
        Row(&S::primaryLinearLeadZero_, Key(kValues, "LEAD_ZERO", 4717)),
        Row(&S::primaryLinearTrailZero_, Key(kValues, "TRAIL_ZERO", 4718)),
        Row(&S::primaryAngularRep_, Key(kValues, "ANG_MODE", 4719).Range(3, 7, 3)),
        Row(&S::primaryAngularPrecision_, Key(kValues, "ANG_DEC_RND", 4720)),
        Row(&S::primaryAngularLeadZero_, Key(kValues, "ANG_LEAD_ZERO", 4721)),
        Row(&S::primaryAngularTrailZero_, Key(kValues, "ANG_TRAIL_ZERO", 4722)),
        Row(&S::useDualDimension_, Key(kDual, "DUAL_DISP", 4723)),
        Row(&S::dualUnits_, Key(kDual, "DUAL_UNITS", 4724).Units()),
        Row(&S::dualConversion_, Key(kDual, "DUAL_SCALE", 4725)),
        Row(&S::dualLabelDisplay_, Key(kDual, "DUAL_SHOW_LABEL", 4726)),
        Row(&S::dualLabel_, Key(kDual, "DUAL_LABEL", 4727)),
        Row(&S::dualDecimal_, Key(kDual, "DUAL_FORMATTER", 4728)),
        // Standard 0 is a valid standard, so the file accepts it: refusing it would turn a saved
        // 0 into 1 on the next load.
        Row(&S::standard_, Key(kDimText, "DIM_STANDARD", 4713).Range(0, 5, 1)),
        Row(&S::dualPlacement_, Key(kDual, "DUAL_PLACEMENT", 4729)),
        Row(&S::dualRep_, Key(kDual, "DUAL_MODE", 4730).Range(0, 2, 0)),
        Row(&S::dualPrecision_, Key(kDual, "DUAL_DEC_RND", 4731)),
        Row(&S::dualRounding_, Key(kDual, "DUAL_FRACT_RND", 4732)),
        Row(&S::dualLeadZero_, Key(kDual, "DUAL_LEAD_ZERO", 4733)),
        Row(&S::dualTrailZero_, Key(kDual, "DUAL_TRAIL_ZERO", 4734)),
        Row(&S::supSubScale_, Key(kValues, "TOL_SCALE", 4735)),
        Row(&S::linearTolMode_, Key(kValues, "LIN_TOL_MODE", 4736).Range(0, 6, 0)),
        Row(&S::linearTolUpperValue_, Key(kValues, "LINEAR_TOL", 4737).Lower(&S::linearTolLowerValue_)),
        Row(&S::linearTolLowerValue_),
        Row(&S::linearTolShortZero_, Key(kValues, "LINEAR_0_REP", 4738)),
        Row(&S::angularTolMode_, Key(kValues, "ANG_TOL_MODE", 4739).Range(0, 6, 0)),
        Row(&S::angularTolUpperValue_, Key(kValues, "ANGULAR_TOL", 4740).Lower(&S::angularTolLowerValue_)),
        Row(&S::angularTolLowerValue_),
        Row(&S::angularTolShortZero_, Key(kValues, "ANGULAR_0_REP", 4741)),
        Row(&S::useComponentAttributes_, Key(kComponents, "COMPONENTS", 4742)),
        Row(&S::witnessStyle_, Key(kComponents, "WITNESS", 4743)),
        Row(&S::witnessGap_, Key(kComponents, "WITNESS_GAP", 4744)),
        Row(&S::witnessShear_),
        Row(&S::witnessColor_, Key(kComponents, "WITNESS_COLOR", 4746)),
        Row(&S::witnessPen_, Key(kComponents, "WITNESS_PEN", 4747)),
        Row(&S::shortRadial_, Line{}, false),
        Row(&S::arrowDirection_, Key(kComponents, "ARROW_DIRECTION", 4749)),
        Row(&S::firstArrowStyle_, Key(kComponents, "ARROW_STYLE1", 4750)),
        Row(&S::secondArrowStyle_, Key(kComponents, "ARROW_STYLE2", 4751)),
        Row(&S::arrowGap_, Key(kComponents, "ARROW_GAP", 4752)),
        Row(&S::arrowColor_, Key(kComponents, "ARROW_COLOR", 4753)),
        Row(&S::arrowPen_, Key(kComponents, "ARROW_PEN", 4754)),
        Row(&S::leaderStyle_, Key(kComponents, "LDRS_STYLE", 4755)),
        Row(&S::leaderGap_, Key(kComponents, "LDR_DIST", 4756)),
        Row(&S::leaderGapFlag_, Key(kComponents, "LDR_DIST_TYPE", 4757)),
        Row(&S::leaderColor_, Key(kComponents, "LDR_COLOR", 4758)),
        Row(&S::leaderPen_, Key(kComponents, "LDR_PEN", 4759)),
        Row(&S::prefix_),
        Row(&S::suffix_),
        Row(&S::body_),
        Row(&S::editValue_),
        Row(&S::userValue_),
        Row(&S::actualValue_),
        Row(&S::userText_),
        Row(&S::modifier_, Key(kModifier, "DIM_MODIFIER", 4761).Range(0, 16, 0)),
        Row(&S::dimFontName_, Key(kDimText, "DIM_FONTNAME", 4762)),
        Row(&S::dimAspect_, Key(kDimText, "ASPECT_RATIO", 4763)),
        Row(&S::dimLineSpacing_, Key(kDimText, "LINE_SPACE", 4764)),
        Row(&S::dimCharHeight_, Key(kDimText, "DIM_CHAR_HT", 4765)),
        Row(&S::dimSlantAngle_, Key(kDimText, "DIM_SLANT", 4766).Degrees()),
        Row(&S::dimFilledFont_, Key(kDimText, "DIM_FILLED", 4767)),
        Row(&S::dimStrikethroughFlag_, Key(kDimText, "DIM_STRIKE", 4768)),
        Row(&S::dimUnderlineFlag_, Key(kDimText, "DIM_UNDERLINE", 4769)),
        Row(&S::dimMirrorFlag_, Key(kDimText, "DIM_MIRROR", 4770)),
        Row(&S::dimJustification_, Key(kDimText, "DIM_JUSTIFY", 4771)),
        Row(&S::dimAlignedFlag_, Key(kDimText, "ALIGN_TEXT", 4772)),
        Row(&S::dimAutoCenterFlag_, Key(kDimText, "AUTO_CENTER", 4773)),
        Row(&S::dimHorzAlign_, Key(kDimText, "DIM_HORAL", 4774)),
        Row(&S::dimVertAlign_, Key(kDimText, "DIM_VERAL", 4775)),
        Row(&S::noteFontName_, Key(kNotes, "NOTE_FONTNAME", 4776)),
        Row(&S::noteAspect_, Key(kNotes, "NOTE_ASPECT", 4777)),
        Row(&S::noteSpacing_, Key(kNotes, "NOTE_SPACE", 4778)),
        Row(&S::noteCharHeight_, Key(kNotes, "NOTE_CHAR_HT", 4779)),
        Row(&S::noteCharSlant_, Key(kNotes, "NOTE_SLANT", 4780).Degrees()),
        Row(&S::noteAngle_, Key(kNotes, "NOTE_ANGLE", 4781).Degrees()),
        Row(&S::noteFilledFontFlag_, Key(kNotes, "NOTE_FILLED", 4782)),
        Row(&S::noteStrikethroughFlag_, Key(kNotes, "NOTE_STRIKE", 4783)),
        Row(&S::noteUnderlineFlag_, Key(kNotes, "NOTE_UNDERLINE", 4784)),
        Row(&S::noteMirrorFlag_, Key(kNotes, "NOTE_MIRROR", 4785)),
        Row(&S::noteJustification_, Key(kNotes, "NOTE_JUSTIFY", 4786)),
        Row(&S::notePath_, Key(kNotes, "NOTE_PATH", 4787)),
        Row(&S::noteHorzAlign_, Key(kNotes, "NOTE_HORAL", 4788)),
        Row(&S::noteVertAlign_, Key(kNotes, "NOTE_VERAL", 4789)),
    };

    // The markers of each kind of setting, and what "the same value" means for the merge:
    // NotSet(), Mixed(), IsNotSet(v), IsMixed(v), Same(a, b).
    template <class T>
    struct Markers;
    template <class T>
    struct PlainMarkers;

    // The merge rule (ZVDetailSettings::MergeValue): a not-set setting takes the value, a mixed
    // one stays mixed, one that differs becomes mixed.
    template <class T>
    static void Merge(T& setting, const T& value) {
        if (Markers<T>::IsNotSet(setting)) {
            setting = value;
        } else if (!Markers<T>::IsMixed(setting) && !Markers<T>::Same(setting, value)) {
            setting = Markers<T>::Mixed();
        }
    }

    // The `.dim` lines the table names, in the order the file writes them
    // (ZVDetailSettingsFile.cpp).
    struct FileKey;
    static const std::vector<FileKey>& FileKeys();
    static constexpr bool FileHoldsItsKeys();
};

// Settings compared with ==, their markers two values of their own type.
template <class T>
struct ZVDetailSettings::Fields::PlainMarkers {
    static bool IsNotSet(const T& v) { return v == Markers<T>::NotSet(); }
    static bool IsMixed(const T& v) { return v == Markers<T>::Mixed(); }
    static bool Same(const T& a, const T& b) { return a == b; }
};

template <>
struct ZVDetailSettings::Fields::Markers<std::uint8_t> : PlainMarkers<std::uint8_t> {
    static std::uint8_t NotSet() { return kByteNotSet; }
    static std::uint8_t Mixed() { return kByteMixed; }
};

template <>
struct ZVDetailSettings::Fields::Markers<char> : PlainMarkers<char> {
    static char NotSet() { return kCharNotSet; }
    static char Mixed() { return kCharMixed; }
};

template <>
struct ZVDetailSettings::Fields::Markers<TriState> : PlainMarkers<TriState> {
    static TriState NotSet() { return TriNotSet; }
    static TriState Mixed() { return TriMixed; }
};

// Reals compare exactly: a merged value either is the entity's or it is not.
template <>
struct ZVDetailSettings::Fields::Markers<double> : PlainMarkers<double> {
    static double NotSet() { return kRealNotSet; }
    static double Mixed() { return kRealMixed; }
};

template <>
struct ZVDetailSettings::Fields::Markers<std::string> : PlainMarkers<std::string> {
    static std::string NotSet() { return kTextNotSet; }
    static std::string Mixed() { return kTextMixed; }
};

// A symbol string is a marker when it is the marker symbol alone, with no text; two strings are
// the same when their text forms are.
template <>
struct ZVDetailSettings::Fields::Markers<zv_string> {
    static zv_string NotSet() { return Only(ZVSSymbol::NotSet); }
    static zv_string Mixed() { return Only(ZVSSymbol::Mixed); }
    static bool IsNotSet(const zv_string& v) { return IsOnly(v, ZVSSymbol::NotSet); }
    static bool IsMixed(const zv_string& v) { return IsOnly(v, ZVSSymbol::Mixed); }
    static bool Same(const zv_string& a, const zv_string& b) {
        return static_cast<std::string>(a) == static_cast<std::string>(b);
    }

private:
    static zv_string Only(ZVSSymbolType marker) {
        zv_string s;
        s.AddEntry(marker, "");
        return s;
    }
    static bool IsOnly(const zv_string& v, ZVSSymbolType marker) {
        return v.GetNumEntries() == 1 && v.GetSymbol(0) == marker && v.GetEntry(0).Text().empty();
    }
};
