/*
 * Checks the rules behind the print setup's pages by calling them directly: a test fills a
 * ZVPrintConfig, works on it through a page and reads the configuration back. The General, Colour
 * and Table pages act on the configuration they were given, not on a copy, so a change on either
 * side shows on the other at once. Stamp and Calibration are used through static calls instead. A
 * value that is refused must leave the old one in place.
 */
#include "app/views/ZVPrintConfigPages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace P = ZVPrintConfigPages;

TEST(PrintConfigPages, TheGeneralPageKeepsInchesAndMillimetresInStep) {
    ZVPrintConfig c;
    c.SizeX = 10, c.OffsetY = 0.5;
    P::General page(c);
    // The configuration holds inches and the millimetre fields are worked out from them: 10 * 25.4
    // = 254 and 0.5 * 25.4 = 12.7.
    EXPECT_DOUBLE_EQ(page.Millimetres(P::General::kSizeXMm), 254);
    EXPECT_DOUBLE_EQ(page.Millimetres(P::General::kOffsetYMm), 12.7);
    EXPECT_FALSE(page.IsEnabled(P::General::kSizeX)) << "the printable area has no size of its own";
    EXPECT_FALSE(page.IsEnabled(P::General::kSizeYMm));
    EXPECT_FALSE(page.IsEnabled(P::General::kKeyin)) << "a fitted scale";
    c.Region = 1, c.Scale = 1;
    EXPECT_TRUE(page.IsEnabled(P::General::kSizeXMm));
    EXPECT_TRUE(page.IsEnabled(P::General::kKeyin));

    page.SetMillimetres(P::General::kSizeYMm, 50.8);
    EXPECT_DOUBLE_EQ(c.SizeY, 2);
    page.SetInches(P::General::kOffsetX, 1);
    EXPECT_DOUBLE_EQ(page.Millimetres(P::General::kOffsetXMm), 25.4);
}

TEST(PrintConfigPages, DashLengthsChangeUnitAndRefuseWhatIsOutOfRange) {
    ZVPrintConfig c;
    P::General page(c);
    // The stored lengths themselves are converted: 0.0625 * 25.4 = 1.5875. Choosing the same unit
    // again must not multiply once more, which would give 40.3225.
    page.SetSpacingUnits(1);
    EXPECT_DOUBLE_EQ(c.DashLarge, 1.5875);
    EXPECT_DOUBLE_EQ(c.PhantomLarge, 9.525);
    page.SetSpacingUnits(1);
    EXPECT_DOUBLE_EQ(c.DashLarge, 1.5875) << "millimetres to millimetres change nothing";
    page.SetSpacingUnits(0);
    EXPECT_DOUBLE_EQ(c.DashLarge, 0.0625);

    // The range runs from 1e-8 to 1e10 with both ends allowed. NaN compares false with everything,
    // so a check that only looks for too small or too large would let it through.
    for (double bad : {0.0, -1.0, 1e-9, 1.5e10, std::nan("")}) {
        EXPECT_FALSE(page.SetDashLength(0, bad)) << bad;
        EXPECT_DOUBLE_EQ(c.DashLarge, 0.0625);
    }
    EXPECT_TRUE(page.SetDashLength(1, 1e-8));
    EXPECT_TRUE(page.SetDashLength(1, 1e10));
    EXPECT_DOUBLE_EQ(c.DashSpace, 1e10);
}

TEST(PrintConfigPages, TheSamplesAreWholePixelsOfAtLeastOne) {
    ZVPrintConfig c;  // 0.0625 and 0.375 inches
    EXPECT_EQ(P::General::SamplePattern(c, P::General::kDashed, 96), (std::vector<int>{6, 6}));
    EXPECT_EQ(P::General::SamplePattern(c, P::General::kCenter, 96), (std::vector<int>{36, 6, 6, 6}));
    EXPECT_EQ(P::General::SamplePattern(c, P::General::kPhantom, 96).size(), 6u);
    // Set directly and not through SetSpacingUnits, so nothing is converted: 0.0625 / 25.4 * 96 is
    // about 0.24 of a pixel, which is raised to 1.
    c.SpacingUnits = 1;  // the same numbers read as millimetres
    EXPECT_EQ(P::General::SamplePattern(c, P::General::kDashed, 96), (std::vector<int>{1, 1}));
    c.DashLarge = 1e10;
    EXPECT_GT(P::General::SamplePattern(c, P::General::kDashed, 96)[0], 1) << "no overflow to a negative";
}

