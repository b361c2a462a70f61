// The headless macro program's script mode and the answers it plays, run whole: a script posts
// the command that runs a macro and answers its prompts; the recording, the picture and the saved
// part are written; a script that runs out or cannot be carried out is named with its line; wrong
// command lines are refused with the usage.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/startup/ZVHeadlessHost.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

ZVProgramOutcome RunMacroProgram(const std::string& arguments) {
    return RunProgram(ZV_ZOLVEN_MACRO, arguments);
}

// A macro that asks for a length and draws a line that long.
const char* const kMacro =
    "CLEAR hA\nHLEVEL hA\nLEVEL hA, , \"A\", 5, 1, 1, 1, -1, -1, -1, -1\n"
    "DOUBLE len\n"
    "GETDBL \"Length\", 1, len\n"
    "if (@error != 0)\n    exit\n"
    "LINE 0, 0, 0, len, 0, 0, 1, hA, 1, 1, 0, 0, 1, 1\n";

class ZolvenMacroScript : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ZVScratchFolder::WriteFile(macro, kMacro);
    }
    // The lengths of the lines of the saved part's first part; empty when it does not open.
    static std::vector<double> SavedLengths(const std::string& path) {
        std::vector<double> lengths;
        auto file = ZVDesignFileDoc::OnOpenDocument(path, false);
        if (!file || (*file)->GetPartsList().empty()) return lengths;
        auto part = (*file)->OnOpenPart((*file)->GetPartsList().front());
        if (!part) return lengths;
        for (ZVDatabaseIterator it((*part)->GetDatabase()); it.valid(); ++it)
            if (auto* line = dynamic_cast<ZVLine*>(it.second()))
                lengths.push_back(line->GetEnd().x() - line->GetStart().x());
        return lengths;
    }
    std::string Script(const std::string& text) {
        const std::string path = dir / "script.txt";
        ZVScratchFolder::WriteFile(path, text);
        return path;
    }
    std::string Outputs() const {
        return " --record " + (dir / "out/rec.zml") + " --picture " + (dir / "out/part.png") + " --save " +
               (dir / "out/part.zvd");
    }

    ZVScratchFolder dir;
    ZVHeadlessHost host;
    std::string macro = dir / "length.zml";
};

TEST_F(ZolvenMacroScript, AScriptRunsTheMacroAnswersItsPromptAndWritesEverything) {
    const std::string script = Script("# length of the line\ncommand 43643\ntype 0 2*3\naccept\n");
    const ZVProgramOutcome out = RunMacroProgram("script " + script + " --macro " + macro + Outputs());
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.output.find("played " + script + ": 3 steps"), std::string::npos) << out.output;
    EXPECT_EQ(SavedLengths(dir / "out/part.zvd"), std::vector<double>{6.0});
    EXPECT_TRUE(std::filesystem::file_size(dir / "out/part.png") > 1000);
    EXPECT_NE(ZVScratchFolder::ReadFile(dir / "out/rec.zml").find("//"), std::string::npos);

    // The same part opened again; the script escapes the prompt: nothing more is drawn.
    const std::string again = Script("command 43643\nescape\n");
    const std::string open = dir / "out/part.zvd";
    const ZVProgramOutcome second = RunMacroProgram(
        "script " + again + " --open " + open + " --macro " + macro + " --input-recording" + " --record " +
        (dir / "rec2.zml") + " --picture " + (dir / "p2.png") + " --save " + (dir / "p2.zvd"));
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(SavedLengths(dir / "p2.zvd"), std::vector<double>{6.0});
}

TEST_F(ZolvenMacroScript, AScriptThatRunsOutOrCannotGoOnIsNamedAndTheOutputsStillWritten) {
    const std::string script = Script("command 43643\n\n");
    const ZVProgramOutcome out = RunMacroProgram("script " + script + " --macro " + macro + Outputs());
    EXPECT_EQ(out.status, 1) << out.output;
    EXPECT_NE(
        out.output.find(script + ":2: the script ended while a prompt waited (\"Length\"); it was escaped"),
        std::string::npos)
        << out.output;
    EXPECT_TRUE(SavedLengths(dir / "out/part.zvd").empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "out/part.png"));

    const std::string wrongView = Script("command 43643\nclick 2 0 0 0\n");
    const ZVProgramOutcome view = RunMacroProgram("script " + wrongView + " --macro " + macro + Outputs());
    EXPECT_EQ(view.status, 1) << view.output;
    // The part is shown in one view, in which the script's picks land.
    EXPECT_NE(view.output.find(wrongView + ":2: the active part has no view 2 (it has 1)"),
              std::string::npos)
        << view.output;
}

// The view the clicks land in stays fitted to the part as loaded; a --macro file that draws outside
// it is said, one inside it is not.
TEST_F(ZolvenMacroScript, AMacroThatDrawsOutsideThePickViewIsSaid) {
    const std::string note = "note: the --macro file drew outside the view the clicks land in";
    struct Row {
        const char* line;
        const char* open;  // the part the script starts on; empty: a new part
        bool outside;
    };
    const std::string drawnFar = dir / "far.zvd";
    const Row rows[] = {
        {"LINE 400, 300, 0, 500, 300, 0\n", "", true},             // far from an empty part
        {"LINE 420, 300, 0, 480, 300, 0\n", drawnFar.c_str(), false},  // inside the part as loaded
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const std::string drawn = dir / "drawn.zml";
        ZVScratchFolder::WriteFile(drawn, row.line);
        const std::string open = *row.open ? std::string(" --open ") + row.open : std::string();
        const ZVProgramOutcome out =
            RunMacroProgram("script " + Script("command 43643\n") + open + " --macro " + drawn + Outputs());
        ASSERT_EQ(out.status, 0) << out.output;
        EXPECT_EQ(out.output.find(note) != std::string::npos, row.outside) << out.output;
        if (!*row.open) std::filesystem::copy_file(dir / "out/part.zvd", drawnFar);
    }
}

