/*
 * Converts attribute choices between a ZVAttrValues record and the other forms they take:
 * attribute records, settings, entities, levels, a part's active attributes and a change choice.
 * The record holds a flag and an index per attribute, where -1 means nothing is chosen, while 255
 * marks an undefined stored value. For a page, BindEntity comes first, Preview follows single
 * changes and Apply finishes; their writes of colour, style, width and pen pass the Allowed check,
 * so a disallowed style or width does not reach the entity. The functions keep no state between
 * calls.
 */
#include "dialog/dialogs/ZVAttrRules.h"

#include "entities/curves/ZVPolyline.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/object/ZVAttrib.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "select/ZVChangeAttribChoice.h"
#include "services/ZVWinApp.h"

namespace {

constexpr unsigned char kUnset = ZVBasicAttrib::kUnset;

// The value the entity shows: its own or its parents', else its level's; 255 when nothing
// defines it.
template <typename EntityGet, typename LevelGet>
unsigned char NetValue(const ZVEntity& entity, EntityGet entityGet, LevelGet levelGet) {
    const unsigned char v = (entity.*entityGet)();
    if (v != kUnset) return v;
    // An entity without a level ends as kUnset too, which TakeNet treats as no answer.
    const ZVLevel* level = entity.GetLevel();
    return level ? (level->*levelGet)() : kUnset;
}

// Only style and width can be ruled out, by the page's owner or by BindEntity for a text; colour
// and pen are open to every entity.
bool Allowed(const ZVAttrValues& v, ZVAttrRules::Attr which) {
    if (which == ZVAttrRules::Attr::Style) return v.styleAllowed;
    if (which == ZVAttrRules::Attr::Width) return v.widthAllowed;
    return true;
}

bool IsSet(const ZVAttrValues& v, ZVAttrRules::Attr which) {
    switch (which) {
        case ZVAttrRules::Attr::Color:
            return v.setColor;
        case ZVAttrRules::Attr::Style:
            return v.setStyle;
        case ZVAttrRules::Attr::Width:
            return v.setWidth;
        case ZVAttrRules::Attr::Pen:
            return v.setPen;
    }
    return false;
}

// The entity takes the page's value of one attribute. A checked attribute without a value (-1,
// nothing chosen) changes nothing: 255 would make the entity inherit it instead.
void SetValue(const ZVAttrValues& v, ZVEntity& e, ZVAttrRules::Attr which) {
    using namespace ZVAttrRules;
    // Pen is the last branch without a test of its own, so a further attribute needs a branch here
    // as well as a case in the switches and an entry in kAll.
    const int value = which == Attr::Color   ? v.color
                      : which == Attr::Style ? v.style
                      : which == Attr::Width ? v.width
                                             : v.pen;
    // An index of -1 comes from BindEntity for what a part reference inherits and from
    // ChangeDefaults. Cast to unsigned char it would become 255.
    if (value < 0) return;
    switch (which) {
        case Attr::Color:
            (void)e.SetColor(static_cast<unsigned char>(v.color));
            break;
        case Attr::Style:
            (void)e.SetStyle(StyleValue(v.style));
            break;
        case Attr::Width:
            (void)e.SetWidth(WidthValue(v.width));
            break;
        case Attr::Pen:
            (void)e.SetPen(PenValue(v.pen));
            break;
    }
}

// Sets the flag alone and passes no value. Preview uses it for unchecked attributes of a new
// entity, Apply for those of a part reference.
void Inherit(ZVEntity& e, ZVAttrRules::Attr which) {
    using ZVAttrRules::Attr;
    switch (which) {
        case Attr::Color:
            e.SetColorFlags(ZVAttrib::kInherit);
            break;
        case Attr::Style:
            e.SetStyleFlags(ZVAttrib::kInherit);
            break;
        case Attr::Width:
            e.SetWidthFlags(ZVAttrib::kInherit);
            break;
        case Attr::Pen:
            e.SetPenFlags(ZVAttrib::kInherit);
            break;
    }
}

// BindEntity and Apply walk this list, so an attribute left out of it would be neither pushed at
// binding nor applied.
constexpr ZVAttrRules::Attr kAll[] = {ZVAttrRules::Attr::Color, ZVAttrRules::Attr::Style,
                                      ZVAttrRules::Attr::Width, ZVAttrRules::Attr::Pen};

// The net values of an entity, all set; `widthIndex` reads the width.
void TakeNet(ZVAttrValues& v, const ZVEntity& e, int (*widthIndex)(unsigned char)) {
    using namespace ZVAttrRules;
    // The entity getter and the level getter must name the same attribute, since NetValue falls
    // from the first to the second when the entity answers 255.
    const unsigned char colour = NetValue(e, &ZVEntity::GetNetColor, &ZVLevel::GetNetColor);
    const unsigned char style = NetValue(e, &ZVEntity::GetNetStyle, &ZVLevel::GetNetStyle);
    const unsigned char width = NetValue(e, &ZVEntity::GetNetWidth, &ZVLevel::GetNetWidth);
    const unsigned char pen = NetValue(e, &ZVEntity::GetNetPen, &ZVLevel::GetNetPen);
    // A value that nothing defines (the display's default shows) leaves the choice as it was.
    if (colour != kUnset) v.color = colour;
    if (style != kUnset) v.style = StyleIndex(style);
    if (width != kUnset) v.width = widthIndex(width);
    if (pen != kUnset) v.pen = PenIndex(pen);
    // All four flags go on, even for an attribute whose value was left as it was and for a style
    // or width that is not allowed; Preview and Apply still filter the latter through Allowed.
    v.setColor = v.setStyle = v.setWidth = v.setPen = true;
}

// This and the next function give TakeNet a plain function pointer of the type it takes; the
// choice between them is the only difference in how its callers read an entity's net values.
int PlainWidthIndex(unsigned char width) {
    return ZVAttrRules::WidthIndex(width);
}
int ActiveWidthIndexOf(unsigned char width) {
    return ZVAttrRules::ActiveWidthIndex(width);
}

}  // namespace

