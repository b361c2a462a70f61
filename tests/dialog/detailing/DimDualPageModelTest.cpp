// The dual dimension page without its controls: the factor it shows for the part's and the dual
// units, the custom unit's scale and what it records, the rounding entries per mode, and what a
// selection of dimensions gets.
#include "dialog/detailing/dimensions/DimDualPageModel.h"

#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Dual = DimDualPageModel;
using Sheet = ZVDimSettingsSheetModel;

// Each test loads the page from a settings sheet, edits it through its setters and lets the
// sheet's Ok store the result and record the macro lines. The sheet works either on the part's
// active settings or on a selection of entities.
class DualPage : public ZVDetailingFixture {
protected:
    // The active-settings sheet on the part's settings, with this page loaded.
    struct Active {
        // Working must be filled before Load, because the page takes its values from the sheet.
        explicit Active(ZVPartDoc& doc) : sheet(&doc, true, nullptr), page(sheet) {
            doc.GetCurrentDetailSettings(sheet.Working(), true);
            sheet.Initial() = sheet.Working();
            sheet.SetPage(Sheet::kDual, &page);
            page.Load();
        }
        // Must stay declared before the page, which is constructed from it.
        Sheet sheet;
        Dual page;
    };
    // Reads the settings afresh from the part, so a check sees what was really stored and not the
    // sheet's working copy.
    ZVDetailSettings Part() {
        ZVDetailSettings s;
        doc.GetCurrentDetailSettings(s, true);
        return s;
    }
};

TEST_F(DualPage, AMillimetrePartWithInchDualUnitsShowsTheFactorDisabled) {
    ASSERT_EQ(doc.Set(147, 1, true), 0);  // the part in millimetres
    ASSERT_EQ(doc.Set(66, 0, true), 0);   // dual values in inches
    ASSERT_EQ(doc.Set(58, 1, true), 0);
    Active a(doc);
    EXPECT_EQ(a.page.UnitsEntry(), 0);
    // One millimetre is 1 / 25.4, about 0.03937 inches. Both units are fixed here, so the factor
    // is shown but can't be typed.
    EXPECT_NEAR(a.page.Factor(), 1 / 25.4, 1e-15);
    EXPECT_FALSE(a.page.IsEnabled(Dual::kFactor));
    EXPECT_FALSE(a.page.IsEnabled(Dual::kLabel));
    EXPECT_TRUE(a.page.IsEnabled(Dual::kMode));
    EXPECT_EQ(a.page.Label(), a.page.Labels().at(0));
    // Dual display off disables everything but its own box.
    a.page.ClickCheck(Dual::kDisplay, TriMixed);
    EXPECT_EQ(a.page.Display(), TriNo);
    EXPECT_TRUE(a.page.IsEnabled(Dual::kDisplay));
    EXPECT_FALSE(a.page.IsEnabled(Dual::kMode));
}

