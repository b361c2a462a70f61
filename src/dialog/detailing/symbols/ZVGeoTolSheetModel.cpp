/*
 * Keeps three editable frame pages beside a feature control frame symbol and writes each change
 * through to it. The rules in ZVGdtRules decide which states, symbols, values and datums a row may
 * have, and how one row forces the others. A setter asks those rules first, changes its page, runs
 * CombineRows if a state or symbol changed, and ends in RebuildFrames, which derives the symbol's
 * rows from the pages. Leader and note choices sit in options_ and go to the symbol directly. A
 * new symbol starts from stored settings, which Store writes back; an edited one is read into the
 * pages instead.
 */
#include "dialog/detailing/symbols/ZVGeoTolSheetModel.h"

#include "app/frame/ZVPageModel.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/settings/ZVTextAttrib.h"
#include "platform/objstore/ZVStore.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace ZVGdtRules {

namespace {

// By index: straightness, flatness, circularity, cylindricity, profile of a surface, profile of a
// line, angularity, perpendicularity, parallelism, position, concentricity, symmetry, circular
// runout, total runout.
constexpr std::array<int, kSymbols> kCodes{37, 38, 40, 36, 43, 44, 42, 41, 39, 33, 34, 35, 45, 46};

bool OneOf(int v, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

// Strips spaces only, at the ends asked for; tabs and other blanks stay.
std::string Trimmed(std::string s, bool front, bool back) {
    if (back)
        while (!s.empty() && s.back() == ' ') s.pop_back();
    if (front) {
        std::size_t k = 0;
        while (k < s.size() && s[k] == ' ') ++k;
        s.erase(0, k);
    }
    return s;
}

}  // namespace

// An index out of range gives the code of index 0, which is 37.
int SymbolCode(int index) {
    return index >= 0 && index < kSymbols ? kCodes[static_cast<std::size_t>(index)] : kCodes[0];
}

// An unknown code also gives 0, so the result alone does not tell whether the code is in the
// table; StoredSymbol converts back to find out.
int SymbolIndex(int code) {
    for (int k = 0; k < kSymbols; ++k)
        if (kCodes[static_cast<std::size_t>(k)] == code) return k;
    return 0;
}

// Makes the three rows agree after one was changed. States are 0 off, 1 single, 2 composite, 3
// boundary. firstBefore is the first row's state before the change, needed to tell a composite
// that has just lost its first row from one being started on the second row.
void CombineRows(Rows& rows, int firstBefore) {
    const int s1 = rows[0].state, s2 = rows[1].state, s3 = rows[2].state;
    const int y1 = rows[0].symbol, y2 = rows[1].symbol;
    // A boundary first row fixes the rest: the second becomes a single position row (index 9) and
    // the third goes off.
    if (s1 == 3) {
        rows[1] = Row{1, 9};
        rows[2].state = 0;
    } else if (s1 == 2) {
        // The first row leads the composite, so the second joins it with the same symbol, even if
        // it was off. The third takes the symbol only if it is already part of the composite.
        rows[1] = Row{2, y1};
        if (s3 == 2) rows[2].symbol = y1;
    } else if (s2 == 2) {
        // The second row leads a composite of its own, which needs the third. If the first row has
        // just left a composite, two rows {2,9},{2,9} with the third off become {1,9},{1,9}, while
        // three composite rows leave the second and third as a pair.
        if (firstBefore != 2)
            rows[2] = Row{2, y2};
        else if (s3 != 2)
            rows[1] = Row{1, y1};
    } else if (s2 == 0) {
        // No third row stands without a second.
        rows[2].state = 0;
    } else if (s3 == 2) {
        // With neither row above it composite, the third cannot be composite alone and falls back
        // to single.
        rows[2].state = 1;
    }
}

// The place of a row in its composite: 0 for a row in none, 1 and 2 for a pair, 3, 4 and 5 for
// three rows together. With states 1, 2, 2 the rows give 0, 1, 2; with 2, 2, 2 they give 3, 4, 5.
// It relies on CombineRows having made the states agree.
unsigned char FrameType(int row, const Rows& rows) {
    if (rows[static_cast<std::size_t>(row)].state != 2) return 0;
    const bool first = rows[0].state == 2, third = rows[2].state == 2;
    switch (row) {
        case 0:
            return third ? 3 : 1;
        case 1:
            return first && third ? 4 : first ? 2 : 1;
        default:
            return first ? 5 : 2;
    }
}

// Turns the six datum fields into up to three references, fields 0 and 1 making the first, 2 and 3
// the second, 4 and 5 the third. The first empty leading field ends the list, so letters A, empty,
// empty, empty, C give only A. Symbols 0 to 3 take no datums. The fields themselves are not
// changed.
std::vector<DatumRef> RebuildDatums(int symbol, const DatumFields& f) {
    std::vector<DatumRef> out;
    if (symbol <= 3 || f.text[0].empty()) return out;
    const auto ref = [&f](std::size_t k) {
        // The second letter of a pair is optional; without it, its link and condition are left out
        // too, whatever the fields still hold.
        const bool second = !f.text[k + 1].empty();
        return DatumRef(f.link[k], f.text[k].c_str(), static_cast<ZVSSymbolType>(f.condition[k]),
                        second ? f.link[k + 1] : nullptr, second ? f.text[k + 1].c_str() : nullptr,
                        static_cast<ZVSSymbolType>(second ? f.condition[k + 1] : 0));
    };
    out.push_back(ref(0));
    // Concentricity and symmetry stop at one reference. The limits here and below must match those
    // in UpdateDatumControls, or a field could be offered whose letter never reaches the frame.
    if (OneOf(symbol, {10, 11}) || f.text[2].empty()) return out;
    out.push_back(ref(2));
    if (OneOf(symbol, {5, 7, 8, 12, 13}) || f.text[4].empty()) return out;
    out.push_back(ref(4));
    return out;
}

// Works out what a frame page offers from all three rows and the standard. state is indexed by the
// frame state and symbols by the symbol index; SetState and SetSymbol refuse what is false here.
// It changes nothing itself: clearProjected and toStraightness are requests that RebuildFrames
// carries out.
FrameControls UpdateControls(int frame, const Rows& rows, int standard) {
    FrameControls c;
    const Row& me = rows[static_cast<std::size_t>(frame)];
    const int s1 = rows[0].state, s2 = rows[1].state;
    const bool compositeSymbol = OneOf(me.symbol, {4, 5, 9});
    // A row that is off offers only ways to switch it on, and no values. The third row needs the
    // second on, and may be composite only if the second is.
    if (me.state == 0) {
        if (frame == 1) {
            c.state = {true, true, compositeSymbol, false};
        } else if (frame == 2) {
            c.state = {s2 != 0, s2 != 0, s2 == 2, false};
        }
        return c;
    }
    if (frame == 0) {
        // The first row cannot be switched off. Composite needs symbol 4, 5 or 9, and boundary is
        // offered for symbol 4 alone.
        c.state = {false, true, compositeSymbol, me.symbol == 4};
    } else if (frame == 1) {
        // Under a composite first row the second is bound to it and can only stay composite.
        if (s1 == 2)
            c.state = {false, false, true, false};
        else
            c.state = {true, true, compositeSymbol, false};
    } else {
        // The third row may leave a composite that the first row leads, since two rows remain. In
        // a pair led by the second row it must stay composite.
        if (s1 == 2 && s2 == 2)
            c.state = {true, true, true, false};
        else if (s1 == 2)
            c.state = {true, true, false, false};
        else if (s2 == 2)
            c.state = {false, false, true, false};
        else if (s1 == 3)
            c.state = {false, false, false, false};
        else
            c.state = {true, true, false, false};
    }
    // Only the row that leads a composite chooses its symbol, from 4, 5 and 9; the rows below get
    // theirs through CombineRows. With states 1, 2, 2 the second page offers those three and the
    // third page none. A boundary row offers no symbols either.
    const bool firstOfComposite = me.state == 2 && (frame == 0 || (frame == 1 && s1 != 2));
    if (firstOfComposite) {
        for (const int k : {4, 5, 9}) c.symbols[static_cast<std::size_t>(k)] = true;
    } else if (me.state != 2 && me.state != 3) {
        c.symbols.fill(true);
    }
    c.values = true;
    c.perUnit = me.symbol == 0 || me.symbol == 1;
    c.maximum = me.symbol == 7 || me.symbol == 8;
    // A projected zone is kept only on a row that is not composite and has symbol 7 or 9.
    if (me.state == 2 || (me.symbol != 7 && me.symbol != 9))
        c.clearProjected = true;
    else
        c.projected = true;
    c.envelope = standard != 1 && standard != 2;
    c.freeState = c.statistical = c.tangentPlane = c.reciprocity = true;
    // Standard 1 has no symmetry here: the symbol is no longer offered, and a row that already has
    // it is marked to become straightness.
    if (standard == 1) {
        c.symbols[11] = false;
        c.statistical = false;
        c.toStraightness = me.symbol == 11;
    }
    return c;
}

// Says which datum controls are enabled: 0 to 5 are the letters, 6 to 11 their conditions in the
// same order. A control opens once the letter it depends on is filled. For position with only A in
// field 0, the first letter, its condition, the second letter of the pair and the first letter of
// the next pair are on.
std::array<bool, 12> UpdateDatumControls(int state, int symbol, const std::array<std::string, 6>& t) {
    std::array<bool, 12> on{};
    if (state == 0 || symbol <= 3) return on;
    const auto has = [&t](std::size_t k) { return !t[k].empty(); };
    on[0] = true;
    on[6] = on[1] = has(0);
    on[7] = on[1] && has(1);
    // The next pair waits for the first letter of this one, not for its optional second letter.
    on[2] = has(0) && !OneOf(symbol, {10, 11});
    on[8] = on[3] = on[2] && has(2);
    on[9] = on[3] && has(3);
    on[4] = on[2] && has(2) && !OneOf(symbol, {5, 7, 8, 12, 13});
    on[10] = on[5] = on[4] && has(4);
    on[11] = on[5] && has(5);
    return on;
}

std::string ComposeTolerance(int symbol, const std::string& tolerance, const std::string& perUnit) {
    if ((symbol == 0 || symbol == 1) && !perUnit.empty()) return tolerance + " / " + perUnit;
    return tolerance;
}

// The reverse of ComposeTolerance: "0.005 / 1" splits at the first slash into 0.005 and 1,
// dropping the spaces around it. Without a slash the per-unit value comes out empty.
void SplitTolerance(const std::string& text, std::string& tolerance, std::string& perUnit) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) {
        tolerance = Trimmed(text, false, true);
        perUnit.clear();
        return;
    }
    tolerance = Trimmed(text.substr(0, slash), false, true);
    perUnit = Trimmed(text.substr(slash + 1), true, false);
}

}  // namespace ZVGdtRules