// ---- the records

void ZVAttrRules::SetAttribs(ZVAttrValues& v, const ZVBasicAttrib& a) {
    // An attribute is set exactly when the record holds something other than kUnset. Unset ones
    // get index 0, so the controls have a valid entry to show rather than 255.
    v.setColor = a.colour != kUnset;
    v.setStyle = a.style != kUnset;
    v.setWidth = a.width != kUnset;
    v.setPen = a.pen != kUnset;
    v.color = v.setColor ? a.colour : 0;
    v.style = v.setStyle ? a.style - 1 : 0;
    // Stored widths are turned into indices by halving: 1 gives 0, 3 gives 1 and 5 gives 2. The
    // division drops the remainder, so 4 also gives 1.
    v.width = v.setWidth ? (a.width - 1) / 2 : 0;
    v.pen = v.setPen ? a.pen - 1 : 0;
}

// The flag decides, not the index: an unchecked attribute goes out as kUnset whatever index the
// record still holds for it.
void ZVAttrRules::GetAttribs(const ZVAttrValues& v, ZVBasicAttrib& a) {
    a.colour = v.setColor ? static_cast<unsigned char>(v.color) : kUnset;
    a.style = v.setStyle ? StyleValue(v.style) : kUnset;
    a.width = v.setWidth ? WidthValue(v.width) : kUnset;
    a.pen = v.setPen ? PenValue(v.pen) : kUnset;
}

void ZVAttrRules::SetAttribs(ZVAttrValues& v, const ZVEntityAttrib& a) {
    SetAttribs(v, a.basic);
    // A fill of -1 means the record has no fill to offer. The row is then hidden and 0 stands in
    // as the colour, and GetAttribs hands -1 back for a hidden row.
    v.fillShown = a.fill != -1;
    v.fill = a.fill != -1 ? a.fill : 0;
}

void ZVAttrRules::GetAttribs(const ZVAttrValues& v, ZVEntityAttrib& a) {
    GetAttribs(v, a.basic);
    a.fill = v.fillShown ? v.fill : -1;
}

void ZVAttrRules::SetAttribs(ZVAttrValues& v, const ZVAttrib& a) {
    // ZVAttrib marks an inherited attribute by a flag bit and not by 255, so the test is on that
    // bit alone; other bits in the flags do not matter.
    v.setColor = (a.GetColorFlags() & ZVAttrib::kInherit) == 0;
    v.setStyle = (a.GetStyleFlags() & ZVAttrib::kInherit) == 0;
    v.setWidth = (a.GetWidthFlags() & ZVAttrib::kInherit) == 0;
    v.setPen = (a.GetPenFlags() & ZVAttrib::kInherit) == 0;
    v.color = v.setColor ? a.GetColor() : 0;
    v.style = v.setStyle ? StyleIndex(a.GetStyle()) : 0;
    v.width = v.setWidth ? WidthIndex(a.GetWidth()) : 0;
    v.pen = v.setPen ? PenIndex(a.GetPen()) : 0;
}

