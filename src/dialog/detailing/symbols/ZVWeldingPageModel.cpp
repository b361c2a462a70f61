/*
 * Carries the welding symbol's line settings between the stored options, the symbol and its page.
 * When placing, the constructor loads the options into the symbol and Store writes them back at
 * the end. In between, the setters change the symbol directly and call OnUpdate after the change.
 * The repeat choice and the current line index are kept here, the values themselves in the symbol.
 * Edits to one reference line take a copy from Line() and return it through PutLine.
 */
#include "dialog/detailing/symbols/ZVWeldingPageModel.h"

#include "app/frame/ZVPageModel.h"
#include "base/ZVNumText.h"
#include "dialog/detailing/common/ZVCalcLeave.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "entities/locations/ZVLocation.h"

#include <algorithm>
#include <cfloat>

namespace {

namespace K = ZVOptionKeys;
// DBL_MIN is the smallest normal positive double, so this lower limit shuts out zero and negative
// values without setting a practical minimum.
const K::Double kSpacing{"Detail", "WeldSpacing", 0.8125, DBL_MIN, 1e10};
const K::Double kLength{"Detail", "WeldLength", 1.25, DBL_MIN, 1e10};
// Stored the opposite way round from the symbol's flag: 0 means the dash is up. WeldLeftArrow is
// inverted in the same way, with 0 for left.
const K::Int kDashTop{"Detail", "WeldDashTop", 0, 0, 1};
const K::Bool kBreak{"Detail", "WeldBreakLeader", false};
const K::Int kLeft{"Detail", "WeldLeftArrow", 0, 0, 1};
const K::Bool kRepeat{"Detail", "WeldRepeatDialog", true};
const K::Bool kTail{"Detail", "WeldTail", true};
const K::Int kUnfilled{"Detail", "WeldUnfilledArrow", 0, 0, 1};

std::string Shown(double v) {
    return zv::FormatShortest(v);
}

}  // namespace

ZVWeldingPageModel::ZVWeldingPageModel(ZVWeldingSymbol& symbol, bool editing) : symbol_(symbol), editing_(editing) {
    if (editing) {
        repeat_ = false;
        return;
    }
    (void)symbol.SetRefLineSpacing(K::Read(kSpacing));
    (void)symbol.SetRefLineLength(K::Read(kLength));
    symbol.SetDashUp(K::Read(kDashTop) == 0);
    symbol.SetBentArrow(K::Read(kBreak));
    symbol.SetLeftArrow(K::Read(kLeft) == 0);
    symbol.SetArrowStyle(K::Read(kUnfilled) == 1 ? 0 : 1);
    WeldRefLine first;
    if (symbol.GetRefLine(first, 0) == 0) {
        first.SetTail(K::Read(kTail));
        (void)symbol.ReplaceRefLine(first, 0);
    }
    repeat_ = K::Read(kRepeat);
    // One update at the end covers all the settings above.
    symbol.OnUpdate();
}

double ZVWeldingPageModel::Spacing() const { return symbol_.GetRefLineSpacing(); }
double ZVWeldingPageModel::Length() const { return symbol_.GetRefLineLength(); }

bool ZVWeldingPageModel::LeaveSpacing(std::string& text) {
    double value = 0;
    // The calculator comes first and the || stops there on a refusal, so the symbol is never
    // handed a value that was not read from the text.
    if (!ZVCalcLeaveField(text, value, 12) || symbol_.SetRefLineSpacing(value) != 0) {
        text = Shown(symbol_.GetRefLineSpacing());
        return false;
    }
    symbol_.OnUpdate();
    return true;
}

bool ZVWeldingPageModel::LeaveLength(std::string& text) {
    double value = 0;
    if (!ZVCalcLeaveField(text, value, 12) || symbol_.SetRefLineLength(value) != 0) {
        text = Shown(symbol_.GetRefLineLength());
        return false;
    }
    symbol_.OnUpdate();
    return true;
}

bool ZVWeldingPageModel::DashUp() const { return symbol_.IsDashUp(); }
void ZVWeldingPageModel::SetDashUp(bool up) {
    // Under standard 1 the call is silently ignored, so a caller that has to report a refusal asks
    // DashEnabled() first.
    if (!DashEnabled()) return;
    symbol_.SetDashUp(up);
    symbol_.OnUpdate();
}
bool ZVWeldingPageModel::DashEnabled() const { return symbol_.GetDraftStandard() != 1; }
bool ZVWeldingPageModel::ConsumableShown() const { return symbol_.GetDraftStandard() == 1; }

bool ZVWeldingPageModel::Bent() const { return symbol_.IsBentArrow(); }
void ZVWeldingPageModel::SetBent(bool bent) {
    symbol_.SetBentArrow(bent);
    symbol_.OnUpdate();
}
bool ZVWeldingPageModel::LeftArrow() const { return symbol_.IsLeftArrow(); }
void ZVWeldingPageModel::SetLeftArrow(bool left) {
    symbol_.SetLeftArrow(left);
    symbol_.OnUpdate();
}

