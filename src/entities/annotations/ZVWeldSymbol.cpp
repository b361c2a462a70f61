/*
 * Stores weld symbols and the reference line that carries them, answers which options a weld type
 * permits, and draws them as graphics segments. WeldRefLine::AddToHDB draws the line with its
 * marks and then passes each symbol the line length, the height of the dashed line and the room
 * taken by symbols before it. WeldSymbol::AddToHDB draws the picture first, which sets height_,
 * and places texts and contour marks from that height. Drawing therefore changes state even in
 * const methods, and its order matters. Streaming uses one routine per class for both directions.
 */
#include "entities/annotations/ZVWeldSymbol.h"

#include "core/ZVCoord.h"
#include "display/ZVFontManager.h"
#include "display/ZVWeldSymbols.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/settings/zv_string_entry.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/g_stream.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

namespace gfx = zv_entity_graphics;

bool In(unsigned char t, std::initializer_list<int> types) {
    return std::find(types.begin(), types.end(), static_cast<int>(t)) != types.end();
}

bool Range(unsigned char t, int lo, int hi) {
    return t >= lo && t <= hi;
}

// Writes the count and then the strings, or reads them back in the same order. A read empties the
// array before it looks at the stream's state, so a failed count leaves no old texts behind.
void StreamStrings(g_stream& s, g_array<std::string>& strings) {
    std::uint32_t n = static_cast<std::uint32_t>(strings.size());
    s << n;
    if (s.is_reading()) {
        strings.clear();
        if (!s.ok()) return;
        // The count is checked against what the stream can hold before resize, so a damaged count
        // cannot ask for a huge array.
        if (!s.holds(n)) return s.fail("a weld string array in the stream has an impossible count");
        strings.resize(n);
    }
    for (std::string& t : strings) {
        s << t;
        if (!s.ok()) return;
    }
}

// A side has four slots, 0 to 3, and a higher index is ignored. The array grows only as far as
// needed: setting slot 2 of an empty array gives three entries, the first two empty.
void SetString(g_array<std::string>& strings, const std::string& text, unsigned index) {
    if (index > 3) return;
    if (index >= strings.size()) strings.resize(index + 1);
    strings[index] = text;
}

int GetString(const g_array<std::string>& strings, std::string& out, unsigned index) {
    // 29 means the slot does not exist, and out keeps its value. A slot that exists but is empty
    // returns 0, so HasString is the test for a text that will be drawn.
    if (index >= strings.size()) return 29;
    out = strings[index];
    return 0;
}

bool HasString(const g_array<std::string>& strings, unsigned index) {
    return index < strings.size() && !strings[index].empty();
}

ZVGPoint At(const ZVCoord& p, double dx, double dy) {
    return ZVGPoint::FromDoubles(p.x() + dx, p.y() + dy, p.z());
}

// The texts of one drawing: measured and placed relative to the reference point, with the degree
// sign after the text where asked.
struct Writer {
    ZVFontManager& fm;
    ZVCoord p;

    // The degree sign is a run of its own after the text, as it is a symbol and not a character of
    // the string. Measuring and drawing both come through here, so the widths used for centring
    // include the sign.
    std::vector<ZVTextRun> Runs(const std::string& text, bool degree) const {
        std::vector<ZVTextRun> runs(1);
        runs[0].text = text;
        if (degree) {
            constexpr ZVSSymbolType kDegree = 48;
            ZVTextRun d;
            d.symbol = kDegree;
            d.drawType = zv_string_entry::GetSymbolDraw(kDegree) == zv_string_entry::DrawInclude ? 1 : 2;
            d.width = zv_string_entry::GetSymbolWidth(kDegree);
            std::string_view include = zv_string_entry::GetSymbolInclude(kDegree);
            constexpr std::string_view kPrefix = "?Include Library/", kSuffix = "Symb";
            // The library field takes the bare name between prefix and suffix: "?Include
            // Library/AbcSymb" would give "Abc". An include of another form leaves the field as it
            // was created.
            if (include.starts_with(kPrefix) && include.ends_with(kSuffix))
                d.library = std::string(
                    include.substr(kPrefix.size(), include.size() - kPrefix.size() - kSuffix.size()));
            runs.push_back(d);
        }
        return runs;
    }
    // Width and height of a text (0, 0 for an empty one).
    std::pair<double, double> Extent(const std::string& text, bool degree = false) const {
        double w = 0, h = 0;
        // An empty text measures as nothing even when a degree is asked for, which agrees with
        // Put: it draws no lone degree sign. A failed measurement also gives 0, 0.
        if (text.empty() || !fm.GetTextExtent(Runs(text, degree), &w, &h)) return {0.0, 0.0};
        return {w, h};
    }
    void Put(const std::string& text, double x, double y, bool degree = false) const {
        if (text.empty()) return;
        (void)fm.DrawTextA(Runs(text, degree), At(p, x, y));
    }
};

}  // namespace

// ---- the weld symbol's data

void WeldSymbol::stream(g_stream& s) {
    // Ten scalars followed by two string arrays. WeldRefLine::stream counts on this layout for its
    // least size per symbol, so a new field here changes the factor 12 there.
    s << arrow_ << other_ << height_ << type_ << arrowContour_ << otherContour_ << arrowNotch_ << otherNotch_
      << arrowMelt_ << otherMelt_;
    StreamStrings(s, arrowStrings_);
    StreamStrings(s, otherStrings_);
}