namespace {

namespace K = ZVOptionKeys;
using namespace ZVGdtRules;
constexpr const char* kSection = "GeoTolOptions";
// One default for the standard, for the template, the options page and the store alike.
const K::Int kStandard{kSection, "Standard", 2, 0, 2};
// These four names must equal the ones Store puts together for frame 0, such as GDTFrame0Mod, or
// the first frame would not come back at the next placing.
const K::Int kMod{kSection, "GDTFrame0Mod", 0, 0, 5};
const K::String kTol{kSection, "GDTFrame0Tol", "0.005"};
const K::Bool kRepeat{kSection, "RepeatGeoTol", true};
// Holds a leader code, not the position in the list. The default 0 is no code in LeaderCode's
// table, so the constructor falls back to the first entry.
const K::Int kLeader{kSection, "LeaderType", 0, 0, 7};
const K::Bool kFilled{kSection, "GeoTolFilled", true};
// The switch between the two-text note and the free text, kept in options_.between.
const K::Bool kApplies{kSection, "Applies", false};
const K::Bool kAllAround{kSection, "AllAround", false};
const K::String kFirst{kSection, "First", ""};
const K::String kSecond{kSection, "Second", ""};
const K::String kOther{kSection, "OtherText", ""};
const K::Int kOrientation{kSection, "GeoTolOrientation", 0, 0, 2};
const K::Int kArrows{kSection, "GeoTolArrows", 0, 0, 2};

// An unlisted code fails the round trip: 99 gives index 0, whose code 37 is not 99, so 37 is used.
int StoredSymbol() {
    const int code = K::Read(K::Int{kSection, "GDTFrame0Symb", 37});
    return SymbolCode(SymbolIndex(code)) == code ? code : 37;
}

int StoredCondition(const char* name) {
    const int code = K::Read(K::Int{kSection, name, 0});
    return code >= 24 && code <= 26 ? code : 0;
}

}  // namespace