TEST_F(DualPage, TheCustomUnitStoresAndRecordsInchesPerUnit) {
    Active a(doc);
    a.page.ClickCheck(Dual::kDisplay, TriYes);
    a.page.SetUnitsEntry(Dual::kCustomEntry);
    EXPECT_TRUE(a.page.IsEnabled(Dual::kFactor));
    // The page shows units per inch, while the part stores the reciprocal, inches per unit: 1 / 72
    // = 0.0138888889.
    a.page.SetFactor(72);
    StartRecording();
    ASSERT_TRUE(a.sheet.Ok(1));
    const std::string recorded = Recorded();
    // The custom unit is recorded as 0 but stored as 9, so the two numbers must not be mixed up.
    EXPECT_NE(recorded.find("SET DUALUNITS, 0\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("SET DUALSCALE, 0.0138888889\n"), std::string::npos) << recorded;
    EXPECT_EQ(Part().GetDualUnits(), 9);
    EXPECT_DOUBLE_EQ(Part().GetDualConversion(), 1.0 / 72);

    // Reopened, the custom unit shows 72 again, and touching something else records no units.
    Active again(doc);
    EXPECT_EQ(again.page.UnitsEntry(), Dual::kCustomEntry);
    EXPECT_NEAR(again.page.Factor(), 72, 1e-9);
    again.page.SetPlacement(1);
    // Recording starts empty again, so the exact comparison below proves that only the placement
    // was written.
    StartRecording();
    ASSERT_TRUE(again.sheet.Ok(1));
    EXPECT_EQ(Recorded(), "SET DUALPLACE, 1\n");
}

TEST_F(DualPage, TheFactorIsKeptInRangeAndZeroIsRefused) {
    Active a(doc);
    a.page.SetUnitsEntry(Dual::kCustomEntry);
    const struct {
        double typed, kept;
    } cases[] = {{200000000, 100000000}, {-3, 0}, {0.5, 0.5}};
    for (const auto& c : cases) {
        a.page.SetFactor(c.typed);
        EXPECT_EQ(a.page.Factor(), c.kept) << c.typed;
    }
    a.page.SetFactor(0);
    // Zero lies within the range SetFactor keeps, so it takes Check to refuse it. NewScale then
    // answers 0 instead of dividing by zero.
    EXPECT_FALSE(a.page.Check());
    EXPECT_EQ(a.page.NewScale(), 0.0);
    // Never a scale of infinity: nothing is stored or recorded for it.
    StartRecording();
    // Called directly instead of through Ok, to show that the page itself holds the scale back.
    a.page.OnApply(true);
    EXPECT_EQ(Recorded().find("DUALSCALE"), std::string::npos);
    EXPECT_TRUE(std::isfinite(Part().GetDualConversion()));
}

TEST_F(DualPage, EachModeKeepsItsOwnRoundingChoice) {
    Active a(doc);
    a.page.SetRoundingEntry(4);  // four decimals
    // In mode 0 the entry is the number of decimals. In modes 1 and 2 entry n stands for the
    // fraction 1 / 2^(n + 1), so entry 2 is 1/8 and entry 5 is 1/64.
    a.page.SetMode(1);
    EXPECT_EQ(a.page.RoundingEntry(), 2);  // the default 1/8 is entry 2
    a.page.SetRoundingEntry(5);
    a.page.SetMode(0);
    EXPECT_EQ(a.page.RoundingEntry(), 4);
    a.page.SetMode(2);
    // Modes 1 and 2 share one fraction choice; only the decimals are kept apart from it.
    EXPECT_EQ(a.page.RoundingEntry(), 5);
    StartRecording();
    ASSERT_TRUE(a.sheet.Ok(1));
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("SET DUALPREC, 4\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("SET DUALRND, 64\n"), std::string::npos) << recorded;
    EXPECT_EQ(Part().GetDualRounding(), 64);
}

TEST_F(DualPage, RoundingsThatAreNoPowerOfTwoShowTheFirstEntry) {
    // The fractions begin at 1/2, so a stored 1 has no entry of its own either and falls back to
    // the first.
    for (int stored : {0, 1, 3, 12, 254, 255}) {
        Active a(doc);
        a.sheet.Working().SetDualRounding(static_cast<std::uint8_t>(stored));
        a.sheet.Working().SetDualRep(1);
        // Active has already loaded the page, so it is loaded again to pick up the values just
        // changed.
        a.page.Load();
        EXPECT_EQ(a.page.RoundingEntry(), 0) << stored;
    }
}

TEST_F(DualPage, ASelectionWithMixedRoundingsGetsTwoAndOnlyDimensionsChange) {
    ZVDimAttrib four = Attrib(), eight = Attrib();
    four.dualRoundoff = 4;
    eight.dualRoundoff = 8;
    ZVLinearDim* a = Dim(0, four);
    ZVLinearDim* b = Dim(5, eight);
    ZVNote* note = Note("N");
    const std::vector<ZVEntity*> set{a, b, note};
    Sheet sheet(&doc, false, &set);
    Dual page(sheet);
    sheet.SetPage(Sheet::kDual, &page);
    page.Load();
    EXPECT_EQ(page.Display(), TriNo);
    EXPECT_EQ(page.RoundingEntry(), 3);  // decimal mode: three decimals
    page.SetMode(1);
    // 4 and 8 have no common entry, so the first one, 1/2, is shown. Ok then writes a rounding of
    // 2 to both dimensions, even though nobody picked it.
    EXPECT_EQ(page.RoundingEntry(), 0);
    page.ClickCheck(Dual::kDisplay, TriYes);
    ASSERT_TRUE(sheet.Ok(1));
    for (ZVLinearDim* dim : {a, b}) {
        ZVDimAttrib got;
        dim->GetAttrib(got);
        EXPECT_TRUE(got.useDual);
        EXPECT_EQ(got.dualRep, 1);
        EXPECT_EQ(got.dualRoundoff, 2);
    }
    EXPECT_EQ(sheet.Working().GetDualRounding(), 2);
}

TEST_F(DualPage, AMixedLabelDisplayMayStayMixedAndIsNotApplied) {
    ZVDimAttrib on = Attrib(), off = Attrib();
    on.showDualLabel = true;
    ZVLinearDim* a = Dim(0, on);
    ZVLinearDim* b = Dim(5, off);
    const std::vector<ZVEntity*> set{a, b};
    Sheet sheet(&doc, false, &set);
    Dual page(sheet);
    sheet.SetPage(Sheet::kDual, &page);
    page.Load();
    EXPECT_EQ(page.LabelDisplay(), TriMixed);
    page.ClickCheck(Dual::kLabelDisplay, TriMixed);
    EXPECT_EQ(page.LabelDisplay(), TriMixed);
    // Gives Ok a real change to apply, while the mixed label display must leave each dimension its
    // own value.
    page.SetPlacement(1);
    StartRecording();
    ASSERT_TRUE(sheet.Ok(1));
    EXPECT_EQ(Recorded().find("DUALLBLDISP"), std::string::npos);
    ZVDimAttrib got;
    a->GetAttrib(got);
    EXPECT_TRUE(got.showDualLabel);
    EXPECT_EQ(got.dualPlacement, 1);
    b->GetAttrib(got);
    EXPECT_FALSE(got.showDualLabel);
}

TEST_F(DualPage, ALabelWithQuotesIsRecordedEscaped) {
    Active a(doc);
    a.page.SetUnitsEntry(Dual::kCustomEntry);
    a.page.SetLabel("in\"ch\\\nX");
    EXPECT_EQ(a.page.Labels().back(), "in\"ch\\\nX");
    StartRecording();
    ASSERT_TRUE(a.sheet.Ok(1));
    // Quote, backslash and line break are each written as a two-character escape, which keeps the
    // command on one line. The part stores the label unescaped.
    EXPECT_NE(Recorded().find("SETDUALLABEL \"in\\\"ch\\\\\\nX\"\n"), std::string::npos);
    EXPECT_EQ(Part().GetDualLabel(), "in\"ch\\\nX");
}

}  // namespace
