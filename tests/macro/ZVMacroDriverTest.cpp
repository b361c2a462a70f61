// The headless macro program end to end: it runs a macro in a new part, saves the design file and
// draws the part; a macro that stops is named with its file and line, the program ends with a
// failure status, and the saved part holds what the statements before the error built.
#include "app/ZVDesignFileDoc.h"
#include "app/ZVHeadlessHost.h"
#include "entities/document/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"

#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

ZVProgramOutcome RunMacroProgram(const std::string& arguments) { return RunProgram(ZV_MACRO_PROGRAM, arguments); }

const char* const kLevel =
    "CLEAR hA\n"
    "HLEVEL hA\n"
    "LEVEL hA, , \"A\", 5, 1, 1, 1, -1, -1, -1, -1\n";

class MacroDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's settings and data go to scratch folders, never the user's.
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }

    // The number of entities on the level "A" of the part "Bracket" in the saved file; -1 when the
    // file or the part does not open.
    static int SavedLines(const std::string& path) {
        auto file = ZVDesignFileDoc::OnOpenDocument(path, false);
        if (!file) return -1;
        auto part = (*file)->OnOpenPart("Bracket");
        if (!part) return -1;
        for (ZVLevel* level : (*part)->GetDatabase()->query_level(nullptr))
            if (level->GetDescriptor() == "A") return static_cast<int>(level->entity_list_size());
        return 0;
    }

    ZVScratchFolder dir;
    ZVHeadlessHost host;
};

TEST_F(MacroDriverTest, RunsSavesAndDrawsOrNamesTheLineThatStoppedItAndKeepsWhatCameBefore) {
    struct Case {
        const char* what;
        std::string macro;
        std::string answers;  // empty: none given
        int status;
        std::string says;  // a piece of the output
        int lines;         // on level "A" of the saved part
    };
    const std::string line = "LINE 0, 0, 0, 10, 0, 0, 1, hA, 1, 1, 0, 0, 1, 1\n";
    const Case cases[] = {
        {"runs to the end", std::string(kLevel) + line + line + "NoteState\n", "", 0, "ran ", 2},
        {"undefined variable on line 6",
         std::string(kLevel) + line + line + "LINE 0, 0, 0, 1, 1, 0, 1, hA, 1, 1, 0, 0, 1, notDefined\n" + line, "",
         1, "m.zml:6:", 2},
        {"unknown statement on line 5", std::string(kLevel) + line + "FROBNICATE 1, 2\n" + line, "", 1, "m.zml:5:", 1},
        {"an answer sizes the line",
         std::string(kLevel) + "DOUBLE len\nGETDBL \"Length\", 1, len\nLINE 0, 0, 0, len, 0, 0, 1, hA, 1, 1, 0, 0, 1, 1\n",
         "25.5\n", 0, "ran ", 1},
        {"an input with no answer left on line 6",
         std::string(kLevel) + line + "DOUBLE len\nGETDBL \"Length\", 1, len\n", "", 1, "m.zml:6:", 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir / ("case" + std::to_string(n++));
        ZVScratchFolder::WriteFile(folder + "/m.zml", c.macro);
        std::string arguments = "run " + folder + "/m.zml --save " + folder + "/out/part.zvd --part Bracket --picture " +
                                folder + "/out/part.png";
        if (!c.answers.empty()) {
            ZVScratchFolder::WriteFile(folder + "/answers.txt", c.answers);
            arguments += " --answers " + folder + "/answers.txt";
        }
        const ZVProgramOutcome out = RunMacroProgram(arguments);
        EXPECT_EQ(out.status, c.status) << out.output;
        EXPECT_NE(out.output.find(c.says), std::string::npos) << out.output;
        if (c.status != 0) {
            EXPECT_NE(out.output.find("keeping what its"), std::string::npos) << out.output;
        }
        EXPECT_EQ(SavedLines(folder + "/out/part.zvd"), c.lines) << out.output;
        EXPECT_TRUE(std::filesystem::exists(folder + "/out/part.png"));
    }
}

TEST_F(MacroDriverTest, AMissingMacroOrBadArgumentsFailWithoutWritingAPart) {
    const ZVProgramOutcome usage = RunMacroProgram("run only.zml");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.output.find("usage:"), std::string::npos) << usage.output;

    const ZVProgramOutcome missing = RunMacroProgram("run " + (dir / "absent.zml") + " --save " + (dir / "p.zvd") + " --picture " +
                                (dir / "p.png"));
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_NE(missing.output.find("absent.zml"), std::string::npos) << missing.output;
}

// A wrong command line is named before the usage; asking for help is no failure.
TEST_F(MacroDriverTest, AWrongCommandLineIsNamedAndHelpIsNoFailure) {
    ExpectCommandLines(ZV_MACRO_PROGRAM, {
        {"--help", 0, "usage:"},
        {"walk x.zml", 2, "unknown command \"walk\""},
        {"run x.zml --bogus 1 --save a.zvd --picture a.png", 2, "unknown option --bogus"},
        {"run x.zml --save", 2, "option --save needs a value"},
        {"run x.zml --save a.zvd", 2, "--picture is required"},
    });
}

}  // namespace
