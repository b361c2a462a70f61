// The title of a part's windows: its file, its name, the layout it shows, the chain of an
// in-context edit and its changes; and lengths given in inches converted to the part's units.
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVInContextFixture.h"

#include <functional>

namespace {

class ZVPartDocTitleTest : public ZVInContextFixture {};

TEST_F(ZVPartDocTitleTest, TheTitleNamesTheFilePartLayoutEditChainAndChanges) {
    a.SetPartName("P1");
    b.SetPartName("R1");
    c.SetPartName("R2");
    a.SetModifiedFlag(false);
    a.SetTitle("a.zvd");
    EXPECT_EQ(a.GetTitle(), "a.zvd [P1]");

    ZVLayout& sheet = *AddLayout(a, "Sheet");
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

// The window of a part, as far as its title goes.
class TitledFrame : public ZVPartFrameLink {
public:
    bool IsLayoutFrame() const override { return false; }
    void SerializeFrame(ZVArchive&) override {}
    void SetFrameTitle(const std::string& t) override { title = t; }
    std::string title;
};

// Nobody renews the title by hand: a layout switch, an in-context edit and a change each bring
// the document's title and its window's up to date as they happen.
TEST_F(ZVPartDocTitleTest, TheTitleAndTheWindowFollowEachSwitchEditAndChangeAsItHappens) {
    a.SetPartName("P1");
    b.SetPartName("R1");
    c.SetPartName("R2");
    a.SetModifiedFlag(false);
    TitledFrame window;
    a.SetModelFrame(&window);
    a.SetTitle("bracket.zvd");
    ZVLayout& sheet = *AddLayout(a, "Sheet");
    struct Case {
        const char* what;
        std::function<void()> step;
        const char* want;
    };
    const Case cases[] = {
        {"the file named", [] {}, "bracket.zvd [P1]"},
        {"a layout shown",
         [&] {
             a.SetLayoutMode(true);
             a.SetActiveLayout(&sheet);
         },
         "bracket.zvd [P1] <Sheet>"},
        {"an in-context edit begun", [&] { a.BeginInContextEdit(Chain({refAB, refBC})); },
         "bracket.zvd [P1] <Sheet> {R1:R2}"},
        {"an in-context edit ended", [&] { a.EndInContextEdit(); }, "bracket.zvd [P1] <Sheet>"},
        {"back to the model", [&] { a.SetLayoutMode(false); }, "bracket.zvd [P1]"},
        {"a change noted",
         [&] {
             AddLevel(a);
             a.NoteState();
         },
         "bracket.zvd [P1] *"},
        {"saved", [&] { a.SetModifiedFlag(false); }, "bracket.zvd [P1]"},
        {"undone", [&] { (void)a.Undo(); }, "bracket.zvd [P1] *"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.step();
        EXPECT_EQ(a.GetTitle(), c.want);
        EXPECT_EQ(window.title, c.want) << "the window shows it";
    }
    a.SetActiveLayout(nullptr);
    a.SetModelFrame(nullptr);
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