// When placing, the stored first frame and options are put into the symbol first; then both cases
// read the pages back from the symbol through the same loop. RebuildFrames follows once all pages
// are filled, because it writes all rows from them.
ZVGeoTolSheetModel::ZVGeoTolSheetModel(ZVGeoTol& symbol, bool editing) : symbol_(symbol), editing_(editing) {
    if (!editing) {
        symbol.SetStandard(static_cast<unsigned char>(K::Read(kStandard)));
        symbol.ClearFrames();
        FeatureControlFrame first(0, static_cast<ZVSSymbolType>(StoredSymbol()),
                                  static_cast<ZVSSymbolType>(K::Read(kMod)), K::Read(kTol).c_str(),
                                  static_cast<ZVSSymbolType>(StoredCondition("GDTFrame0Mat")), false, false, false,
                                  false, false, false);
        (void)symbol.AddFrame(first, -1);
        // options_ has to be complete before ApplyNote below and SetLeader at the end, which both
        // take their values from it.
        repeat_ = K::Read(kRepeat);
        options_.allAround = K::Read(kAllAround);
        options_.between = K::Read(kApplies);
        options_.first = K::Read(kFirst);
        options_.second = K::Read(kSecond);
        options_.other = K::Read(kOther);
        options_.filled = K::Read(kFilled);
        options_.orientation = K::Read(kOrientation);
        options_.arrows = K::Read(kArrows);
        symbol.SetAllAround(options_.allAround);
        ApplyNote();
    } else {
        options_.filled = K::Read(kFilled);
        options_.allAround = symbol.IsAllAround();
        std::string from, to;
        symbol.GetBetween(from, to);
        // The symbol holds one pair of texts for both kinds of note; a second text marks it as the
        // between kind. The first text then goes to options_.first, otherwise to options_.other.
        options_.between = !to.empty();
        (options_.between ? options_.first : options_.other) = from;
        options_.second = to;
        options_.orientation = symbol.GetLeaderType() == 6 ? symbol.GetOrientation() : 0;
        options_.arrows = symbol.GetArrowDirection();
    }
    for (int k = 0; k < 3; ++k) {
        Page& page = pages_[static_cast<std::size_t>(k)];
        FeatureControlFrame f;
        // No such row in the symbol: the page keeps its initial values.
        if (symbol.GetFrame(f, static_cast<unsigned>(k)) != 0) continue;
        page.frame = f;
        // Boundary is a property of the whole symbol and is shown as the first row's state.
        // Otherwise a frame type other than 0 means the row belongs to a composite.
        page.row.state = k == 0 && symbol.IsBoundary() ? 3 : f.GetFrameType() != 0 ? 2 : 1;
        page.row.symbol = SymbolIndex(f.GetSymbolType());
        SplitTolerance(f.GetTolerance(), tolerance_[static_cast<std::size_t>(k)],
                       perUnit_[static_cast<std::size_t>(k)]);
        // Reference j fills fields 2j and 2j + 1, the layout RebuildDatums reads: the third
        // reference goes to fields 4 and 5.
        for (unsigned j = 0; j < 3; ++j) {
            DatumRef ref;
            if (f.GetDatum(ref, j) != 0) break;
            ZVDatum *a = nullptr, *b = nullptr;
            std::string ta, tb;
            ZVSSymbolType ca = 0, cb = 0;
            (void)ref.GetData(a, ta, ca, b, tb, cb);
            page.datums.text[2 * j] = ta;
            page.datums.text[2 * j + 1] = tb;
            page.datums.condition[2 * j] = ca;
            page.datums.condition[2 * j + 1] = cb;
            page.datums.link[2 * j] = a;
            page.datums.link[2 * j + 1] = b;
        }
    }
    RebuildFrames();
    if (!editing) {
        const int code = K::Read(kLeader);
        SetLeader(LeaderIndex(code) < 6 ? LeaderIndex(code) : 0);
    }
}

