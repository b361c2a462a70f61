/*
 * Holds the text properties of dimensions and of notes as two groups of values and carries them
 * between the detail settings, the controls and the selected entities. Load fills the groups, the
 * setters change them and mark the page modified, and WriteLines, StoreActive and ApplyToEntities
 * pass them on as keyword lines, part settings or entity changes. A marker in a group means there
 * is no single value to give, and these output steps skip it. Changed values are found by
 * comparing with the sheet's working settings, so StoreWorking, which brings those up to date,
 * must come after the comparisons.
 */
#include "dialog/detailing/dimensions/DimGeneralPageModel.h"

#include "core/ZVMath.h"
#include "dialog/detailing/dimensions/DimLeadWitPageModel.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVText.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using DS = ZVDetailSettings;
using G = DimGeneralPageModel;

// Tests for what is not a plain yes or no, so mixed and not set both count as markers.
bool IsMarker(TriState v) { return v != TriNo && v != TriYes; }
bool IsMarker(std::uint8_t v) { return v == DS::kByteNotSet || v == DS::kByteMixed; }
// Exact equality is enough because a marker is assigned and copied as it is. Arithmetic on one can
// give a number this test no longer matches, so test before converting units.
bool IsMarker(double v) { return v == DS::kRealNotSet || v == DS::kRealMixed; }
bool IsMarkerText(const std::string& v) { return v == DS::kTextNotSet || v == DS::kTextMixed; }
bool Differ(double a, double b) { return ZVMath::CompareDoubles(a, b) != 0; }
bool Given(double v) { return !IsMarker(v); }

// Type 16 lies inside the span 11 to 17 but takes note text, so the range cannot simply be
// widened.
bool UsesDimText(int type) { return (type >= 11 && type <= 15) || type == 17; }
// Shares no type with UsesDimText. An entity in neither set enables neither group in Load.
bool UsesNoteText(int type) {
    switch (type) {
        case 9:
        case 10:
        case 16:
        case 18:
        case 20:
        case 21:
        case 23:
        case 28:
        case 31:
        case 61:
            return true;
        default:
            return false;
    }
}

// Leaves angle and path at their Group defaults, since only notes have them. Values keep the units
// of the settings: slant in radians and spacing as a ratio. WriteLines uses the same function on
// the working copy, so both sides of its comparison have the same units.
G::Group DimFrom(const DS& s) {
    G::Group g;
    g.font = s.GetDimFontName();
    g.height = s.GetDimCharHeight();
    g.aspect = s.GetDimAspect();
    g.spacing = s.GetDimLineSpacing();
    g.slant = s.GetDimSlantAngle();
    g.filled = s.GetDimFilledFont();
    g.mirror = s.GetDimMirrorFlag();
    g.strike = s.GetDimStrikethroughFlag();
    g.underline = s.GetDimUnderlineFlag();
    g.justify = s.GetDimJustification();
    g.hAlign = s.GetDimHorzAlign();
    g.vAlign = s.GetDimVertAlign();
    g.align = s.GetDimAlignedFlag();
    g.autoCenter = s.GetDimAutoCenterFlag();
    g.standard = s.GetStandard();
    return g;
}

// The counterpart of DimFrom for notes. The aligned, auto-centre and standard fields stay at their
// defaults, and nothing may read them from a note group.
G::Group NoteFrom(const DS& s) {
    G::Group g;
    g.font = s.GetNoteFontName();
    g.height = s.GetNoteCharHeight();
    g.aspect = s.GetNoteAspect();
    g.spacing = s.GetNoteSpacing();
    g.slant = s.GetNoteCharSlant();
    g.angle = s.GetNoteAngle();
    g.filled = s.GetNoteFilledFontFlag();
    g.mirror = s.GetNoteMirrorFlag();
    g.strike = s.GetNoteStrikethroughFlag();
    g.underline = s.GetNoteUnderlineFlag();
    g.justify = s.GetNoteJustification();
    g.path = s.GetNotePath();
    g.hAlign = s.GetHorAlign();
    g.vAlign = s.GetVertAlign();
    return g;
}

