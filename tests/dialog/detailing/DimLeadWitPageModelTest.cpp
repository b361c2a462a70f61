// The leader and witness page without its controls: gaps typed as percentages, the ranges, what a
// selection that disagrees leaves alone, the component colours (recorded as colour plus one, and
// replayed to the same colour), and which controls the entities enable.
#include "dialog/detailing/dimensions/DimLeadWitPageModel.h"

#include "display/ZVBasicAttrib.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <string>
#include <vector>

namespace {

using LW = DimLeadWitPageModel;
using Sheet = ZVDimSettingsSheetModel;
using DS = ZVDetailSettings;

// Each test sets up a sheet model with this one page on it, changes values through the page's
// setters and presses Ok. It then checks where the result lands: the recorded macro lines, the
// part's settings, or the attributes of the dimensions. Active edits the part's own settings,
// while Selection edits a set of entities.
class LeadWitPage : public ZVDetailingFixture {
protected:
    struct Active {
        // The working settings are filled from the part before Load, because the page takes its
        // values from the sheet's working copy. Loading first would show values that are not the
        // part's.
        explicit Active(ZVPartDoc& doc) : sheet(&doc, true, nullptr), page(sheet) {
            doc.GetCurrentDetailSettings(sheet.Working(), true);
            sheet.SetPage(Sheet::kLeadWit, &page);
            page.Load();
        }
        // The page is constructed from the sheet, so the sheet has to stay declared before it.
        Sheet sheet;
        LW page;
    };
    struct Selection {
        Selection(ZVPartDoc& doc, std::vector<ZVEntity*> set) : entities(std::move(set)), sheet(&doc, false, &entities),
                                                                 page(sheet) {
            sheet.SetPage(Sheet::kLeadWit, &page);
            page.Load();
        }
        // The sheet receives the address of this vector, so the vector is declared first and must
        // live as long as the sheet.
        std::vector<ZVEntity*> entities;
        Sheet sheet;
        LW page;
    };
    static ZVDimAttrib Get(const ZVDimension* dim) {
        ZVDimAttrib a;
        dim->GetAttrib(a);
        return a;
    }
};

// The page stores a gap as a ratio and takes it as a percentage: 25 typed is kept as 0.25, and
// Percent turns it back into 25.
TEST_F(LeadWitPage, GapsAreTypedAsPercentagesAndKeptInRange) {
    Active a(doc);
    a.sheet.Working().SetWitnessGap(0.5);
    a.page.Load();
    a.page.SetWitnessGapPercent(25);
    EXPECT_DOUBLE_EQ(a.page.WitnessGap(), 0.25);
    EXPECT_DOUBLE_EQ(LW::Percent(a.page.WitnessGap()), 25);
    // Recording starts after the edits, so the text compared below holds what Ok writes.
    StartRecording();
    ASSERT_TRUE(a.sheet.Ok(3));
    // The whole text is compared, so a line for a setting that was not changed would fail the
    // test.
    EXPECT_EQ(Recorded(), "SET WIT_GAP, 0.2500000000\n");
    ZVDetailSettings part;
    doc.GetCurrentDetailSettings(part, true);
    EXPECT_DOUBLE_EQ(part.GetWitnessGap(), 0.25);

    // The limits apply to the stored ratio, not to the typed percentage: 1000000 percent would be
    // 10000 and is held at 9999.99, and 200000 percent would be 2000 and is held at 999.99. The
    // distance is no percentage, so 2e6 is held directly at 999999. The mixed marker passes
    // through unchanged, otherwise a value the selection disagrees on would turn into a real
    // distance.
    const struct {
        void (LW::*set)(double);
        double (LW::*get)() const;
        double typed, kept;
    } cases[] = {{&LW::SetWitnessGapPercent, &LW::WitnessGap, 1000000, 9999.99},
                 {&LW::SetArrowGapPercent, &LW::ArrowGap, -3, 0},
                 {&LW::SetArrowGapPercent, &LW::ArrowGap, 200000, 999.99},
                 {&LW::SetDistance, &LW::Distance, 2e6, 999999},
                 {&LW::SetDistance, &LW::Distance, DS::kRealMixed, DS::kRealMixed}};
    for (const auto& c : cases) {
        (a.page.*c.set)(c.typed);
        EXPECT_DOUBLE_EQ((a.page.*c.get)(), c.kept) << c.typed;
    }
}

TEST_F(LeadWitPage, ComponentColoursRecordAsColourPlusOneAndReplayToTheSameColour) {
    Active a(doc);
    // A click that arrives as mixed counts as off; switching the components on then enables the
    // arrow's colour and pen.
    a.page.ClickComponents(TriMixed);
    EXPECT_EQ(a.page.Components(), TriNo);
    a.page.ClickComponents(TriYes);
    EXPECT_TRUE(a.page.IsEnabled(LW::kArrowAttrib));
    a.page.SetComponentAttrib(LW::kArrowPart, 5, 2);
    StartRecording();
    ASSERT_TRUE(a.sheet.Ok(3));
    const std::string recorded = Recorded();
    // The colour is shifted by one in the record, 5 becoming 6, while pen 2 is written as it is.
    EXPECT_NE(recorded.find("SET ARR_COLOR, 6\nSET ARR_PEN, 2\n"), std::string::npos) << recorded;
    int colour = -1;
    // Read from the part, the colour comes back without the shift.
    ASSERT_EQ(doc.Get(7, colour, true), 0);
    EXPECT_EQ(colour, 5);

    // The recorded line, replayed into a fresh part, gives the same colour.
    ZVPartDoc fresh;
    // The keyword takes the recorded 6 and stores 5, undoing the shift. Changing one side alone
    // would move the colour by one at each replay.
    ASSERT_EQ(fresh.SetByKeyword("SET ARR_COLOR", {{6.0}, ""}), 0);
    ASSERT_EQ(fresh.Get(7, colour, true), 0);
    EXPECT_EQ(colour, 5);
}

// Values that differ load as markers, -1 for an arrow style and kRealMixed for a gap. Ok must
// neither record a marker nor write it into the dimensions.
TEST_F(LeadWitPage, ValuesASelectionDisagreesOnAreLeftAlone) {
    ZVDimAttrib first = Attrib(), second = Attrib();
    first.arrowStyle = 1;
    second.arrowStyle = 2;
    first.witnessGap = 0.1;
    second.witnessGap = 0.2;
    ZVLinearDim* a = Dim(0, first);
    ZVLinearDim* b = Dim(5, second);
    Selection s(doc, {a, b});
    EXPECT_EQ(s.page.FirstArrow(), -1);
    // Percent hands the marker on as it is; multiplied by 100 it would no longer be recognised as
    // mixed.
    EXPECT_EQ(LW::Percent(s.page.WitnessGap()), DS::kRealMixed);
    // These two fields are set by the user, so they reach both dimensions although other fields
    // stay mixed.
    s.page.SetSecondArrow(4);
    s.page.SetArrowDirection(1);
    StartRecording();
    ASSERT_TRUE(s.sheet.Ok(3));
    const std::string recorded = Recorded();
    EXPECT_EQ(recorded.find("ARR1STYLE"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("WIT_GAP"), std::string::npos) << recorded;
    EXPECT_EQ(Get(a).arrowStyle, 1);
    EXPECT_EQ(Get(b).arrowStyle, 2);
    EXPECT_DOUBLE_EQ(Get(a).witnessGap, 0.1);
    EXPECT_DOUBLE_EQ(Get(b).witnessGap, 0.2);
    for (ZVLinearDim* dim : {a, b}) {
        EXPECT_EQ(Get(dim).secondArrowStyle, 4);
        EXPECT_EQ(Get(dim).arrowDirection, 1);
    }
}

// Being mixed is decided value by value: the leader colours 1 and 4 differ and are kept, while the
// witness colour and pen set on the page go to both dimensions.
TEST_F(LeadWitPage, ComponentColoursASelectionDisagreesOnStayEachEntitysOwn) {
    ZVDimAttrib red = Attrib(), blue = Attrib();
    red.useComponentAttributes = blue.useComponentAttributes = true;
    red.leader.colour = 1;
    blue.leader.colour = 4;
    red.leader.pen = blue.leader.pen = 2;
    ZVLinearDim* a = Dim(0, red);
    ZVLinearDim* b = Dim(5, blue);
    Selection s(doc, {a, b});
    EXPECT_EQ(s.page.Components(), TriYes);
    s.page.SetComponentAttrib(LW::kWitnessPart, 7, 3);
    ASSERT_TRUE(s.sheet.Ok(3));
    EXPECT_EQ(a->GetLeaderColor(), 1);
    EXPECT_EQ(b->GetLeaderColor(), 4);
    EXPECT_EQ(a->GetLeaderPen(), 2);
    EXPECT_EQ(a->GetWitnessColor(), 7);
    EXPECT_EQ(b->GetWitnessPen(), 3);
}

// Leader 3 leaves the distance off and leader 4 switches it on, so the enabling follows the
// current choice as well as the kinds of entity.
TEST_F(LeadWitPage, TheEntitiesKindsEnableTheControls) {
    Active a(doc);
    a.page.SetLeader(3);
    EXPECT_FALSE(a.page.IsEnabled(LW::kDistance));
    a.page.SetLeader(4);
    EXPECT_TRUE(a.page.IsEnabled(LW::kDistance));
    EXPECT_TRUE(a.page.IsEnabled(LW::kDistanceFirst));
    EXPECT_FALSE(a.page.IsEnabled(LW::kWitnessAttrib));  // components off

    // A note (like a cutting-plane line) enables nothing on this page.
    Selection notes(doc, {Note("N")});
    for (int id : {LW::kWitness, LW::kWitnessGap, LW::kFirstArrow, LW::kSecondArrow, LW::kArrowGap, LW::kLeader,
                   LW::kDistance, LW::kComponents, LW::kArrowAttrib, LW::kLeaderHeading})
        EXPECT_FALSE(notes.page.IsEnabled(id)) << id;
    // The distance and the arrow attributes are not in this list, because they also depend on the
    // leader chosen and on the components being on.
    Selection dims(doc, {Dim(0)});
    for (int id : {LW::kWitness, LW::kWitnessGap, LW::kFirstArrow, LW::kSecondArrow, LW::kArrowGap, LW::kLeader,
                   LW::kComponents})
        EXPECT_TRUE(dims.page.IsEnabled(id)) << id;
}

// The sign is dealt with in Load: a stored -1 reads as 1.0 on the page.
TEST_F(LeadWitPage, ANegativeLeaderDistanceShowsOne) {
    Active a(doc);
    a.sheet.Working().SetLeaderGap(-1);
    a.page.Load();
    EXPECT_EQ(a.page.Distance(), 1.0);
}

}  // namespace

namespace {

// Typing a value settles a disagreement: 0.1 and 0.3 both become 0.4. The note in the selection
// does not keep Ok from reaching the dimensions.
TEST_F(LeadWitPage, AGapTypedForASelectionReachesEveryDimension) {
    ZVDimAttrib narrow = Attrib(), wide = Attrib();
    narrow.witnessGap = 0.1;
    wide.witnessGap = 0.3;
    ZVLinearDim* a = Dim(0, narrow);
    ZVLinearDim* b = Dim(5, wide);
    Selection s(doc, {a, b, Note("N")});
    s.page.SetWitnessGapPercent(40);
    s.page.SetArrowGapPercent(10);
    ASSERT_TRUE(s.sheet.Ok(3));
    for (ZVLinearDim* dim : {a, b}) {
        EXPECT_DOUBLE_EQ(Get(dim).witnessGap, 0.4);
        EXPECT_DOUBLE_EQ(Get(dim).arrowGap, 0.1);
    }
    EXPECT_DOUBLE_EQ(s.sheet.Working().GetWitnessGap(), 0.4);
}

}  // namespace
