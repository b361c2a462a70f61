#pragma once
// The parts of a welding symbol that have no identity of their own: one elementary weld symbol on
// a reference line (its kind, the side or sides it stands on, its texts and marks, and the drafting
// rules that say what each standard allows), and one reference line holding such symbols with the
// marks that belong to the whole line (tail, all-around circle, field flags, consumable insert,
// backing spacer). Both are stored inside the welding symbol entity and drawn by it.
//
// Sizes: every mark and symbol is a fraction of the reference-line length L (the include symbols
// are drawn for a line of length 1), the texts and the tail follow the text height.
#include "platform/objstore/g_array.h"

#include <string>

class ZVCoord;
class ZVFontManager;
class g_stream;
struct ZVTextAttrib;

class WeldSymbol {
public:
    enum WeldSymbolTypes : unsigned char {
        SquareGroove = 0,
        Scarf = 1,
        VGroove = 2,
        BevelGroove = 3,
        UGroove = 4,
        JGroove = 5,
        FlareVGroove = 6,
        FlareBevelGroove = 7,
        Fillet = 8,
        PlugSlot = 9,
        Stud = 10,
        Spot = 11,
        Seam = 12,
        Backing = 13,
        Surfacing = 14,
        EdgeFlange = 15,
        CornerFlange = 16,
        FoldedJoint = 17,
        BevelButt = 18,
        VButt = 19,
        FlankVButt = 20,
        FlankBevelButt = 21,
        InclinedJoint = 22,
        Edge = 23,
        SurfaceJoint = 24,
    };
    enum Contour : unsigned char { NoContour = 0, FlatFlush = 1, Concave = 2, Convex = 3 };
    enum Notch : unsigned char { NoNotch = 0, Notch1 = 1, Notch2 = 2 };

    WeldSymbol() = default;
    WeldSymbol(unsigned char type, bool arrow, bool other) : arrow_(arrow), other_(other), type_(type) {}

    // One routine reads and writes; string arrays are checked against the bytes left.
    void stream(g_stream& s);
    bool operator==(const WeldSymbol&) const = default;

    bool IsArrow() const { return arrow_; }
    void SetArrow(bool on) { arrow_ = on; }
    bool IsOther() const { return other_; }
    void SetOther(bool on) { other_ = on; }
    unsigned char GetSymbolType() const { return type_; }
    void SetSymbolType(unsigned char type) { type_ = type; }
    unsigned char GetArrowContour() const { return arrowContour_; }
    void SetArrowContour(unsigned char c) { arrowContour_ = c; }
    unsigned char GetOtherContour() const { return otherContour_; }
    void SetOtherContour(unsigned char c) { otherContour_ = c; }
    unsigned char GetArrowNotch() const { return arrowNotch_; }
    void SetArrowNotch(unsigned char n) { arrowNotch_ = n; }
    unsigned char GetOtherNotch() const { return otherNotch_; }
    void SetOtherNotch(unsigned char n) { otherNotch_ = n; }
    bool IsArrowMeltThrough() const { return arrowMelt_; }
    void SetArrowMeltThrough(bool on) { arrowMelt_ = on; }
    bool IsOtherMeltThrough() const { return otherMelt_; }
    void SetOtherMeltThrough(bool on) { otherMelt_ = on; }
    // The height of the symbol as last drawn (a half for a spot or seam drawn across the line).
    double GetHeight() const { return height_; }

    // Slots 0..3; a higher index is ignored. Setting past the end grows the side with empty slots.
    void SetArrowString(const std::string& text, unsigned index);
    void SetOtherString(const std::string& text, unsigned index);
    // 29 (out untouched) for an index at or past the side's count; else 0.
    int GetArrowString(std::string& out, unsigned index) const;
    int GetOtherString(std::string& out, unsigned index) const;
    bool HasArrowString(unsigned index) const;
    bool HasOtherString(unsigned index) const;
    unsigned GetArrowStringCount() const { return static_cast<unsigned>(arrowStrings_.size()); }
    unsigned GetOtherStringCount() const { return static_cast<unsigned>(otherStrings_.size()); }

    // The catalog number of the kind's name; 0 for a type above 24.
    unsigned GetSymbolName() const;
    // The include symbol drawn for the kind: the spaced form of a groove when `spacer`, the other
    // standards' form of the flare grooves when the standard is not 1; null above 24.
    const char* GetIncludeName(int standard, bool spacer) const;