// The ids of the part's settings.
enum SettingId : int {
    // StoreActive addresses the part's settings by these numbers, so changing one would write a
    // different setting. They are not one run: the note aspect (142) and path (165) lie apart from
    // the other note ids, 102 to 114.
    kIdAutoCenter = 12,
    kIdStandard = 28,
    kIdDimAlign = 32,
    kIdDimAspect = 33,
    kIdDimFilled = 38,
    kIdDimFont = 39,
    kIdDimHAlign = 40,
    kIdDimHeight = 41,
    kIdDimJustify = 42,
    kIdDimMirror = 44,
    kIdDimSlant = 49,
    kIdDimSpacing = 50,
    kIdDimStrike = 51,
    kIdDimUnderline = 52,
    kIdDimVAlign = 54,
    kIdNoteAngle = 102,
    kIdNoteFilled = 103,
    kIdNoteFont = 104,
    kIdNoteHAlign = 105,
    kIdNoteHeight = 106,
    kIdNoteJustify = 107,
    kIdNoteSpacing = 108,
    kIdNoteMirror = 109,
    kIdNoteSlant = 110,
    kIdNoteStrike = 112,
    kIdNoteUnderline = 113,
    kIdNoteVAlign = 114,
    kIdNoteAspect = 142,
    kIdNotePath = 165,
};

}  // namespace

DimGeneralPageModel::DimGeneralPageModel(ZVDimSettingsSheetModel& sheet) : ZVDetailPageModel(sheet) {}

// Active settings enable both groups at once. Otherwise a group is enabled as soon as one entity
// uses its kind of text: a selection of types 12 and 10 enables both, while type 12 alone leaves
// the note group disabled.
void DimGeneralPageModel::Load() {
    dimEnabled_ = noteEnabled_ = Sheet().IsActiveSettings();
    for (ZVEntity* entity : Sheet().Entities()) {
        if (dimEnabled_ && noteEnabled_) break;
        if (entity == nullptr) continue;
        const int type = static_cast<int>(entity->GetMaskType());
        dimEnabled_ = dimEnabled_ || UsesDimText(type);
        noteEnabled_ = noteEnabled_ || UsesNoteText(type);
    }
    // A group no entity uses shows the part's active values.
    DS active;
    // Without a document this stays a default-constructed settings object, and a disabled group
    // shows those defaults.
    if (Sheet().Document() != nullptr) Sheet().Document()->GetCurrentDetailSettings(active, true);
    const DS& w = Sheet().Working();
    dim_ = DimFrom(dimEnabled_ ? w : active);
    note_ = NoteFrom(noteEnabled_ ? w : active);
    // Kept so that SetNumber can put back the marker a box had at loading when the user empties
    // it.
    dimLoaded_ = dim_;
    noteLoaded_ = note_;
    // Number prefers a typed angle to the stored one, so an entry left from before would hide the
    // newly loaded value.
    typed_.clear();
    SetModified(false);
}

// The button tables are searched first, then the dimension ids are listed by name. An id found in
// neither place is answered with the note group's state, so a new dimension control has to be
// added to the list here.
bool DimGeneralPageModel::IsEnabled(int controlId) const {
    for (const auto& row : kDimAlignButtons)
        for (int id : row)
            if (id == controlId) return dimEnabled_;
    for (const auto& row : kNoteAlignButtons)
        for (int id : row)
            if (id == controlId) return noteEnabled_;
    switch (controlId) {
        case kDimFont:
        case kDimHeight:
        case kDimAspect:
        case kDimSpacing:
        case kDimSlant:
        case kDimAlign:
        case kDimAutoCenter:
        case kDimFilled:
        case kDimMirror:
        case kDimStrike:
        case kDimUnderline:
        case kStandard:
        case kDimJustifyLeft:
        case kDimJustifyCentre:
        case kDimJustifyRight:
            return dimEnabled_;
        case kPathLeft:
            return false;  // hidden
        default:
            return noteEnabled_;
    }
}

// The groups are parameters so that one mapping serves the current values, the loaded ones and the
// local copies made in Number. The pointer refers into the group passed in and lives no longer
// than it does. An id without a number field gives nullptr, which callers must test.
double* DimGeneralPageModel::NumberField(Group& dim, Group& note, int controlId) {
    switch (controlId) {
        case kDimHeight:
            return &dim.height;
        case kDimAspect:
            return &dim.aspect;
        case kDimSpacing:
            return &dim.spacing;
        case kDimSlant:
            return &dim.slant;
        case kNoteHeight:
            return &note.height;
        case kNoteAspect:
            return &note.aspect;
        case kNoteSpacing:
            return &note.spacing;
        case kNoteSlant:
            return &note.slant;
        case kNoteAngle:
            return &note.angle;
        default:
            return nullptr;
    }
}

