/*
 * Checks the print mapping as plain calculations, with no database or page. Pen and colour index
 * are chosen first; PrintAttrib then turns them into a colour and a width in dots, and DashPattern
 * into dash counts. The stamp tests cover where a line sits, how its codes expand and how its
 * length is capped. Tables are indexed by number minus one, and 0 means no pen or no colour index.
 */
#include "display/ZVPrintMapping.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Dash = ZVPrintMapping::Dash;

constexpr std::uint32_t kMappingRed = 0x0000FF;

// A reference's value wins even when it is out of range: 9 gives no pen instead of falling back to
// the entity's 5, and 65 gives no colour index instead of 2.
TEST(PrintMapping, PensAndColoursComeFromTheReferenceBeforeTheEntity) {
    EXPECT_EQ(ZVPrintMapping::PenOf(3, 5), 3);
    EXPECT_EQ(ZVPrintMapping::PenOf(std::nullopt, 5), 5);
    EXPECT_EQ(ZVPrintMapping::PenOf(9, 5), 0) << "a reference pen out of range is no pen";
    EXPECT_EQ(ZVPrintMapping::PenOf(std::nullopt, 0), 0);
    EXPECT_EQ(ZVPrintMapping::ColorIndexOf(std::nullopt, 64), 64);
    EXPECT_EQ(ZVPrintMapping::ColorIndexOf(65, 2), 0);
}

TEST(PrintMapping, ColourAndWidthFollowTheOptions) {
    ZVPrintConfig c;
    c.PenNumbers[2] = kMappingRed;
    c.ColorNumbers[9] = 0x123456;
    c.PenWidths[0] = 0.25;
    c.ColorWidths[4] = 0.5;
    // An empty colour leaves the entity its own, and a width of 0 means that none is mapped.
    // Computed widths are cut, not rounded: 17.7 gives 17.
    struct Case {
        int colorOption, widthOption, pen, colorIndex;
        long long entityWidth;
        std::optional<std::uint32_t> color;
        int width;
    };
    const Case cases[] = {
        {0, 0, 3, 10, 1, 0x000000u, 0},       // everything black
        {1, 0, 3, 10, 1, std::nullopt, 0},    // the entity's own colour
        {2, 0, 3, 10, 1, kMappingRed, 0},     // pen 3 maps to red
        {2, 0, 0, 10, 1, std::nullopt, 0},    // no pen: its own colour
        {3, 0, 3, 10, 1, 0x123456u, 0},       // colour index 10
        {3, 0, 3, 0, 1, std::nullopt, 0},     // no colour index
        {1, 1, 1, 0, 3, std::nullopt, 17},    // 3 x 600 dpi x 0.03937 x 0.25 mm = 17.7
        {1, 1, 1, 0, 0, std::nullopt, 5},     // no width counts as one unit: 5.9
        {1, 1, 1, 0, 17, std::nullopt, 100},  // odd widths above 15 are units too: 100.4
        {1, 1, 2, 0, 3, std::nullopt, 0},     // pen 2 has no width of its own
        {1, 2, 1, 5, 2, std::nullopt, 23},    // by colour: 2 x 600 x 0.03937 x 0.5 = 23.6
        {1, 2, 1, 0, 2, std::nullopt, 0},     // by colour without one
    };
    for (const Case& k : cases) {
        c.ColorOption = k.colorOption;
        c.WidthOption = k.widthOption;
        const ZVPrintMapping::Attrib a =
            ZVPrintMapping::PrintAttrib(c, k.pen, k.colorIndex, k.entityWidth, 600);
        EXPECT_EQ(a.color, k.color) << k.colorOption << " " << k.pen << " " << k.colorIndex;
        EXPECT_EQ(a.width, k.width) << k.widthOption << " " << k.entityWidth;
    }
    c.WidthOption = 1;
    // One unit at 10 dpi is 1 x 10 x 0.03937 x 0.25 = 0.1 dot, which is raised to 1 because 0
    // would read as no width.
    EXPECT_EQ(ZVPrintMapping::PrintAttrib(c, 1, 0, 1, 10).width, 1) << "a thin width stays visible";
    EXPECT_EQ(ZVPrintMapping::PrintAttrib(c, 1, 0, 1, 0).width, 0) << "a printer without a resolution";
}

