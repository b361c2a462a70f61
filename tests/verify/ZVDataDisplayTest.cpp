// The data display's model: the lines it builds from the catalog's labels and the program's own
// number text, the numbered values behind them, and the headless view.
#include "app/commands/ZVDataDisplay.h"

#include "app/commands/ZVHeadlessDataDisplay.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class DataDisplayTest : public ZVHeadlessFixture {
protected:
    DataDisplayTest() {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        // The program's labels, and two made to look like printf formats: they must show as written.
        host.texts->Parse(
            "[texts]\n"
            "548 = X:\\t%2\\t(%3)\n549 = Y:\\t%2\\t(%3)\n550 = Z:\\t%2\\t(%3)\n"
            "583 = Distance:\\t%2\\t(%3)\n588 = Position\n"
            "700 = %s%n%d:\\t%1 #%2\n"
            "701 = Count %%d:\\t%1 #%2\n"
            "702 = Heading with its own break\\n\n");
        ZVMLSystemVars::ClearNumberedValues();
    }
    ~DataDisplayTest() override { ZVMLSystemVars::ClearNumberedValues(); }

    static std::vector<std::string> Lines(const ZVDataDisplay& d) {
        return ZVHeadlessDataDisplay::Lines(d.text);
    }
};

}  // namespace

TEST_F(DataDisplayTest, TinyValuesShowAndStoreAsZeroAndEveryValueTakesTheNextNumber) {
    ZVMLSystemVars::SetNumberedValue(1, 99);  // left from an earlier report
    ZVDataDisplay d(41891);
    d.AddValue(583, 10, 5e-9);
    d.AddValue(583, 10, -1e-8);  // the bound itself is still noise
    d.AddValue(583, 10, 2e-8);
    d.AddValue(583, 10, 1234.56789012345);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"Distance:\t0\t(1)", "Distance:\t0\t(2)",
                                                  "Distance:\t2e-08\t(3)", "Distance:\t1234.56789\t(4)"}));
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(1), 0.0);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(2), 0.0);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(3), 2e-8);
    // The stored value is the whole double, not the text shown.
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(4), 1234.56789012345);
    EXPECT_EQ(d.GetNextIndex(), 5);
    EXPECT_EQ(d.HelpId(), 41891u);
}

TEST_F(DataDisplayTest, APointTakesTwoOrThreeNumbersUnderItsHeading) {
    ZVDataDisplay d(0);
    d.AddValues(588, 548, 10, ZVCoord(1.5, -2, 7), true);
    EXPECT_EQ(d.GetNextIndex(), 3);
    d.AddValue(583, 10, 4.0);
    d.AddValues(0, 548, 10, ZVCoord(3, 4, 5), false);
    EXPECT_EQ(Lines(d),
              (std::vector<std::string>{"Position", "X:\t1.5\t(1)", "Y:\t-2\t(2)", "Distance:\t4\t(3)",
                                        "X:\t3\t(4)", "Y:\t4\t(5)", "Z:\t5\t(6)"}));
    const std::vector<double> stored = {1.5, -2, 4, 3, 4, 5};
    for (unsigned i = 0; i < stored.size(); ++i)
        EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(i + 1), stored[i]) << i;
    EXPECT_EQ(d.Increment(), 8);
}

TEST_F(DataDisplayTest, LabelsNeverActAsFormatsAndWholeNumbersKeepEveryDigit) {
    ZVDataDisplay d(0);
    d.AddValue(700, 3.25);          // value then number
    d.AddValue(701, -7);            // int
    d.AddValue(701, 4000000000ul);  // beyond int
    d.AddString(702);               // keeps its own break
    d.AddString(588);               // gets one
    EXPECT_EQ(
        d.text,
        "%s%n%d:\t3.25 #1\r\nCount %d:\t-7 #2\r\nCount %d:\t4000000000 #3\r\nHeading with its own break\n"
        "Position\r\n");
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(2), -7.0);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(3), 4000000000.0);
}

TEST_F(DataDisplayTest, TheHeadlessViewAnswersAsToldKeepsEachReportAndStepsAsideAfterwards) {
    {
        ZVDataDisplay nobody(0);
        EXPECT_EQ(nobody.DoModal(), ZVDataDisplay::kCancel);  // no window: dropped, cancelled
    }
    ZVHeadlessDataDisplay outer;
    {
        ZVHeadlessDataDisplay view(ZVDataDisplay::kCancel);
        view.Answer(ZVDataDisplay::kNext);
        for (int i = 0; i < 2; ++i) {
            ZVDataDisplay d(41890 + i);
            d.AddValue(583, 10, i + 0.5);
            EXPECT_EQ(d.DoModal(), i == 0 ? ZVDataDisplay::kNext : ZVDataDisplay::kCancel);
        }
        ASSERT_EQ(view.Count(), 2u);
        EXPECT_EQ(view.Reports()[1].helpId, 41891u);
        EXPECT_EQ(view.Reports()[1].text, "Distance:\t1.5\t(1)\r\n");
        EXPECT_EQ(view.Reports()[1].nextNumber, 2);
    }
    EXPECT_EQ(ZVDataDisplay::GetView(), &outer);
}