namespace {
// Angles are held in radians and shown in degrees.
bool IsAngle(int id) { return id == G::kDimSlant || id == G::kNoteSlant || id == G::kNoteAngle; }
// Spacing is held as a ratio and shown as a percentage: 1.2 appears as 120.
bool IsPercent(int id) { return id == G::kDimSpacing || id == G::kNoteSpacing; }
}  // namespace

// Gives the value in the units of the box. A typed angle comes first, so after typing -90 the box
// shows -90 again, although the stored value has been through Normalize.
double DimGeneralPageModel::Number(int controlId) const {
    const auto typed = typed_.find(controlId);
    if (typed != typed_.end()) return typed->second;
    // NumberField takes the groups by non-const reference, which a const method cannot offer for
    // its members, so copies are used.
    Group dim = dim_, note = note_;
    const double* field = NumberField(dim, note, controlId);
    if (field == nullptr) return DS::kRealMixed;
    const double v = *field;
    // Returned before any conversion, so that the caller can still recognise the marker and show
    // an empty box.
    if (IsMarker(v)) return v;
    if (IsAngle(controlId)) return ZVMath::Normalize(v) * ZVMath::RadToDeg;
    if (IsPercent(controlId)) return v * 100;
    return v;
}

// Takes a value in the units of the box, limits it and stores it in the units of the settings. A
// spacing of 1500 is limited to 1000 and stored as 10.0; an aspect of 12 becomes 10. An unknown id
// changes nothing and does not mark the page modified.
void DimGeneralPageModel::SetNumber(int controlId, double shown) {
    double* field = NumberField(dim_, note_, controlId);
    if (field == nullptr) return;
    // Dropped first, since an emptied angle box would otherwise go on showing the number typed
    // earlier.
    typed_.erase(controlId);
    // Infinities and NaN are treated like an empty box. A NaN must not reach std::clamp, because
    // it compares false with both limits and would come out unchanged.
    if (IsMarker(shown) || !std::isfinite(shown)) {
        // An empty box: the value as it was loaded when that was a marker, else left alone.
        const double loaded = *NumberField(dimLoaded_, noteLoaded_, controlId);
        *field = IsMarker(loaded) ? loaded : DS::kRealMixed;
        SetModified();
        return;
    }
    if (IsAngle(controlId)) {
        // The box keeps what was typed (within one turn either way); the value is one turn.
        const double degrees = std::clamp(shown, -360.0, 360.0);
        // Stores the limited number, not the raw one: typing 450 shows 360 afterwards.
        typed_[controlId] = degrees;
        *field = ZVMath::Normalize(degrees * ZVMath::DegToRad);
    } else if (IsPercent(controlId)) {
        *field = std::clamp(shown, 0.0, 1000.0) * 0.01;
    } else if (controlId == kDimHeight || controlId == kNoteHeight) {
        *field = std::clamp(shown, 0.0, 100000.0);
    } else {
        *field = std::clamp(shown, 0.0, 10.0);
    }
    SetModified();
}

// With a selection, a box left at TriMixed makes the output steps skip the property, so each
// entity keeps its own state. An id that is not one of these checks returns before the page is
// marked modified.
void DimGeneralPageModel::ClickCheck(int controlId, TriState state) {
    // A selection may keep a box undecided; elsewhere an undecided click turns it off.
    const TriState kept = state == TriYes || state == TriNo       ? state
                          : Sheet().IsActiveSettings()            ? TriNo
                                                                  : TriMixed;
    TriState* field = nullptr;
    switch (controlId) {
        case kDimAlign: field = &dim_.align; break;
        case kDimAutoCenter: field = &dim_.autoCenter; break;
        case kDimFilled: field = &dim_.filled; break;
        case kDimMirror: field = &dim_.mirror; break;
        case kDimStrike: field = &dim_.strike; break;
        case kDimUnderline: field = &dim_.underline; break;
        case kNoteFilled: field = &note_.filled; break;
        case kNoteMirror: field = &note_.mirror; break;
        case kNoteStrike: field = &note_.strike; break;
        case kNoteUnderline: field = &note_.underline; break;
        default: return;
    }
    *field = kept;
    SetModified();
}