void WeldSymbol::SetArrowString(const std::string& text, unsigned index) {
    SetString(arrowStrings_, text, index);
}
void WeldSymbol::SetOtherString(const std::string& text, unsigned index) {
    SetString(otherStrings_, text, index);
}
int WeldSymbol::GetArrowString(std::string& out, unsigned index) const {
    return GetString(arrowStrings_, out, index);
}
int WeldSymbol::GetOtherString(std::string& out, unsigned index) const {
    return GetString(otherStrings_, out, index);
}
bool WeldSymbol::HasArrowString(unsigned index) const {
    return HasString(arrowStrings_, index);
}
bool WeldSymbol::HasOtherString(unsigned index) const {
    return HasString(otherStrings_, index);
}

unsigned WeldSymbol::GetSymbolName() const {
    // Indexed by the type value, so the entries must keep the order of the types: type 0 gives
    // 10663 and type 8 gives 10654. A type above 24 gives 0.
    static constexpr unsigned kNames[25] = {10663, 10670, 10664, 10665, 10666, 10667, 10668, 10669, 10654,
                                            10655, 10657, 10656, 10658, 10659, 10660, 10662, 10661, 10671,
                                            10672, 10673, 10675, 10676, 10674, 10677, 10678};
    return type_ <= 24 ? kNames[type_] : 0;
}

const char* WeldSymbol::GetIncludeName(int standard, bool spacer) const {
    struct Names {
        const char* plain;
        const char* spaced;
    };
    // Indexed by the type value like the table in GetSymbolName. The rows with a spaced picture, 0
    // and 2 to 7, are the types for which IsAllowedSpacer can say true.
    static constexpr Names kTable[25] = {
        {"?WeldANSISquareGroove", "?WeldANSISquareGrooveSpaced"},
        {"?WeldANSIScarf", nullptr},
        {"?WeldANSIVGroove", "?WeldANSIVGrooveSpaced"},
        {"?WeldANSIBevelGroove", "?WeldANSIBevelGrooveSpaced"},
        {"?WeldANSIUGroove", "?WeldANSIUGrooveSpaced"},
        {"?WeldANSIJGroove", "?WeldANSIJGrooveSpaced"},
        {"?WeldANSIFlareVGroove", "?WeldANSIFlareVGrooveSpaced"},
        {"?WeldANSIFlareBevelGroove", "?WeldANSIFlareBevelGrooveSpaced"},
        {"?WeldANSIFillet", nullptr},
        {"?WeldANSIPlugSlot", nullptr},
        {"?WeldANSIStud", nullptr},
        {"?WeldANSISpot", nullptr},
        {"?WeldANSISeam", nullptr},
        {"?WeldANSIBacking", nullptr},
        {"?WeldANSISurfacing", nullptr},
        {"?WeldANSIFlangeEdge", nullptr},
        {"?WeldANSICornerFlange", nullptr},
        {"?WeldISOFoldedJoint", nullptr},
        {"?WeldISOBevelButt", nullptr},
        {"?WeldISOVButt", nullptr},
        {"?WeldDINFlankVButt", nullptr},
        {"?WeldDINFlankBevelButt", nullptr},
        {"?WeldISOInclinedJoint", nullptr},
        {"?WeldDINEdge", nullptr},
        {"?WeldDINSurfaceJoint", nullptr},
    };
    // Must stay ahead of the table access, as the type may come from a stream and is not checked
    // there.
    if (type_ > 24) return nullptr;
    if (standard != 1 && type_ == FlareVGroove)
        return spacer ? "?WeldISOFlareVGrooveSpaced" : "?WeldISOFlareVGroove";
    if (standard != 1 && type_ == FlareBevelGroove)
        return spacer ? "?WeldISOFlareBevelGrooveSpaced" : "?WeldISOFlareBevelGroove";
    const Names& n = kTable[type_];
    // A spacer asked for on a type without a spaced picture falls back to the plain one, so a
    // fillet gives "?WeldANSIFillet" either way.
    return spacer && n.spaced ? n.spaced : n.plain;
}

// ---- the drafting rules

bool WeldSymbol::IsAllowedArrow(int s) const {
    // In these rules s of 1, 2 and 3 is judged by type. Any other s gets the lenient answer, true
    // or 3 strings, except in IsAllowedSpacer, which then says false.
    return !((s == 2 || s == 3) && type_ == FoldedJoint);
}

bool WeldSymbol::IsAllowedOther(int s) const {
    if (s == 1) return !In(type_, {10, 14});
    if (s == 3) return type_ != Surfacing;
    return true;
}

// How many text slots the arrow side may use, counted from slot 0; the largest answer, 4, matches
// the limit in SetString. For s 1, type 0 gives 2, type 13 gives 1, type 9 gives 4 and type 8
// falls through to 3.
int WeldSymbol::GetAllowedArrowStrings(int s) const {
    const unsigned char t = type_;
    if (s == 1) {
        if (In(t, {0, 1})) return 2;
        if (t == 9 || t >= 17) return 4;
        if (In(t, {13, 14})) return 1;
        return 3;
    }
    if (s == 2) {
        if (In(t, {13, 18, 19})) return 1;
        if (t == 17) return 0;
        return 2;
    }
    if (s == 3) {
        if (In(t, {13, 14, 18, 19})) return 1;
        if (t == 17) return 0;
        return 2;
    }
    return 3;
}

