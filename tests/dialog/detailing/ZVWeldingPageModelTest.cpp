// The welding symbol page without its controls: damaged settings read as their defaults, spacing
// and length at or below 0 or not finite are refused with the symbol's value shown again, the last
// reference line stays, standard 1 has no dash side, and editing starts from the symbol's own
// values and stores nothing.
#include "dialog/detailing/symbols/ZVWeldingPageModel.h"

#include "entities/annotations/ZVWeldingSymbol.h"
#include "services/ZVWinApp.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class WeldingPage : public ZVDetailingFixture {
protected:
    ZVWeldingSymbol* Symbol() {
        ZVTextAttrib a;
        return Add(store().create<ZVWeldingSymbol>(nullptr, a, ZVMatrix(), 10.0, 6.5, nullptr));
    }
};

TEST_F(WeldingPage, BadSpacingsAndLengthsAreRefusedAndTheLastLineStays) {
    ZVWinApp::PutSetting("Detail", "WeldLength", -1.0, 1.25);
    ZVWeldingSymbol* s = Symbol();
    ZVWeldingPageModel model(*s, false);
    EXPECT_EQ(model.Length(), 1.25) << "a damaged length reads as the default";
    for (const char* bad : {"0", "-2", "1/0", "nan", "abc"}) {
        SCOPED_TRACE(bad);
        std::string text = bad;
        EXPECT_FALSE(model.LeaveSpacing(text));
        EXPECT_EQ(model.Spacing(), 0.8125);
        EXPECT_EQ(text, "0.8125") << "the field shows the symbol's value again";
        text = bad;
        EXPECT_FALSE(model.LeaveLength(text));
        EXPECT_EQ(model.Length(), 1.25);
    }
    std::string good = "2*0.5";
    EXPECT_TRUE(model.LeaveLength(good));
    EXPECT_EQ(model.Length(), 1.0);

    model.SetLines(4);
    EXPECT_EQ(model.Lines(), 4);
    model.SetLines(0);
    EXPECT_EQ(model.Lines(), 1) << "the last line cannot be removed";
    EXPECT_EQ(s->RemoveRefLine(-1), 29);
}

// Standard 1 chooses no dash side and shows the consumable insert; the others the reverse. Editing
// starts from the symbol and writes no setting.
TEST_F(WeldingPage, StandardOneHasNoDashSideAndEditingKeepsTheSymbolsValues) {
    ZVWeldingSymbol* s = Symbol();
    s->SetDraftStandard(1);
    s->SetDashUp(true);
    ZVWeldingPageModel one(*s, true);
    EXPECT_FALSE(one.DashEnabled());
    EXPECT_TRUE(one.ConsumableShown());
    one.SetDashUp(false);
    EXPECT_TRUE(s->IsDashUp()) << "no dash side under standard 1";
    EXPECT_EQ(one.Spacing(), 6.5) << "the symbol's own spacing";
    EXPECT_FALSE(one.Repeat());
    std::string text = "3";
    EXPECT_TRUE(one.LeaveSpacing(text));
    one.Store();
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "WeldSpacing", 0.8125), 0.8125) << "editing stores nothing";
    s->SetDraftStandard(2);
    EXPECT_TRUE(one.DashEnabled());
    EXPECT_FALSE(one.ConsumableShown());
}

// The current line: choosing line 4 of two appends two default lines; lowering the count below it
// makes the last remaining line current. An edited copy goes back to the current line only.
TEST_F(WeldingPage, TheCurrentLineGrowsTheListAndFollowsTheCount) {
    ZVWeldingSymbol* s = Symbol();
    ZVWeldingPageModel model(*s, true);
    model.SetLines(2);
    model.SetCurrentLine(3);
    EXPECT_EQ(model.Lines(), 4);
    EXPECT_EQ(model.CurrentLine(), 3);
    WeldRefLine line = model.Line();
    EXPECT_TRUE(line.IsTail()) << "a default line";
    WeldSymbol fillet = model.SymbolOfKind(WeldSymbol::Fillet);
    EXPECT_FALSE(fillet.IsArrow() || fillet.IsOther()) << "a new symbol stands on neither side";
    fillet.SetArrow(true);
    line.AddReplaceWeldSymbol(fillet);
    line.SetBacking(true);
    model.PutLine(line);
    EXPECT_TRUE(model.SymbolOfKind(WeldSymbol::Fillet).IsArrow());
    WeldRefLine first;
    ASSERT_EQ(s->GetRefLine(first, 0), 0);
    EXPECT_FALSE(first.IsSymbolThere(WeldSymbol::Fillet)) << "only the current line changes";
    model.SetLines(2);
    EXPECT_EQ(model.CurrentLine(), 1);
    model.SetCurrentLine(9);
    EXPECT_EQ(model.CurrentLine(), 4) << "never past five lines";
    EXPECT_EQ(model.Lines(), 5);
}

