// ZVPartDoc: the settings records of the drawing spaces, the active attributes of new entities and
// the part's palette.
#include "entities/document/ZVPartDoc.h"

#include "entities/object/ZVEntityAttrib.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/settings/ZVSettings.h"
#include "entities/settings/ZVTextAttrib.h"
#include "services/ZVWinApp.h"

#include <string>

namespace {

constexpr const char* kModelSpace = "";

std::string Hex(std::uint32_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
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

std::string ZVPartDoc::ActiveSpaceName() const {
    const ZVLayout* layout = InLayoutMode() ? GetActiveLayout() : nullptr;
    return layout ? layout->GetName() : std::string(kModelSpace);
}

ZVSettings* ZVPartDoc::GetActiveSettings(bool inContext) {
    ZVPartDoc* doc = GetDoc(inContext);
    if (doc != this) return doc->GetActiveSettings(false);
    ZVSettingsRecords& records = record_.settings;
    const std::string key = ActiveSpaceName();
    if (ZVSettings* cached = records.Cached(key)) return cached;
    ZVSettings* found = records.Find(key);
    if (!found) {
        // A drawing space used for the first time starts from the model's settings.
        const ZVSettings* model = records.Find(kModelSpace);
        found =
            &records.Put(key, model ? std::make_unique<ZVSettings>(*model) : std::make_unique<ZVSettings>());
    }
    records.Cache(key, found);
    return found;
}

const ZVSettings* ZVPartDoc::GetActiveSettings(bool inContext) const {
    const ZVPartDoc* doc = GetDoc(inContext);
    if (doc != this) return doc->GetActiveSettings(false);
    return record_.settings.Find(ActiveSpaceName());
}

const ZVSettings& ZVPartDoc::ActiveSettingsForReading(bool inContext) const {
    // Reading never makes a record: what a new one would hold is the model's, or the defaults.
    static const ZVSettings kDefaults;
    if (const ZVSettings* s = GetActiveSettings(inContext)) return *s;
    if (const ZVSettings* model = GetDoc(inContext)->record_.settings.Find(kModelSpace)) return *model;
    return kDefaults;
}

void ZVPartDoc::ActiveSettingsChanged() {
    record_.settings.ForgetCache();
}

void ZVPartDoc::SetActiveColor(unsigned char colour, bool inContext) {
    if (colour > 63) return;
    GetActiveSettings(inContext)->colour = colour;
    RecordLine("SET COLOR, " + std::to_string(colour + 1) + "\n");
}

void ZVPartDoc::SetActiveWidth(unsigned char width, bool inContext) {
    if (width < 1 || width > 15 || width % 2 == 0) return;
    GetActiveSettings(inContext)->width = width;
    RecordLine("SET LINEWIDTH, " + std::to_string(width) + "\n");
}

void ZVPartDoc::SetActiveStyle(unsigned char style, bool inContext) {
    if (style < 1 || style > 4) return;
    GetActiveSettings(inContext)->style = style;
    RecordLine("SET LINESTYLE, " + std::to_string(style) + "\n");
}

void ZVPartDoc::SetActivePen(unsigned char pen, bool inContext) {
    if (pen < 1 || pen > 8) return;
    GetActiveSettings(inContext)->pen = pen;
    RecordLine("SET PEN, " + std::to_string(pen) + "\n");
}

void ZVPartDoc::SetActivePolylineFill(std::uint32_t rgb, bool inContext) {
    GetActiveSettings(inContext)->polylineFill = rgb;
    RecordLine("SET FILLCOLOR, 0x" + Hex(rgb) + "\n");
}

void ZVPartDoc::SetActiveWitnessStyle(unsigned char style, bool inContext) {
    if (style > 3) return;
    GetActiveSettings(inContext)->detail.SetWitnessStyle(style);
    RecordLine("SET WITNESS, " + std::to_string(style) + "\n");
}

void ZVPartDoc::SetActiveLeaderStyle(unsigned char style, bool inContext) {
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

void ZVPartDoc::GetCurrentDetailSettings(ZVDetailSettings& out, bool inContext) const {
    out = ActiveSettingsForReading(inContext).detail;
}

int ZVPartDoc::SaveCurrentDetailSettings(const char* path, bool inContext) {
    return GetActiveSettings(inContext)->detail.SaveSettings(path);
}

int ZVPartDoc::LoadNewDetailSettings(const char* path, bool inContext) {
    return GetActiveSettings(inContext)->detail.LoadSettings(path);
}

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
        attrib.colour = ZVBasicAttrib::kUnset;
        attrib.pen = ZVBasicAttrib::kUnset;
    }
}

}  // namespace