// Radio and symbol count in opposite directions: symbol style 0 is radio 1, and every other style
// reads as radio 0.
int ZVWeldingPageModel::ArrowStyle() const { return symbol_.GetArrowStyle() == 0 ? 1 : 0; }
void ZVWeldingPageModel::SetArrowStyle(int style) {
    symbol_.SetArrowStyle(style == 1 ? 0 : 1);
    symbol_.OnUpdate();
}

bool ZVWeldingPageModel::Tail() const { return Line().IsTail(); }
void ZVWeldingPageModel::SetTail(bool on) {
    WeldRefLine line = Line();
    line.SetTail(on);
    PutLine(line);
}

int ZVWeldingPageModel::Lines() const { return symbol_.GetNumRefLines(); }

void ZVWeldingPageModel::SetLines(int count) {
    count = std::clamp(count, 1, kMaxLines);
    // Both loops stop as soon as the symbol refuses a change, since the count would then never
    // reach its goal and the loop would not end.
    while (symbol_.GetNumRefLines() < count)
        if (symbol_.AddRefLine(WeldRefLine(), -1) != 0) break;
    while (symbol_.GetNumRefLines() > count)
        if (symbol_.RemoveRefLine(-1) != 0) break;
    // With five lines and index 4 current, SetLines(2) moves the current index to 1.
    current_ = std::min(current_, symbol_.GetNumRefLines() - 1);
    symbol_.OnUpdate();
}

void ZVWeldingPageModel::SetCurrentLine(int index) {
    index = std::clamp(index, 0, kMaxLines - 1);
    if (symbol_.GetNumRefLines() < index + 1) SetLines(index + 1);
    // Clamped against the real count again, because SetLines may have stopped short. Asking for
    // index 3 on a one-line symbol normally gives four lines and index 3.
    current_ = std::clamp(index, 0, symbol_.GetNumRefLines() - 1);
}

WeldRefLine ZVWeldingPageModel::Line() const {
    WeldRefLine line;
    (void)symbol_.GetRefLine(line, static_cast<unsigned>(current_));
    return line;
}

void ZVWeldingPageModel::PutLine(const WeldRefLine& line) {
    if (symbol_.ReplaceRefLine(line, static_cast<unsigned>(current_)) == 0) symbol_.OnUpdate();
}

int ZVWeldingPageModel::ButtonKind(int standard, int button) {
    using W = WeldSymbol;
    // By button, left to right: standard 1 (and any other), 2, 3.
    static constexpr int kMap[kButtons][3] = {
        {W::Fillet, W::Fillet, W::Fillet},
        {W::PlugSlot, W::PlugSlot, W::PlugSlot},
        {W::Spot, W::Spot, W::Spot},
        {W::Stud, W::FoldedJoint, W::FoldedJoint},
        {W::Seam, W::Seam, W::Seam},
        {W::Backing, W::Backing, W::Backing},
        {W::Surfacing, W::BevelButt, W::Surfacing},
        {W::CornerFlange, W::VButt, W::BevelButt},
        {W::EdgeFlange, -1, W::VButt},
        {W::SquareGroove, W::SquareGroove, W::FlankVButt},
        {W::VGroove, W::VGroove, W::FlankBevelButt},
        {W::BevelGroove, W::BevelGroove, W::SquareGroove},
        {W::UGroove, W::UGroove, W::VGroove},
        {W::JGroove, W::JGroove, W::BevelGroove},
        {W::FlareVGroove, W::FlareVGroove, W::UGroove},
        {W::FlareBevelGroove, W::FlareBevelGroove, W::JGroove},
        {W::Scarf, W::InclinedJoint, W::FlareVGroove},
        {-1, -1, W::FlareBevelGroove},
        {-1, -1, W::InclinedJoint},
        {-1, -1, W::Edge},
        {-1, -1, W::SurfaceJoint},
    };
    if (button < 0 || button >= kButtons) return -1;
    // Button 3 is Stud under standard 1 but FoldedJoint under 2 and 3, and button 8 is hidden
    // under standard 2 alone. An unlisted standard such as 7 falls into column 0.
    const int column = standard == 2 ? 1 : standard == 3 ? 2 : 0;
    return kMap[button][column];
}

int ZVWeldingPageModel::Standard() const { return symbol_.GetDraftStandard(); }

WeldSymbol ZVWeldingPageModel::SymbolOfKind(unsigned char kind) const {
    WeldSymbol symbol(kind, false, false);
    (void)Line().GetWeldSymbol(symbol, kind);
    return symbol;
}

void ZVWeldingPageModel::Store() const {
    // The inversions below mirror the constructor's, so each choice reads back as itself: a left
    // arrow is written as 0, and 0 is loaded as left. ArrowStyle() already gives 1 for open, which
    // is what WeldUnfilledArrow holds.
    if (editing_) return;
    (void)K::Write(kSpacing, symbol_.GetRefLineSpacing());
    (void)K::Write(kLength, symbol_.GetRefLineLength());
    (void)K::Write(kDashTop, symbol_.IsDashUp() ? 0 : 1);
    (void)K::Write(kBreak, symbol_.IsBentArrow());
    (void)K::Write(kLeft, symbol_.IsLeftArrow() ? 0 : 1);
    (void)K::Write(kRepeat, repeat_);
    (void)K::Write(kTail, Tail());
    (void)K::Write(kUnfilled, ArrowStyle());
}
