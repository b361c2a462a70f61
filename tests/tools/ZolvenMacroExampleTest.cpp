// The example macro that asks for a row of holes, run headless with its example input script: the
// answers reach the variables (2*3 through the calculator) and the part gets its holes.
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ZolvenMacroExample, TheExampleScriptAnswersEveryQuestion) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const ZVProgramOutcome run = RunProgram(
        ZV_ZOLVEN_MACRO,
        "run " ZV_EXAMPLES "/hole-row.zml --answers " ZV_EXAMPLES "/hole-row.script --save " +
            (dir / "row.zvd") + " --picture " + (dir / "row.png") + " --show spacing,count,x0,y0,z0,size");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* shown :
         {"spacing = 6\n", "count = 3\n", "x0 = 10\n", "y0 = 20\n", "z0 = 0\n", "size = 1\n"})
        EXPECT_NE(run.output.find(shown), std::string::npos) << shown << " in:\n" << run.output;
    EXPECT_NE(run.output.find("(3 entities)"), std::string::npos) << run.output;
}

}  // namespace