// An empty name is accepted into the group, but the output steps pass over it, so it never
// replaces a stored font.
void DimGeneralPageModel::SetFont(bool dimension, const std::string& font) {
    (dimension ? dim_ : note_).font = font;
    SetModified();
    // Only a note font is passed on, and only after the group holds it, so a listener that reads
    // this page back sees the new name.
    if (!dimension && tellNoteFont_) tellNoteFont_(font);
}

void DimGeneralPageModel::ClickJustify(int controlId) {
    switch (controlId) {
        case kDimJustifyLeft: dim_.justify = 0; break;
        case kDimJustifyCentre: dim_.justify = 1; break;
        case kDimJustifyRight: dim_.justify = 2; break;
        case kNoteJustifyLeft: note_.justify = 0; break;
        case kNoteJustifyCentre: note_.justify = 1; break;
        case kNoteJustifyRight: note_.justify = 2; break;
        default: return;
    }
    SetModified();
}

// The stored codes do not follow the order of the cases: right is 0, left is 1 and down is 2.
void DimGeneralPageModel::ClickPath(int controlId) {
    switch (controlId) {
        case kPathRight: note_.path = 0; break;
        case kPathDown: note_.path = 2; break;
        case kPathLeft: note_.path = 1; break;
        default: return;
    }
    SetModified();
}

// The position in the table is the value: the row gives the vertical alignment and the column the
// horizontal one. The last button of the first row stores hAlign 2 and vAlign 0. One click sets
// both, so it also replaces markers on both axes.
void DimGeneralPageModel::ClickAlignButton(int controlId) {
    for (int v = 0; v < 3; ++v) {
        for (int h = 0; h < 3; ++h) {
            Group* group = controlId == kDimAlignButtons[v][h]    ? &dim_
                           : controlId == kNoteAlignButtons[v][h] ? &note_
                                                                  : nullptr;
            if (group == nullptr) continue;
            group->hAlign = static_cast<std::uint8_t>(h);
            group->vAlign = static_cast<std::uint8_t>(v);
            SetModified();
            return;
        }
    }
}

// The inverse of ClickAlignButton, with the same row and column order. The markers 254 and 255 are
// above 2, so this test both reports no pressed button, as 0, and keeps the table index in range.
int DimGeneralPageModel::PressedAlignButton(bool dimension) const {
    const Group& g = dimension ? dim_ : note_;
    if (g.hAlign > 2 || g.vAlign > 2) return 0;
    return dimension ? kDimAlignButtons[g.vAlign][g.hAlign] : kNoteAlignButtons[g.vAlign][g.hAlign];
}

// Accepts the codes 0 to 5 and ignores others. Choosing the current standard again still marks
// this page modified, but the lead and witness page is reloaded only when the code really changes.
void DimGeneralPageModel::SetStandard(int standard) {
    if (standard < 0 || standard > 5) return;
    const std::uint8_t before = dim_.standard;
    dim_.standard = static_cast<std::uint8_t>(standard);
    SetModified();
    if (before == dim_.standard) return;
    auto* leadWit = dynamic_cast<DimLeadWitPageModel*>(Sheet().GetPage(ZVDimSettingsSheetModel::kLeadWit));
    // The cast gives null when the sheet has no such page or holds another type there; the
    // standard is already stored by then.
    if (leadWit == nullptr) return;
    // Taken before the reload and put back at the end, so that a reload caused by this page does
    // not alter whether the other page counts as modified.
    const bool modified = leadWit->IsModified();
    leadWit->Load();
    // Done after Load, so that the reload cannot replace the zeroed gap.
    if (standard == 3) leadWit->ZeroWitnessGap();
    leadWit->SetModified(modified);
}

