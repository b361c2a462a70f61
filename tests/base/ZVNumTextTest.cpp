#include "base/ZVNumText.h"

#include <clocale>
#include <cmath>
#include <limits>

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
        std::snprintf(buffer, sizeof buffer, "%.*f", c.decimals, c.in);
        EXPECT_EQ(zv::FormatFixed(c.in, c.decimals), buffer);
    }
}

TEST(ZVNumText, GeneralMatchesPercentG) {
    const double values[] = {0.1, 1.0 / 3.0, 1e-7, 123456789.0, -2.5, 0.0, 1e300};
    for (double v : values) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", v);
        EXPECT_EQ(zv::FormatGeneral(v), buffer);
    }
}

TEST(ZVNumText, ShortestRoundTrips) {
    const double values[] = {0.1, 1.0 / 3.0, 1e-310, std::numeric_limits<double>::max(), -7.25};
    for (double v : values) EXPECT_EQ(zv::ParseDouble(zv::FormatShortest(v)), v);
    EXPECT_EQ(zv::FormatShortest(0.1), "0.1");
}

TEST(ZVNumText, IgnoresADecimalCommaLocale) {
    // Whatever the environment offers; the formatting must not notice either way.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(zv::FormatFixed(1.5, 1), "1.5");
    EXPECT_EQ(zv::ParseDouble("1.5"), 1.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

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