// Differs from the arrow side in a few types. For s 1, type 10 gives 0 here and 3 there, and type
// 14 gives 0 against 1. Type 17 with s 2 or 3 gives 2 here and 0 there.
int WeldSymbol::GetAllowedOtherStrings(int s) const {
    const unsigned char t = type_;
    if (s == 1) {
        if (In(t, {0, 1})) return 2;
        if (t == 9 || t >= 17) return 4;
        if (In(t, {10, 14})) return 0;
        if (t == 13) return 1;
        return 3;
    }
    if (s == 2) return In(t, {13, 18, 19}) ? 1 : 2;
    if (s == 3) {
        if (In(t, {13, 18, 19})) return 1;
        if (t == 14) return 0;
        return 2;
    }
    return 3;
}

bool WeldSymbol::IsAllowedArrowConcave(int s) const {
    if (s == 1) return !(Range(type_, 9, 13) || In(type_, {15, 16}));
    if (s == 2 || s == 3) return !In(type_, {9, 11, 12, 13, 17});
    return true;
}

// Stricter than the arrow side in type 14 for s 1 and 3, the same cases in which IsAllowedOther
// refuses that type on this side.
bool WeldSymbol::IsAllowedOtherConcave(int s) const {
    if (s == 1) return !Range(type_, 9, 16);
    if (s == 2) return !In(type_, {9, 11, 12, 13, 17});
    if (s == 3) return !(type_ == 9 || Range(type_, 11, 14) || type_ == 17);
    return true;
}

bool WeldSymbol::IsAllowedArrowConvex(int s) const {
    if (s == 1) return type_ != Stud;
    if (s == 2 || s == 3) return type_ != FoldedJoint;
    return true;
}
bool WeldSymbol::IsAllowedArrowFlatFlush(int s) const {
    // Flat or flush follows the convex rule on both sides, so a change to the convex rule changes
    // both answers.
    return IsAllowedArrowConvex(s);
}

bool WeldSymbol::IsAllowedOtherConvex(int s) const {
    if (s == 1) return !In(type_, {10, 14});
    if (s == 2) return type_ != FoldedJoint;
    if (s == 3) return !In(type_, {14, 17});
    return true;
}
bool WeldSymbol::IsAllowedOtherFlatFlush(int s) const {
    return IsAllowedOtherConvex(s);
}

bool WeldSymbol::IsAllowedArrowMeltThrough(int s) const {
    if (s == 1) return !In(type_, {10, 11, 12, 14});
    if (s == 2) return !In(type_, {11, 12, 17});
    if (s == 3) return !In(type_, {11, 12, 14, 17});
    return true;
}
bool WeldSymbol::IsAllowedOtherMeltThrough(int s) const {
    // Both sides share one rule, unlike the concave and convex contours.
    return IsAllowedArrowMeltThrough(s);
}

bool WeldSymbol::IsAllowedSpacer(int s) const {
    if (s < 1 || s > 3) return false;
    return type_ == 0 || Range(type_, 2, 7);
}

bool WeldSymbol::IsAllowedArrowNotch() const {
    // Needs no s: the same four types refuse a notch whatever standard is drawn.
    return !In(type_, {11, 12, 14, 17});
}
bool WeldSymbol::IsAllowedOtherNotch() const {
    return IsAllowedArrowNotch();
}

// ---- drawing

long WeldSymbol::DrawSymbol(const char* name, double scale, double angle, const ZVCoord& at,
                            bool mirror) const {
    ZVGraphicsDB& db = gfx::DB();
    const long key = db.OpenSegment("");
    // On failure height_ is left alone and no segment is open, so nothing needs closing.
    if (key == kZVGFailed) return 0;
    db.ScaleObject(scale, scale, 1);
    db.IncludeSegment(name);
    // The picture's own height times the scale: 0.3 at scale 20 gives 6. A picture without a known
    // height counts as 0. The caller places texts and marks from this value, so it has to be set
    // before they are computed.
    height_ = ZVWeldSymbols::Height(db, name).value_or(0.0) * scale;
    // A turn of 180 about x puts the picture on the lower side of the line. With mirror the same
    // turn about y is added, which together makes a half turn in the plane; at angle 0 mirror has
    // no effect.
    db.RotateObject(angle, mirror ? angle : 0, 0);
    db.TranslateObject(at.x(), at.y(), at.z());
    db.CloseSegment();
    return key;
}