TEST(PrintMapping, DashPatternsAreDeviceCounts) {
    ZVPrintConfig c;  // inches: dash 0.0625, centre 0.375 / 0.0625, gaps 0.0625
    using P = std::vector<std::uint16_t>;
    EXPECT_EQ(ZVPrintMapping::DashPattern(c, Dash::Dashed, 0, 0, 600), (P{38, 37}));
    EXPECT_EQ(ZVPrintMapping::DashPattern(c, Dash::Center, 0, 0, 600), (P{226, 36, 38, 36}));
    EXPECT_EQ(ZVPrintMapping::DashPattern(c, Dash::Phantom, 0, 0, 600), (P{225, 36, 38, 37, 38, 37}));

    c.DashOption = 1;
    // The pen's factor stretches dash and gap alike: 0.125 inch at 600 dpi is 75 dots, given as 76
    // on and 75 off.
    c.PenDashes[1] = 2.0;
    EXPECT_EQ(ZVPrintMapping::DashPattern(c, Dash::Dashed, 2, 0, 600), (P{76, 75})) << "pen 2 doubles";
    EXPECT_EQ(ZVPrintMapping::DashPattern(c, Dash::Dashed, 1, 0, 600), (P{38, 37})) << "a factor of 0 is 1";

    c.SpacingUnits = 1;                    // the same numbers in millimetres
    c.DashLarge = 3.175, c.DashSpace = 0;  // 1/8 inch
    EXPECT_EQ(ZVPrintMapping::DashPattern(c, Dash::Dashed, 0, 0, 100), (P{13, 1}))
        << "no gap is still a count";
    // Counts are 16 bits wide, so a huge length stops at 65535 instead of wrapping round, and a
    // resolution that is not a number still gives counts of 1.
    c.DashLarge = 1e9;
    EXPECT_EQ(ZVPrintMapping::DashPattern(c, Dash::Dashed, 0, 0, 600)[0], 65535);
    EXPECT_EQ(ZVPrintMapping::DashPattern(c, Dash::Center, 0, 0, std::numeric_limits<double>::quiet_NaN()),
              (P{1, 1, 1, 1}));
}

TEST(PrintMapping, StampLinesSitInTheCornersAndEdgeCentres) {
    const ZVPrintMapping::StampPlace tl = ZVPrintMapping::StampPosition(0, 5, 5);
    EXPECT_DOUBLE_EQ(tl.x, 0.9);
    EXPECT_DOUBLE_EQ(tl.y, 0.9);
    EXPECT_STREQ(tl.alignment, "<^[");
    const ZVPrintMapping::StampPlace bc = ZVPrintMapping::StampPosition(4, 5, 10);
    EXPECT_DOUBLE_EQ(bc.x, 0.0);
    EXPECT_DOUBLE_EQ(bc.y, -0.8);
    EXPECT_STREQ(ZVPrintMapping::StampPosition(5, 0, 0).alignment, ">v]");
    EXPECT_DOUBLE_EQ(ZVPrintMapping::StampPosition(2, 0, 0).x, -1.0);
}

TEST(PrintMapping, StampFormatsExpandOnlyTheirOwnCodes) {
    std::tm t{};
    // std::tm counts months and days of the year from 0, so month 11 prints as 12 and day 338 as
    // 339.
    t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 5, t.tm_wday = 6, t.tm_yday = 338;
    t.tm_hour = 14, t.tm_min = 7, t.tm_sec = 9;
    const ZVPrintMapping::StampInserts in = {"/parts/bracket.zvd", "bracket.zvd", "Part1", "Sheet1"};
    struct Case {
        const char* format;
        const char* expected;
    };
    // Unknown codes stay as written, and so does a digit code followed by another digit, such as
    // %12. A doubled percent sign is not read again, so %%1 gives %1. The last expected string is
    // split in two because the b of bracket would otherwise join the hex escape.
    const Case cases[] = {
        {"%d.%m.%Y %2", "05.12.2026 bracket.zvd"},
        {"%A %B %y %H:%M:%S %I%p %j", "Saturday December 26 14:07:09 02PM 339"},
        {"%1|%3|%4", "/parts/bracket.zvd|Part1|Sheet1"},
        {"%x %X", "12/05/26 14:07:09"},
        {"one\\ntwo", "one\ntwo"},
        {"100%% %n %s %5 %0 %1000 %12 %", "100% %n %s %5 %0 %1000 %12 %"},
        {"%%1", "%1"},
        {"\xff\xfe%2",
         "\xff\xfe"
         "bracket.zvd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVPrintMapping::ExpandStamp(c.format, t, in), c.expected) << c.format;

    // A file name that looks like a code is printed as it is.
    const ZVPrintMapping::StampInserts odd = {"%Y", "%1", "%d", ""};
    EXPECT_EQ(ZVPrintMapping::ExpandStamp("%1 %2 %3", t, odd), "%Y %1 %d");
}

TEST(PrintMapping, AStampLineIsCappedOnACharacterBoundary) {
    const std::tm t{};
    const ZVPrintMapping::StampInserts in = {std::string(5000, 'p'), "", "", ""};
    EXPECT_EQ(ZVPrintMapping::ExpandStamp(std::string(10240, 'x'), t, in).size(),
              ZVPrintMapping::kStampLineMax);
    // Two inserts of 5000 bytes show that the cap applies to the expanded text, not just to the
    // format.
    EXPECT_EQ(ZVPrintMapping::ExpandStamp("%1%1", t, in).size(), ZVPrintMapping::kStampLineMax);
    std::string euros;
    for (int i = 0; i < 500; ++i) euros += "\xe2\x82\xac";  // three bytes each
    const std::string capped = ZVPrintMapping::ExpandStamp(euros, t, in);
    // 1023 bytes are 341 whole characters of three bytes.
    EXPECT_EQ(capped.size(), 1023u) << "the cut falls before a whole character";

    // The three formats not given are empty and yield empty lines.
    const std::array<std::string, 6> lines =
        ZVPrintMapping::StampLines({"%3", "", "a"}, t, {"", "", "P", ""});
    EXPECT_EQ(lines[0], "P");
    EXPECT_EQ(lines[2], "a");
    EXPECT_EQ(lines[5], "");
}

}  // namespace