// Each attribute gets either its value or the inherit flag, the reverse of the reading above.
void ZVAttrRules::GetAttribs(const ZVAttrValues& v, ZVAttrib& a) {
    if (v.setColor)
        (void)a.SetColor(static_cast<unsigned char>(v.color));
    else
        a.SetColorFlags(ZVAttrib::kInherit);
    if (v.setStyle)
        (void)a.SetStyle(StyleValue(v.style));
    else
        a.SetStyleFlags(ZVAttrib::kInherit);
    if (v.setWidth)
        (void)a.SetWidth(WidthValue(v.width));
    else
        a.SetWidthFlags(ZVAttrib::kInherit);
    if (v.setPen)
        (void)a.SetPen(PenValue(v.pen));
    else
        a.SetPenFlags(ZVAttrib::kInherit);
}

// ---- settings

std::string ZVAttrRules::SettingsSection(const std::string& name) {
    // The name is appended after one backslash: a page named Weld uses the section AttrPage\Weld.
    return "AttrPage\\" + name;
}

void ZVAttrRules::ReadSettings(ZVAttrValues& v, const std::string& name) {
    // Without a name the record keeps what it had. With one, the flags, indices, fill and level
    // text are all replaced, missing entries by off, 0 or empty text, while the shown and allowed
    // flags are not touched.
    if (name.empty()) return;
    const std::string section = SettingsSection(name);
    const char* s = section.c_str();
    v.setColor = ZVWinApp::GetSetting(s, "SetColor", false);
    v.setStyle = ZVWinApp::GetSetting(s, "SetStyle", false);
    v.setWidth = ZVWinApp::GetSetting(s, "SetWidth", false);
    v.setPen = ZVWinApp::GetSetting(s, "SetPen", false);
    v.setFill = ZVWinApp::GetSetting(s, "SetPolyFill", false);
    v.setLevel = ZVWinApp::GetSetting(s, "SetLevel", false);
    v.color = ZVWinApp::GetSetting(s, "Color", 0);
    v.style = ZVWinApp::GetSetting(s, "Style", 0);
    v.width = ZVWinApp::GetSetting(s, "Width", 0);
    v.pen = ZVWinApp::GetSetting(s, "Pen", 0);
    v.fill = ZVWinApp::GetSetting(s, "PolyFill", 0);
    v.levelText = ZVWinApp::GetSetting(s, "Level", "");
}

void ZVAttrRules::WriteSettings(const ZVAttrValues& v, const std::string& name,
                                const std::string& levelText) {
    if (name.empty()) return;
    const std::string section = SettingsSection(name);
    // The pointer reads from section, which has to live until the last call below. Keys and
    // defaults match those in ReadSettings and must be changed together with them. The level text
    // is a separate argument because the page may hold a chosen level that differs from
    // v.levelText.
    const char* s = section.c_str();
    (void)ZVWinApp::PutSetting(s, "SetColor", v.setColor, false);
    (void)ZVWinApp::PutSetting(s, "SetStyle", v.setStyle, false);
    (void)ZVWinApp::PutSetting(s, "SetWidth", v.setWidth, false);
    (void)ZVWinApp::PutSetting(s, "SetPen", v.setPen, false);
    (void)ZVWinApp::PutSetting(s, "SetPolyFill", v.setFill, false);
    (void)ZVWinApp::PutSetting(s, "SetLevel", v.setLevel, false);
    (void)ZVWinApp::PutSetting(s, "Color", v.color, 0);
    (void)ZVWinApp::PutSetting(s, "Style", v.style, 0);
    (void)ZVWinApp::PutSetting(s, "Width", v.width, 0);
    (void)ZVWinApp::PutSetting(s, "Pen", v.pen, 0);
    (void)ZVWinApp::PutSetting(s, "PolyFill", v.fill, 0);
    (void)ZVWinApp::PutSetting(s, "Level", levelText, std::string(), true);
}

// ---- an entity bound to the page

bool ZVAttrRules::IsText(const ZVEntity& e) {
    return e.type().is_a("ZVText");
}
bool ZVAttrRules::IsPartRef(const ZVEntity& e) {
    return dynamic_cast<const ZVPartRef*>(&e) != nullptr;
}