void WeldSymbol::AddToHDB(ZVFontManager& fm, const ZVTextAttrib& attrib, const ZVCoord& pos, bool leftArrow,
                          double length, int standard, bool spacer, double a, double arrowStack,
                          double otherStack) const {
    ZVGraphicsDB& db = gfx::DB();
    const double L = length, H = attrib.height, S = attrib.lineSpacing;
    // The line runs from pos towards +x for a left arrow and towards -x otherwise, and X is its
    // middle. With L 20, X is 10 or -10 and Q is 5.
    const double X = leftArrow ? L / 2 : -L / 2, Q = L / 4;
    const bool up = a >= 0;  // the other side above the line
    const double arrowAngle = up ? 180 : 0, otherAngle = up ? 0 : 180;
    // A and B are the base points of the arrow side and the other side. Each stack moves its point
    // away from the reference line, and a additionally puts B on the dashed line.
    const ZVCoord A(pos.x() + X, pos.y() + (up ? -arrowStack : arrowStack), pos.z());
    const ZVCoord B(pos.x() + X, pos.y() + (up ? otherStack : -otherStack) + a, pos.z());
    // U and D are text heights for the other side and the arrow side, measured from pos to the top
    // of the text. With H 4, S 0.5 and a 1, U is 7 and D is -2: the upper text spans 3 to 7,
    // leaving a gap of 2 above the dashed line, and the lower one starts 2 below the reference
    // line. With a -1 they become -3 and 6.
    const double U = up ? (S + 1) * H + a : a - S * H;
    const double D = up ? -S * H : (S + 1) * H;

    // Melt-through: on the side opposite the weld it belongs to.
    const auto mark = [&](const char* name, double angle, double y) {
        db.OpenSegment("");
        db.ScaleObject(L, L, 1);
        db.IncludeSegment(name);
        db.RotateObject(angle, 0, 0);
        db.TranslateObject(pos.x() + X, y, pos.z());
        db.CloseSegment();
    };
    if (otherMelt_) mark("?WeldMeltThru", arrowAngle, pos.y());
    if (arrowMelt_) mark("?WeldMeltThru", otherAngle, pos.y() + a);

    const Writer wr{fm, pos};
    // A missing slot reads as an empty text, which measures 0 and is not drawn, so the cases below
    // need no test for absent strings.
    const auto str = [](const g_array<std::string>& side, unsigned i) {
        return i < side.size() ? side[i] : std::string();
    };
    const std::string o0 = str(otherStrings_, 0), o1 = str(otherStrings_, 1), o2 = str(otherStrings_, 2),
                      o3 = str(otherStrings_, 3);
    const std::string a0 = str(arrowStrings_, 0), a1 = str(arrowStrings_, 1), a2 = str(arrowStrings_, 2),
                      a3 = str(arrowStrings_, 3);
    const auto W = [&](const std::string& t) { return wr.Extent(t).first; };
    const auto Hh = [&](const std::string& t) { return wr.Extent(t).second; };
    const bool s1 = standard == 1;

    const char* include = GetIncludeName(standard, spacer);
    const auto usual = [&](bool mirror) {
        if (arrow_) DrawSymbol(include, L, arrowAngle, A, mirror);
        if (other_) DrawSymbol(include, L, otherAngle, B, mirror);
    };
    // A reference, not a copy: DrawSymbol changes height_ inside the cases, and h has to show the
    // new value afterwards.
    double& h = height_;
    const auto textSegment = [&] { return db.OpenSegment(""); };

    switch (type_) {
        case SquareGroove:
        case VGroove:
        case BevelGroove:
        case UGroove:
        case JGroove:
        case FlareVGroove:
        case FlareBevelGroove: {
            usual(false);
            // The spaced picture is wider, so the first text starts further from the middle: with
            // L 20 it ends 6.67 to the left instead of 5.
            const double Qs = spacer ? L / 3 : L / 4;
            // The second text sits over the middle of the picture when there is a spacer or
            // standard is 1; otherwise it stands to the right at the same height as the first.
            const bool centred = spacer || s1;
            wr.Put(o0, X - Qs - W(o0), U);
            wr.Put(a0, X - Qs - W(a0), D);
            if (centred) {
                wr.Put(o1, X - W(o1) / 2, U + h);
                wr.Put(a1, X - W(a1) / 2, D - h);
            } else {
                wr.Put(o1, X + Qs, U);
                wr.Put(a1, X + Qs, D);
            }
            if (s1) {
                // The width is measured with the degree sign, as it is drawn, so sign and text are
                // centred together. For a of 0 or more, the added (S + 1) text heights place it
                // one line beyond the second text.
                wr.Put(o2, X - wr.Extent(o2, true).first / 2, U + h + (S + 1) * Hh(o2), true);
                wr.Put(a2, X - wr.Extent(a2, true).first / 2, D - h - (S + 1) * Hh(a2), true);
            }
            break;
        }
        case Scarf: {
            usual(true);
            textSegment();
            // The texts go to the ends of the line, not to the middle: 0 and L for a left arrow,
            // -L and 0 otherwise. The arrow side swaps the ends, so its first text is at the right
            // and its angle at the left, matching the half turn of the picture.
            const double leftEnd = leftArrow ? 0 : -L, rightEnd = leftArrow ? L : 0;
            wr.Put(o0, leftEnd, U);
            wr.Put(o1, rightEnd - wr.Extent(o1, true).first, U, true);
            wr.Put(a0, rightEnd - W(a0), D);
            wr.Put(a1, leftEnd, D, true);
            db.CloseSegment();
            break;
        }
        case Fillet: {
            usual(false);
            textSegment();
            // Takes the sign of the side, so the third text moves away from the line whichever
            // side is above.
            const double hs = up ? h : -h;
            // The last text moves right by the width of the third, but only when standard is 1 and
            // the third is present. With L 20, X 10 and a third text 3 wide, it starts at 18
            // instead of 15.
            const double ow2 = s1 && HasOtherString(2) ? W(o2) : 0, aw2 = s1 && HasArrowString(2) ? W(a2) : 0;
            wr.Put(o0, X - Q - W(o0), U);
            if (s1) wr.Put(o2, X + Q / 2, U + hs);
            wr.Put(o1, X + Q + ow2, U);
            wr.Put(a0, X - Q - W(a0), D);
            if (s1) wr.Put(a2, X + Q / 2, D - hs);
            wr.Put(a1, X + Q + aw2, D);
            db.CloseSegment();
            break;
        }
        case PlugSlot: {
            usual(false);
            textSegment();
            wr.Put(o0, X - Q - W(o0), U);
            wr.Put(o1, X + Q, U);
            wr.Put(a0, X - Q - W(a0), D);
            wr.Put(a1, X + Q, D);
            // The third and fourth texts belong to standard 1 alone: the third carries a degree
            // sign beyond the picture, the fourth is centred at the normal text height.
            if (s1) {
                wr.Put(o2, X - wr.Extent(o2, true).first / 2, U + h + Hh(o2), true);
                wr.Put(o3, X - W(o3) / 2, U);
                wr.Put(a2, X - wr.Extent(a2, true).first / 2, D - h - Hh(a2), true);
                wr.Put(a3, X - W(a3) / 2, D);
            }
            db.CloseSegment();
            break;
        }
        case Stud: {
            if (other_) {
                DrawSymbol(include, L, 0, A, false);
                h = std::fabs(h);
            }
            textSegment();
            wr.Put(a0, X - Q - W(a0), D);
            if (!a1.empty()) {
                // The brackets are added before measuring, so the text is centred with them; an
                // empty text draws no empty pair.
                const std::string b = "(" + a1 + ")";
                wr.Put(b, X - W(b) / 2, D - h - Hh(b));
            }
            wr.Put(a2, X + Q, D);
            db.CloseSegment();
            break;
        }
        case Spot:
        case Seam: {
            // Both sides share one picture centred on the line. With a full height of 6 it is
            // drawn from 3 below the line, and h is halved to 3 because just that much stands out
            // on each side for the texts to clear.
            if (arrow_ && other_) {
                const double full = ZVWeldSymbols::Height(db, include).value_or(0.0) * L;
                DrawSymbol(include, L, 0, ZVCoord(pos.x() + X, pos.y() - full / 2, pos.z()), false);
                h /= 2;
            } else {
                usual(false);
            }
            textSegment();
            // One layout serves both sides; the two differ in their strings, in their text height
            // and in the direction of the bracketed text.
            for (const bool otherSide : {true, false}) {
                const std::string& t0 = otherSide ? o0 : a0;
                const std::string& t1 = otherSide ? o1 : a1;
                const std::string& t2 = otherSide ? o2 : a2;
                const double line = otherSide ? U : D;
                wr.Put(t0, X - Q - W(t0), line);
                if (type_ == Spot) {
                    if (s1 && !t1.empty()) {
                        const std::string b = "(" + t1 + ")";
                        wr.Put(b, X - W(b) / 2, otherSide ? U + h + Hh(b) : D - h - Hh(b));
                    } else if (!s1) {
                        wr.Put(t1, X + Q, line);
                    }
                    if (s1) wr.Put(t2, X + Q, line);
                } else {
                    wr.Put(t1, X + L / 6, line);
                    // The second value follows directly on the first with a dash, so "2" and "5"
                    // read as "2-5". The width of the first text has to be added for that.
                    if (s1 && !t2.empty()) wr.Put("-" + t2, X + L / 6 + W(t1), line);
                }
            }
            db.CloseSegment();
            break;
        }
        case Backing: {
            usual(false);
            textSegment();
            // For standard 1 the text is centred beyond the picture, clear of h and of its own
            // height; otherwise it stands right of the picture at the normal text height.
            if (s1) {
                wr.Put(o0, X - W(o0) / 2, U + h + Hh(o0));
                wr.Put(a0, X - W(a0) / 2, D - h - Hh(a0));
            } else {
                wr.Put(o0, X + Q, U);
                wr.Put(a0, X + Q, D);
            }
            db.CloseSegment();
            break;
        }
        case Surfacing: {
            // This case draws the arrow side alone: neither a picture nor a text of the other side
            // is used.
            if (arrow_) DrawSymbol(include, L, otherAngle, A, false);
            textSegment();
            if (s1)
                wr.Put(a0, X - W(a0) / 2, D - h - Hh(a0));
            else
                wr.Put(a0, X + W(a0), D);
            db.CloseSegment();
            break;
        }
        case EdgeFlange:
        case CornerFlange: {
            usual(false);
            textSegment();
            const double wp = W("+");
            const double ow0 = W(o0), oh0 = Hh(o0), W2 = W(o2);
            // These lines are set by the picture's height, not by U. With h 6, a text height of 4
            // and S 0.5, the first text is at 8 and the second at 2.
            wr.Put(o0, X - Q - ow0 - W2, h + oh0 / 2);
            wr.Put(o1, X - Q - ow0 - W2 - wp, h - (S + 0.5) * oh0);
            if (!o2.empty()) {
                const std::string t = "+" + o2;
                // Measured with its plus sign, so that the text ends exactly at X - Q.
                wr.Put(t, X - Q - W(t), h - (S + 0.5) * Hh(t));
            }
            const double aw0 = W(a0), ah0 = Hh(a0);
            wr.Put(a0, X - Q - 2 * aw0, ah0 / 2 - h);
            wr.Put(a1, X - Q - 2 * aw0 - wp, (S + 0.5) * ah0 - h / 2);
            if (!a2.empty()) {
                const std::string t = "+" + a2;
                wr.Put(t, X - Q - W(t), (S + 0.5) * Hh(t) - h / 2);
            }
            db.CloseSegment();
            break;
        }
        case FoldedJoint: {
            if (other_) {
                // Lifts the picture away from the line by twice the text gap, on whichever side is
                // above or below: H 4 and S 0.5 give 4 or -4.
                const double shift = (up ? 2 : -2) * H * S;
                DrawSymbol(include, L, otherAngle, ZVCoord(B.x(), B.y() + shift, B.z()), false);
            }
            textSegment();
            wr.Put(o0, X - Q, U);
            wr.Put(o1, X + Q, U);
            db.CloseSegment();
            break;
        }
        case BevelButt:
        case VButt: {
            usual(false);
            textSegment();
            // One text a side is drawn, in agreement with the count of 1 that the rules give types
            // 18 and 19 for s 2 and 3.
            wr.Put(o0, X - Q, U);
            wr.Put(a0, X - Q, D);
            db.CloseSegment();
            break;
        }
        case FlankVButt:
        case FlankBevelButt:
        case Edge: {
            usual(false);
            textSegment();
            wr.Put(o0, X - Q, U);
            wr.Put(o1, X + Q, U);
            wr.Put(a0, X - Q, D);
            wr.Put(a1, X + Q, D);
            db.CloseSegment();
            break;
        }
        case InclinedJoint: {
            usual(false);
            textSegment();
            // The texts of the lower side stand Q / 2 further left than those of the upper side,
            // following the slant. With L 20 and X 10 the upper pair starts at 5 and 15, the lower
            // at 2.5 and 12.5. The lower side is the arrow side when up is true, else the other
            // side.
            if (up) {
                wr.Put(o0, X - Q, U);
                wr.Put(o1, X + Q, U, true);
                wr.Put(a0, X - 1.5 * Q, D);
                wr.Put(a1, X + Q / 2, D, true);
            } else {
                wr.Put(o0, X - 1.5 * Q, U);
                wr.Put(o1, X + Q / 2, U, true);
                wr.Put(a0, X - Q, D);
                wr.Put(a1, X + Q, D, true);
            }
            db.CloseSegment();
            break;
        }
        case SurfaceJoint: {
            usual(false);
            textSegment();
            wr.Put(o0, X - Q - W(o0), U);
            wr.Put(o1, X + Q, U);
            wr.Put(a0, X - Q - W(a0), D);
            wr.Put(a1, X + Q, D);
            db.CloseSegment();
            break;
        }
        default:  // no symbol of its own: only the marks
            break;
    }

    // Contour and notch marks, the other side first, contours before notches.
    const double g = up ? 1 : -1;
    // Finds where a mark sits relative to pos and how far it turns about z. It reads h, so it is
    // valid only after the switch above has drawn the symbol.
    const auto place = [&](bool contour, bool otherSide, double& x, double& y, double& turnZ) {
        // The gap between the picture and its mark. With L 20 and h 4 a contour lands 5.6 from the
        // line and a notch 6.4, so a notch clears a contour on the same side.
        const double e = (contour ? 0.08 : 0.12) * L;
        turnZ = 0;
        // A fillet has its marks on the sloping face, hence the shift to the right and the turn by
        // 45 degrees. For notches the turn of 225 is 45 plus a half turn, which takes the place of
        // the flip used for other types.
        if (type_ == Fillet) {
            x = X + (contour ? h / 2 : 2 * h / 3);
            if (otherSide) {
                y = up ? std::fabs(a) + 2 * h / 3 : -2 * h / 3 - std::fabs(a);
                turnZ = contour ? (up ? -45 : 45) : (up ? -45 : 225);
            } else {
                y = up ? -2 * h / 3 : 2 * h / 3;
                turnZ = contour ? (up ? 45 : -45) : (up ? 225 : -45);
            }
        } else if (type_ == Scarf || type_ == InclinedJoint) {
            // These two are slanted, so the marks of the two sides move apart along the line by L
            // / 3. With L 20, X 10 and up true the other side is at 16.67 and the arrow side at
            // 3.33.
            x = otherSide ? X + g * L / 3 : X - g * L / 3;
            y = otherSide ? g * (e + h) : -g * (e + h);
        } else {
            x = X;
            y = otherSide ? g * (e + h) : -g * (e + h);
        }
    };
    for (const bool otherSide : {true, false}) {
        const unsigned char contour = otherSide ? otherContour_ : arrowContour_;
        // A value outside these three means no contour, and nothing is drawn for the side.
        if (contour >= FlatFlush && contour <= Convex) {
            double x, y, turnZ;
            place(true, otherSide, x, y, turnZ);
            db.OpenSegment("");
            // Leaves just the outline of the mark.
            db.SetVisibility("faces = off");
            db.ScaleObject(L, L, 1);
            if (contour == FlatFlush)
                db.InsertLine(-0.15, 0, 0, 0.15, 0, 0);
            else
                db.IncludeSegment("?WeldConCaveVex");
            // Concave and convex share one picture, and a half turn about x makes the one into the
            // other. Above the line concave is turned and convex is not; below the line it is the
            // reverse. A flush line needs no turn.
            const bool flip = otherSide ? (contour == Concave && up) || (contour == Convex && !up)
                                        : (contour == Concave && !up) || (contour == Convex && up);
            // The flip comes before the turn about z, so that it acts on the level picture and the
            // slope of a fillet is applied afterwards.
            if (flip) db.RotateObject(180, 0, 0);
            if (turnZ != 0) db.RotateObject(0, 0, turnZ);
            db.TranslateObject(pos.x() + x, pos.y() + y, pos.z());
            db.CloseSegment();
        }
    }
    for (const bool otherSide : {true, false}) {
        const unsigned char notch = otherSide ? otherNotch_ : arrowNotch_;
        if (notch != Notch1 && notch != Notch2) continue;
        double x, y, turnZ;
        place(false, otherSide, x, y, turnZ);
        db.OpenSegment("");
        db.ScaleObject(L, L, 1);
        db.IncludeSegment(notch == Notch1 ? "?WeldNotch1" : "?WeldNotch2");
        // Marks below the line are turned over: the arrow side when up is true, the other side
        // when it is not. A fillet is left out because place has already put the half turn into
        // turnZ.
        if (type_ != Fillet && (otherSide ? !up : up)) db.RotateObject(180, 0, 0);
        if (turnZ != 0) db.RotateObject(0, 0, turnZ);
        db.TranslateObject(pos.x() + x, pos.y() + y, pos.z());
        db.CloseSegment();
    }
}

