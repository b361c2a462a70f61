#pragma once
// The welding symbol page without its controls: spacing, length, dash side, broken leader, arrow
// side and the number of reference lines, each going into the symbol at once. Placing starts from
// the settings of section "Detail" (a damaged one reads as its default) and stores them when the
// sheet ends with OK; editing starts from the symbol's own values and writes no setting.
#include "entities/annotations/ZVWeldSymbol.h"

#include <string>

class ZVWeldingSymbol;

class ZVWeldingPageModel {
public:
    static constexpr int kMaxLines = 5;

    ZVWeldingPageModel(ZVWeldingSymbol& symbol, bool editing);

    bool Editing() const { return editing_; }
    double Spacing() const;
    double Length() const;
    // Leaving the field: false when the calculator refused the text or the symbol does not take
    // the value (at or below 0, not finite); `text` then shows the symbol's value again.
    bool LeaveSpacing(std::string& text);
    bool LeaveLength(std::string& text);

    bool DashUp() const;
    void SetDashUp(bool up);
    // The dash side is chosen only outside standard 1, which shows the consumable insert instead.
    bool DashEnabled() const;
    bool ConsumableShown() const;

    bool Bent() const;
    void SetBent(bool bent);
    bool LeftArrow() const;
    void SetLeftArrow(bool left);
    // The arrowhead radio: 0 filled, 1 open (the symbol's arrowhead style 1, the filled triangle,
    // and 0, the outline triangle).
    int ArrowStyle() const;
    void SetArrowStyle(int style);
    // The tail of the current line; placing, the first line starts with the stored choice and the
    // line current when the sheet closes gives it back.
    bool Tail() const;
    void SetTail(bool on);
    bool Repeat() const { return repeat_; }
    void SetRepeat(bool repeat) { repeat_ = repeat && !editing_; }

    int Lines() const;
    // 1 to 5 lines: default lines appended, the last ones removed (never the last line).
    void SetLines(int count);

    // The current reference line (0-4). Choosing one past the last appends default lines up to it;
    // lowering the count below it makes the last line current.
    int CurrentLine() const { return current_; }
    void SetCurrentLine(int index);
    // A copy of the current line, and putting an edited copy back (one replacement).
    WeldRefLine Line() const;
    void PutLine(const WeldRefLine& line);

    // The row of symbol buttons: the weld kind each of the 21 buttons (0-20) offers under the
    // standard, -1 for a button that is hidden. Standards other than 2 and 3 offer standard 1's.
    static constexpr int kButtons = 21;
    static int ButtonKind(int standard, int button);
    int Standard() const;
    // The weld symbol of a kind on the current line, or a new one with neither side present.
    WeldSymbol SymbolOfKind(unsigned char kind) const;

    void Store() const;

private:
    ZVWeldingSymbol& symbol_;
    bool editing_;
    bool repeat_ = true;
    int current_ = 0;
};