// Maps list positions 0 to 5 to the symbol's leader codes; a position out of range gives code 1.
int ZVGeoTolSheetModel::LeaderCode(int index) {
    constexpr int kCodes[] = {1, 5, 3, 4, 6, 7};
    return index >= 0 && index < 6 ? kCodes[index] : 1;
}

// Returns 6, one past the last position, for a code not in the list; the constructor tests for it.
int ZVGeoTolSheetModel::LeaderIndex(int code) {
    for (int k = 0; k < 6; ++k)
        if (LeaderCode(k) == code) return k;
    return 6;
}

std::string ZVGeoTolSheetModel::AttachedLetter() const {
    const ZVDatum* d = symbol_.GetDatum();
    return d ? d->GetText() : std::string();
}

// Replaces the datum hanging on the frame with a new one rather than changing its text. Spaces
// around the letter are dropped, so a letter of spaces only removes the datum, as does a symbol
// that lies in no store.
void ZVGeoTolSheetModel::SetAttachedLetter(const std::string& letter, bool below) {
    std::string text = letter;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    ZVStore* store = symbol_.molecule();
    if (text.empty() || !store) {
        symbol_.SetDatum(nullptr);  // the frame owns it: it goes
        symbol_.OnUpdate();
        return;
    }
    ZVTextAttrib a;
    symbol_.GetAttrib(a);
    auto* datum = store->create<ZVDatum>(nullptr, a, text.c_str(), symbol_.GetStandard(), ZVMatrix(), nullptr, nullptr);
    (void)datum->SetAttachment(below ? 3 : 2);
    symbol_.SetDatum(datum);
    datum->SetLeaderLoc(store->create<ZVEntityLoc>(zv_ptr<ZVEntity>(zv_ptr_base(&symbol_, 6)), nullptr, nullptr));
    datum->OnUpdate();
    symbol_.OnUpdate();
}