void ZVPartDoc::GetWitnessAttrib(ZVBasicAttrib& attrib, bool inContext) const {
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

void ZVPartDoc::HandleAttrib(ZVEntityAttrib& out, const ZVEntityAttrib* given, bool inContext) const {
    const ZVSettings* active = GetActiveSettings(inContext);
    if (!active) {
        // No record yet: the values a first record would hold.
        active = &ActiveSettingsForReading(inContext);
    }
    const ZVEntityAttrib unset;
    const ZVEntityAttrib& g = given ? *given : unset;
    const auto byte = [](unsigned char v, unsigned char fallback) {
        return v == ZVBasicAttrib::kUnset ? fallback : v;
    };
    out.basic.colour = byte(g.basic.colour, active->colour);
    out.fill = g.fill == -1 ? static_cast<int>(active->polylineFill) : g.fill;
    out.basic.pen = byte(g.basic.pen, active->pen);
    out.basic.style = byte(g.basic.style, active->style);
    out.basic.width = byte(g.basic.width, active->width);
    if (g.group == 255) {
        out.group = 0;
        out.subGroup = 0;
    } else {
        out.group = g.group;
        out.subGroup = g.subGroup;
    }
    out.refControl = g.refControl == -1 ? 0 : g.refControl;
}

std::span<const std::uint32_t, ZVPartRecord::kPaletteSize> ZVPartDoc::GetPalette(bool inContext) const {
    return GetDoc(inContext)->record_.palette;
}

void ZVPartDoc::SetPalette(std::span<const std::uint32_t, ZVPartRecord::kPaletteSize> colours,
                           bool inContext) {
    ZVPartDoc* doc = GetDoc(inContext);
    doc->SetModifiedFlag(true);
    std::copy(colours.begin(), colours.end(), doc->record_.palette.begin());
}

void ZVPartDoc::HandleTextAttrib(ZVTextAttrib& out, const ZVTextAttrib* given, bool inContext) const {
    HandleAttrib(out.entity, given ? &given->entity : nullptr, true);
    const ZVDetailSettings& d = ActiveSettingsForReading(inContext).detail;
    std::uint8_t filled = 0, strike = 0, underline = 0, mirror = 0, justification = 0, horz = 0, vert = 0;
    d.GetNoteFontFlags(filled, strike, underline, mirror, justification, horz, vert);
    // Flags and styles come from a given record whatever they hold; the other values unless unset.
    const auto byte = [&](unsigned char ZVTextAttrib::*field, unsigned char fallback) {
        return given && given->*field != 255 ? given->*field : fallback;
    };
    const auto positive = [&](double ZVTextAttrib::*field, double fallback) {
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
    out.arrowHeight = out.height;
    out.secondArrowHeight = out.height;
    out.angle = positive(&ZVTextAttrib::angle, d.GetNoteAngle());
    out.slant = positive(&ZVTextAttrib::slant, d.GetNoteCharSlant());
    out.path = byte(&ZVTextAttrib::path, d.GetNotePath());
    out.arrowStyle = given ? given->arrowStyle : d.GetFirstArrowStyle();
    out.secondArrowStyle = given ? given->secondArrowStyle : d.GetSecondArrowStyle();
    out.useComponentAttributes = given ? given->useComponentAttributes : d.GetUseComponentAttributes() == TriYes;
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
    HandleTextAttrib(out, given, inContext);
}

void ZVPartDoc::SetNoteAttrib(const ZVNoteAttrib& attrib, bool inContext) {
    ZVSettings* active = GetActiveSettings(inContext);
    if (!active) return;
    active->colour = attrib.entity.basic.colour;
    active->pen = attrib.entity.basic.pen;
    active->style = attrib.entity.basic.style;
    active->width = attrib.entity.basic.width;
    active->detail.SetNoteFontFlags(attrib.filled, attrib.strikeThrough, attrib.underlined, attrib.mirrored,
                                    attrib.justification, attrib.horzAlign, attrib.vertAlign);
    active->detail.SetNoteFontInformation(attrib.font.c_str(), attrib.aspect, attrib.lineSpacing, attrib.height,
                                          attrib.slant, attrib.angle, attrib.path);
}
