/*
 * Edits a copy of one weld symbol and keeps a side's presence in step with its marks and texts.
 * Each edit picks its side by arrowSide and goes to the matching arrow or other setter. A mark
 * chosen through ClickContour, ClickNotch or SetMeltThrough turns the side on, while SetPresent
 * and SetText can also turn it off. Controls only reads the symbol, and the caller collects the
 * result through Symbol().
 */
#include "dialog/detailing/symbols/ZVWeldEditorModel.h"

ZVWeldEditorModel::ZVWeldEditorModel(const WeldSymbol& symbol, int standard) : symbol_(symbol), standard_(standard) {}

ZVWeldEditorModel::SideControls ZVWeldEditorModel::Controls(bool arrowSide) const {
    SideControls c;
    const WeldSymbol& s = symbol_;
    if (arrowSide) {
        c.present = s.IsAllowedArrow(standard_);
        c.texts = s.GetAllowedArrowStrings(standard_);
        c.flatFlush = s.IsAllowedArrowFlatFlush(standard_);
        c.concave = s.IsAllowedArrowConcave(standard_);
        c.convex = s.IsAllowedArrowConvex(standard_);
        c.meltThrough = s.IsAllowedArrowMeltThrough(standard_);
        c.notches = standard_ == 3 && s.IsAllowedArrowNotch();
    } else {
        c.present = s.IsAllowedOther(standard_);
        c.texts = s.GetAllowedOtherStrings(standard_);
        c.flatFlush = s.IsAllowedOtherFlatFlush(standard_);
        c.concave = s.IsAllowedOtherConcave(standard_);
        c.convex = s.IsAllowedOtherConvex(standard_);
        c.meltThrough = s.IsAllowedOtherMeltThrough(standard_);
        c.notches = standard_ == 3 && s.IsAllowedOtherNotch();
    }
    // Held to 0 to 4, so the count can serve as a bound over the four texts: -1 becomes 0 and 6
    // becomes 4.
    if (c.texts < 0) c.texts = 0;
    if (c.texts > static_cast<int>(kTexts)) c.texts = static_cast<int>(kTexts);
    return c;
}

void ZVWeldEditorModel::SetPresent(bool arrowSide, bool present) {
    if (arrowSide) {
        symbol_.SetArrow(present);
        if (!present) {
            symbol_.SetArrowMeltThrough(false);
            symbol_.SetArrowContour(WeldSymbol::NoContour);
        }
    } else {
        symbol_.SetOther(present);
        if (!present) {
            symbol_.SetOtherMeltThrough(false);
            symbol_.SetOtherContour(WeldSymbol::NoContour);
        }
    }
}

void ZVWeldEditorModel::SetText(bool arrowSide, unsigned index, const std::string& text) {
    if (index >= kTexts) return;
    if (arrowSide)
        symbol_.SetArrowString(text, index);
    else
        symbol_.SetOtherString(text, index);
    // All four texts are read back after the write, because presence depends on the whole side.
    // Clearing text 0 while text 2 is still filled leaves presence as it was.
    bool any = false;
    for (unsigned k = 0; k < kTexts; ++k) {
        std::string t;
        const int r = arrowSide ? symbol_.GetArrowString(t, k) : symbol_.GetOtherString(t, k);
        if (r == 0 && !t.empty()) any = true;
    }
    // SetPresent is used rather than the plain setter, so melt-through and contour go together
    // with the last text.
    if (!any)
        SetPresent(arrowSide, false);
    else if (!text.empty())
        arrowSide ? symbol_.SetArrow(true) : symbol_.SetOther(true);
}

void ZVWeldEditorModel::SetContour(bool arrowSide, unsigned char contour) {
    if (arrowSide)
        symbol_.SetArrowContour(contour);
    else
        symbol_.SetOtherContour(contour);
}

void ZVWeldEditorModel::ClickContour(bool arrowSide, unsigned char contour) {
    const unsigned char now = arrowSide ? symbol_.GetArrowContour() : symbol_.GetOtherContour();
    if (now == contour) {
        SetContour(arrowSide, WeldSymbol::NoContour);
        return;
    }
    SetContour(arrowSide, contour);
    // SetContour leaves presence alone, so the click has to turn the side on itself.
    arrowSide ? symbol_.SetArrow(true) : symbol_.SetOther(true);
}

void ZVWeldEditorModel::ClickNotch(bool arrowSide, unsigned char notch) {
    const unsigned char now = arrowSide ? symbol_.GetArrowNotch() : symbol_.GetOtherNotch();
    // With notch 1 set, a click on 1 clears it and a click on 2 swaps it. Clearing leaves presence
    // as it is.
    const unsigned char next = now == notch ? static_cast<unsigned char>(WeldSymbol::NoNotch) : notch;
    arrowSide ? symbol_.SetArrowNotch(next) : symbol_.SetOtherNotch(next);
    if (next != WeldSymbol::NoNotch) arrowSide ? symbol_.SetArrow(true) : symbol_.SetOther(true);
}

void ZVWeldEditorModel::SetMeltThrough(bool arrowSide, bool on) {
    arrowSide ? symbol_.SetArrowMeltThrough(on) : symbol_.SetOtherMeltThrough(on);
    if (on) arrowSide ? symbol_.SetArrow(true) : symbol_.SetOther(true);
}
