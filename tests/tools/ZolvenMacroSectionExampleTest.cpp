// The section view example: its script draws a two-segment cutting-plane line through two columns
// of the plate's holes, picks the plate and places section A-A, which in the model becomes plain
// curves, a hatch and the two notes beside the plate.
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(ZolvenMacroSectionExample, TheScriptCutsThePlateIntoSectionAA) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const ZVProgramOutcome run =
        RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/section-view.script --open " ZV_EXAMPLE_PLATE
                                    " --part Plate --record " +
                                        (dir / "section.zml") + " --picture " + (dir / "section.png") +
                                        " --save " + (dir / "section.zvd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("played " ZV_EXAMPLES "/section-view.script: 14 steps"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("no sheet is open"), std::string::npos) << run.output;
    // The plate's 719 entities and what the section left: its curves, the hatch, the two notes and
    // the line.
    EXPECT_EQ(run.output.find("(719 entities)"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "section.png"));
}

}  // namespace
