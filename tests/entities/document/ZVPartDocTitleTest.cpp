// The title of a part's windows: its file, its name, the layout it shows, the chain of an
// in-context edit and its changes.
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