// ---- the reference line

void WeldRefLine::stream(g_stream& s) {
    s << allAround_ << consumableInsert_ << backing_ << tail_ << fieldDown_ << fieldUp_;
    StreamStrings(s, tailTexts_);
    // A line has three tail texts, so a longer array marks the stream as damaged. The symbols are
    // then not read.
    if (s.is_reading() && s.ok() && tailTexts_.size() > 3)
        return s.fail("a weld reference line has too many tail texts");
    std::uint32_t n = static_cast<std::uint32_t>(symbols_.size());
    s << n;
    if (s.is_reading()) {
        symbols_.clear();
        if (!s.ok()) return;
        // A symbol takes at least its ten scalars and two counts.
        if (!s.holds(static_cast<std::uint64_t>(n) * 12))
            return s.fail("a weld symbol array in the stream has an impossible count");
        symbols_.resize(n);
    }
    for (WeldSymbol& w : symbols_) {
        w.stream(s);
        if (!s.ok()) return;
    }
}

// i must be 0 to 2. The array grows to three entries in one go and not to i, and the index is used
// as it comes.
void WeldRefLine::SetTailText(std::size_t i, const std::string& t) {
    if (tailTexts_.size() < 3) tailTexts_.resize(3);
    tailTexts_[i] = t;
}

