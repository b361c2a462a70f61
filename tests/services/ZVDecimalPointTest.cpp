/*
 * Checks that the user's decimal separator is replaced by a point in place, at each occurrence,
 * and that other commas stay.
 */
#include "services/ZVDecimalPoint.h"

#include <gtest/gtest.h>

namespace {

TEST(ZVDecimalPoint, TheUsersSeparatorBecomesAPoint) {
    struct Case {
        const char* separator;
        const char* in;
        const char* want;
    };
    // The last literals are split because a hex escape would otherwise take the following 5 as
    // another digit.
    const Case cases[] = {
        {",", "1,5", "1.5"},
        {",", "2,5 + 0,25", "2.5 + 0.25"},
        {".", "1,5", "1,5"},
        {"", "1,5", "1,5"},
        {"\xD9\xAB",
         "3\xD9\xAB"
         "5",
         "3.5"},  // a two-byte separator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string text = c.in;
        NormalizeDecimalPoint(text, c.separator);
        EXPECT_EQ(text, c.want);
    }
}

}  // namespace
