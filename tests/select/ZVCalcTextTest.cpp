/*
 * Checks how ZVCalcReadText sorts a text into a plain number, an evaluated expression or a
 * failure, and that odd input ends as a failure.
 */
#include "select/ZVCalcText.h"

#include "tests/support/ZVTestHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* text;
    ZVCalcOutcome outcome;
    double value;
};

TEST(ZVCalcText, PlainNumbersExpressionsAndRefusals) {
    ZVTestHost host;
    const Case cases[] = {
        {"  2.5 ", ZVCalcOutcome::Plain, 2.5},
        {"0", ZVCalcOutcome::Plain, 0},
        {"-0.0", ZVCalcOutcome::Evaluated, 0},  // not a leading 0 digit: the calculator reads it
        {"7/2", ZVCalcOutcome::Evaluated, 3.5},
        {"2*3", ZVCalcOutcome::Evaluated, 6},
        {"0.1+0.2-0.3", ZVCalcOutcome::Evaluated, 0},  // within 2^-51 of 0: exactly 0
        {"", ZVCalcOutcome::Failed, 0},
        {"   ", ZVCalcOutcome::Failed, 0},
        {"1/0", ZVCalcOutcome::Failed, 0},
        {"1e999", ZVCalcOutcome::Failed, 0},
        {"inf", ZVCalcOutcome::Failed, 0},
        {"nan", ZVCalcOutcome::Failed, 0},
        {"2 +* 3", ZVCalcOutcome::Failed, 0},
    };
    for (const Case& c : cases) {
        const ZVCalcRead r = ZVCalcReadText(c.text);
        EXPECT_EQ(r.outcome, c.outcome) << '"' << c.text << '"';
        // The value is compared only where there is one; the 0 in the Failed rows is a filler.
        if (r.HasValue()) {
            EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(ZVCalcText, JunkAndLongTextAreRefusedWithoutHarm) {
    ZVTestHost host;
    EXPECT_EQ(ZVCalcReadText(std::string(10000, '9') + "+").outcome, ZVCalcOutcome::Failed);
    std::string junk;
    // Starts at 1 because a zero byte has its own check below.
    for (int i = 1; i < 256; ++i) junk += static_cast<char>(i);
    EXPECT_EQ(ZVCalcReadText(junk).outcome, ZVCalcOutcome::Failed);
    // The literal is split so that the 2 does not join the octal escape, and the length 3 keeps
    // the text from ending at the zero byte.
    EXPECT_EQ(ZVCalcReadText(std::string("1\0" "2", 3)).outcome, ZVCalcOutcome::Failed);
}

}  // namespace