// Keeps at most one symbol of a type. A replacement stays at its position, and a new type goes to
// the end; since AddToHDB stacks by position, the new one is drawn outermost.
int WeldRefLine::AddReplaceWeldSymbol(const WeldSymbol& symbol) {
    for (WeldSymbol& w : symbols_)
        if (w.GetSymbolType() == symbol.GetSymbolType()) {
            w = symbol;
            return 0;
        }
    symbols_.push_back(symbol);
    return 0;
}

int WeldRefLine::RemoveWeldSymbol(unsigned char type) {
    for (auto it = symbols_.begin(); it != symbols_.end(); ++it)
        if (it->GetSymbolType() == type) {
            // Leaving the loop at once is required, as erase makes the iterator unusable. A type
            // that is not there is no error either, and 0 is returned.
            symbols_.erase(it);
            break;
        }
    return 0;
}

bool WeldRefLine::IsSymbolThere(unsigned char type) const {
    return std::any_of(symbols_.begin(), symbols_.end(),
                       [&](const WeldSymbol& w) { return w.GetSymbolType() == type; });
}

// A copy is handed out, so changes to it reach the line only through AddReplaceWeldSymbol. Without
// a match out keeps its value.
bool WeldRefLine::GetWeldSymbol(WeldSymbol& out, unsigned char type) const {
    for (const WeldSymbol& w : symbols_)
        if (w.GetSymbolType() == type) {
            out = w;
            return true;
        }
    return false;
}

