// The persistent form of the detail settings: the field order that part files hold inside the
// part's settings, and copying through it.
#include "platform/storage/ZVArchive.h"
#include "entities/settings/ZVDetailSettings.h"

namespace {

class Writer {
public:
    explicit Writer(ZVArchive& ar) : ar_(ar) {}
    void Byte(std::uint8_t v) { ar_.WriteByte(v); }
    void Char(char v) { ar_.WriteByte(static_cast<std::uint8_t>(v)); }
    // Only the low byte of a tri-state is kept.
    void Tri(TriState v) { ar_.WriteByte(static_cast<std::uint8_t>(v)); }
    void Real(double v) { ar_.WriteDouble(v); }
    void Text(const std::string& v) { ar_.WriteString(v); }
    void Symbols(const zv_string& v) { ar_.WriteString(static_cast<std::string>(v)); }

private:
    ZVArchive& ar_;
};

class Reader {
public:
    explicit Reader(ZVArchive& ar) : ar_(ar) {}
    void Byte(std::uint8_t& v) { v = ar_.ReadByte(); }
    void Char(char& v) { v = static_cast<char>(ar_.ReadByte()); }
    void Tri(TriState& v) { v = static_cast<TriState>(ar_.ReadByte()); }
    void Real(double& v) { v = ar_.ReadDouble(); }
    void Text(std::string& v) { v = ar_.ReadString(); }
    // Parsed again from the text form, so the entries are what the text form gives.
    void Symbols(zv_string& v) { v = ar_.ReadString(); }

private:
    ZVArchive& ar_;
};

}  // namespace

// Standard stands among the dual settings, not beside Reference where it is declared: stored
// parts have it there.
template <typename Self, typename Io>
void ZVDetailSettings::TransferFields(Self& s, Io& io) {
    io.Byte(s.primaryUnits_);
    io.Byte(s.angularUnits_);
    io.Real(s.primaryConversion_);
    io.Tri(s.primaryLabelDisplay_);
    io.Text(s.primaryLabel_);
    io.Char(s.primaryDecimal_);
    io.Tri(s.reference_);

    io.Byte(s.primaryLinearRep_);
    io.Byte(s.primaryLinearPrecision_);
    io.Byte(s.primaryLinearRounding_);
    io.Tri(s.primaryLinearLeadZero_);
    io.Tri(s.primaryLinearTrailZero_);
    io.Byte(s.primaryAngularRep_);
    io.Byte(s.primaryAngularPrecision_);
    io.Tri(s.primaryAngularLeadZero_);
    io.Tri(s.primaryAngularTrailZero_);
    io.Tri(s.useDualDimension_);

    io.Byte(s.dualUnits_);
    io.Real(s.dualConversion_);
    io.Tri(s.dualLabelDisplay_);
    io.Text(s.dualLabel_);
    io.Char(s.dualDecimal_);
    io.Byte(s.standard_);
    io.Byte(s.dualPlacement_);
    io.Byte(s.dualRep_);
    io.Byte(s.dualPrecision_);
    io.Byte(s.dualRounding_);
    io.Tri(s.dualLeadZero_);
    io.Tri(s.dualTrailZero_);

    io.Real(s.supSubScale_);
    io.Byte(s.linearTolMode_);
    io.Real(s.linearTolUpperValue_);
    io.Real(s.linearTolLowerValue_);
    io.Tri(s.linearTolShortZero_);
    io.Byte(s.angularTolMode_);
    io.Real(s.angularTolUpperValue_);
    io.Real(s.angularTolLowerValue_);
    io.Tri(s.angularTolShortZero_);

    io.Tri(s.useComponentAttributes_);
    io.Byte(s.witnessStyle_);
    io.Real(s.witnessGap_);
    io.Real(s.witnessShear_);
    io.Byte(s.witnessColor_);
    io.Byte(s.witnessPen_);
    io.Tri(s.shortRadial_);
    io.Byte(s.arrowDirection_);
    io.Byte(s.firstArrowStyle_);
    io.Byte(s.secondArrowStyle_);
    io.Real(s.arrowGap_);
    io.Byte(s.arrowColor_);
    io.Byte(s.arrowPen_);
    io.Byte(s.leaderStyle_);
    io.Real(s.leaderGap_);
    io.Byte(s.leaderGapFlag_);
    io.Byte(s.leaderColor_);
    io.Byte(s.leaderPen_);

    io.Symbols(s.prefix_);
    io.Symbols(s.suffix_);
    io.Symbols(s.body_);

    io.Tri(s.editValue_);
    io.Real(s.userValue_);
    io.Real(s.actualValue_);
    io.Tri(s.userText_);
    io.Byte(s.modifier_);

    io.Text(s.dimFontName_);
    io.Real(s.dimAspect_);
    io.Real(s.dimLineSpacing_);
    io.Real(s.dimCharHeight_);
    io.Real(s.dimSlantAngle_);
    io.Tri(s.dimFilledFont_);
    io.Tri(s.dimStrikethroughFlag_);
    io.Tri(s.dimUnderlineFlag_);
    io.Tri(s.dimMirrorFlag_);
    io.Byte(s.dimJustification_);
    io.Tri(s.dimAlignedFlag_);
    io.Tri(s.dimAutoCenterFlag_);
    io.Byte(s.dimHorzAlign_);
    io.Byte(s.dimVertAlign_);

    io.Text(s.noteFontName_);
    io.Real(s.noteAspect_);
    io.Real(s.noteSpacing_);
    io.Real(s.noteCharHeight_);
    io.Real(s.noteCharSlant_);
    io.Real(s.noteAngle_);
    io.Tri(s.noteFilledFontFlag_);
    io.Tri(s.noteStrikethroughFlag_);
    io.Tri(s.noteUnderlineFlag_);
    io.Tri(s.noteMirrorFlag_);
    io.Byte(s.noteJustification_);
    io.Byte(s.notePath_);
    io.Byte(s.noteHorzAlign_);
    io.Byte(s.noteVertAlign_);
}

void ZVDetailSettings::Serialize(ZVArchive& ar) {
    if (ar.IsStoring()) {
        Writer w(ar);
        TransferFields(std::as_const(*this), w);
        return;
    }
    // Read into scratch so that a record cut short leaves this one as it was.
    ZVDetailSettings scratch;
    Reader r(ar);
    TransferFields(scratch, r);
    if (!ar.Failed()) SwapFields(scratch);
}

void ZVDetailSettings::Copy(const ZVDetailSettings& other) {
    if (this == &other) return;
    ZVArchive out;
    Writer w(out);
    TransferFields(other, w);
    ZVArchive in(out.Bytes());
    Serialize(in);
}

bool ZVDetailSettings::operator==(const ZVDetailSettings& other) const {
    ZVArchive a;
    ZVArchive b;
    Writer wa(a);
    Writer wb(b);
    TransferFields(*this, wa);
    TransferFields(other, wb);
    return a.Bytes() == b.Bytes();
}
