// SET statements replayed into a part's system values.
#include "macro/ZVMLInterpreter.h"

#include "ZVMLInterpreterTestKit.h"

#include <string>

namespace {
using ZVMLInterpreterSetTest = ZVMLInterpreterFixture;
}  // namespace

// The values are written by name and read back by number through the part: 26 gives what SET DEPTH
// stored, here 1.5 + 1 = 2.5. An argument may be an expression, and keywords may be in lower case
// with extra spaces.
TEST_F(ZVMLInterpreterSetTest, EachFormSetsTheValueItNames) {
    ASSERT_TRUE(Run("DOUBLE depthZ = 1.5\n"
                    "SET DEPTH, depthZ + 1\n"
                    "set   color, 4\n"
                    "SET DIMHT, 0.25\n"
                    "SET GRIDINC, 1, 2, 0.5, 0\n"
                    "SETPREFIX \"R\\\\\"\n"
                    "SETDIMFONT, \"Mono\"\n")
                    .ok())
        << interp->ErrorReason();
    double depth = 0, height = 0;
    EXPECT_EQ(doc.Get(26, depth), 0);
    EXPECT_EQ(depth, 2.5);
    EXPECT_EQ(doc.Get(41, height), 0);
    EXPECT_EQ(height, 0.25);
    int colour = -1;
    EXPECT_EQ(doc.Get(15, colour), 0);
    EXPECT_EQ(colour, 3);  // written as the colour index plus one
    double x = 0, y = 0, ox = 0, oy = 0;
    // The four grid values come back through one call, in the order in which the statement lists
    // them.
    EXPECT_EQ(doc.Get(72, x, y, ox, oy), 0);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(ox, 0.5);
    EXPECT_EQ(oy, 0);
    std::string prefix, font;
    EXPECT_EQ(doc.Get(36, prefix), 0);
    // The value is R and one backslash: the C++ literal yields two in the macro text, and the
    // macro string turns these into one.
    EXPECT_EQ(prefix, "R\\");
    EXPECT_EQ(doc.Get(39, font), 0);
    EXPECT_EQ(font, "Mono");
}

TEST_F(ZVMLInterpreterSetTest, AValueTheSettingCannotTakeStopsTheRun) {
    struct Case {
        const char* what;
        const char* text;
        const char* reason;
    };
    // GRIDINC takes four values in the test above, so two are refused. The other cases give the
    // wrong kind of value, none at all, or an unknown name.
    const Case cases[] = {
        {"unknown keyword", "SET NOSUCH, 1\n", "unknown setting SET NOSUCH"},
        {"a text for a number", "SET DEPTH, \"deep\"\n", "a number expected"},
        {"too few increments", "SET GRIDINC, 1, 2\n", "refused"},
        {"a number for a text", "SETPREFIX 5\n", "a text expected"},
        {"no value", "SET DEPTH\n", "needs 1 arguments"},
        {"an undefined variable", "SET DEPTH, nothere\n", "nothere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(Run(c.text).ok());
        EXPECT_EQ(interp->ErrorLine(), 1);
        EXPECT_NE(interp->ErrorReason().find(c.reason), std::string::npos) << interp->ErrorReason();
    }
}