int ZVGeoTolSheetModel::Standard() const {
    return symbol_.GetStandard();
}

int ZVGeoTolSheetModel::Leader() const {
    return LeaderIndex(symbol_.GetLeaderType());
}

// Switches the leader type, giving the new type starting points where it needs them. The points go
// in before the type is set, and BuildLeaders runs once points, type and options are all in place.
void ZVGeoTolSheetModel::SetLeader(int index) {
    const int code = LeaderCode(index);
    // The type is unchanged and has its points, so they stay where they are and only the options
    // are applied.
    if (code == symbol_.GetLeaderType() && symbol_.GetNumLocations() > 0) {
        ApplyLeaderOptions();
        return;
    }
    // Elbows and several elbows keep an edited symbol's leaders.
    const int before = symbol_.GetLeaderType();
    const bool keep = editing_ && ((before == 1 && code == 4) || (before == 4 && code == 1));
    // Codes 3 and 7 get no points. The others start from one point below and left of the frame,
    // scaled by the text height, and code 6 gets a second: with height 2 these are (-20, -20) and
    // (-40, -30) in the symbol's own coordinates, before ToWorld.
    if (!keep && code != 3 && code != 7) {
        const double h = symbol_.GetHeight();
        ZVCoord a(-10 * h, -10 * h, 0), b(-20 * h, -15 * h, 0);
        symbol_.ToWorld(a);
        symbol_.ToWorld(b);
        symbol_.ClearLeaders();
        if (ZVStore* store = symbol_.molecule()) {
            symbol_.AppendLocation(store->create<ZVLocation>(a, nullptr, nullptr));
            if (code == 6) symbol_.AppendLocation(store->create<ZVLocation>(b, nullptr, nullptr));
        }
    } else if (!keep) {
        symbol_.ClearLeaders();
    }
    (void)symbol_.SetLeaderType(static_cast<unsigned char>(code));
    ApplyLeaderOptions();
    symbol_.BuildLeaders();
    symbol_.OnUpdate();
}

// Passes on only the options the current leader type uses. The rest wait in options_ and are
// applied when SetLeader changes to a type that uses them.
void ZVGeoTolSheetModel::ApplyLeaderOptions() {
    const int code = symbol_.GetLeaderType();
    // The orientation byte of the other leaders holds other things (the stacking side).
    if (code == 6) symbol_.SetOrientation(static_cast<unsigned char>(options_.orientation));
    if (code == 6 || code == 7) symbol_.SetArrowDirection(static_cast<unsigned char>(options_.arrows));
}

// Both kinds of note write to the same pair of texts in the symbol, so options_ keeps the texts of
// each and switching back and forth loses neither.
void ZVGeoTolSheetModel::ApplyNote() {
    if (options_.between)
        symbol_.SetBetween(options_.first.c_str(), options_.second.c_str());
    else
        symbol_.SetBetween(options_.other.c_str(), nullptr);
}

void ZVGeoTolSheetModel::SetAllAround(bool on) {
    options_.allAround = on;
    symbol_.SetAllAround(on);
    symbol_.OnUpdate();
}

void ZVGeoTolSheetModel::SetBetween(bool between, const std::string& first, const std::string& second) {
    options_.between = between;
    options_.first = first;
    options_.second = second;
    ApplyNote();
    symbol_.OnUpdate();
}

void ZVGeoTolSheetModel::SetOtherText(const std::string& text) {
    options_.other = text;
    ApplyNote();
    symbol_.OnUpdate();
}

void ZVGeoTolSheetModel::SetOrientation(int orientation) {
    // A value other than 1 or 2 becomes 0.
    options_.orientation = orientation == 1 || orientation == 2 ? orientation : 0;
    ApplyLeaderOptions();
    symbol_.OnUpdate();
}

void ZVGeoTolSheetModel::SetArrows(int arrows) {
    options_.arrows = arrows == 1 || arrows == 2 ? arrows : 0;
    ApplyLeaderOptions();
    symbol_.OnUpdate();
}

// Positions 1 to 3 stand for codes 24 to 26; position 0 and a position out of range mean no
// condition, code 0.
int ZVGeoTolSheetModel::MaterialCode(int index) {
    return index >= 1 && index <= 3 ? 23 + index : 0;
}

int ZVGeoTolSheetModel::MaterialIndex(int code) {
    return code >= 24 && code <= 26 ? code - 23 : 0;
}

// Does not check the frame number; the setters below test it first in the same condition and must
// keep that order.
ZVGdtRules::FrameControls ZVGeoTolSheetModel::Controls(int frame) const {
    return UpdateControls(frame, Rows(), symbol_.GetStandard());
}

