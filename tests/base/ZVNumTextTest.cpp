/*
 * Checks the conversion between numbers and text against the standard library: fixed text against
 * printf and to_chars, general text against %g, and the shortest text by parsing it back. The
 * printf comparisons need the C numeric locale, so the one test that changes the locale puts it
 * back before it ends. Parsing is checked for what it accepts and also for what it must refuse.
 */
#include "base/ZVNumText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ZVNumText, FixedMatchesCLocalePrintf) {
    struct Case { double in; int decimals; const char* want; };
    const Case cases[] = {
        {1.0, 6, "1.000000"}, {-0.5, 2, "-0.50"}, {2.345, 2, "2.35"},  // 2.345 is 2.34500000000000019984
        {0.125, 2, "0.12"},  // exactly half: banker's rounding of the exact binary value, as printf
        {1e20, 0, "100000000000000000000"}, {-0.0, 1, "-0.0"}, {123.456, 0, "123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(zv::FormatFixed(c.in, c.decimals), c.want);
        char buffer[64];
        // printf rounds the exact binary value, so it confirms the hand-written texts in the table
        // as well as the formatter.
        std::snprintf(buffer, sizeof buffer, "%.*f", c.decimals, c.in);
        EXPECT_EQ(zv::FormatFixed(c.in, c.decimals), buffer);
    }
}

// The fixed text is worked out in integers for values of moderate size and by to_chars for the
// rest: both ways must give the same text, ties and the edges between them included.
TEST(ZVNumText, FixedAgreesWithToCharsAcrossMagnitudesAndTies) {
    const auto reference = [](double v, int decimals) {
        // The longest text is that of 1e300 with 30 decimals: 301 digits, the point and 30 more
        // make 332 characters.
        char buffer[400];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
        return std::string(buffer, r.ptr);
    };
    // True ties go to the even digit: 0.5 gives "0" and 1.5 gives "2" at no decimals. 0.15 only
    // looks like a tie, as its binary value lies just below; multiplying by 10 first would round
    // that away and give 0.2 instead of 0.1. The large values sit around 2^53, the signed 64-bit
    // limit and 2^64, where integer arithmetic runs out of room.
    const double edges[] = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 5e-11, 1.5e-10, 0.05, 0.15, 0.25,
                            9.5, 99.5, 999999.5, 1e-320, -1e-320, 4.9e-324, 0.1, 1.0 / 3.0, -2.0 / 3.0,
                            1e15 + 0.5, 9007199254740991.0, 9007199254740993.0, 1e18, 9.999999999999999e18,
                            1e19, 1.8446744073709552e19, 1e21, 1e300, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (const double v : edges)
        for (int decimals = 0; decimals <= 30; ++decimals) {
            SCOPED_TRACE(reference(v, 17) + " with " + std::to_string(decimals) + " decimals");
            ASSERT_EQ(zv::FormatFixed(v, decimals), reference(v, decimals));
        }
    // Values of every scale, and values a few units of the last place from a tie at the decimals.
    std::mt19937_64 random(82);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-12, 20), places(0, 18);
    // The generator has a fixed seed, so a failure comes back on the next run with the same
    // values.
    for (int i = 0; i < 20000; ++i) {
        const int decimals = places(random);
        double v = unit(random) * std::pow(10.0, scale(random));
        if (i % 2 == 0) {
            const double step = std::pow(10.0, -decimals);
            // Moves the value to the middle between two neighbouring texts. With 2 decimals, 1.234
            // becomes (123 + 0.5) * 0.01 = 1.235.
            v = (std::round(v / step) + 0.5) * step;
            // Takes 0 to 4 steps to a neighbouring double, each up or down on its own, so the
            // value lands on either side of the tie or stays on it.
            for (int k = static_cast<int>(random() % 5); k > 0; --k) v = std::nextafter(v, random() % 2 ? 1e300 : -1e300);
        }
        SCOPED_TRACE(reference(v, 17) + " with " + std::to_string(decimals) + " decimals");
        ASSERT_EQ(zv::FormatFixed(v, decimals), reference(v, decimals));
    }
}

TEST(ZVNumText, GeneralMatchesPercentG) {
    const double values[] = {0.1, 1.0 / 3.0, 1e-7, 123456789.0, -2.5, 0.0, 1e300};
    for (double v : values) {
        char buffer[64];
        // %g keeps six significant digits and drops trailing zeros, so 123456789 becomes
        // 1.23457e+08.
        std::snprintf(buffer, sizeof buffer, "%g", v);
        EXPECT_EQ(zv::FormatGeneral(v), buffer);
    }
}

TEST(ZVNumText, ShortestRoundTrips) {
    const double values[] = {0.1, 1.0 / 3.0, 1e-310, std::numeric_limits<double>::max(), -7.25};
    // The comparison is exact, so the text must carry enough digits to restore the last bit, also
    // for 1e-310, which is below the normal range of a double.
    for (double v : values) EXPECT_EQ(zv::ParseDouble(zv::FormatShortest(v)), v);
    EXPECT_EQ(zv::FormatShortest(0.1), "0.1");
}

TEST(ZVNumText, IgnoresADecimalCommaLocale) {
    // Whatever the environment offers; the formatting must not notice either way.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the next setlocale call may overwrite the string that the pointer refers to.
    const std::string saved = old ? old : "C";
    // Where this locale is not installed the call changes nothing, and the checks below then run
    // in the old locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(zv::FormatFixed(1.5, 1), "1.5");
    EXPECT_EQ(zv::ParseDouble("1.5"), 1.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Blanks around the number and a leading plus are accepted, but the whole text must be used up:
// "4.2" is no integer, not the integer 4.
TEST(ZVNumText, ParseRejectsTrailingAndEmptyText) {
    EXPECT_EQ(zv::ParseDouble(" 2.5 "), 2.5);
    EXPECT_EQ(zv::ParseDouble("+3"), 3.0);
    EXPECT_FALSE(zv::ParseDouble("2.5x"));
    EXPECT_FALSE(zv::ParseDouble(""));
    EXPECT_FALSE(zv::ParseDouble("1,5"));
    EXPECT_EQ(zv::ParseInt("42"), 42);
    EXPECT_FALSE(zv::ParseInt("4.2"));
}

}  // namespace
