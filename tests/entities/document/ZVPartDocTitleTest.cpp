// The title of a part's windows: its file, its name, the layout it shows, the chain of an
// in-context edit and its changes; and lengths given in inches converted to the part's units.
#include "entities/document/ZVDatabase.h"
#include "entities/drawing/ZVLayout.h"
#include "tests/support/ZVInContextFixture.h"

namespace {

class ZVPartDocTitleTest : public ZVInContextFixture {};

TEST_F(ZVPartDocTitleTest, TheTitleNamesTheFilePartLayoutEditChainAndChanges) {
    a.SetPartName("P1");
    b.SetPartName("R1");
    c.SetPartName("R2");
    a.SetModifiedFlag(false);
    a.SetTitle("a.zvd");
    EXPECT_EQ(a.GetTitle(), "a.zvd [P1]");

    ZVLayout sheet;
    sheet.SetName("Sheet");
    a.SetLayoutMode(true);
    a.SetActiveLayout(&sheet);
    a.BeginInContextEdit(Chain({refAB, refBC}));
    a.SetModifiedFlag(true);  // a change of the flag renews the title
    EXPECT_EQ(a.GetTitle(), "a.zvd [P1] <Sheet> {R1:R2} *");

    a.EndInContextEdit();
    a.SetLayoutMode(false);
    a.UpdateTitle();
    EXPECT_EQ(a.GetTitle(), "a.zvd [P1] *");
    a.SetActiveLayout(nullptr);
}

}  // namespace

namespace {

// Defaults are given in inches: converting into the part's units and back gives the inches again.
TEST(ZVPartDocUnits, ALengthInThePartsUnitsConvertsBackToInches) {
    ZVPartDoc doc;
    struct Case {
        unsigned char units;
        double length;  // 2 inches in those units
    };
    const Case cases[] = {{0, 2.0}, {1, 50.8}, {2, 2.0 / 12}, {3, 5.08}, {4, 2.0 / 36}, {5, 0.0508}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.units));
        ASSERT_EQ(doc.GetDatabase()->SetUnits(c.units), 0);
        EXPECT_NEAR(doc.ConvertInchToCurrentUnit(2.0), c.length, 1e-12);
        EXPECT_NEAR(doc.ConvertCurrentUnitToInch(c.length), 2.0, 1e-12);
    }
}

}  // namespace
