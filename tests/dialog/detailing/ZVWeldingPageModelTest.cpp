// The welding symbol page without its controls: damaged settings read as their defaults, spacing
// and length at or below 0 or not finite are refused with the symbol's value shown again, the last
// reference line stays, standard 1 has no dash side, and editing starts from the symbol's own
// values and stores nothing.
#include "dialog/detailing/ZVWeldingPageModel.h"

#include "entities/annotations/ZVWeldingSymbol.h"
#include "services/ZVWinApp.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <string>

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

}  // namespace
