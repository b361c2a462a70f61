// The representation page without its controls: the custom unit's scale and what it records, what
// a selection that disagrees leaves alone (units, tolerances, the fraction rounding), the decimal
// point, the tolerance fields' text and which fields each tolerance mode enables.
#include "dialog/detailing/dimensions/DimRepresentPageModel.h"

#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <string>
#include <vector>

namespace {

using Rep = DimRepresentPageModel;
using Sheet = ZVDimSettingsSheetModel;
using DS = ZVDetailSettings;

// Here too a page on its own sheet is changed and confirmed with Ok, then the recording, the part
// or the dimensions are read back. Active works on the part's settings and Selection on given
// entities, where a value that differs between them must survive an Ok that changes others.
class RepresentPage : public ZVDetailingFixture {
protected:
    struct Active {
        // The part's settings are copied into the sheet before the page loads, as the page shows
        // what the sheet holds.
        explicit Active(ZVPartDoc& doc) : sheet(&doc, true, nullptr), page(sheet) {
            doc.GetCurrentDetailSettings(sheet.Working(), true);
            sheet.SetPage(Sheet::kRepresent, &page);
            page.Load();
        }
        Sheet sheet;
        Rep page;
    };
    struct Selection {
        Selection(ZVPartDoc& doc, std::vector<ZVEntity*> set)
            : entities(std::move(set)), sheet(&doc, false, &entities), page(sheet) {
            sheet.SetPage(Sheet::kRepresent, &page);
            page.Load();
        }
        // Declared ahead of the sheet, which keeps working with the address of this vector.
        std::vector<ZVEntity*> entities;
        Sheet sheet;
        Rep page;
    };
    static ZVDimAttrib Get(const ZVDimension* dim) {
        ZVDimAttrib a;
        dim->GetAttrib(a);
        return a;
    }
};

// The factor shown is the inverse of the stored scale: 2 typed gives 1 / 2 = 0.5. The custom unit
// is 9 in the settings but is recorded as DIMUNIT 0, so the two numbers must not be mixed up.
TEST_F(RepresentPage, TheCustomUnitRecordsItsScaleOnceAndNotAgainWhenUnchanged) {
    Active a(doc);
    a.page.SetUnitsEntry(Rep::kCustomEntry);
    EXPECT_TRUE(a.page.IsEnabled(Rep::kFactor));
    a.page.SetFactor(2);
    StartRecording();
    ASSERT_TRUE(a.sheet.Ok(0));
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("SET DIMUNIT, 0\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("SET USERSCALE, 0.5000000000\n"), std::string::npos) << recorded;
    ZVDetailSettings part;
    doc.GetCurrentDetailSettings(part, true);
    EXPECT_EQ(part.GetPrimaryUnits(), 9);
    EXPECT_DOUBLE_EQ(part.GetPrimaryConversion(), 0.5);

    // A second sheet on the same part has to recognise the custom unit and turn 0.5 back into the
    // factor 2.
    Active again(doc);
    EXPECT_EQ(again.page.UnitsEntry(), Rep::kCustomEntry);
    EXPECT_DOUBLE_EQ(again.page.Factor(), 2);
    again.page.ClickCheck(Rep::kLinearLeadZero, TriYes);
    StartRecording();
    ASSERT_TRUE(again.sheet.Ok(0));
    // With a single box ticked, a single line is expected. Unit and scale are equal to what the
    // part holds and are not recorded again.
    EXPECT_EQ(Recorded(), "SET LDZERO_LIN, 1\n");
}

// The two dimensions differ in units, upper tolerance and rounding but share tolerance type 2. The
// differing values show as -1 or as an empty text and must come through Ok untouched.
TEST_F(RepresentPage, ASelectionKeepsWhatItsDimensionsDisagreeOn) {
    ZVDimAttrib inch = Attrib(), mm = Attrib();
    mm.units = 1;
    inch.toleranceType = mm.toleranceType = 2;
    inch.positiveTolerance = 0.01;
    mm.positiveTolerance = 0.02;
    inch.roundoff = 4;
    mm.roundoff = 16;
    ZVLinearDim* a = Dim(0, inch);
    ZVLinearDim* b = Dim(5, mm);
    Selection s(doc, {a, b});
    EXPECT_EQ(s.page.UnitsEntry(), -1);
    EXPECT_EQ(Rep::ToleranceText(s.page.LinearUpper()), "");
    // Linear dimensions only: the angular group stays off and undecided.
    EXPECT_FALSE(s.page.IsEnabled(Rep::kAngularMode));
    EXPECT_EQ(s.page.AngularLeadZero(), TriNotSet);
    // The new representation goes to both dimensions. The rounding, 4 against 16, then shows entry
    // 0, but that is display: it is not recorded, and each dimension keeps its own number.
    s.page.SetLinearMode(1);
    EXPECT_EQ(s.page.LinearRoundingEntry(), 0);
    s.page.SetTolerance(Rep::kLinearLower, -0.005);
    StartRecording();
    ASSERT_TRUE(s.sheet.Ok(0));
    const std::string recorded = Recorded();
    // None of these may be recorded: the first three because the dimensions disagree, the angular
    // ones because no angular dimension is selected.
    for (const char* absent : {"DIMUNIT", "LTOL_MAX", "FRACT_RND_LIN", "LDZERO_ANG", "TRZERO_ANG", "DEC_RND_ANG",
                               "ATLMODE"})
        EXPECT_EQ(recorded.find(absent), std::string::npos) << absent << " in " << recorded;
    EXPECT_NE(recorded.find("SET LTOL_MIN, -0.0050000000\n"), std::string::npos) << recorded;
    EXPECT_EQ(Get(a).units, 0);
    EXPECT_EQ(Get(b).units, 1);
    EXPECT_DOUBLE_EQ(Get(a).positiveTolerance, 0.01);
    EXPECT_DOUBLE_EQ(Get(b).positiveTolerance, 0.02);
    EXPECT_EQ(Get(a).roundoff, 4);
    EXPECT_EQ(Get(b).roundoff, 16);
    for (ZVLinearDim* dim : {a, b}) {
        EXPECT_EQ(Get(dim).representation, 1);
        EXPECT_DOUBLE_EQ(Get(dim).negativeTolerance, -0.005);
    }
}

// A refused text leaves the current character in place and shows one message. An accepted one goes
// to the front of the list, so after ',', ':' and ';' the '.' has dropped off the end.
TEST_F(RepresentPage, ADecimalPointIsExactlyOneCharacterAndTheListKeepsThree) {
    Active a(doc);
    // Boxes shown earlier are cleared so that the count of two belongs to the two refused texts.
    boxes->Clear();
    EXPECT_FALSE(a.page.SetDecimalPointText(",,"));
    EXPECT_FALSE(a.page.SetDecimalPointText(""));
    EXPECT_EQ(boxes->Shown().size(), 2u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(Rep::kDecimalPointMessage));
    EXPECT_EQ(a.page.DecimalPoint(), '.');
    for (const char* c : {",", ":", ";"}) EXPECT_TRUE(a.page.SetDecimalPointText(c));
    EXPECT_EQ(a.page.DecimalPoints(), (std::vector<char>{';', ':', ','}));
    EXPECT_EQ(a.page.DecimalPoint(), ';');
}

// Modes 0 and 1 use no tolerance value, 2 and 4 use both, 3 and 5 just the upper one. The zero
// representation follows the upper field.
TEST_F(RepresentPage, ToleranceModesEnableTheirFields) {
    Active a(doc);
    const struct {
        int mode;
        bool upper, lower;
    } cases[] = {{0, false, false}, {1, false, false}, {2, true, true},
                 {3, true, false},  {4, true, true},   {5, true, false}};
    for (const auto& c : cases) {
        a.page.SetLinearTolMode(c.mode);
        EXPECT_EQ(a.page.IsEnabled(Rep::kLinearUpper), c.upper) << c.mode;
        EXPECT_EQ(a.page.IsEnabled(Rep::kLinearZeroRep), c.upper) << c.mode;
        EXPECT_EQ(a.page.IsEnabled(Rep::kLinearLower), c.lower) << c.mode;
    }
}

// Both markers, mixed and not set, show as an empty field. A typed text gains its zero when the
// point comes first or directly after a minus, so "x.5" is left as it is.
TEST_F(RepresentPage, ToleranceTextsShowWithoutTrailingZerosAndGainTheirLeadingZero) {
    const struct {
        double value;
        const char* shown;
    } shown[] = {{0.001, "0.001"}, {10, "10"}, {-0.5, "-0.5"}, {DS::kRealMixed, ""}, {DS::kRealNotSet, ""}};
    for (const auto& c : shown) EXPECT_EQ(Rep::ToleranceText(c.value), c.shown) << c.value;
    const struct {
        const char *typed, *normal;
    } typed[] = {{".005", "0.005"}, {"-.005", "-0.005"}, {"1.5", "1.5"}, {"x.5", "x.5"}, {"2", "2"}};
    for (const auto& c : typed) EXPECT_EQ(Rep::NormaliseToleranceText(c.typed), c.normal) << c.typed;
}

// The stored number is a denominator and the entry its place among the powers of two from 2 on: 16
// gives 3 and 128 gives 6. A number without an entry, such as 12 or 0, falls back to entry 0.
TEST_F(RepresentPage, FractionRoundingsShowTheirEntry) {
    Active a(doc);
    a.sheet.Working().SetPrimaryLinearRep(1);
    for (auto [stored, entry] : {std::pair<int, int>{16, 3}, {2, 0}, {128, 6}, {12, 0}, {0, 0}}) {
        a.sheet.Working().SetPrimaryLinearRounding(static_cast<std::uint8_t>(stored));
        a.page.Load();
        EXPECT_EQ(a.page.LinearRoundingEntry(), entry) << stored;
    }
}

}  // namespace