void WeldRefLine::AddToHDB(ZVFontManager& fm, const ZVTextAttrib& attrib, bool leftArrow, const ZVCoord& P,
                           double L, int standard, double angle, bool dashUp) const {
    ZVGraphicsDB& db = gfx::DB();
    // Both carry the direction of the line: Ls is its signed length and d the sign for lengths
    // measured along it, so the shapes below serve left and right arrows alike.
    const double Ls = leftArrow ? L : -L, d = leftArrow ? 1 : -1;
    const double H = attrib.height, S = attrib.lineSpacing;
    double a = 0;
    const auto line = [&](double x1, double y1, double x2, double y2) {
        db.InsertLine(P.x() + x1, P.y() + y1, P.z(), P.x() + x2, P.y() + y2, P.z());
    };
    const auto poly = [&](std::initializer_list<std::pair<double, double>> pts) {
        std::vector<ZVGPoint> out;
        for (const auto& [x, y] : pts) out.push_back(ZVGPoint::FromDoubles(P.x() + x, P.y() + y, P.z()));
        db.InsertPolyline(out);
    };

    if (backing_) {
        // The line is broken by a box 0.4 L wide about its middle. With L 20 and a left arrow it
        // runs from 6 to 14 and reaches 2 above and below. No dashed line is drawn in this case,
        // and a stays 0.
        const double g1 = Ls / 2 - d * 0.2 * L, g2 = Ls / 2 + d * 0.2 * L;
        line(0, 0, g1, 0);
        line(g2, 0, Ls, 0);
        db.OpenSegment("Spacer");
        db.CloseSegment();
        poly({{g1, 0.1 * L}, {g2, 0.1 * L}, {g2, -0.1 * L}, {g1, -0.1 * L}, {g1, 0.1 * L}});
    } else {
        if (standard != 1) {
            // A quarter of the text height, so H 4 gives 1 or -1. The sign also tells each symbol
            // which side is above; with standard 1 a stays 0, which puts the other side above.
            a = (dashUp ? 0.25 : -0.25) * H;
            // Where the leader's line crosses the dash's height; a horizontal leader never does,
            // and the dash then starts above or below the attachment point.
            const double t = std::tan(angle);
            const double shift = std::fabs(t) > 1e-12 && std::isfinite(t) ? a / t : 0.0;
            db.OpenSegment("");
            db.SetLinePattern("- -");
            line(shift, a, shift + Ls, a);
            db.CloseSegment();
        }
        line(0, 0, Ls, 0);
    }

    if (tail_) {
        // T is both the spread and the depth of the fork: H 4 and S 0.5 give 8, so with L 20 the
        // arms end at x 28 and y 8 and -8. Texts start at that x for a left arrow and end there
        // for a right one, hence the width taken off below.
        const double T = 1.5 * H + S * H, tx = leftArrow ? L + T : -L - T;
        line(Ls, 0, tx, T);
        line(Ls, 0, tx, -T);
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string text = TailText(i);
            double w = 0, h = 0;
            // An empty or unmeasurable text is skipped without moving the others, since each place
            // is worked out from i.
            if (text.empty() || !fm.GetTextExtent(text.c_str(), &w, &h)) continue;
            // Top, middle and bottom, each a line below the last by its own height.
            const double y = T - static_cast<double>(i) * (h + S * H);
            (void)fm.DrawTextA(text.c_str(),
                               ZVGPoint::FromDoubles(P.x() + (leftArrow ? tx : tx - w), P.y() + y, P.z()));
        }
    }

    if (allAround_) {
        // The circle is given by three points around the attachment point; L 20 gives a radius of
        // 1.44. Faces are off, so the lines inside it stay visible.
        const double r = 0.072 * L;
        db.OpenSegment("");
        db.SetVisibility("faces = off");
        db.InsertCircle(ZVGPoint::FromDoubles(P.x() + r, P.y(), P.z()),
                        ZVGPoint::FromDoubles(P.x(), P.y() + r, P.z()),
                        ZVGPoint::FromDoubles(P.x() - r, P.y(), P.z()));
        db.CloseSegment();
    }
    // The two flags are independent, so both may be drawn. The pole runs from the line to the
    // lower corner of the triangle: with L 20 to 2.08, the triangle going on to 4 with its tip 3.2
    // along the line.
    for (const bool upFlag : {true, false}) {
        if (!(upFlag ? fieldUp_ : fieldDown_)) continue;
        const double s = upFlag ? 1 : -1;
        db.OpenSegment("");
        db.SetVisibility("faces = on, lights = off");
        db.InsertPolygon({ZVGPoint::FromDoubles(P.x(), P.y() + s * 0.2 * L, P.z()),
                          ZVGPoint::FromDoubles(P.x(), P.y() + s * 0.104 * L, P.z()),
                          ZVGPoint::FromDoubles(P.x() + d * 0.16 * L, P.y() + s * 0.144 * L, P.z())});
        line(0, 0, 0, s * 0.104 * L);
        db.CloseSegment();
    }
    if (consumableInsert_) {
        db.OpenSegment("");
        // A box standing on the middle of the line, from 8.4 to 11.6 and 3.2 high for L 20. The
        // first point is repeated because a polyline does not close itself.
        poly({{d * 0.42 * L, 0},
              {d * 0.42 * L, 0.16 * L},
              {d * 0.58 * L, 0.16 * L},
              {d * 0.58 * L, 0},
              {d * 0.42 * L, 0}});
        db.CloseSegment();
    }

    for (std::size_t i = 0; i < symbols_.size(); ++i) {
        const WeldSymbol& w = symbols_[i];
        double arrowStack = 0, otherStack = 0;
        // These types are drawn at the line itself, without room for earlier symbols. They still
        // count in the stack of the symbols after them.
        if (!In(w.GetSymbolType(), {10, 11, 12, 14})) {
            for (std::size_t j = 0; j < i; ++j) {
                // Each side adds up its own earlier symbols with a gap of 0.048 L. With L 20 and
                // earlier heights of 3 and 2, the third symbol starts 6.92 from the line.
                if (symbols_[j].IsArrow()) arrowStack += symbols_[j].GetHeight() + 0.048 * L;
                if (symbols_[j].IsOther()) otherStack += symbols_[j].GetHeight() + 0.048 * L;
            }
        }
        // Each symbol gets a segment of its own, which also takes in the texts that the groove
        // types insert without opening another.
        db.OpenSegment("");
        w.AddToHDB(fm, attrib, P, leftArrow, L, standard, backing_, a, arrowStack, otherStack);
        db.CloseSegment();
    }
}