void ZVAttrRules::BindEntity(ZVAttrValues& v, ZVEntity& e, bool load, ZVLevel*& level) {
    // The flags are only cleared here, so a record bound to a text and later to something else
    // keeps style and width off unless its owner allows them again.
    if (IsText(e)) v.styleAllowed = v.widthAllowed = false;
    if (!load) {
        // Driving a new entity, the record is the source: checked attributes are written and
        // unchecked ones made to inherit, because Preview is told the page is not bound. The
        // caller's level stays as it was.
        for (const Attr which : kAll) Preview(v, e, false, which);
        if (auto* polyline = dynamic_cast<ZVPolyline*>(&e); polyline && v.fillShown) {
            // The polyline's own filled flag says "no fill"; its colour is kept for a later fill.
            polyline->SetFilled(v.setFill);
            if (v.setFill) polyline->SetFillColor(static_cast<std::uint32_t>(v.fill));
        }
        return;
    }
    // A part reference shows an attribute it inherits as no choice at all.
    const bool ref = IsPartRef(e);
    // A part reference that inherits its colour gives set false and value -1. Any other entity
    // that inherits its colour gives set true and the colour it reports, so the flag alone does
    // not tell the two cases apart for it.
    const auto take = [ref](bool& set, int& value, unsigned char flags, int index) {
        const bool inherited = ref && (flags & ZVAttrib::kInherit) != 0;
        set = !inherited;
        value = inherited ? -1 : index;
    };
    if (v.styleAllowed) take(v.setStyle, v.style, e.GetStyleFlags(), StyleIndex(e.GetStyle()));
    if (v.widthAllowed) take(v.setWidth, v.width, e.GetWidthFlags(), WidthIndex(e.GetWidth()));
    take(v.setPen, v.pen, e.GetPenFlags(), PenIndex(e.GetPen()));
    take(v.setColor, v.color, e.GetColorFlags(), e.GetColor());
    if (const auto* polyline = dynamic_cast<const ZVPolyline*>(&e)) {
        v.fill = static_cast<int>(polyline->FillColor());
        v.setFill = polyline->IsFilled();
    }
    // An entity with a draw instance gets no level choice. The page looks at levelShown when it is
    // set up, so binding has to happen before that.
    if (e.GetDrawInst() != nullptr) {
        v.levelShown = false;
        level = nullptr;
    } else {
        level = e.GetLevel();
    }
}

void ZVAttrRules::Preview(const ZVAttrValues& v, ZVEntity& e, bool boundMode, Attr which) {
    // An unchecked attribute is handled by mode: a bound entity keeps what it has, a new one goes
    // back to inheriting.
    if (!Allowed(v, which)) return;
    if (IsSet(v, which))
        SetValue(v, e, which);
    else if (!boundMode)
        Inherit(e, which);
}

void ZVAttrRules::Apply(const ZVAttrValues& v, ZVEntity& e, bool boundMode, ZVLevel* level) {
    const bool ref = IsPartRef(e);
    for (const Attr which : kAll) {
        if (!Allowed(v, which)) continue;
        // An unchecked attribute changes only a part reference here, even in bound mode. Other
        // entities keep theirs; a new one was already made to inherit by Preview.
        if (IsSet(v, which))
            SetValue(v, e, which);
        else if (ref)
            Inherit(e, which);
    }
    // The fill colour is written only with the fill on, so switching the fill off leaves the
    // polyline's colour in place.
    if (auto* polyline = dynamic_cast<ZVPolyline*>(&e)) {
        polyline->SetFilled(v.setFill);
        if (v.setFill) polyline->SetFillColor(static_cast<std::uint32_t>(v.fill));
    }
    // The entity moves only for a bound page with a checked, existing level that differs from its
    // present one, so it is not added again to the level it is on.
    if (boundMode && v.setLevel && level && e.GetLevel() != level) level->add_entity(&e);
    // Update comes last so that it works on the final attributes, fill and level.
    e.Update(nullptr);
}

void ZVAttrRules::TakeFromEntity(ZVAttrValues& v, const ZVEntity& e, ZVLevel*& level) {
    TakeNet(v, e, PlainWidthIndex);
    level = e.GetLevel();
    // An entity without a level unchecks the level choice, so the page will not move anything to a
    // null level.
    v.setLevel = level != nullptr;
    if (const auto* polyline = dynamic_cast<const ZVPolyline*>(&e)) {
        v.fill = static_cast<int>(polyline->FillColor());
        v.setFill = true;
    }
}