TEST(PrintConfigPages, PenButtonsAndTheGridFollowTheColourOption) {
    ZVPrintConfig c;
    struct Case {
        int option;
        bool pens, grid;
    };
    for (const Case k :
         {Case{0, false, false}, Case{1, false, false}, Case{2, true, false}, Case{3, false, true}}) {
        c.ColorOption = k.option;
        const P::Colour page(c, false);
        for (int id = P::Colour::kFirstPen; id <= P::Colour::kLastPen; ++id)
            EXPECT_EQ(page.IsEnabled(id), k.pens) << k.option << " " << id;
        EXPECT_EQ(page.IsEnabled(P::Colour::kGrid), k.grid) << k.option;
    }
    P::Colour none(c, false);
    EXPECT_FALSE(none.IsEnabled(P::Colour::kPalette));
    EXPECT_FALSE(none.CopyPalette(std::vector<std::uint32_t>(64, 0x123456)));
    EXPECT_NE(c.ColorNumbers[0], 0x123456u);
    P::Colour active(c, true);
    // The top byte is dropped on the way in, and entry 63 shows that the copy reaches the last
    // colour.
    EXPECT_TRUE(active.CopyPalette(std::vector<std::uint32_t>(64, 0xFF123456)));
    EXPECT_EQ(c.ColorNumbers[63], 0x123456u);
}

TEST(PrintConfigPages, ChangingTheTableOptionShowsTheOtherTableWithoutCopying) {
    for (const P::Table::Kind kind : {P::Table::kWidth, P::Table::kDashScale}) {
        ZVPrintConfig c;
        auto& pens = kind == P::Table::kWidth ? c.PenWidths : c.PenDashes;
        auto& colours = kind == P::Table::kWidth ? c.ColorWidths : c.ColorDashes;
        (kind == P::Table::kWidth ? c.WidthOption : c.DashOption) = 1;
        pens[0] = 0.25;
        colours[0] = 0.7;
        // Option 1 shows the pen table with fields 0 to 7, option 2 the colour table with fields 0
        // to 63. Under option 0 a field reads 0, although both tables still hold their values.
        P::Table page(c, kind);
        EXPECT_DOUBLE_EQ(page.Field(0), 0.25);
        EXPECT_TRUE(page.IsFieldEnabled(7));
        EXPECT_FALSE(page.IsFieldEnabled(8));
        EXPECT_FALSE(page.SetField(8, 3)) << "a colour field is not in use by pen";
        ASSERT_TRUE(page.SetField(1, 0.5));
        EXPECT_DOUBLE_EQ(pens[1], 0.5);

        page.SetOption(2);
        EXPECT_DOUBLE_EQ(page.Field(0), 0.7) << "the colour table shows";
        EXPECT_DOUBLE_EQ(page.Field(1), 0.0);
        EXPECT_DOUBLE_EQ(colours[1], 0.0) << "the pen widths were not copied";
        EXPECT_TRUE(page.IsFieldEnabled(63));
        ASSERT_TRUE(page.SetField(63, 2));
        EXPECT_DOUBLE_EQ(colours[63], 2);
        EXPECT_DOUBLE_EQ(pens[1], 0.5) << "the pen table is kept";

        page.SetOption(0);
        EXPECT_FALSE(page.IsFieldEnabled(0));
        EXPECT_DOUBLE_EQ(page.Field(0), 0.0);
    }
}

TEST(PrintConfigPages, TheStampPageHoldsSixFormatsAndAWholeSize) {
    ZVPrintConfig c;
    // Exchange fills a short list with empty formats and cuts a long one, so the sixth is "x" only
    // where six or more came in.
    for (const std::size_t n : {std::size_t{0}, std::size_t{3}, std::size_t{6}, std::size_t{9}}) {
        c.StampFormats.assign(n, "x");
        P::Stamp::Exchange(c);
        ASSERT_EQ(c.StampFormats.size(), 6u) << n;
        EXPECT_EQ(c.StampFormats[5], n >= 6 ? "x" : "") << n;
    }
    struct Case {
        const char* text;
        std::optional<int> size;
    };
    // Blanks around the number are allowed, but the rest must be a whole number to its end: "12.5"
    // and "1e2" are refused, not read as 12 and 1. 99999999999 does not fit an int.
    for (const Case k :
         {Case{"12", 12}, Case{" 8 ", 8}, Case{"12.5", std::nullopt}, Case{"", std::nullopt},
          Case{"abc", std::nullopt}, Case{"99999999999", std::nullopt}, Case{"1e2", std::nullopt}})
        EXPECT_EQ(P::Stamp::ParseSize(k.text), k.size) << k.text;

    // %2 takes the second of the texts given to TestLines, "b.zvd". A doubled percent sign stands
    // for one, so %%1 comes out as %1 with nothing put in.
    c.StampFormats = {"%2", "", "", "", "", "%%1"};
    std::tm when{};
    const auto lines = P::Stamp::TestLines(c, when, {"/d/b.zvd", "b.zvd", "Part1", ""});
    EXPECT_EQ(lines[0], "b.zvd");
    EXPECT_EQ(lines[5], "%1");
}

TEST(PrintConfigPages, CalibrationLengthsStayInRange) {
    ZVPrintConfig c;
    EXPECT_TRUE(P::Calibration::Set(c, P::Calibration::kPrintedLY, 2.5));
    EXPECT_DOUBLE_EQ(c.PrintedLY, 2.5);
    for (double bad : {0.0, -2.0, 2e10, std::nan("")}) {
        EXPECT_FALSE(P::Calibration::Set(c, P::Calibration::kGeometryX, bad)) << bad;
        EXPECT_DOUBLE_EQ(c.GeometryX, 1.0);
    }
}

}  // namespace