// Returns false, with nothing changed, for a value out of range or a row that is off. The change
// is made in the page's own frame and reaches the symbol through RebuildFrames, as in the setters
// that follow.
bool ZVGeoTolSheetModel::SetModifier(int frame, int modifier) {
    if (frame < 0 || frame > 2 || modifier < 0 || modifier > 5 || !Controls(frame).values) return false;
    pages_[static_cast<std::size_t>(frame)].frame.SetToleranceModifier(static_cast<ZVSSymbolType>(modifier));
    RebuildFrames();
    return true;
}

bool ZVGeoTolSheetModel::SetMaterial(int frame, int index) {
    if (frame < 0 || frame > 2 || index < 0 || index > 3 || !Controls(frame).values) return false;
    pages_[static_cast<std::size_t>(frame)].frame.SetMaterialCondition(static_cast<ZVSSymbolType>(MaterialCode(index)));
    RebuildFrames();
    return true;
}

bool ZVGeoTolSheetModel::SetMaximum(int frame, const std::string& maximum) {
    if (frame < 0 || frame > 2 || !Controls(frame).maximum) return false;
    pages_[static_cast<std::size_t>(frame)].frame.SetMaximum(maximum);
    RebuildFrames();
    return true;
}

// Turning the zone off does not discard the value given with it; RebuildFrames clears both once
// the row no longer allows a zone.
bool ZVGeoTolSheetModel::SetProjected(int frame, bool projected, const std::string& value) {
    if (frame < 0 || frame > 2 || !Controls(frame).projected) return false;
    FeatureControlFrame& f = pages_[static_cast<std::size_t>(frame)].frame;
    f.SetProjected(projected);
    f.SetProjectedValue(value);
    RebuildFrames();
    return true;
}

bool ZVGeoTolSheetModel::IsMarked(const FeatureControlFrame& f, Mark mark) {
    switch (mark) {
        case kEnvelope:
            return f.IsEnvelope();
        case kFreeState:
            return f.IsFreeState();
        case kStatistical:
            return f.IsStatistical();
        case kTangentPlane:
            return f.IsTangentPlane();
        case kReciprocity:
            return f.IsReciprocity();
    }
    return false;
}

bool ZVGeoTolSheetModel::SetMark(int frame, Mark mark, bool on) {
    if (frame < 0 || frame > 2) return false;
    const FrameControls c = Controls(frame);
    // Indexed by the Mark value, so the entries must stay in the order of that enumeration, and
    // the range test must come before the lookup.
    const bool offered[] = {c.envelope, c.freeState, c.statistical, c.tangentPlane, c.reciprocity};
    if (mark < kEnvelope || mark > kReciprocity || !offered[mark]) return false;
    FeatureControlFrame& f = pages_[static_cast<std::size_t>(frame)].frame;
    switch (mark) {
        case kEnvelope:
            f.SetEnvelope(on);
            break;
        case kFreeState:
            f.SetFreeState(on);
            break;
        case kStatistical:
            f.SetStatistical(on);
            break;
        case kTangentPlane:
            f.SetTangentPlane(on);
            break;
        case kReciprocity:
            f.SetReciprocity(on);
            break;
    }
    RebuildFrames();
    return true;
}

ZVGdtRules::Rows ZVGeoTolSheetModel::Rows() const {
    return {pages_[0].row, pages_[1].row, pages_[2].row};
}

// Refuses a state the page does not offer. An accepted one can change the other rows as well:
// making a lone position row composite also switches on the second row with the same symbol.
bool ZVGeoTolSheetModel::SetState(int frame, int state) {
    if (frame < 0 || frame > 2 || state < 0 || state > 3) return false;
    if (!UpdateControls(frame, Rows(), symbol_.GetStandard()).state[static_cast<std::size_t>(state)]) return false;
    // Taken before the change, since CombineRows compares it with the new state.
    const int before = pages_[0].row.state;
    ZVGdtRules::Rows rows = Rows();
    rows[static_cast<std::size_t>(frame)].state = state;
    CombineRows(rows, before);
    for (std::size_t k = 0; k < 3; ++k) pages_[k].row = rows[k];
    RebuildFrames();
    return true;
}