TEST_F(ZolvenMacroScript, RunPlaysAnAnswersScriptAndShowsVariables) {
    const std::string answers = Script("type 0 7/2\naccept\n");
    const ZVProgramOutcome out =
        RunMacroProgram("run " + macro + " --answers " + answers + " --show len,nothing" + " --save " +
                        (dir / "r.zvd") + " --picture " + (dir / "r.png"));
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.output.find("len = 3.5\n"), std::string::npos) << out.output;
    EXPECT_NE(out.output.find("nothing is not defined\n"), std::string::npos) << out.output;
    EXPECT_EQ(SavedLengths(dir / "r.zvd"), std::vector<double>{3.5});

    // An older answers file: one answer per line.
    const std::string old = Script("4.5\n");
    const ZVProgramOutcome older = RunMacroProgram("run " + macro + " --answers " + old + " --save " +
                                                   (dir / "o.zvd") + " --picture " + (dir / "o.png"));
    ASSERT_EQ(older.status, 0) << older.output;
    EXPECT_EQ(SavedLengths(dir / "o.zvd"), std::vector<double>{4.5});

    const ZVProgramOutcome none =
        RunMacroProgram("run " + macro + " --save " + (dir / "n.zvd") + " --picture " + (dir / "n.png"));
    EXPECT_EQ(none.status, 1) << none.output;
    EXPECT_NE(none.output.find(macro + ":5: GETDBL: no answers were given"), std::string::npos)
        << none.output;
}

// A detail settings file, or a SET statement, whose text heights and aspects no drawing can hold
// leaves them as they were; the note made after them is drawn and the part saved.
TEST_F(ZolvenMacroScript, AbsurdDetailSettingsFromAFileOrAStatementAreLeftOut) {
    ZVScratchFolder::WriteFile(dir / "big.dim",
                               "DIM_CHAR_HT 1e300\r\nASPECT_RATIO 1e300\r\nNOTE_CHAR_HT 1e300\r\n"
                               "NOTE_ASPECT 1e300\r\nLINE_SPACE 0.75\r\n");
    const std::string m = dir / "big.zml";
    ZVScratchFolder::WriteFile(m, "LOADDIMFILE \"" + (dir / "big.dim") +
                                      "\"\nDOUBLE h\nh = @dimht\nDOUBLE a\na = @dimasp\n"
                                      "STRING $t\n$t = \"HELLO\"\nNOTE $t\n");
    const ZVProgramOutcome out = RunMacroProgram("run " + m + " --show h,a --save " + (dir / "b.zvd") +
                                                 " --picture " + (dir / "b.png"));
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.output.find("h = 0.125\n"), std::string::npos) << out.output;
    EXPECT_EQ(out.output.find("e+300"), std::string::npos) << out.output;
    EXPECT_NE(out.output.find("(1 entities)"), std::string::npos) << out.output;

    // The statement is refused by name, and the run stops there.
    for (const char* statement : {"SET DIMHT, 1e300", "SET DIMASP, -1e300", "SET NOTEHT, 1e11"}) {
        SCOPED_TRACE(statement);
        ZVScratchFolder::WriteFile(m, std::string(statement) + "\n");
        const ZVProgramOutcome set =
            RunMacroProgram("run " + m + " --save " + (dir / "s.zvd") + " --picture " + (dir / "s.png"));
        EXPECT_EQ(set.status, 1) << set.output;
        const std::string keyword(statement, std::string_view(statement).find(','));
        EXPECT_NE(set.output.find(keyword + ": the value is refused"), std::string::npos) << set.output;
    }
}

TEST_F(ZolvenMacroScript, WrongCommandLinesAndScriptsAreRefused) {
    const std::string script = Script("accept\nmenu 12\n");
    const std::string outs = Outputs();
    ExpectCommandLines(
        ZV_ZOLVEN_MACRO,
        {
            {"--help", 0, "zolven-macro script SCRIPT.txt"},
            {"script", 2, "zolven-macro: script needs an input script"},
            {"script a.txt b.txt" + outs, 2, "script takes one input script, not also \"b.txt\""},
            {"script a.txt --picture p.png", 2, "zolven-macro: --record is required"},
            {"script a.txt --record r.zml", 2, "zolven-macro: --picture is required"},
            {"script a.txt --answers x.txt" + outs, 2, "option --answers does not belong to script"},
            {"run m.zml --record r.zml --save s.zvd --picture p.png", 2,
             "option --record does not belong to run"},
            {"script a.txt --bogus" + outs, 2, "--bogus"},
            {"run m.zml --show , --save s.zvd --picture p.png", 2,
             "option --show needs variable names separated by commas"},
            {"script " + script + outs, 2, script + ":2: menu: the button must be a number from 1 to 11"},
            {"script " + (dir / "none.txt") + outs, 2, "cannot read the input script"},
        });
    EXPECT_FALSE(std::filesystem::exists(dir / "out/part.png"));
}

}  // namespace