// Writes one line for each value that is given and differs from the working copy. It has to run
// before StoreWorking, because afterwards the given values match the working copy and no lines
// would come out.
void DimGeneralPageModel::WriteLines(std::string& out) const {
    const DS& w = Sheet().Working();
    const Group wd = DimFrom(w), wn = NoteFrom(w);
    auto tri = [&](const char* keyword, TriState v, TriState stored) {
        if (!IsMarker(v) && v != stored) Line(out, keyword, static_cast<int>(v));
    };
    auto byte = [&](const char* keyword, std::uint8_t v, std::uint8_t stored) {
        if (!IsMarker(v) && v != stored) Line(out, keyword, static_cast<int>(v));
    };
    // The comparison is made in stored units, and the factor scales only the number written. A
    // slant of about 0.2618 radians is written as 15, while a spacing of 1.2 is written as 1.2,
    // not as the 120 the box shows.
    auto real = [&](const char* keyword, double v, double stored, double shownFactor) {
        if (Given(v) && Differ(v, stored)) Line(out, keyword, v * shownFactor);
    };
    auto font = [&](const char* keyword, const std::string& v, const std::string& stored) {
        if (!IsMarkerText(v) && !v.empty() && v != stored) QuotedLine(out, keyword, v);
    };
    const double degrees = ZVMath::RadToDeg;
    // A disabled group was loaded from the active settings, not from the working copy. Without
    // this test each difference between the two would be written as if the user had made it.
    if (dimEnabled_) {
        tri("SET AUTOCNTR", dim_.autoCenter, wd.autoCenter);
        byte("SET DETAILSTD", dim_.standard, wd.standard);
        tri("SET DIMALIGN", dim_.align, wd.align);
        real("SET DIMASP", dim_.aspect, wd.aspect, 1);
        tri("SET DIMFILL", dim_.filled, wd.filled);
        font("SETDIMFONT", dim_.font, wd.font);
        byte("SET DIMHALIGN", dim_.hAlign, wd.hAlign);
        real("SET DIMHT", dim_.height, wd.height, 1);
        byte("SET DIMJUSTIFY", dim_.justify, wd.justify);
        tri("SET DIMMIRROR", dim_.mirror, wd.mirror);
        real("SET DIMSLANT", dim_.slant, wd.slant, degrees);
        real("SET DIMSPACE", dim_.spacing, wd.spacing, 1);
        tri("SET DIMSTRIKE", dim_.strike, wd.strike);
        tri("SET DIMULINE", dim_.underline, wd.underline);
        byte("SET DIMVALIGN", dim_.vAlign, wd.vAlign);
    }
    if (noteEnabled_) {
        font("SETNOTEFONT", note_.font, wn.font);
        tri("SET NOTEFILL", note_.filled, wn.filled);
        tri("SET NOTEMIRROR", note_.mirror, wn.mirror);
        tri("SET NOTESTRIKE", note_.strike, wn.strike);
        tri("SET NOTEULINE", note_.underline, wn.underline);
        byte("SET NOTEVALIGN", note_.vAlign, wn.vAlign);
        byte("SET NOTEHALIGN", note_.hAlign, wn.hAlign);
        byte("SET NOTEJUSTIFY", note_.justify, wn.justify);
        byte("SET NOTEPATH", note_.path, wn.path);
        real("SET TEXTASP", note_.aspect, wn.aspect, 1);
        real("SET NOTESLANT", note_.slant, wn.slant, degrees);
        real("SET NOTELINE", note_.spacing, wn.spacing, 1);
        real("SET NOTEHT", note_.height, wn.height, 1);
        real("SET NOTEANG", note_.angle, wn.angle, degrees);
    }
}