// ---- the active-attributes dialog

void ZVAttrRules::FromActive(ZVAttrValues& v, const ZVPartDoc& doc) {
    v.color = doc.GetActiveColor();
    v.pen = PenIndex(doc.GetActivePen());
    v.style = StyleIndex(doc.GetActiveStyle());
    // The mask keeps the low seven bits of the index: 2 stays 2, and 130 would become 2 as well.
    v.width = WidthIndex(doc.GetActiveWidth()) & 0x7F;
    v.fill = static_cast<int>(doc.GetActivePolylineFill());
    v.setColor = v.setStyle = v.setWidth = v.setPen = v.setFill = v.setLevel = true;
}

// Only values the level defines replace those in the record; the rest and the set flags stay, so
// the caller's earlier choices show through.
void ZVAttrRules::FromLevel(ZVAttrValues& v, const ZVLevel& level) {
    if (const unsigned char c = level.GetNetColor(); c != kUnset) v.color = c;
    if (const unsigned char s = level.GetNetStyle(); s != kUnset) v.style = StyleIndex(s);
    if (const unsigned char w = level.GetNetWidth(); w != kUnset) v.width = WidthIndex(w);
    if (const unsigned char p = level.GetNetPen(); p != kUnset) v.pen = PenIndex(p);
}

// Unlike TakeFromEntity, this reads the width through ActiveWidthIndex and leaves the level and
// fill flags as they are.
void ZVAttrRules::TakeFromEntityActive(ZVAttrValues& v, const ZVEntity& e, ZVLevel*& level) {
    TakeNet(v, e, ActiveWidthIndexOf);
    level = e.GetLevel();
    if (const auto* polyline = dynamic_cast<const ZVPolyline*>(&e))
        v.fill = static_cast<int>(polyline->FillColor());
}

void ZVAttrRules::WriteActive(const ZVAttrValues& v, ZVPartDoc& doc) {
    // The set flags are not consulted here: an index of 0 or more is written, and a negative one
    // keeps the part's active value. The fill has no such test and is always written.
    if (v.color >= 0) doc.SetActiveColor(static_cast<unsigned char>(v.color));
    if (v.style >= 0) doc.SetActiveStyle(StyleValue(v.style));
    if (v.width >= 0) doc.SetActiveWidth(WidthValue(v.width));
    if (v.pen >= 0) doc.SetActivePen(PenValue(v.pen));
    doc.SetActivePolylineFill(static_cast<std::uint32_t>(v.fill));
}

// ---- the change-attributes dialog

ZVAttrValues ZVAttrRules::ChangeDefaults() {
    ZVAttrValues v;
    v.setColor = v.setStyle = v.setWidth = v.setPen = v.setLevel = true;
    v.setFill = false;
    // Every attribute starts checked but with nothing chosen, so -1 together with a true flag is a
    // normal state that users of the record have to handle.
    v.color = v.style = v.width = v.pen = -1;
    v.fill = 0;
    return v;
}

void ZVAttrRules::TakeForChange(ZVAttrValues& v, const ZVEntity& e, ZVLevel*& level) {
    TakeNet(v, e, PlainWidthIndex);
    level = e.GetLevel();
    // The level stays checked even when the entity has none; ToChoice then passes on a true flag
    // with a null level.
    v.setLevel = true;
    v.setFill = false;
    if (const auto* polyline = dynamic_cast<const ZVPolyline*>(&e))
        v.fill = static_cast<int>(polyline->FillColor());
}

// Indices are copied as they are, without StyleValue, WidthValue or PenValue, so the receiver gets
// list positions and possibly -1, not stored values.
void ZVAttrRules::ToChoice(const ZVAttrValues& v, ZVLevel* level, ZVChangeAttribChoice& choice) {
    choice.setColor = v.setColor;
    choice.color = v.color;
    choice.setStyle = v.setStyle;
    choice.style = v.style;
    choice.setWidth = v.setWidth;
    choice.width = v.width;
    choice.setPen = v.setPen;
    choice.pen = v.pen;
    choice.setLevel = v.setLevel;
    // An unchecked level goes out as null even if the caller still holds one.
    choice.level = v.setLevel ? level : nullptr;
    choice.setFill = v.setFill;
    choice.fillColor = static_cast<unsigned>(v.fill);
}
