#pragma once
// The rules the three attribute editors share (the attribute page of creation and edit sheets, the
// active-attributes dialog and the change-attributes dialog), usable without a window: how the
// values the controls show convert to and from the attribute records, how a page's choices are
// stored in the settings, and what binding, previewing, applying and taking from an entity do.
//
// The controls show indexes: style index 0..3 stands for style 1..4, width index 0..7 for width
// 1, 3, ..., 15, pen index 0..7 for pen 1..8; the colour is the palette's cell number 0..63 and
// the polyline fill an RGB value (0x00BBGGRR).
#include "display/ZVBasicAttrib.h"

#include <string>

class ZVAttrib;
class ZVEntity;
class ZVLevel;
class ZVPartDoc;
struct ZVChangeAttribChoice;
struct ZVEntityAttrib;

struct ZVAttrValues {
    // Whether each attribute is set (its check box); an attribute that is not set is left alone,
    // or inherited, as each editor says.
    bool setColor = false, setStyle = false, setWidth = false, setPen = false, setLevel = false;
    bool setFill = false;
    int color = 0;  // -1: none chosen
    int style = 0;  // indexes; -1: none chosen
    int width = 0;
    int pen = 0;
    int fill = 0;  // RGB
    // Text entities have neither style nor width; owners may hide the fill and the level.
    bool styleAllowed = true, widthAllowed = true;
    bool fillShown = true, levelShown = true;
    std::string levelText;  // the level number text the level picker starts from
};

namespace ZVAttrRules {

// ---- entity values and indexes
inline int StyleIndex(unsigned char style) {
    return style - 1;
}
inline int WidthIndex(unsigned char width) {
    return width / 2;
}
inline int PenIndex(unsigned char pen) {
    return pen - 1;
}
// The active-attributes dialog's own reading of an entity's width: (width - 1) / 2, 0 for width 0.
// It gives WidthIndex's answer for every odd width.
inline int ActiveWidthIndex(unsigned char width) {
    return width == 0 ? 0 : (width - 1) / 2;
}
inline unsigned char StyleValue(int index) {
    return static_cast<unsigned char>(index + 1);
}
inline unsigned char WidthValue(int index) {
    return static_cast<unsigned char>(2 * index + 1);
}
inline unsigned char PenValue(int index) {
    return static_cast<unsigned char>(index + 1);
}

// ---- the records
// Each set flag is (byte != 255); unset values become 0.
void SetAttribs(ZVAttrValues& v, const ZVBasicAttrib& a);
// 255 for each attribute that is not set.
void GetAttribs(const ZVAttrValues& v, ZVBasicAttrib& a);
// The basic part as above; the fill is shown when the record's fill is not -1.
void SetAttribs(ZVAttrValues& v, const ZVEntityAttrib& a);
// The basic part as above; the fill colour when the fill is shown, else -1.
void GetAttribs(const ZVAttrValues& v, ZVEntityAttrib& a);
// Each set flag is "not inherited".
void SetAttribs(ZVAttrValues& v, const ZVAttrib& a);
// Set attributes take their values (no longer inherited); the others are made inherited.
void GetAttribs(const ZVAttrValues& v, ZVAttrib& a);

// ---- settings: section "AttrPage\" + name; an empty name reads and writes nothing
std::string SettingsSection(const std::string& name);
void ReadSettings(ZVAttrValues& v, const std::string& name);
// Values equal to their defaults are not stored; the level text is compared ignoring case.
void WriteSettings(const ZVAttrValues& v, const std::string& name, const std::string& levelText);

// ---- an entity bound to the attribute page
enum class Attr { Color, Style, Width, Pen };
bool IsText(const ZVEntity& e);
bool IsPartRef(const ZVEntity& e);
// Binds: a text entity allows neither style nor width. With `load` the page takes the entity's own
// values (`level` the entity's level, or null when the entity lies in a drawing instance and the
// level is not shown); without, the page's choices go into the entity (Preview of each attribute,
// and the polyline fill when the fill is shown).
void BindEntity(ZVAttrValues& v, ZVEntity& e, bool load, ZVLevel*& level);
// A check box changed: a set attribute goes into the entity; an unset one is made inherited while
// the page drives a new entity (`boundMode` false) and left alone while it edits an existing one.
// Style and width only when allowed.
void Preview(const ZVAttrValues& v, ZVEntity& e, bool boundMode, Attr which);
// The page's OK: set attributes go into the entity; unset ones are made inherited only on a part
// reference. A polyline's filled flag and fill colour follow the fill. In bound mode with the level
// set, the entity moves to `level` (when not null). The entity is then updated.
void Apply(const ZVAttrValues& v, ZVEntity& e, bool boundMode, ZVLevel* level);
// Set from entity: the entity's net values and level, all set; a polyline's fill colour with the
// fill set. `level` receives the entity's level.
void TakeFromEntity(ZVAttrValues& v, const ZVEntity& e, ZVLevel*& level);

// ---- the active-attributes dialog
// The document's active colour, style, width, pen and polyline fill (every flag set).
void FromActive(ZVAttrValues& v, const ZVPartDoc& doc);
// A level was chosen: each net attribute the level defines (not 255) replaces the value.
void FromLevel(ZVAttrValues& v, const ZVLevel& level);
// Set from entity as the active-attributes dialog reads it (width (w - 1) / 2).
void TakeFromEntityActive(ZVAttrValues& v, const ZVEntity& e, ZVLevel*& level);
// OK: the active colour, style, width, pen and polyline fill of the document (out-of-range
// values are refused by the document's setters).
void WriteActive(const ZVAttrValues& v, ZVPartDoc& doc);

// ---- the change-attributes dialog
// Every attribute but the fill set, with no value chosen (-1).
ZVAttrValues ChangeDefaults();
// Set from entity in the change-attributes dialog: as TakeFromEntity, but the fill stays unset
// (a polyline's fill colour is still taken).
void TakeForChange(ZVAttrValues& v, const ZVEntity& e, ZVLevel*& level);
// The command's record; `level` is the level resolved for the dialog.
void ToChoice(const ZVAttrValues& v, ZVLevel* level, ZVChangeAttribChoice& choice);

}  // namespace ZVAttrRules