// Copies the given values into the sheet's working settings and leaves the stored value wherever
// the group holds a marker. The method is const because the page itself does not change; the
// settings it writes belong to the sheet.
void DimGeneralPageModel::StoreWorking() const {
    DS& w = Sheet().Working();
    auto tri = [](TriState v, auto set) {
        if (!IsMarker(v)) set(v);
    };
    auto byte = [](std::uint8_t v, auto set) {
        if (!IsMarker(v)) set(v);
    };
    // Unlike the flags and codes, a number is set only when it differs from the stored one.
    auto real = [](double v, double stored, auto set) {
        if (Given(v) && Differ(v, stored)) set(v);
    };
    // The enabled tests matter here too: a disabled group holds the part's active values, which
    // would overwrite the working ones.
    if (dimEnabled_) {
        tri(dim_.align, [&](TriState v) { w.SetDimAlignedFlag(v); });
        tri(dim_.autoCenter, [&](TriState v) { w.SetDimAutoCenterFlag(v); });
        tri(dim_.underline, [&](TriState v) { w.SetDimUnderlineFlag(v); });
        tri(dim_.mirror, [&](TriState v) { w.SetDimMirrorFlag(v); });
        tri(dim_.strike, [&](TriState v) { w.SetDimStrikethroughFlag(v); });
        tri(dim_.filled, [&](TriState v) { w.SetDimFilledFont(v); });
        byte(dim_.standard, [&](std::uint8_t v) { w.SetStandard(v); });
        if (!IsMarkerText(dim_.font) && !dim_.font.empty()) w.SetDimFontName(dim_.font);
        byte(dim_.vAlign, [&](std::uint8_t v) { w.SetDimVertAlign(v); });
        byte(dim_.hAlign, [&](std::uint8_t v) { w.SetDimHorzAlign(v); });
        real(dim_.aspect, w.GetDimAspect(), [&](double v) { w.SetDimAspect(v); });
        real(dim_.slant, w.GetDimSlantAngle(), [&](double v) { w.SetDimSlantAngle(v); });
        real(dim_.spacing, w.GetDimLineSpacing(), [&](double v) { w.SetDimLineSpacing(v); });
        byte(dim_.justify, [&](std::uint8_t v) { w.SetDimJustification(v); });
        real(dim_.height, w.GetDimCharHeight(), [&](double v) { w.SetDimCharHeight(v); });
    }
    if (noteEnabled_) {
        tri(note_.filled, [&](TriState v) { w.SetNoteFilledFontFlag(v); });
        tri(note_.mirror, [&](TriState v) { w.SetNoteMirrorFlag(v); });
        tri(note_.strike, [&](TriState v) { w.SetNoteStrikethroughFlag(v); });
        tri(note_.underline, [&](TriState v) { w.SetNoteUnderlineFlag(v); });
        byte(note_.vAlign, [&](std::uint8_t v) { w.SetNoteVertAlign(v); });
        byte(note_.hAlign, [&](std::uint8_t v) { w.SetNoteHorzAlign(v); });
        byte(note_.justify, [&](std::uint8_t v) { w.SetNoteJustification(v); });
        byte(note_.path, [&](std::uint8_t v) { w.SetNotePath(v); });
        if (!IsMarkerText(note_.font) && !note_.font.empty()) w.SetNoteFontName(note_.font);
        real(note_.aspect, w.GetNoteAspect(), [&](double v) { w.SetNoteAspect(v); });
        real(note_.slant, w.GetNoteCharSlant(), [&](double v) { w.SetNoteCharSlant(v); });
        real(note_.spacing, w.GetNoteSpacing(), [&](double v) { w.SetNoteSpacing(v); });
        real(note_.height, w.GetNoteCharHeight(), [&](double v) { w.SetNoteCharHeight(v); });
        real(note_.angle, w.GetNoteAngle(), [&](double v) { w.SetNoteAngle(v); });
    }
}

// Updates the working copy first, so that it is current even when there is no document to write
// to. Both groups are then written without asking whether they are enabled; for active settings
// Load enables both.
void DimGeneralPageModel::StoreActive() {
    StoreWorking();
    ZVPartDoc* doc = Sheet().Document();
    if (doc == nullptr) return;
    // The caller decides whether the value is given, because the flags and the byte codes have
    // different markers, and the difference is lost once either is converted to int.
    auto i = [doc](int id, int v, bool given) {
        if (given) (void)doc->Set(id, v, true);
    };
    // The type of v selects the overload of Set, so a number must stay a double here. The result
    // is ignored, and one setting that is not accepted does not stop the rest.
    auto d = [doc](int id, double v) {
        if (Given(v)) (void)doc->Set(id, v, true);
    };
    auto s = [doc](int id, const std::string& v) {
        if (!IsMarkerText(v) && !v.empty()) (void)doc->Set(id, v, true);
    };
    s(kIdDimFont, dim_.font);
    d(kIdDimHeight, dim_.height);
    d(kIdDimAspect, dim_.aspect);
    d(kIdDimSpacing, dim_.spacing);
    d(kIdDimSlant, dim_.slant);
    i(kIdDimAlign, dim_.align, !IsMarker(dim_.align));
    i(kIdAutoCenter, dim_.autoCenter, !IsMarker(dim_.autoCenter));
    i(kIdDimFilled, dim_.filled, !IsMarker(dim_.filled));
    i(kIdDimMirror, dim_.mirror, !IsMarker(dim_.mirror));
    i(kIdDimStrike, dim_.strike, !IsMarker(dim_.strike));
    i(kIdDimUnderline, dim_.underline, !IsMarker(dim_.underline));
    i(kIdStandard, dim_.standard, !IsMarker(dim_.standard));
    i(kIdDimJustify, dim_.justify, !IsMarker(dim_.justify));
    i(kIdDimHAlign, dim_.hAlign, !IsMarker(dim_.hAlign));
    i(kIdDimVAlign, dim_.vAlign, !IsMarker(dim_.vAlign));
    s(kIdNoteFont, note_.font);
    d(kIdNoteHeight, note_.height);
    d(kIdNoteAspect, note_.aspect);
    d(kIdNoteSpacing, note_.spacing);
    d(kIdNoteSlant, note_.slant);
    d(kIdNoteAngle, note_.angle);
    i(kIdNoteFilled, note_.filled, !IsMarker(note_.filled));
    i(kIdNoteMirror, note_.mirror, !IsMarker(note_.mirror));
    i(kIdNoteStrike, note_.strike, !IsMarker(note_.strike));
    i(kIdNoteUnderline, note_.underline, !IsMarker(note_.underline));
    i(kIdNoteJustify, note_.justify, !IsMarker(note_.justify));
    i(kIdNotePath, note_.path, !IsMarker(note_.path));
    i(kIdNoteHAlign, note_.hAlign, !IsMarker(note_.hAlign));
    i(kIdNoteVAlign, note_.vAlign, !IsMarker(note_.vAlign));
}