bool ZVGeoTolSheetModel::SetSymbol(int frame, int symbol) {
    if (frame < 0 || frame > 2 || symbol < 0 || symbol >= kSymbols) return false;
    if (!UpdateControls(frame, Rows(), symbol_.GetStandard()).symbols[static_cast<std::size_t>(symbol)]) return false;
    const int before = pages_[0].row.state;
    ZVGdtRules::Rows rows = Rows();
    rows[static_cast<std::size_t>(frame)].symbol = symbol;
    CombineRows(rows, before);
    for (std::size_t k = 0; k < 3; ++k) pages_[k].row = rows[k];
    const auto f = static_cast<std::size_t>(frame);
    // The new symbol decides whether the per-unit value is part of the text. Going from flatness
    // to position drops it from the frame, but perUnit_ keeps it and it returns with flatness.
    pages_[f].frame.SetTolerance(ComposeTolerance(symbol, tolerance_[f], perUnit_[f]));
    RebuildFrames();
    return true;
}

// Does not ask whether the row is on: the text is kept in the page and shows once the row is
// switched on.
void ZVGeoTolSheetModel::SetTolerance(int frame, const std::string& tolerance, const std::string& perUnit) {
    if (frame < 0 || frame > 2) return;
    const auto f = static_cast<std::size_t>(frame);
    tolerance_[f] = tolerance;
    perUnit_[f] = perUnit;
    pages_[f].frame.SetTolerance(ComposeTolerance(pages_[f].row.symbol, tolerance, perUnit));
    RebuildFrames();
}

// Takes letter and link together from the picked datum; the field's condition stays as it was.
void ZVGeoTolSheetModel::PickDatum(int frame, int field, ZVDatum& datum) {
    if (frame < 0 || frame > 2 || field < 0 || field > 5) return;
    ZVGdtRules::DatumFields& d = pages_[static_cast<std::size_t>(frame)].datums;
    const auto k = static_cast<std::size_t>(field);
    d.text[k] = datum.GetText();
    d.link[k] = &datum;
    RebuildFrames();
}

void ZVGeoTolSheetModel::SetDatum(int frame, int field, const std::string& text, int condition) {
    if (frame < 0 || frame > 2 || field < 0 || field > 5) return;
    ZVGdtRules::DatumFields& d = pages_[static_cast<std::size_t>(frame)].datums;
    const auto k = static_cast<std::size_t>(field);
    // A letter typed over a linked datum's own drops the link.
    if (d.link[k] && d.link[k]->GetText() != text) d.link[k] = nullptr;
    d.text[k] = text;
    // The condition is a code from 24 to 26, not a list position; other values mean none.
    d.condition[k] = condition >= 24 && condition <= 26 ? condition : 0;
    RebuildFrames();
}

void ZVGeoTolSheetModel::SetStandard(int standard) {
    symbol_.SetStandard(static_cast<unsigned char>(std::clamp(standard, 0, 2)));
    // The rows keep their content but not their widths: the leaders follow the frame.
    symbol_.BuildLeaders();
    RebuildFrames();
}

// Derives the symbol's rows from the pages; the setters that change a page end here. Datum fields
// stay in their page even when the symbol allows none, so they return with a symbol that does,
// whereas a projected zone that is not allowed is erased for good.
void ZVGeoTolSheetModel::RebuildFrames() {
    const int standard = symbol_.GetStandard();
    for (int k = 0; k < 3; ++k) {
        Page& page = pages_[static_cast<std::size_t>(k)];
        // Done for all pages before the rows are copied below, so that codes, datums and frame
        // types are worked out from the final symbols.
        if (UpdateControls(k, Rows(), standard).toStraightness) page.row.symbol = 0;
    }
    const ZVGdtRules::Rows rows = Rows();
    std::vector<const FeatureControlFrame*> shown;
    bool boundary = false;
    for (int k = 0; k < 3; ++k) {
        Page& page = pages_[static_cast<std::size_t>(k)];
        FeatureControlFrame& f = page.frame;
        f.SetSymbolType(static_cast<ZVSSymbolType>(SymbolCode(page.row.symbol)));
        // The references are made anew from the fields each time; without clearing, the old ones
        // would remain beside them.
        f.ClearDatums();
        for (const DatumRef& ref : RebuildDatums(page.row.symbol, page.datums)) (void)f.AddDatum(ref, -1);
        if (k == 0 && symbol_.IsBoundary() != (page.row.state == 3)) {
            symbol_.SetBoundary(page.row.state == 3);
            // Remembered apart from the rows, because the boundary can change while their content
            // stays the same.
            boundary = true;
        }
        f.SetFrameType(FrameType(k, rows));
        const FrameControls c = UpdateControls(k, rows, standard);
        if (c.clearProjected) {
            f.SetProjected(false);
            f.SetProjectedValue("");
        }
        // Rows that are off are left out of the symbol, but their pages keep the content for when
        // they are switched on again.
        if (page.row.state != 0) shown.push_back(&f);
    }
    // The symbol's rows are made again only when what they show changed: a value typed again or
    // a control set to what it showed leaves the rows, their measures and their display alone.
    // Each row set or added lays the leaders out again for the rows then held: after the last one
    // they are laid out for all, and only no row at all leaves that to be done here.
    bool same = shown.size() == symbol_.GetNumFrames();
    bool laidOut = false;
    if (same) {
        // As many rows as before: the changed ones are replaced where they stand.
        for (std::size_t k = 0; k < shown.size(); ++k)
            if (!shown[k]->SameContent(symbol_.GetFrames()[k])) {
                (void)symbol_.SetFrame(*shown[k], static_cast<unsigned>(k));
                same = false;
                laidOut = true;
            }
    } else {
        symbol_.ClearFrames();
        for (const FeatureControlFrame* f : shown) (void)symbol_.AddFrame(*f, -1);
        laidOut = !shown.empty();
    }
    // Reached in two cases: the boundary changed while no row was set or added, or the last row
    // went away.
    if ((!same || boundary) && !laidOut) symbol_.BuildLeaders();
    symbol_.OnUpdate();
}

