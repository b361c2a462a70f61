// The dimension text page without its controls: symbol codes into the field last left, blanks kept
// in prefixes, texts a selection disagrees on left alone, the user's text in place of the value,
// and what the active-settings mode shows.
#include "dialog/detailing/dimensions/DimTextPageModel.h"

#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <string>
#include <vector>

namespace {

using Text = DimTextPageModel;
using Sheet = ZVDimSettingsSheetModel;

// The text page is driven like its sister pages, but the outcome also depends on the application's
// associativity setting, which is shared by the whole process. The fixture sets it for each test
// and puts it back. Results are read from the recording, the part, or the text a dimension finally
// shows.
class TextPage : public ZVDetailingFixture {
protected:
    void SetUp() override {
        ZVDetailingFixture::SetUp();
        ZVWinApp::s_nDimAssociativity = 2;  // free dimensions: values may be supplied
    }
    // The setting is static, so leaving it at 2 would change the conditions for tests that run
    // later.
    void TearDown() override {
        ZVWinApp::s_nDimAssociativity = 0;
        ZVDetailingFixture::TearDown();
    }
    struct Active {
        explicit Active(ZVPartDoc& doc) : sheet(&doc, true, nullptr), page(sheet) {
            doc.GetCurrentDetailSettings(sheet.Working(), true);
            sheet.SetPage(Sheet::kText, &page);
            page.Load();
        }
        Sheet sheet;
        Text page;
    };
    struct Selection {
        Selection(ZVPartDoc& doc, std::vector<ZVEntity*> set)
            : entities(std::move(set)), sheet(&doc, false, &entities), page(sheet) {
            sheet.SetPage(Sheet::kText, &page);
            page.Load();
        }
        std::vector<ZVEntity*> entities;
        Sheet sheet;
        Text page;
    };
    // Reads the dimension's complete text, prefix and suffix included, so a test can check how it
    // starts and ends.
    static std::string Shown(const ZVDimension* dim) {
        std::string text;
        dim->GetFormattedText().GetAllText(text);
        return text;
    }
};

// A symbol needs a target: until a field has been left, inserting fails and the menu is off. Once
// the suffix is left, the code is added behind its text, so "X" becomes "X|DIA".
TEST_F(TextPage, ASymbolGoesIntoTheFieldLastLeft) {
    Active a(doc);
    EXPECT_FALSE(a.page.InsertSymbol(30717));
    EXPECT_FALSE(a.page.IsEnabled(Text::kSymbolMenu));
    a.page.SetSuffixText("X");
    a.page.LeaveField(Text::kSuffix);
    EXPECT_TRUE(a.page.IsEnabled(Text::kSymbolMenu));
    EXPECT_TRUE(a.page.InsertSymbol(30717));
    EXPECT_EQ(a.page.ShownSuffix(), "X|DIA");
    EXPECT_EQ(Text::SymbolCode(30701), std::string("|ANG"));
    EXPECT_EQ(Text::SymbolCode(30745), std::string("|POS"));
    // The ids with a code stop at 30745; the next one gives a null pointer, which a caller has to
    // check for.
    EXPECT_EQ(Text::SymbolCode(30746), nullptr);
}

TEST_F(TextPage, ActiveSettingsShowOnlyTheAffixesAndKeepATrailingBlank) {
    Active a(doc);
    for (int id : {Text::kPrefix, Text::kSuffix, Text::kModifier, Text::kSymbolMenu})
        EXPECT_TRUE(a.page.IsVisible(id)) << id;
    for (int id : {Text::kUserText, Text::kBody, Text::kSupplied, Text::kSuppliedValue, Text::kMeasuredValue})
        EXPECT_FALSE(a.page.IsVisible(id)) << id;
    // The blank separates the prefix from the value, so trimming it anywhere between the field,
    // the record and the part would run them together.
    a.page.SetPrefixText("2X ");
    a.page.SetModifier(3);
    StartRecording();
    ASSERT_TRUE(a.sheet.Ok(4));
    EXPECT_EQ(Recorded(), "SETPREFIX \"2X \"\nSET DIMMODIFIER, 3\n");
    ZVDetailSettings part;
    doc.GetCurrentDetailSettings(part, true);
    std::string prefix;
    part.GetPrefix(prefix);
    EXPECT_EQ(prefix, "2X ");
}

TEST_F(TextPage, TextsTheSelectionDisagreesOnAreKept) {
    ZVLinearDim* a = Dim(0);
    ZVLinearDim* b = Dim(5);
    a->SetAffixes("A", nullptr);
    b->SetAffixes("B", nullptr);
    Selection s(doc, {a, b});
    // The page shows a placeholder for the differing prefixes. It must not be taken for typed
    // text, or Ok would write it over both "A" and "B".
    EXPECT_EQ(s.page.ShownPrefix(), Text::kMixedText);
    s.page.SetSuffixText(" mm");
    StartRecording();
    ASSERT_TRUE(s.sheet.Ok(4));
    EXPECT_EQ(Recorded().find("SETPREFIX"), std::string::npos);
    EXPECT_EQ(Shown(a).substr(0, 1), "A");
    EXPECT_EQ(Shown(b).substr(0, 1), "B");
    // The last three characters are compared, so the blank before "mm" must have been kept as
    // well.
    for (ZVLinearDim* dim : {a, b}) EXPECT_EQ(Shown(dim).substr(Shown(dim).size() - 3), " mm") << Shown(dim);
}

TEST_F(TextPage, TheUsersTextReplacesTheValueAndSurvivesOtherChanges) {
    ZVLinearDim* typed = Dim(0);
    ZVLinearDim* measured = Dim(5);
    {
        // This page and its sheet end with the block, so the second selection below loads the
        // dimension as Ok left it.
        Selection one(doc, {typed});
        one.page.ClickSupplied(TriYes);
        EXPECT_TRUE(one.page.IsEnabled(Text::kSuppliedValue));
        // The user's text and a supplied value exclude each other: ticking the first clears the
        // second and disables its box.
        one.page.ClickUserText(TriYes);
        EXPECT_EQ(one.page.Supplied(), TriNo);
        EXPECT_FALSE(one.page.IsEnabled(Text::kSupplied));
        EXPECT_TRUE(one.page.IsEnabled(Text::kBody));
        one.page.SetBodyText("TYP");
        ASSERT_TRUE(one.sheet.Ok(4));
    }
    // Type 1 marks the user's own text and type 0, checked further down, the measured value.
    EXPECT_EQ(typed->GetUsedValueType(), 1);
    EXPECT_EQ(Shown(typed), "TYP");
    // A later change to both leaves the user's text where it was.
    Selection both(doc, {typed, measured});
    // One dimension has the user's text and the other has not, so the box is mixed. Ok must then
    // leave each value type alone while the modifier goes to both.
    EXPECT_EQ(both.page.UserText(), TriMixed);
    both.page.SetModifier(2);
    ASSERT_TRUE(both.sheet.Ok(4));
    EXPECT_EQ(typed->GetUsedValueType(), 1);
    EXPECT_EQ(measured->GetUsedValueType(), 0);
    EXPECT_EQ(typed->GetModifier(), 2);
    EXPECT_EQ(measured->GetModifier(), 2);
}

}  // namespace
