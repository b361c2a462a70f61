// The rounded unit factors for a document's remembered sizes.
#include <gtest/gtest.h>

#include "modeller/ZVModellerUnits.h"

namespace {

TEST(ZVModellerUnitsTest, RoundedFactorsBetweenDocumentUnits) {
    enum { kInch = 0, kMm = 1, kFoot = 2, kCm = 3, kYard = 4, kMetre = 5, kCustom = 9 };
    struct Case {
        int from, to;
        double value, expected;
    } cases[] = {
        {kInch, kMm, 0.5, 12.5}, {kMm, kInch, 25, 1},    {kFoot, kCm, 2, 50},   {kCm, kYard, 300, 3},
        {kMetre, kMm, 2, 2000},  {kYard, kMetre, 7, 7},  {kMetre, kYard, 7, 7}, {kMm, kMm, 3, 3},
        {kCustom, kInch, 3, 3},  {kInch, kCustom, 3, 3}, {-1, kMm, 3, 3},       {kFoot, 6, 3, 3},
    };
    for (const Case& c : cases) {
        double value = c.value;
        ZVModellerUnits::ConvertUnits(c.from, c.to, value);
        EXPECT_DOUBLE_EQ(value, c.expected) << c.from << " to " << c.to;
    }
}

}  // namespace