// Saves the settings for the next placing; after editing nothing is written, so the stored
// defaults survive. Leader type 2 is written as 0, which the constructor reads as the first list
// entry.
void ZVGeoTolSheetModel::Store() const {
    if (editing_) return;
    (void)K::Write(kStandard, symbol_.GetStandard());
    (void)K::Write(kRepeat, repeat_);
    (void)K::Write(kLeader, symbol_.GetLeaderType() == 2 ? 0 : symbol_.GetLeaderType());
    (void)K::Write(kFilled, options_.filled);
    (void)K::Write(kApplies, options_.between);
    (void)K::Write(kAllAround, options_.allAround);
    (void)K::Write(kFirst, options_.first);
    (void)K::Write(kSecond, options_.second);
    (void)K::Write(kOther, options_.other);
    (void)K::Write(kOrientation, options_.orientation);
    (void)K::Write(kArrows, options_.arrows);
    char name[64];
    for (unsigned i = 0; i < symbol_.GetNumFrames(); ++i) {
        FeatureControlFrame f;
        if (symbol_.GetFrame(f, i) != 0) break;
        // Builds names such as GDTFrame0Tol in the one shared buffer. The returned pointer holds
        // the name only until the next call, so each key has to be used up before another is made.
        const auto key = [&name, i](const char* suffix) {
            std::snprintf(name, sizeof name, "GDTFrame%u%s", i, suffix);
            return name;
        };
        (void)K::Write(K::Int{kSection, key("Type"), 0}, f.GetFrameType());
        (void)K::Write(K::Int{kSection, key("Symb"), 37}, f.GetSymbolType());
        (void)K::Write(K::Int{kSection, key("Mod"), 0}, f.GetToleranceModifier());
        (void)K::Write(K::String{kSection, key("Tol"), "0.005"}, f.GetTolerance());
        (void)K::Write(K::Int{kSection, key("Mat"), 0}, f.GetMaterialCondition());
        (void)K::Write(K::Bool{kSection, key("Proj"), false}, f.IsProjected());
        (void)K::Write(K::Bool{kSection, key("Stat"), false}, f.IsStatistical());
        (void)K::Write(K::Bool{kSection, key("Free"), false}, f.IsFreeState());
        (void)K::Write(K::Bool{kSection, key("TanPln"), false}, f.IsTangentPlane());
        (void)K::Write(K::Bool{kSection, key("Env"), false}, f.IsEnvelope());
        (void)K::Write(K::Bool{kSection, key("Recip"), false}, f.IsReciprocity());
        const char* letters[] = {"P", "S", "T"};
        // All three references are written for each row, absent ones as empty texts and zeros, so
        // that letters from an earlier placing do not linger. The names come out as
        // GDTFrame0PDatumValue1 and the like.
        for (unsigned j = 0; j < 3; ++j) {
            DatumRef ref;
            ZVDatum *a = nullptr, *b = nullptr;
            std::string ta, tb;
            ZVSSymbolType ca = 0, cb = 0;
            if (f.GetDatum(ref, j) == 0) (void)ref.GetData(a, ta, ca, b, tb, cb);
            // A second letter counts only beside a first one, as in RebuildDatums.
            if (ta.empty()) tb.clear(), ca = cb = 0;
            const std::string l = letters[j];
            (void)K::Write(K::String{kSection, key((l + "DatumValue1").c_str()), ""}, ta);
            (void)K::Write(K::Int{kSection, key((l + "DatumSymb1").c_str()), 0}, ca);
            (void)K::Write(K::String{kSection, key((l + "DatumValue2").c_str()), ""}, tb);
            (void)K::Write(K::Int{kSection, key((l + "DatumSymb2").c_str()), 0}, cb);
        }
    }
}