// Changes one dimension in two ways: alignment, auto-centre and standard go through its attribute
// block, which is read, altered and written back whole, while the font properties have setters of
// their own. Markers leave the dimension's value as it is.
void DimGeneralPageModel::ApplyDimText(ZVDimension& dim) const {
    const DS& w = Sheet().Working();
    ZVDimAttrib a;
    dim.GetAttrib(a);
    // Kept so that SetAttrib and Touch are called only when the block really changed.
    const ZVDimAttrib before = a;
    if (!IsMarker(dim_.align)) a.alignedText = dim_.align == TriYes;
    if (!IsMarker(dim_.autoCenter)) a.autoCenter = dim_.autoCenter == TriYes;
    if (!IsMarker(dim_.standard)) a.standard = dim_.standard;
    // The two alignments are taken only as a pair. If either is still a marker, the dimension
    // keeps both of its own.
    if (!IsMarker(dim_.hAlign) && !IsMarker(dim_.vAlign)) {
        a.horzAlign = dim_.hAlign;
        a.vertAlign = dim_.vAlign;
    }
    // Height, aspect, slant and spacing the user left as the selection had them are compared with
    // the working copy, so that each dimension keeps its own.
    if (Given(dim_.height) && Differ(dim_.height, w.GetDimCharHeight())) a.secondArrowHeight = dim_.height;
    if (a.alignedText != before.alignedText || a.autoCenter != before.autoCenter || a.standard != before.standard ||
        a.horzAlign != before.horzAlign || a.vertAlign != before.vertAlign ||
        Differ(a.secondArrowHeight, before.secondArrowHeight)) {
        dim.SetAttrib(a);
        Sheet().Touch(&dim);
    }
    // These flags are compared with the dimension itself, so a setter runs only for a dimension
    // whose state is different.
    if (!IsMarker(dim_.underline) && (dim_.underline == TriYes) != dim.GetUnderlined())
        dim.SetUnderlined(dim_.underline == TriYes);
    if (!IsMarker(dim_.strike) && (dim_.strike == TriYes) != dim.GetStrikeThrough())
        dim.SetStrikeThrough(dim_.strike == TriYes);
    if (!IsMarker(dim_.filled) && (dim_.filled == TriYes) != dim.GetFilled()) dim.SetFilled(dim_.filled == TriYes);
    if (!IsMarker(dim_.mirror) && (dim_.mirror == TriYes) != dim.GetMirrored())
        dim.SetMirrored(dim_.mirror == TriYes);
    if (!IsMarkerText(dim_.font) && !dim_.font.empty() && dim_.font != dim.GetFont()) dim.SetFont(dim_.font.c_str());
    // With a working aspect of 1.0 and an entry of 1.5, each dimension gets 1.5. If the box still
    // holds 1.0, none is changed, even one whose own aspect differs.
    if (Given(dim_.aspect) && Differ(dim_.aspect, w.GetDimAspect())) dim.SetAspect(dim_.aspect);
    if (Given(dim_.slant) && Differ(dim_.slant, w.GetDimSlantAngle())) dim.SetSlant(dim_.slant);
    if (Given(dim_.spacing) && Differ(dim_.spacing, w.GetDimLineSpacing())) dim.SetLineSpacing(dim_.spacing);
    // The arrow height follows the text height: entering 0.2 sets both to 0.2.
    if (Given(dim_.height) && Differ(dim_.height, w.GetDimCharHeight())) {
        dim.SetHeight(dim_.height);
        dim.SetArrowHeight(dim_.height);
    }
    if (!IsMarker(dim_.justify) && dim_.justify != dim.GetJustification()) dim.SetJustification(dim_.justify);
}

