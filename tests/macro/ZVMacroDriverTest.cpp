// The headless macro program end to end: it runs a macro in a new part, saves the design file and
// draws the part; a macro that stops is named with its file and line, the program ends with a
// failure status, and the saved part holds what the statements before the error built.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/startup/ZVHeadlessHost.h"
#include "entities/document/database/ZVDatabase.h"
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

// A macro or answers file that cannot be read leaves an existing part file as it was: nothing ran,
// so nothing is saved, and the message names the file and why.
TEST_F(MacroDriverTest, AnUnreadableMacroOrAnswersFileSavesNothingOverAnExistingPart) {
    const std::string save = dir / "kept.zvd";
    const std::string good = dir / "good.zml";
    const std::string line = "LINE 0, 0, 0, 10, 0, 0, 1, hA, 1, 1, 0, 0, 1, 1\n";
    ZVScratchFolder::WriteFile(good, std::string(kLevel) + line + line + line);
    const std::string tail = " --save " + save + " --part Bracket --picture " + (dir / "p.png");
    ASSERT_EQ(RunMacroProgram("run " + good + tail).status, 0);
    ASSERT_EQ(SavedLines(save), 3);
    const std::string before = ZVScratchFolder::ReadFile(save);
    std::filesystem::create_directories(dir / "folder.zml");
    struct Case {
        const char* what;
        std::string arguments;
        std::string says;
    };
    const Case cases[] = {
        {"a missing macro", "run " + (dir / "absent.zml") + tail,
         "cannot read the macro file " + (dir / "absent.zml") + ": it does not exist"},
        {"a folder as the macro", "run " + (dir / "folder.zml") + tail,
         "cannot read the macro file " + (dir / "folder.zml") + ": it is not a regular file"},
        {"a missing answers file", "run " + good + " --answers " + (dir / "none.txt") + tail,
         "cannot read the answers file " + (dir / "none.txt") + ": it does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZVProgramOutcome out = RunMacroProgram(c.arguments);
        EXPECT_EQ(out.status, 1) << out.output;
        EXPECT_NE(out.output.find(c.says), std::string::npos) << out.output;
        EXPECT_NE(out.output.find("nothing was saved"), std::string::npos) << out.output;
        EXPECT_TRUE(ZVScratchFolder::ReadFile(save) == before) << "the part file changed";
    }
}

// A run has budgets on entities, variable memory and time; the one it spends stops it at the
// statement that would go over, named as "file:line: reason", and what came before is saved.
TEST_F(MacroDriverTest, ABudgetSpentStopsTheRunAndTheCompletedWorkIsSaved) {
    const std::string macro = dir / "loop.zml";
    ZVScratchFolder::WriteFile(macro, std::string(kLevel) +
                                          "top:\n"
                                          "LINE 0, 0, 0, 10, 0, 0, 1, hA, 1, 1, 0, 0, 1, 1\n"
                                          "GOTO top\n");
    const std::string tail = " --save " + (dir / "loop.zvd") + " --part Bracket --picture " + (dir / "p.png");
    const ZVProgramOutcome out = RunMacroProgram("run " + macro + " --max-entities 25" + tail);
    EXPECT_EQ(out.status, 1) << out.output;
    EXPECT_NE(out.output.find(macro + ":5: stopped: the macro would make more than 25 entities "
                                      "(the entity budget)"),
              std::string::npos)
        << out.output;
    EXPECT_NE(out.output.find("a larger budget: --max-entities"), std::string::npos) << out.output;
    EXPECT_EQ(SavedLines(dir / "loop.zvd"), 25);

    const std::string arrays = dir / "arrays.zml";
    ZVScratchFolder::WriteFile(arrays, "DOUBLE a[1000], b[1000], c[1000]\n");
    const ZVProgramOutcome memory = RunMacroProgram("run " + arrays + " --max-variable-bytes 20000" + tail);
    EXPECT_EQ(memory.status, 1) << memory.output;
    EXPECT_NE(
        memory.output.find(arrays + ":1: stopped: the macro's variables would hold more than 20000 bytes "
                                    "(the memory budget)"),
        std::string::npos)
        << memory.output;

    const std::string endless = dir / "endless.zml";
    ZVScratchFolder::WriteFile(endless, "INT i = 0\ntop:\ni = i + 1\nGOTO top\n");
    const ZVProgramOutcome time = RunMacroProgram("run " + endless + " --max-seconds 0.2" + tail);
    EXPECT_EQ(time.status, 1) << time.output;
    EXPECT_NE(time.output.find(": stopped: the macro ran longer than 0.2 seconds (the time budget)"),
              std::string::npos)
        << time.output;
    EXPECT_NE(time.output.find("a larger budget: --max-seconds"), std::string::npos) << time.output;
}

// A wrong command line is named before the usage; asking for help is no failure.
TEST_F(MacroDriverTest, AWrongCommandLineIsNamedAndHelpIsNoFailure) {
    ExpectCommandLines(ZV_MACRO_PROGRAM, {
        {"--help", 0, "usage:"},
        {"walk x.zml", 2, "unknown command \"walk\""},
        {"run x.zml --bogus 1 --save a.zvd --picture a.png", 2, "unknown option --bogus"},
        {"run x.zml --save", 2, "option --save needs a value"},
        {"run x.zml --save a.zvd", 2, "--picture is required"},
        {"run x.zml --save a.zvd --save b.zvd --picture a.png", 2, "option --save is given twice"},
        {"run x.zml y.zml --save a.zvd --picture a.png", 2, "run takes one macro file"},
        {"run x.zml --save a.zvd --picture a.png --max-seconds 0", 2, "needs a number above 0"},
        {"run --help", 0, "usage:"},
    });
}

}  // namespace