// Placing starts the first line's tail and the arrowhead from the stored choices and gives back
// the tail of the line current at the end and the arrowhead chosen; editing leaves both settings.
TEST_F(WeldingPage, TheTailAndTheArrowheadComeFromTheSettingsAndGoBackThere) {
    ZVWinApp::PutSetting("Detail", "WeldTail", 0, 1);
    ZVWinApp::PutSetting("Detail", "WeldUnfilledArrow", 1, 0);
    ZVWeldingSymbol* s = Symbol();
    ZVWeldingPageModel placing(*s, false);
    EXPECT_FALSE(placing.Tail()) << "the stored tail";
    EXPECT_EQ(s->GetArrowStyle(), 0) << "the stored open arrowhead: the outline triangle";
    EXPECT_EQ(placing.ArrowStyle(), 1);
    placing.SetArrowStyle(0);
    EXPECT_EQ(s->GetArrowStyle(), 1) << "the filled triangle";
    placing.SetArrowStyle(1);
    placing.SetCurrentLine(1);
    EXPECT_TRUE(placing.Tail()) << "a new line has its tail";
    placing.SetTail(false);
    (void)ZVWinApp::DeleteSetting("Detail", "WeldTail");
    (void)ZVWinApp::DeleteSetting("Detail", "WeldUnfilledArrow");
    placing.Store();
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "WeldTail", 1), 0) << "the tail of the line current at the end";
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "WeldUnfilledArrow", 0), 1);

    ZVWinApp::PutSetting("Detail", "WeldTail", 0, 1);
    ZVWeldingSymbol* placed = Symbol();
    placed->SetArrowStyle(0);
    ZVWeldingPageModel editing(*placed, true);
    EXPECT_TRUE(editing.Tail()) << "the symbol's own line";
    EXPECT_EQ(editing.ArrowStyle(), 1) << "the symbol's own open arrowhead";
    editing.SetTail(false);
    editing.Store();
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "WeldTail", 1), 0) << "editing stores nothing";
    WeldRefLine first;
    ASSERT_EQ(placed->GetRefLine(first, 0), 0);
    EXPECT_FALSE(first.IsTail());
    (void)ZVWinApp::DeleteSetting("Detail", "WeldTail");
    (void)ZVWinApp::DeleteSetting("Detail", "WeldUnfilledArrow");
}

// The symbol buttons by standard: every kind a standard draws has exactly one button, the ones it
// lacks none; standards outside 1-3 offer standard 1's row.
TEST(WeldingButtons, EachStandardOffersItsKindsOnce) {
    const auto kinds = [](int standard) {
        std::vector<int> seen;
        for (int b = 0; b < ZVWeldingPageModel::kButtons; ++b)
            if (const int k = ZVWeldingPageModel::ButtonKind(standard, b); k >= 0) seen.push_back(k);
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    using W = WeldSymbol;
    const std::vector<int> one{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::vector<int> two{0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 17, 18, 19, 22};
    const std::vector<int> three{0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 17, 18, 19, 20, 21, 22, 23, 24};
    EXPECT_EQ(kinds(1), one);
    EXPECT_EQ(kinds(2), two);
    EXPECT_EQ(kinds(3), three);
    EXPECT_EQ(kinds(0), one);
    EXPECT_EQ(kinds(7), one);
    EXPECT_EQ(ZVWeldingPageModel::ButtonKind(1, 0), W::Fillet);
    EXPECT_EQ(ZVWeldingPageModel::ButtonKind(2, 8), -1) << "standard 2 hides the ninth button";
    EXPECT_EQ(ZVWeldingPageModel::ButtonKind(3, 20), W::SurfaceJoint);
    EXPECT_EQ(ZVWeldingPageModel::ButtonKind(1, 21), -1);
    EXPECT_EQ(ZVWeldingPageModel::ButtonKind(1, -1), -1);
}

}  // namespace
