// The layout dialog's rules without its window: the pick lists and what damaged settings leave of
// them, the entries a sheet shows as, the scale fit and the names the dialog takes.
#include "dialog/options/ZVLayoutControlRules.h"

#include "tests/support/ZVHeadlessFixture.h"
#include "services/ZVLanguageCatalog.h"

#include <cmath>
#include <limits>
#include <map>

namespace LayoutRules = ZVLayoutControlRules;

namespace {

// The order is part of the tests: Custom is entry 0, ANSI E entry 5 and ISO A4 entry 6. The eleven
// names fill indexes 0 to 10, so the first paper a user adds lands at index 11.
const std::string kPapers = "Custom|ANSI A|ANSI B|ANSI C|ANSI D|ANSI E|ISO A4|ISO A3|ISO A2|ISO A1|ISO A0";
// Ten names fill indexes 0 to 9, so the first scale a user adds is expected at index 10.
const std::string kScales = "Custom|1:1|1:2|1:4|1:5|1:10|2:1|4:1|5:1|10:1";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Holds the user's papers in memory, so a test can hand BuildPaperList damaged settings without a
// settings store. The number, the names and the sizes are set independently, which lets them
// contradict each other.
struct Papers : LayoutRules::StoredPapers {
    std::map<std::string, std::pair<double, double>> sizes;
    std::pair<double, double> Size(const std::string& name) const override {
        const auto it = sizes.find(name);
        // A name without a size answers 0 x 0, which is how "Ghost" becomes an entry with no size.
        // The lookup minds case, so "Wide" and "wide" can hold different sizes.
        return it == sizes.end() ? std::pair<double, double>{0, 0} : it->second;
    }
};
// The same for scales: a name without a value answers 0, which BuildScaleList is expected to drop.
struct Scales : LayoutRules::StoredScales {
    std::map<std::string, double> values;
    double Value(const std::string& name) const override {
        const auto it = values.find(name);
        return it == values.end() ? 0.0 : it->second;
    }
};

// Reduces a list to its names in order, so that a whole list compares in one step and a failure
// prints the names.
std::vector<std::string> Names(const std::vector<LayoutRules::PaperSize>& list) {
    std::vector<std::string> out;
    for (const LayoutRules::PaperSize& p : list) out.push_back(p.name);
    return out;
}

using ZVLayoutControlRulesTest = ZVHeadlessFixture;

}  // namespace

// NextToken cuts the token off the string it is given, so "a||b" yields "a", then an empty token
// for the gap, then "b". An empty result alone does not mean the end: a caller must also look at
// whether text is left.
TEST(ZVLayoutControlRules, NextTokenSplitsAtTheFirstBar) {
    std::string text = "a||b";
    EXPECT_EQ(LayoutRules::NextToken(text), "a");
    EXPECT_EQ(LayoutRules::NextToken(text), "");
    EXPECT_EQ(LayoutRules::NextToken(text), "b");
    EXPECT_EQ(text, "");
    EXPECT_EQ(LayoutRules::NextToken(text), "");
}

TEST(ZVLayoutControlRules, WithoutUserEntriesTheListsHoldElevenPapersAndTenScales) {
    const std::vector<LayoutRules::PaperSize> papers = LayoutRules::BuildPaperList(kPapers, Papers{});
    ASSERT_EQ(papers.size(), 11u);
    EXPECT_EQ(papers[0].name, "Custom");
    EXPECT_EQ(papers[0].width, 0.0);
    EXPECT_EQ(papers[6].name, "ISO A4");
    // Metric papers are held in inches with the long side as the width: 297 / 25.4 is about 11.69
    // and 210 / 25.4 about 8.27.
    EXPECT_DOUBLE_EQ(papers[6].width, 297 / 25.4);
    EXPECT_DOUBLE_EQ(papers[6].height, 210 / 25.4);
    EXPECT_EQ(papers[5].width, 44);
    const std::vector<LayoutRules::ScaleEntry> scales = LayoutRules::BuildScaleList(kScales, Scales{});
    ASSERT_EQ(scales.size(), 10u);
    // Listed in the order of kScales, the first number of the name divided by the second: 1:4
    // gives 0.25 and 10:1 gives 10. Custom has no ratio in its name and counts as 1.
    const double values[] = {1, 1, 0.5, 0.25, 0.2, 0.1, 2, 4, 5, 10};
    for (std::size_t i = 0; i < scales.size(); ++i) EXPECT_EQ(scales[i].value, values[i]) << i;
}

