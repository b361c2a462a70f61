#pragma once
// The weld symbol editor without its controls. It works on a copy of one weld symbol of a
// reference line, which the caller puts back on OK: which side is present, its texts, contour,
// notch and melt-through, and which of them the symbol's kind allows under the drafting standard.
// Notch marks are offered under standard 3 only.
#include "entities/annotations/ZVWeldSymbol.h"

#include <array>
#include <string>

class ZVWeldEditorModel {
public:
    static constexpr unsigned kTexts = 4;

    // What one side offers: its texts (the first `texts` of four), contours, notches and
    // melt-through.
    struct SideControls {
        bool present = false;  // the presence check can be set
        int texts = 0;
        bool flatFlush = false, concave = false, convex = false, meltThrough = false, notches = false;
    };

    ZVWeldEditorModel(const WeldSymbol& symbol, int standard);

    const WeldSymbol& Symbol() const { return symbol_; }
    SideControls Controls(bool arrowSide) const;

    // Clearing a side's presence also clears its melt-through and contour.
    void SetPresent(bool arrowSide, bool present);
    // A text of a side; a side whose four texts are all empty is absent, whatever its contour.
    void SetText(bool arrowSide, unsigned index, const std::string& text);
    void SetContour(bool arrowSide, unsigned char contour);
    // A click on a contour button (1 flat/flush, 2 concave, 3 convex): a new contour makes the side
    // present; the contour already chosen is cleared instead.
    void ClickContour(bool arrowSide, unsigned char contour);
    // A click on a notch button (1 or 2), by the same rule as the contour buttons.
    void ClickNotch(bool arrowSide, unsigned char notch);
    // The melt-through mark; setting it makes the side present.
    void SetMeltThrough(bool arrowSide, bool on);

private:
    WeldSymbol symbol_;
    int standard_;
};