// Here the given values are set without comparing them with the working copy, except the font,
// which is compared with the text's own. In a mixed selection it is the markers that let each text
// keep what it has.
void DimGeneralPageModel::ApplyNoteText(ZVText& text) const {
    if (!IsMarkerText(note_.font) && !note_.font.empty() && note_.font != text.GetFont())
        text.SetFont(note_.font.c_str());
    if (Given(note_.aspect)) text.SetAspect(note_.aspect);
    if (Given(note_.spacing)) text.SetLineSpacing(note_.spacing);
    if (Given(note_.height)) text.SetHeight(note_.height);
    if (Given(note_.slant)) text.SetSlant(note_.slant);
    if (Given(note_.angle)) text.SetTextAngle(note_.angle);
    if (!IsMarker(note_.justify)) text.SetJustification(note_.justify);
    if (!IsMarker(note_.path)) text.SetPath(note_.path);
    if (!IsMarker(note_.filled)) text.SetFilled(note_.filled == TriYes);
    if (!IsMarker(note_.mirror)) text.SetMirrored(note_.mirror == TriYes);
    if (!IsMarker(note_.strike)) text.SetStrikeThrough(note_.strike == TriYes);
    if (!IsMarker(note_.underline)) text.SetUnderlined(note_.underline == TriYes);
}

// Sends each entity to the dimension or the note path by its type. A null entry, or one whose
// class does not match the path, is skipped.
void DimGeneralPageModel::ApplyToEntities() {
    for (ZVEntity* entity : Sheet().Entities()) {
        if (entity == nullptr) continue;
        const int type = static_cast<int>(entity->GetMaskType());
        // Tested before UsesDimText, which also accepts 14 and would change only the set itself.
        // The members are handled first, then the set that holds them.
        if (type == 14) {
            if (auto* set = dynamic_cast<ZVBaseLinearDim*>(entity)) {
                for (ZVBaseLinearDim* member : set->Children()) ApplyDimText(*member);
                ApplyDimText(*set);
            }
        } else if (UsesDimText(type)) {
            if (auto* dim = dynamic_cast<ZVDimension*>(entity)) ApplyDimText(*dim);
        } else if (auto* text = dynamic_cast<ZVText*>(entity)) {
            // The three sets nest, and each adds one step. Type 20 gets only the text properties,
            // type 9 also the anchor flags, and type 10 the arrow height as well.
            const bool label = type == 10 || type == 61;
            const bool anchored = label || type == 9 || type == 16;
            const bool plain = anchored || type == 18 || type == 20 || type == 21 || type == 23 || type == 28;
            // Compared with the arrow height of this text, not with the working copy, so a text
            // that already has the height is not set again.
            if (label && Given(note_.height) && Differ(note_.height, text->GetArrowHeight()))
                text->SetArrowHeight(note_.height);
            if (anchored) {
                if (auto* note = dynamic_cast<ZVNote*>(entity)) {
                    unsigned char h = 0, v = 0;
                    note->GetAnchorFlags(h, v);
                    // Each axis is decided on its own, unlike in ApplyDimText. With hAlign 2 and
                    // vAlign 255 the horizontal flag becomes 2 and the vertical one stays as read
                    // from the note.
                    const unsigned char nh = IsMarker(note_.hAlign) ? h : note_.hAlign;
                    const unsigned char nv = IsMarker(note_.vAlign) ? v : note_.vAlign;
                    if (nh != h || nv != v) note->SetAnchorFlags(nh, nv);
                }
            }
            if (plain) ApplyNoteText(*text);
        }
    }
    // Must stay after the loop. ApplyDimText finds the user's numbers by their difference from the
    // working copy, and storing them first would leave no difference to apply.
    StoreWorking();
}
