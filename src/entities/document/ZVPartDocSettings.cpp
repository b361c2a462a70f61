// ZVPartDoc: the settings records of the drawing spaces, the active attributes of new entities and
// the part's palette.
#include "entities/document/ZVPartDoc.h"

#include "entities/object/ZVEntityAttrib.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/settings/ZVSettings.h"
#include "entities/settings/ZVTextAttrib.h"
#include "services/ZVWinApp.h"

#include <string>
#include <vector>

namespace {

// Finds the settings record of the drawing space in use and fills the attributes of new entities,
// texts, notes and dimensions from it. Writers go through the non-const GetActiveSettings, which
// makes and caches a missing record; readers go through ActiveSettingsForReading, which falls back
// to the model's record and then to defaults without making one. The Handle methods merge field by
// field: a caller's value is used unless it holds that field's unset mark, and the active settings
// supply the rest. Text and dimension merging both begin with HandleAttrib for the shared entity
// part. The palette belongs to the document, not to a drawing space.
constexpr const char* kModelSpace = "";

std::string Hex(std::uint32_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The digits come out lowest first and are inserted at the front: 0x1F yields F, then 1,
    // giving 1F. Testing at the end lets zero produce one digit, 0. There is no padding, so
    // 0x00FF00 becomes FF00.
    do {
        out.insert(out.begin(), kDigits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    return out;
}

void RecordLine(const std::string& line) {
    ZVWinApp::MacroWrite(line);
}

}  // namespace

// The result is the key under which a space's settings are stored. Layout mode without an active
// layout falls back to the model's key.
std::string ZVPartDoc::ActiveSpaceName() const {
    const ZVLayout* layout = InLayoutMode() ? GetActiveLayout() : nullptr;
    return layout ? layout->GetName() : std::string(kModelSpace);
}

// May add a record, so use it for writing only. The returned pointer refers to a record owned by
// the document's settings records, not by the caller.
ZVSettings* ZVPartDoc::GetActiveSettings(bool inContext) {
    ZVPartDoc* doc = GetDoc(inContext);
    // Another document answers for its own active space and keeps the record in its own store and
    // cache; this document's records are not touched.
    if (doc != this) return doc->GetActiveSettings(false);
    ZVSettingsRecords& records = record_.settings;
    const std::string key = ActiveSpaceName();
    // The cache is asked by space name, so changing between the model and a layout does not return
    // the other space's record.
    if (ZVSettings* cached = records.Cached(key)) return cached;
    ZVSettings* found = records.Find(key);
    if (!found) {
        // A drawing space used for the first time starts from the model's settings.
        const ZVSettings* model = records.Find(kModelSpace);
        // The model's record is copied, so later changes in one space do not show in the other. If
        // the model itself is the space without a record, the search for it fails too and a
        // default record is stored.
        found =
            &records.Put(key, model ? std::make_unique<ZVSettings>(*model) : std::make_unique<ZVSettings>());
    }
    records.Cache(key, found);
    return found;
}

// Neither creates nor caches, and returns null for a space that has no record yet. Code that needs
// values in that case goes through ActiveSettingsForReading.
const ZVSettings* ZVPartDoc::GetActiveSettings(bool inContext) const {
    const ZVPartDoc* doc = GetDoc(inContext);
    if (doc != this) return doc->GetActiveSettings(false);
    return record_.settings.Find(ActiveSpaceName());
}

const ZVSettings& ZVPartDoc::ActiveSettingsForReading(bool inContext) const {
    // Reading never makes a record: what a new one would hold is the model's, or the defaults.
    static const ZVSettings kDefaults;
    // The order matters: the space's own record first, then the model's, then the defaults. This
    // is the same source a new record would be copied from, so a value read before the first write
    // matches what that write starts from.
    if (const ZVSettings* s = GetActiveSettings(inContext)) return *s;
    if (const ZVSettings* model = GetDoc(inContext)->record_.settings.Find(kModelSpace)) return *model;
    return kDefaults;
}

// Drops only the remembered record, not the settings themselves; the next non-const
// GetActiveSettings looks the space up again.
void ZVPartDoc::ActiveSettingsChanged() {
    record_.settings.ForgetCache();
}

// Accepts 0 to 63. Anything above returns before a record is made or a macro line written, and the
// caller is not told.
void ZVPartDoc::SetActiveColor(unsigned char colour, bool inContext) {
    if (colour > 63) return;
    GetActiveSettings(inContext)->colour = colour;
    // The macro counts colours from 1 while the record counts from 0, so colour 0 is written as 1
    // and 63 as 64. The sum is an int, which makes to_string print digits.
    RecordLine("SET COLOR, " + std::to_string(colour + 1) + "\n");
}

void ZVPartDoc::SetActiveWidth(unsigned char width, bool inContext) {
    // Only the odd widths 1, 3, 5 and so on up to 15 pass; 4 or 17 changes nothing and records
    // nothing.
    if (width < 1 || width > 15 || width % 2 == 0) return;
    GetActiveSettings(inContext)->width = width;
    RecordLine("SET LINEWIDTH, " + std::to_string(width) + "\n");
}

void ZVPartDoc::SetActiveStyle(unsigned char style, bool inContext) {
    // Styles run from 1 to 4 and are recorded without the shift that colours get.
    if (style < 1 || style > 4) return;
    GetActiveSettings(inContext)->style = style;
    RecordLine("SET LINESTYLE, " + std::to_string(style) + "\n");
}

void ZVPartDoc::SetActivePen(unsigned char pen, bool inContext) {
    if (pen < 1 || pen > 8) return;
    GetActiveSettings(inContext)->pen = pen;
    RecordLine("SET PEN, " + std::to_string(pen) + "\n");
}

// Any 32-bit value is accepted, so there is no early return here. The macro line carries it in
// hexadecimal: 255 is written as 0xFF.
void ZVPartDoc::SetActivePolylineFill(std::uint32_t rgb, bool inContext) {
    GetActiveSettings(inContext)->polylineFill = rgb;
    RecordLine("SET FILLCOLOR, 0x" + Hex(rgb) + "\n");
}

void ZVPartDoc::SetActiveWitnessStyle(unsigned char style, bool inContext) {
    // Zero is a valid style here, unlike for line style and pen. HandleDimAttrib shows what the
    // codes 0 to 3 mean for the two witness lines.
    if (style > 3) return;
    GetActiveSettings(inContext)->detail.SetWitnessStyle(style);
    RecordLine("SET WITNESS, " + std::to_string(style) + "\n");
}

void ZVPartDoc::SetActiveLeaderStyle(unsigned char style, bool inContext) {
    // The eight codes combine a choice of leader lines with a solid flag; HandleDimAttrib takes
    // them apart.
    if (style > 7) return;
    GetActiveSettings(inContext)->detail.SetLeaderStyle(style);
    RecordLine("SET LEADER, " + std::to_string(style) + "\n");
}

unsigned char ZVPartDoc::GetActiveColor(bool inContext) const {
    return ActiveSettingsForReading(inContext).colour;
}
unsigned char ZVPartDoc::GetActiveWidth(bool inContext) const {
    return ActiveSettingsForReading(inContext).width;
}
unsigned char ZVPartDoc::GetActiveStyle(bool inContext) const {
    return ActiveSettingsForReading(inContext).style;
}
unsigned char ZVPartDoc::GetActivePen(bool inContext) const {
    return ActiveSettingsForReading(inContext).pen;
}
std::uint32_t ZVPartDoc::GetActivePolylineFill(bool inContext) const {
    return ActiveSettingsForReading(inContext).polylineFill;
}
unsigned char ZVPartDoc::GetActiveWitnessStyle(bool inContext) const {
    return ActiveSettingsForReading(inContext).detail.GetWitnessStyle();
}
unsigned char ZVPartDoc::GetActiveLeaderStyle(bool inContext) const {
    return ActiveSettingsForReading(inContext).detail.GetLeaderStyle();
}

// Fills the caller's object by assignment, so it can be changed without affecting the active
// settings.
void ZVPartDoc::GetCurrentDetailSettings(ZVDetailSettings& out, bool inContext) const {
    out = ActiveSettingsForReading(inContext).detail;
}

// Goes through the writing accessor, so saving from a space that has no record yet first creates
// one from the model's settings.
int ZVPartDoc::SaveCurrentDetailSettings(const char* path, bool inContext) {
    return GetActiveSettings(inContext)->detail.SaveSettings(path);
}

int ZVPartDoc::LoadNewDetailSettings(const char* path, bool inContext) {
    return GetActiveSettings(inContext)->detail.LoadSettings(path);
}

// Only TriYes counts as on. ComponentAttrib below tests against TriNo instead, so a value that is
// neither gives false here but still reads the component's attributes there.
bool ZVPartDoc::UseComponentAttributes(bool inContext) const {
    return ActiveSettingsForReading(inContext).detail.GetUseComponentAttributes() == TriYes;
}

namespace {

// With component attributes off, a dimension's parts draw in the dimension's own colour and pen.
template <class Getter>
void ComponentAttrib(const ZVDetailSettings& d, ZVBasicAttrib& attrib, Getter get) {
    if (d.GetUseComponentAttributes() != TriNo) {
        (d.*get)(attrib);
    } else {
        // Only colour and pen are marked unset; the style and width in the caller's record keep
        // whatever they held.
        attrib.colour = ZVBasicAttrib::kUnset;
        attrib.pen = ZVBasicAttrib::kUnset;
    }
}

}  // namespace

void ZVPartDoc::GetWitnessAttrib(ZVBasicAttrib& attrib, bool inContext) const {
    // The cast names the exact signature, a const member taking one ZVBasicAttrib, because the
    // template cannot deduce its getter type from an overloaded name.
    ComponentAttrib(ActiveSettingsForReading(inContext).detail, attrib,
                    static_cast<void (ZVDetailSettings::*)(ZVBasicAttrib&) const>(
                        &ZVDetailSettings::GetWitnessAttributes));
}

void ZVPartDoc::GetLeaderAttrib(ZVBasicAttrib& attrib, bool inContext) const {
    ComponentAttrib(ActiveSettingsForReading(inContext).detail, attrib,
                    static_cast<void (ZVDetailSettings::*)(ZVBasicAttrib&) const>(
                        &ZVDetailSettings::GetLeaderAttributes));
}

void ZVPartDoc::GetArrowAttrib(ZVBasicAttrib& attrib, bool inContext) const {
    ComponentAttrib(
        ActiveSettingsForReading(inContext).detail, attrib,
        static_cast<void (ZVDetailSettings::*)(ZVBasicAttrib&) const>(&ZVDetailSettings::GetArrowAttributes));
}

// Produces a complete set of entity attributes. The unset mark differs by field: kUnset for
// colour, pen, style and width, -1 for fill and refControl, and 255 for group.
void ZVPartDoc::HandleAttrib(ZVEntityAttrib& out, const ZVEntityAttrib* given, bool inContext) const {
    const ZVSettings* active = GetActiveSettings(inContext);
    if (!active) {
        // No record yet: the values a first record would hold.
        active = &ActiveSettingsForReading(inContext);
    }
    // A missing record is replaced by a default-constructed one, so both cases run through the
    // same tests below without null checks.
    const ZVEntityAttrib unset;
    const ZVEntityAttrib& g = given ? *given : unset;
    const auto byte = [](unsigned char v, unsigned char fallback) {
        return v == ZVBasicAttrib::kUnset ? fallback : v;
    };
    out.basic.colour = byte(g.basic.colour, active->colour);
    // The fill is held here as a signed number with -1 as its mark, hence the cast from the
    // unsigned colour in the settings.
    out.fill = g.fill == -1 ? static_cast<int>(active->polylineFill) : g.fill;
    out.basic.pen = byte(g.basic.pen, active->pen);
    out.basic.style = byte(g.basic.style, active->style);
    out.basic.width = byte(g.basic.width, active->width);
    // An unset group discards the given subgroup as well: group 255 with subgroup 7 gives 0 and 0,
    // while group 3 with subgroup 7 is kept.
    if (g.group == 255) {
        out.group = 0;
        out.subGroup = 0;
    } else {
        out.group = g.group;
        out.subGroup = g.subGroup;
    }
    out.refControl = g.refControl == -1 ? 0 : g.refControl;
}

// Returns a view into the document's record, not a copy, so it must not outlive that document and
// later SetPalette calls show through it.
std::span<const std::uint32_t, ZVPartRecord::kPaletteSize> ZVPartDoc::GetPalette(bool inContext) const {
    return GetDoc(inContext)->record_.palette;
}

void ZVPartDoc::SetPalette(std::span<const std::uint32_t, ZVPartRecord::kPaletteSize> colours,
                           bool inContext) {
    // The document is resolved once, so the modified flag and the new colours go to the same one.
    // The fixed span size matches the palette, so the copy fills it exactly.
    ZVPartDoc* doc = GetDoc(inContext);
    doc->SetModifiedFlag(true);
    std::copy(colours.begin(), colours.end(), doc->record_.palette.begin());
}

void ZVPartDoc::HandleTextAttrib(ZVTextAttrib& out, const ZVTextAttrib* given, bool inContext) const {
    // Taking the address of the entity part is done only for a given record; a null is passed on
    // and handled as a missing record by HandleAttrib.
    HandleAttrib(out.entity, given ? &given->entity : nullptr, true);
    const ZVDetailSettings& d = ActiveSettingsForReading(inContext).detail;
    std::uint8_t filled = 0, strike = 0, underline = 0, mirror = 0, justification = 0, horz = 0, vert = 0;
    d.GetNoteFontFlags(filled, strike, underline, mirror, justification, horz, vert);
    // Flags and styles come from a given record whatever they hold; the other values unless unset.
    const auto byte = [&](unsigned char ZVTextAttrib::*field, unsigned char fallback) {
        // Passing the member rather than its value lets the null test come before the record is
        // read.
        return given && given->*field != 255 ? given->*field : fallback;
    };
    const auto positive = [&](double ZVTextAttrib::*field, double fallback) {
        // Zero and negative numbers count as unset. With a settings height of 3.5, a given height
        // of 0 yields 3.5 and a given 2.0 stays 2.0; a given angle of 0 likewise takes the
        // settings' angle.
        return given && given->*field > 0 ? given->*field : fallback;
    };
    out.filled = given ? given->filled : filled != 0;
    out.strikeThrough = given ? given->strikeThrough : strike != 0;
    out.underlined = given ? given->underlined : underline != 0;
    out.mirrored = given ? given->mirrored : mirror != 0;
    out.justification = byte(&ZVTextAttrib::justification, justification);
    out.horzAlign = byte(&ZVTextAttrib::horzAlign, horz);
    out.vertAlign = byte(&ZVTextAttrib::vertAlign, vert);
    out.font = given && !given->font.empty() ? given->font : d.GetNoteFontName();
    out.aspect = positive(&ZVTextAttrib::aspect, d.GetNoteAspect());
    out.lineSpacing = positive(&ZVTextAttrib::lineSpacing, d.GetNoteSpacing());
    out.height = positive(&ZVTextAttrib::height, d.GetNoteCharHeight());
    // Both arrow heights follow the resolved text height, so they have to be set after it; arrow
    // heights in a given record are not used.
    out.arrowHeight = out.height;
    out.secondArrowHeight = out.height;
    out.angle = positive(&ZVTextAttrib::angle, d.GetNoteAngle());
    out.slant = positive(&ZVTextAttrib::slant, d.GetNoteCharSlant());
    out.path = byte(&ZVTextAttrib::path, d.GetNotePath());
    out.arrowStyle = given ? given->arrowStyle : d.GetFirstArrowStyle();
    out.secondArrowStyle = given ? given->secondArrowStyle : d.GetSecondArrowStyle();
    out.useComponentAttributes = given ? given->useComponentAttributes : d.GetUseComponentAttributes() == TriYes;
    // With component attributes off, the witness, arrow and leader parts of the out record are
    // left as the caller passed them.
    if (out.useComponentAttributes) {
        if (given) {
            out.witness = given->witness;
            out.arrow = given->arrow;
            out.leader = given->leader;
        } else {
            d.GetWitnessAttributes(out.witness);
            d.GetArrowAttributes(out.arrow);
            d.GetLeaderAttributes(out.leader);
        }
    }
}

void ZVPartDoc::HandleNoteAttrib(ZVNoteAttrib& out, const ZVNoteAttrib* given, bool inContext) const {
    // The note is handled as a text record, so only the members it shares with ZVTextAttrib are
    // filled in.
    HandleTextAttrib(out, given, inContext);
}

// The reverse of HandleNoteAttrib, except that values are stored as they stand: an unset mark
// would become the active value. Pass a record that has already been resolved. Fill and group are
// not stored.
void ZVPartDoc::SetNoteAttrib(const ZVNoteAttrib& attrib, bool inContext) {
    ZVSettings* active = GetActiveSettings(inContext);
    if (!active) return;
    active->colour = attrib.entity.basic.colour;
    active->pen = attrib.entity.basic.pen;
    active->style = attrib.entity.basic.style;
    active->width = attrib.entity.basic.width;
    active->detail.SetNoteFontFlags(attrib.filled, attrib.strikeThrough, attrib.underlined, attrib.mirrored,
                                    attrib.justification, attrib.horzAlign, attrib.vertAlign);
    // Slant comes before angle in this call. Both are doubles, so exchanging them would still
    // compile.
    active->detail.SetNoteFontInformation(attrib.font.c_str(), attrib.aspect, attrib.lineSpacing, attrib.height,
                                          attrib.slant, attrib.angle, attrib.path);
}

namespace {

// Unit labels by unit code, from the language text that lists them: the texts between the first and
// second bar, the third and fourth, and so on; at most ten, empty ones left out.
const std::vector<std::string>& UnitLabels() {
    // Built on the first call and kept for the rest of the run, so a later change of the language
    // text has no effect on the labels.
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> out;
        const std::string text = ZVWinApp::LoadString(851);
        std::vector<std::string> pieces;
        std::size_t at = text.find('|');
        while (at != std::string::npos) {
            // Each label needs a bar on both sides; a last bar without a partner ends the scan and
            // the text after it is dropped.
            const std::size_t end = text.find('|', at + 1);
            if (end == std::string::npos) break;
            pieces.push_back(text.substr(at + 1, end - at - 1));
            // The search resumes after the closing bar, so text between two labels is skipped:
            // 0|mm|1|cm| has bars at 1, 4, 6 and 9 and gives mm and cm.
            at = text.find('|', end + 1);
        }
        for (const std::string& p : pieces) {
            if (out.size() == 10) break;
            // A label's position in this list is its unit code, so leaving out an empty piece
            // moves the later labels down by one.
            if (!p.empty()) out.push_back(p);
        }
        return out;
    }();
    return labels;
}

std::string UnitLabel(unsigned char units) {
    const auto& labels = UnitLabels();
    // Codes beyond the list give an empty label instead of reading past its end.
    return units < labels.size() ? labels[units] : std::string();
}

}  // namespace

// Resolves a dimension record as HandleTextAttrib does a text, but with separate linear and
// angular settings. Some results depend on earlier ones: units must be settled before the label,
// and the text height before the arrow heights.
void ZVPartDoc::HandleDimAttrib(ZVDimAttrib& out, const ZVDimAttrib* given, bool linear, bool inContext) const {
    HandleAttrib(out.entity, given ? &given->entity : nullptr, true);
    const ZVDetailSettings& d = ActiveSettingsForReading(inContext).detail;
    const ZVDimAttrib* g = given;
    // Takes the value itself, so each caller has to guard the read with g ? ... : 255; the
    // argument is evaluated before this test could protect a null record.
    const auto unlessUnset = [&](unsigned char v, unsigned char fallback) { return g && v != 255 ? v : fallback; };
    const auto abovezero = [&](double v, double fallback) { return g && v > 0 ? v : fallback; };

    // A given record's flags are copied as they are, since a bool has no unset mark. For settings,
    // a flag compared with TriNo is on unless switched off, and one compared with TriYes is off
    // unless switched on.
    out.filled = g ? g->filled : d.GetDimFilledFont() != TriNo;
    out.strikeThrough = g ? g->strikeThrough : d.GetDimStrikethroughFlag() != TriNo;
    out.underlined = g ? g->underlined : d.GetDimUnderlineFlag() != TriNo;
    out.mirrored = g ? g->mirrored : d.GetDimMirrorFlag() != TriNo;
    out.justification = unlessUnset(g ? g->justification : 255, d.GetDimJustification());
    out.alignedText = g ? g->alignedText : d.GetDimAlignedFlag() != TriNo;
    out.autoCenter = g ? g->autoCenter : d.GetDimAutoCenterFlag() != TriNo;
    out.horzAlign = unlessUnset(g ? g->horzAlign : 255, d.GetDimHorzAlign());
    out.vertAlign = unlessUnset(g ? g->vertAlign : 255, d.GetDimVertAlign());
    out.font = g && !g->font.empty() ? g->font : d.GetDimFontName();
    out.aspect = abovezero(g ? g->aspect : 0, d.GetDimAspect());
    out.lineSpacing = abovezero(g ? g->lineSpacing : 0, d.GetDimLineSpacing());
    out.height = abovezero(g ? g->height : 0, d.GetDimCharHeight());
    out.arrowHeight = out.height;
    out.secondArrowHeight = out.height;
    out.slant = abovezero(g ? g->slant : 0, d.GetDimSlantAngle());
    out.arrowStyle = g ? g->arrowStyle : d.GetFirstArrowStyle();
    out.secondArrowStyle = g ? g->secondArrowStyle : d.GetSecondArrowStyle();
    out.useComponentAttributes = g ? g->useComponentAttributes : d.GetUseComponentAttributes() == TriYes;
    if (out.useComponentAttributes) {
        if (g) {
            out.witness = g->witness;
            out.arrow = g->arrow;
            out.leader = g->leader;
        } else {
            d.GetWitnessAttributes(out.witness);
            d.GetArrowAttributes(out.arrow);
            d.GetLeaderAttributes(out.leader);
        }
    }

    // An angular dimension has no rounding setting to fall back on, so without a given value it
    // keeps the unset mark 255.
    out.roundoff = unlessUnset(g ? g->roundoff : 255, linear ? d.GetPrimaryLinearRounding() : 255);
    out.precision =
        unlessUnset(g ? g->precision : 255, linear ? d.GetPrimaryLinearPrecision() : d.GetPrimaryAngularPrecision());
    out.representation =
        unlessUnset(g ? g->representation : 255, linear ? d.GetPrimaryLinearRep() : d.GetPrimaryAngularRep());
    // Codes 0 to 2 are linear and 3 to 7 angular. The check runs after the merge, so it also
    // corrects a settings value: a linear dimension with code 5 gets 0, an angular one with code 1
    // gets 3.
    if (linear && out.representation > 2) out.representation = 0;
    if (!linear && (out.representation < 3 || out.representation > 7)) out.representation = 3;
    out.units = unlessUnset(g ? g->units : 255, linear ? d.GetPrimaryUnits() : d.GetAngularUnits());
    // Linear units are 0 to 5, or 9 for a label of the user's own. A 7, for example, is replaced
    // by the database's units, or by 0 when there is no database.
    if (linear && out.units > 5 && out.units != 9) {
        const ZVDatabase* db = GetDatabase();
        out.units = db ? db->GetUnits() : 0;
    }
    // Angular units are 6 to 9; anything else becomes 6.
    if (!linear && (out.units < 6 || out.units > 9)) out.units = 6;
    out.leadingZero = g ? g->leadingZero
                        : (linear ? d.GetPrimaryLinearLeadZero() : d.GetPrimaryAngularLeadZero()) == TriYes;
    out.trailingZeros = g ? g->trailingZeros
                          : (linear ? d.GetPrimaryLinearTrailZero() : d.GetPrimaryAngularTrailZero()) == TriYes;
    out.showUnitLabel = g ? g->showUnitLabel : d.GetPrimaryLabelDisplay() != TriNo;
    // Code 9 takes its text from the settings rather than the language list. An angular dimension
    // without a given record keeps the label already in the out record.
    if (g) out.unitLabel = g->unitLabel;
    else if (linear) out.unitLabel = out.units == 9 ? d.GetPrimaryLabel() : UnitLabel(out.units);
    out.reference = g ? g->reference : d.GetReference() != TriNo;
    out.unitScale = abovezero(g ? g->unitScale : 0, d.GetPrimaryConversion());
    out.standard = unlessUnset(g ? g->standard : 255, d.GetStandard());
    // The cast matters where char is signed: the mark 255 would then read as -1 and never equal
    // 255.
    out.decimalPoint = g && static_cast<unsigned char>(g->decimalPoint) != 255 ? g->decimalPoint : d.GetPrimaryDecimal();
    out.modifier = unlessUnset(g ? g->modifier : 255, d.GetModifier());
    out.witnessGap = g ? g->witnessGap : d.GetWitnessGap();
    out.witnessShear = g ? g->witnessShear : d.GetWitnessShear();
    if (g) {
        out.firstWitness = g->firstWitness;
        out.secondWitness = g->secondWitness;
    } else if (const unsigned char style = d.GetWitnessStyle(); style <= 3) {
        // Style 0 shows both witness lines, 1 only the first, 2 only the second and 3 neither. A
        // style above 3 leaves both flags as they were.
        out.firstWitness = style == 0 || style == 1;
        out.secondWitness = style == 0 || style == 2;
    }
    out.leaderGap = g ? g->leaderGap : d.GetLeaderGap();
    out.leaderGapIsValue = g ? g->leaderGapIsValue : d.GetLeaderGapFlag() != 0;
    if (g) {
        // A given record's solid-leader flag is left as the out record holds it.
        out.firstLeader = g->firstLeader;
        out.secondLeader = g->secondLeader;
    } else if (const unsigned char style = d.GetLeaderStyle(); style <= 7) {
        // The low two bits use the same code as the witness style, and 4 is added for a solid
        // leader: style 6 gives pair 2, so only the second leader, drawn solid.
        const unsigned char pair = style & 3;
        out.firstLeader = pair == 0 || pair == 1;
        out.secondLeader = pair == 0 || pair == 2;
        out.solidLeader = style >= 4;
    }
    out.arrowGap = g ? g->arrowGap : d.GetArrowGap();
    out.arrowDirection = g ? g->arrowDirection : d.GetArrowDirection();
    out.useDual = g ? g->useDual : d.GetUseDualDimension() == TriYes;
    out.dualDecimalPoint = g ? g->dualDecimalPoint : d.GetDualDecimal();
    out.dualUnits = unlessUnset(g ? g->dualUnits : 255, d.GetDualUnits());
    out.showDualLabel = g ? g->showDualLabel : d.GetDualLabelDisplay() != TriNo;
    // Follows the rule of the primary label, but with the dual units, which must be set before
    // this line.
    if (g) out.dualLabel = g->dualLabel;
    else if (linear) out.dualLabel = out.dualUnits == 9 ? d.GetDualLabel() : UnitLabel(out.dualUnits);
    out.dualConversion = abovezero(g ? g->dualConversion : 0, d.GetDualConversion());
    out.dualPlacement = unlessUnset(g ? g->dualPlacement : 255, d.GetDualPlacement());
    out.dualRep = unlessUnset(g ? g->dualRep : 255, d.GetDualRep());
    out.dualRoundoff = unlessUnset(g ? g->dualRoundoff : 255, d.GetDualRounding());
    out.dualPrecision = unlessUnset(g ? g->dualPrecision : 255, d.GetDualPrecision());
    out.dualLeadingZero = g ? g->dualLeadingZero : d.GetDualLeadZero() == TriYes;
    out.dualTrailingZeros = g ? g->dualTrailingZeros : d.GetDualTrailZero() == TriYes;
    out.toleranceType = unlessUnset(g ? g->toleranceType : 255, linear ? d.GetLinearTolMode() : d.GetAngularTolMode());
    if (g) {
        // Tolerances are copied even when zero or negative, because zero is a usable tolerance
        // here and not an unset mark.
        out.positiveTolerance = g->positiveTolerance;
        out.negativeTolerance = g->negativeTolerance;
        out.supSubScale = g->supSubScale;
        out.shortZero = g->shortZero;
    } else {
        out.positiveTolerance = linear ? d.GetLinearTolUpperValue() : d.GetAngularTolUpperValue();
        out.negativeTolerance = linear ? d.GetLinearTolLowerValue() : d.GetAngularTolLowerValue();
        out.supSubScale = d.GetSupSubScale();
        out.shortZero = (linear ? d.GetLinearTolShortZero() : d.GetAngularTolShortZero()) != TriNo;
    }
}
