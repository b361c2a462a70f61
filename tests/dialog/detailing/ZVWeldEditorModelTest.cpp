// The weld symbol editor without its controls: erasing a side's four texts marks it absent (its
// contour with it), clearing a side's presence clears its melt-through and contour, and the
// editor's copy is what changes until the caller puts it back.
#include "dialog/detailing/symbols/ZVWeldEditorModel.h"

#include <gtest/gtest.h>

namespace {

TEST(WeldEditor, ErasingASidesTextsMarksItAbsent) {
    WeldSymbol original(WeldSymbol::Fillet, true, true);
    original.SetArrowString("6", 0);
    original.SetArrowString("50", 2);
    original.SetArrowContour(WeldSymbol::Convex);
    original.SetOtherString("4", 0);
    ZVWeldEditorModel editor(original, 1);
    editor.SetText(true, 0, "");
    EXPECT_TRUE(editor.Symbol().IsArrow()) << "one text is left";
    editor.SetText(true, 2, "");
    EXPECT_FALSE(editor.Symbol().IsArrow()) << "all four erased, even with a contour";
    EXPECT_EQ(editor.Symbol().GetArrowContour(), WeldSymbol::NoContour);
    EXPECT_TRUE(editor.Symbol().IsOther());
    editor.SetText(true, 1, "8");
    EXPECT_TRUE(editor.Symbol().IsArrow()) << "a text brings the side back";
    EXPECT_TRUE(original.IsArrow()) << "the original is untouched until it is put back";

    original.SetOtherMeltThrough(true);
    original.SetOtherContour(WeldSymbol::Concave);
    ZVWeldEditorModel other(original, 2);
    other.SetPresent(false, false);
    EXPECT_FALSE(other.Symbol().IsOther());
    EXPECT_FALSE(other.Symbol().IsOtherMeltThrough());
    EXPECT_EQ(other.Symbol().GetOtherContour(), WeldSymbol::NoContour);
    EXPECT_EQ(other.Symbol().GetSymbolType(), WeldSymbol::Fillet) << "the symbol stays in the line";
}

// The controls follow the kind's allowance under the standard: never more than four texts.
TEST(WeldEditor, TheControlsFollowTheAllowanceRules) {
    for (int standard = 1; standard <= 3; ++standard)
        for (unsigned char type = 0; type <= WeldSymbol::SurfaceJoint; ++type) {
            const WeldSymbol s(type, true, true);
            const ZVWeldEditorModel editor(s, standard);
            for (const bool arrowSide : {true, false}) {
                const ZVWeldEditorModel::SideControls c = editor.Controls(arrowSide);
                EXPECT_GE(c.texts, 0);
                EXPECT_LE(c.texts, 4);
                EXPECT_EQ(c.present, arrowSide ? s.IsAllowedArrow(standard) : s.IsAllowedOther(standard));
                EXPECT_EQ(c.concave, arrowSide ? s.IsAllowedArrowConcave(standard) : s.IsAllowedOtherConcave(standard));
            }
        }
}

// A contour click chooses the contour and makes the side present; the same click again clears the
// contour. Melt-through makes its side present too.
TEST(WeldEditor, AContourClickedTwiceIsCleared) {
    ZVWeldEditorModel editor(WeldSymbol(WeldSymbol::Fillet, false, false), 1);
    editor.ClickContour(true, WeldSymbol::Convex);
    EXPECT_TRUE(editor.Symbol().IsArrow());
    EXPECT_EQ(editor.Symbol().GetArrowContour(), WeldSymbol::Convex);
    editor.ClickContour(true, WeldSymbol::Concave);
    EXPECT_EQ(editor.Symbol().GetArrowContour(), WeldSymbol::Concave);
    editor.ClickContour(true, WeldSymbol::Concave);
    EXPECT_EQ(editor.Symbol().GetArrowContour(), WeldSymbol::NoContour);
    EXPECT_TRUE(editor.Symbol().IsArrow()) << "clearing the contour leaves the side";
    EXPECT_FALSE(editor.Symbol().IsOther());
    editor.SetMeltThrough(false, true);
    EXPECT_TRUE(editor.Symbol().IsOther());
    EXPECT_TRUE(editor.Symbol().IsOtherMeltThrough());
}

// Notch marks are offered under standard 3 only, and there not for the kinds that take none; a
// notch click follows the contour rule: it makes the side present, the same click clears it.
TEST(WeldEditor, NotchesUnderStandardThreeOnly) {
    struct Case {
        int standard;
        unsigned char type;
        bool offered;
    };
    const Case cases[] = {{3, WeldSymbol::Fillet, true}, {1, WeldSymbol::Fillet, false},
                          {2, WeldSymbol::Fillet, false}, {3, 11, false},
                          {3, 12, false},                 {3, 14, false},
                          {3, 17, false},                 {3, 13, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "standard " << c.standard << ", type " << int(c.type));
        const ZVWeldEditorModel editor(WeldSymbol(c.type, true, true), c.standard);
        EXPECT_EQ(editor.Controls(true).notches, c.offered);
        EXPECT_EQ(editor.Controls(false).notches, c.offered);
    }
    ZVWeldEditorModel editor(WeldSymbol(WeldSymbol::Fillet, false, false), 3);
    editor.ClickNotch(false, WeldSymbol::Notch2);
    EXPECT_TRUE(editor.Symbol().IsOther());
    EXPECT_EQ(editor.Symbol().GetOtherNotch(), WeldSymbol::Notch2);
    EXPECT_EQ(editor.Symbol().GetArrowNotch(), WeldSymbol::NoNotch);
    editor.ClickNotch(false, WeldSymbol::Notch1);
    EXPECT_EQ(editor.Symbol().GetOtherNotch(), WeldSymbol::Notch1);
    editor.ClickNotch(false, WeldSymbol::Notch1);
    EXPECT_EQ(editor.Symbol().GetOtherNotch(), WeldSymbol::NoNotch);
    EXPECT_TRUE(editor.Symbol().IsOther()) << "clearing the notch leaves the side";
    EXPECT_FALSE(editor.Symbol().IsArrow());
}

}  // namespace