    // The drafting rules by standard (1, 2, 3 differ; every other standard allows everything,
    // takes three texts a side and no spacer).
    bool IsAllowedArrow(int standard) const;
    bool IsAllowedOther(int standard) const;
    int GetAllowedArrowStrings(int standard) const;
    int GetAllowedOtherStrings(int standard) const;
    bool IsAllowedArrowConcave(int standard) const;
    bool IsAllowedArrowConvex(int standard) const;
    bool IsAllowedArrowFlatFlush(int standard) const;
    bool IsAllowedArrowMeltThrough(int standard) const;
    bool IsAllowedOtherConcave(int standard) const;
    bool IsAllowedOtherConvex(int standard) const;
    bool IsAllowedOtherFlatFlush(int standard) const;
    bool IsAllowedOtherMeltThrough(int standard) const;
    bool IsAllowedSpacer(int standard) const;
    bool IsAllowedArrowNotch() const;
    bool IsAllowedOtherNotch() const;

    // Draws the symbol, its texts and marks into the open segment, about the reference line's
    // attachment point `pos` (the line runs towards +x when `leftArrow`). A dash offset below 0
    // puts the arrow side above the line. The stack offsets move the symbol of each side away from
    // the line. Stores the drawn height for the symbols stacked after it.
    void AddToHDB(ZVFontManager& fm, const ZVTextAttrib& attrib, const ZVCoord& pos, bool leftArrow,
                  double length, int standard, bool spacer, double dashOffset, double arrowStack,
                  double otherStack) const;

private:
    long DrawSymbol(const char* name, double scale, double angle, const ZVCoord& at, bool mirror) const;

    bool arrow_ = false;
    bool other_ = false;
    unsigned char type_ = 0;
    unsigned char arrowContour_ = 0;
    unsigned char otherContour_ = 0;
    unsigned char arrowNotch_ = 0;
    unsigned char otherNotch_ = 0;
    bool arrowMelt_ = false;
    bool otherMelt_ = false;
    g_array<std::string> arrowStrings_;
    g_array<std::string> otherStrings_;
    mutable double height_ = 0.0;  // a cache of the last drawing, stored with the symbol
};

class WeldRefLine {
public:
    WeldRefLine() : tailTexts_(3) {}

    void stream(g_stream& s);
    bool operator==(const WeldRefLine&) const = default;

    bool IsAllAround() const { return allAround_; }
    void SetAllAround(bool on) { allAround_ = on; }
    bool IsConsumableInsert() const { return consumableInsert_; }
    void SetConsumableInsert(bool on) { consumableInsert_ = on; }
    bool IsBacking() const { return backing_; }
    void SetBacking(bool on) { backing_ = on; }
    bool IsTail() const { return tail_; }
    void SetTail(bool on) { tail_ = on; }
    bool IsFieldDown() const { return fieldDown_; }
    void SetFieldDown(bool on) { fieldDown_ = on; }
    bool IsFieldUp() const { return fieldUp_; }
    void SetFieldUp(bool on) { fieldUp_ = on; }
    std::string GetTopTailText() const { return TailText(0); }
    std::string GetMiddleTailText() const { return TailText(1); }
    std::string GetBottomTailText() const { return TailText(2); }
    void SetTopTailText(const std::string& t) { SetTailText(0, t); }
    void SetMiddleTailText(const std::string& t) { SetTailText(1, t); }
    void SetBottomTailText(const std::string& t) { SetTailText(2, t); }

    int GetSymbolCount() const { return static_cast<int>(symbols_.size()); }
    const WeldSymbol& GetSymbol(int index) const { return symbols_[static_cast<std::size_t>(index)]; }
    // Overwrites the first symbol of the same type, else appends; 0.
    int AddReplaceWeldSymbol(const WeldSymbol& symbol);
    // Removes the first symbol of the type; 0 whether or not there was one.
    int RemoveWeldSymbol(unsigned char type);
    bool IsSymbolThere(unsigned char type) const;
    bool GetWeldSymbol(WeldSymbol& out, unsigned char type) const;

    // Draws the line into the open segment. `pos` is where the leader meets the line, `angle` the
    // direction of the leader's last segment (the dashed identification line starts where that
    // line crosses the dash's height; a horizontal leader shifts it nothing).
    void AddToHDB(ZVFontManager& fm, const ZVTextAttrib& attrib, bool leftArrow, const ZVCoord& pos,
                  double length, int standard, double angle, bool dashUp) const;

private:
    std::string TailText(std::size_t i) const {
        return i < tailTexts_.size() ? tailTexts_[i] : std::string();
    }
    void SetTailText(std::size_t i, const std::string& t);

    bool allAround_ = false;
    bool consumableInsert_ = false;
    bool backing_ = false;
    bool tail_ = true;
    bool fieldDown_ = false;
    bool fieldUp_ = false;
    g_array<std::string> tailTexts_;
    g_array<WeldSymbol> symbols_;
};
