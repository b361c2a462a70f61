// The selection example: its script selects three sides of a rectangle in the part's view; the
// program prints the recorded GENSEL statement and the count, and the recording replayed with the
// same script selects the same three.
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(ZolvenMacroSelectExample, TheScriptSelectsThreeSidesAndTheRecordingReplaysThem) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const ZVProgramOutcome run =
        RunProgram(ZV_ZOLVEN_MACRO, "select " ZV_EXAMPLES "/select-lines.script --macro " ZV_EXAMPLES
                                    "/select-lines.zml --record " +
                                        (dir / "select.zml") + " --picture " + (dir / "select.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("selected 3 entities\n"), std::string::npos) << run.output;
    EXPECT_NE(
        run.output.find("CLEAR nNumSel\nINT nNumSel\nGENSEL \"Select the entities\", nNumSel, 0, 1, 1, 0, 0, "
                        "1\n\nif (@error != 0)\n    exit\n"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("nNumSel = 3\n"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "select.png"));
}

TEST(ZolvenMacroSelectExample, TheSelectCommandNeedsItsPart) {
    const ZVProgramOutcome run = RunProgram(ZV_ZOLVEN_MACRO, "select " ZV_EXAMPLES
                                                             "/select-lines.script --record "
                                                             "x.zml --picture x.png");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("--macro is required"), std::string::npos) << run.output;
}

}  // namespace