TEST(ZVLayoutControlRules, DamagedUserEntriesCostOnlyThemselves) {
    struct Case {
        const char* what;
        int number;
        const char* names;
        std::vector<std::string> kept;  // the user's entries that make the list
    };
    // Each row breaks one thing and lists what must survive. The empty name still uses up one of
    // the three counted entries, yet Tall after it is kept. The repeated name differs only in
    // case, so names are compared without regard to it, and the huge count has to stop where the
    // names run out.
    const Case cases[] = {
        {"sound", 2, "Wide|Tall", {"Wide", "Tall"}},
        {"count past the names", 1000000, "Wide|Tall", {"Wide", "Tall"}},
        {"count below the names", 1, "Wide|Tall", {"Wide"}},
        {"negative count", -5, "Wide|Tall", {}},
        {"empty name", 3, "Wide||Tall", {"Wide", "Tall"}},
        {"a name twice", 3, "Wide|wide|Tall", {"Wide", "Tall"}},
        {"a built-in name", 2, "ISO A4|Tall", {"Tall"}},
        {"no size", 2, "Wide|Ghost", {"Wide"}},
        {"size not a number", 2, "Wide|Odd", {"Wide"}},
        {"negative size", 2, "Wide|Minus", {"Wide"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Papers stored;
        stored.number = c.number;
        stored.names = c.names;
        // "wide" has a size of its own, 31 x 11, to show which of the two spellings was kept. ISO
        // A4 has a valid size here, so only the clash with the built-in name can keep it out.
        stored.sizes = {{"Wide", {30, 10}}, {"wide", {31, 11}}, {"Tall", {10, 30}},
                        {"ISO A4", {1, 1}}, {"Odd", {kNaN, 3}}, {"Minus", {-3, 3}}};
        // The built-in part comes from a list without user entries, so each case checks that
        // damage leaves those eleven untouched and in front.
        std::vector<std::string> want = Names(LayoutRules::BuildPaperList(kPapers, Papers{}));
        want.insert(want.end(), c.kept.begin(), c.kept.end());
        const std::vector<LayoutRules::PaperSize> list = LayoutRules::BuildPaperList(kPapers, stored);
        EXPECT_EQ(Names(list), want);
        // With the negative count no user entry survives and the list ends at index 10, so reading
        // index 11 would run past it.
        if (list.size() > 11) {
            // For the name given twice this expects 30, the width of "Wide", and not the 31 of
            // "wide": the first spelling wins with its own size.
            EXPECT_EQ(list[11].width, stored.sizes[list[11].name].first);
        }
    }
    Scales scales;
    // Of the three scales only Quarter has a usable value; not-a-number and zero are dropped,
    // which leaves 10 + 1 = 11 entries.
    scales.number = 3;
    scales.names = "Quarter|Broken|Zero";
    scales.values = {{"Quarter", 0.75}, {"Broken", kNaN}, {"Zero", 0}};
    const std::vector<LayoutRules::ScaleEntry> list = LayoutRules::BuildScaleList(kScales, scales);
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[10].name, "Quarter");
    EXPECT_EQ(list[10].value, 0.75);
}

TEST(ZVLayoutControlRules, SheetsShowTheEntryOfTheirPaperAndScale) {
    Papers stored;
    stored.number = 1;
    stored.names = "Banner";
    stored.sizes = {{"Banner", {30, 10}}};
    const std::vector<LayoutRules::PaperSize> papers = LayoutRules::BuildPaperList(kPapers, stored);
    // The second argument is the paper code kept with the sheet, the last two its size in inches.
    // Code and size agree here, so the code stands.
    EXPECT_EQ(LayoutRules::PaperIndexOf(papers, 6, 297 / 25.4, 210 / 25.4), 6);
    EXPECT_EQ(LayoutRules::PaperIndexOf(papers, 0, 30, 10), 11) << "a custom size equal to a named one";
    // Half an inch off Banner's 30 matches no named paper, so the sheet stays Custom.
    EXPECT_EQ(LayoutRules::PaperIndexOf(papers, 0, 30.5, 10), 0);
    EXPECT_EQ(LayoutRules::PaperIndexOf(papers, 200, 30, 10), 11) << "a code past the list is kept inside it";

    const std::vector<LayoutRules::ScaleEntry> scales = LayoutRules::BuildScaleList(kScales, Scales{});
    // The last argument is the answer when no entry has the scale: 0.3 gives back 7, and
    // not-a-number, which equals nothing, gives back 0. Custom and 1:1 both hold 1, so index 1 for
    // a scale of 1.0 shows that the search passes over entry 0.
    EXPECT_EQ(LayoutRules::ScaleIndexOf(scales, 0.5, -1), 2);
    EXPECT_EQ(LayoutRules::ScaleIndexOf(scales, 1.0, -1), 1) << "not the custom entry";
    EXPECT_EQ(LayoutRules::ScaleIndexOf(scales, 0.3, 7), 7);
    EXPECT_EQ(LayoutRules::ScaleIndexOf(scales, kNaN, 0), 0);

    // The second argument is the number of entries, so with 11 the result stays within 0 to 10.
    EXPECT_EQ(LayoutRules::ClampPaperIndex(-3, 11), 0);
    EXPECT_EQ(LayoutRules::ClampPaperIndex(40, 11), 10);
    EXPECT_EQ(LayoutRules::ClampPaperIndex(7, 11), 7);
}

TEST(ZVLayoutControlRules, TheFitLeavesAQuarterOfMarginAroundTheFourViews) {
    // The 9 in across are the widths 4 + 5 and the 5 in up the heights 4 + 1. Each is multiplied
    // by 1.25 for the margin before the sheet is divided by it.
    const std::optional<LayoutRules::ViewExtent> plate[4] = {
        LayoutRules::ViewExtent{4, 4}, LayoutRules::ViewExtent{4, 1}, LayoutRules::ViewExtent{4, 1},
        LayoutRules::ViewExtent{5, 4}};
    // Needed 9 x 5 in, with the margin 11.25 x 6.25: ANSI A (11 x 8.5) fits 0.977777 across (rounded
    // to five places) and 1.36 up; on its side (8.5 x 11) 0.75556 across.
    const std::optional<double> fit = LayoutRules::FitScale(plate, 11, 8.5, 1.0);
    ASSERT_TRUE(fit);
    // The smaller of the two ratios wins, here 11 / 11.25 against 8.5 / 6.25. The exact comparison
    // holds because the result is already rounded to five places.
    EXPECT_EQ(*fit, 0.97778);
    // Comparing the optional directly also fails when there is no fit, so no separate check is
    // needed.
    EXPECT_EQ(LayoutRules::FitScale(plate, 8.5, 11, 1.0), 0.75556);
    // Millimetres: the same model 25.4 times as large in its units fits the same.
    const std::optional<LayoutRules::ViewExtent> mm[4] = {
        LayoutRules::ViewExtent{101.6, 101.6}, LayoutRules::ViewExtent{101.6, 25.4},
        LayoutRules::ViewExtent{101.6, 25.4}, LayoutRules::ViewExtent{127, 101.6}};
    // The last argument turns model units into inches: 101.6 / 25.4 = 4. The assertion comes first
    // because the next line dereferences the result.
    ASSERT_TRUE(LayoutRules::FitScale(mm, 11, 8.5, 1 / 25.4));
    EXPECT_NEAR(*LayoutRules::FitScale(mm, 11, 8.5, 1 / 25.4), 0.97778, 1e-12);
    // An empty model has no extents: no fit (the dialog takes scale 1, read-only).
    const std::optional<LayoutRules::ViewExtent> empty[4] = {std::nullopt, LayoutRules::ViewExtent{1, 1},
                                                             LayoutRules::ViewExtent{1, 1},
                                                             LayoutRules::ViewExtent{1, 1}};
    // Only the first view lacks an extent, and that alone is enough to refuse the fit.
    EXPECT_FALSE(LayoutRules::FitScale(empty, 11, 8.5, 1.0));
    // A point model measures nothing: every fit is 1.
    const std::optional<LayoutRules::ViewExtent> point[4] = {
        LayoutRules::ViewExtent{}, LayoutRules::ViewExtent{}, LayoutRules::ViewExtent{},
        LayoutRules::ViewExtent{}};
    // The extents are present but measure zero, which is a different case from the missing one
    // above: it yields a scale of 1, not an empty result.
    EXPECT_EQ(LayoutRules::FitScale(point, 11, 8.5, 1.0), 1.0);
}

TEST(ZVLayoutControlRules, LayoutNamesThatWouldBreakTheListsAreRefused) {
    struct Case {
        const char* name;
        int result;
    };
    // 0 accepts the name, the empty name has a code of its own, and -1 refuses slashes, the bar
    // that separates list entries, and control characters. The accented name guards against taking
    // bytes above the ASCII range for control characters.
    const Case cases[] = {{"Sheet 1", 0}, {"", 10702},       {"a\\b", -1}, {"a/b", -1},
                          {"a|b", -1},    {"tab\there", -1}, {"x\ny", -1}, {"Ünïcode", 0}};
    for (const Case& c : cases) EXPECT_EQ(LayoutRules::CheckLayoutName(c.name), c.result) << c.name;
    // Returns the position of the match, or -1 when there is none.
    EXPECT_EQ(LayoutRules::FindNameIgnoringCase({"Front", "Sheet 1"}, "sheet 1"), 1);
    EXPECT_EQ(LayoutRules::FindNameIgnoringCase({"Front"}, "Back"), -1);
}

TEST_F(ZVLayoutControlRulesTest, AddedSizesAndScalesComeBackNextTime) {
    host.texts = std::make_unique<ZVLanguageCatalog>();
    // A catalogue that fails to load ends the test here, before its absence could confuse the list
    // checks below.
    ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
    EXPECT_EQ(LayoutRules::LoadPaperSizes()[7].name, "ISO A3");
    EXPECT_EQ(LayoutRules::LoadScales()[2].name, "1:2");
    // Counted before anything is stored, so the later sizes can be checked as growth by two papers
    // and one scale.
    const std::size_t papers = LayoutRules::LoadPaperSizes().size();
    const std::size_t scales = LayoutRules::LoadScales().size();
    EXPECT_EQ(papers, 11u);
    EXPECT_EQ(scales, 10u);
    LayoutRules::StorePaperSize("Banner", 30, 10);
    // A second paper shows that storing appends: Banner must still be there at index 11, with
    // Strip after it at 12.
    LayoutRules::StorePaperSize("Strip", 40, 4);
    LayoutRules::StoreScale("Three quarters", 0.75);
    // Loaded afresh after the stores, so the entries checked below have been through the settings.
    const std::vector<LayoutRules::PaperSize> again = LayoutRules::LoadPaperSizes();
    ASSERT_EQ(again.size(), papers + 2);
    EXPECT_EQ(again[11].name, "Banner");
    EXPECT_EQ(again[11].width, 30);
    EXPECT_EQ(again[11].height, 10);
    EXPECT_EQ(again[12].name, "Strip");
    const std::vector<LayoutRules::ScaleEntry> scalesAgain = LayoutRules::LoadScales();
    ASSERT_EQ(scalesAgain.size(), scales + 1);
    EXPECT_EQ(scalesAgain[10].name, "Three quarters");
    EXPECT_EQ(scalesAgain[10].value, 0.75);
}
